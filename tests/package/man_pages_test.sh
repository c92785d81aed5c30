#!/usr/bin/env bash
# man_pages_test.sh BUILD_DIR: the manual pages of the build tree (man/) are
# pages a user reads: each has the sections a manual page has, a date, no
# warning from man, and names every option and command its program's --help
# lists, so that a new option cannot go unmentioned.
set -euo pipefail
build=$(cd "$1" && pwd)
failed=0
fail() {
  echo "man pages: $*" >&2
  failed=1
}

# The page's text as a reader sees it, roff escapes undone.
plain() { sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\e/\\/g' "$1"; }

for page in corvane-ledger.1 corvane-regsvr.1 corvane-declare.1 corvane-taxcard-list.1 corvane.5; do
  file=$build/man/$page
  [ -s "$file" ] || {
    fail "$page is missing"
    continue
  }
  [ -s "$file.gz" ] && [ "$(gzip -dc "$file.gz")" = "$(cat "$file")" ] || fail "$page.gz is not $page compressed"
  grep -Eq '^\.TH [A-Z0-9-]+ [15] [0-9]{4}-[0-9]{2}-[0-9]{2} "Corvane [0-9.]+"' "$file" ||
    fail "$page: its .TH line lacks the name, section, date or version"
  sections=(NAME SYNOPSIS DESCRIPTION "SEE ALSO")
  [[ $page == *.1 ]] && sections+=(OPTIONS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES)
  for section in "${sections[@]}"; do
    grep -q "^\.SH \"\\{0,1\\}$section\"\\{0,1\\}\$" "$file" || fail "$page has no $section section"
  done
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>&1 >/dev/null) ||
    fail "$page: man failed"
  [ -z "$warnings" ] || fail "$page: man warns: $warnings"

  [[ $page == *.1 ]] || continue
  program=${page%.1}
  help=$("$build/bin/$program" --help)
  text=$(plain "$file")
  # Every long option, and for the ledger every command, that --help lists.
  words=$(grep -oE '^ +(-[a-z], )?--[a-z-]+' <<<"$help" | grep -oE -- '--[a-z-]+' || true)
  words+=" $(sed -n '/^Commands:/,/^$/p' <<<"$help" | grep -oE '^  [a-z]+' || true)"
  for word in $words; do
    grep -qF -- "$word" <<<"$text" || fail "$page does not name $word, which $program --help lists"
  done
done
exit $failed
