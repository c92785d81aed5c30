#!/usr/bin/env bash
# package_test.sh BUILD_DIR SOURCE_DIR: builds the Debian packages from a build
# tree, checks them with lintian (no error, no warning), installs them with dpkg
# into a throwaway root, and runs the main job from there in a bare environment
# (no LD_LIBRARY_PATH, no display): register the servers, make a ledger, issue,
# void, export the card's list, declare with all three exports. Then it
# upgrades the packages to a next version whose library files have new names,
# as a real upgrade renames them, and issues again with the registrations made
# before. Fails when anything the job loads or records lies in the build tree,
# or when a document installed links to one that is not.
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "package test: $*" >&2
  exit 1
}

# The packages.
mkdir -p "$work/debs"
if ! (cd "$work/debs" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/debs" >"$work/cpack.log" 2>&1); then
  cat "$work/cpack.log" >&2
  fail "cpack failed"
fi
debs=("$work"/debs/*.deb)
[ ${#debs[@]} -eq 6 ] || fail "expected 6 packages, found ${#debs[@]}: ${debs[*]}"

# lintian, as a Debian maintainer runs it: no error and no warning.
if ! lintian --allow-root --fail-on error,warning "${debs[@]}" \
  >"$work/lintian.log" 2>&1; then
  cat "$work/lintian.log" >&2
  fail "lintian found errors or warnings"
fi

# Every dependency is either one of these packages or installed here.
built=" "
for deb in "${debs[@]}"; do built+="$(dpkg-deb -f "$deb" Package) "; done
for deb in "${debs[@]}"; do
  depends=$(dpkg-deb -f "$deb" Depends)
  [ -n "$depends" ] || fail "$(basename "$deb") declares no dependencies"
  IFS=',' read -ra entries <<<"$depends"
  for entry in "${entries[@]}"; do
    name=$(sed -E 's/^ *([^ |(]+).*/\1/' <<<"$entry")
    [[ $built == *" $name "* ]] && continue
    dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed' ||
      fail "$(basename "$deb") depends on $name, which is not installed"
  done
done

# Installed with dpkg into a root of its own (its dependencies are the host's).
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --log=/dev/null --force-depends --force-not-root --force-script-chrootless \
  -i "${debs[@]}" >"$work/dpkg.log" 2>&1 || {
  cat "$work/dpkg.log" >&2
  fail "dpkg -i failed"
}
bin=$root/usr/bin
modules=$(dirname "$(find "$root/usr/lib" -name 'libcorvane_kernel.so.*' -print -quit)")
[ -d "$modules" ] || fail "the platform layers were not installed"
for page in man1/corvane-ledger.1 man1/corvane-regsvr.1 man1/corvane-declare.1 man1/corvane-taxcard-list.1 \
  man5/corvane.5; do
  [ -s "$root/usr/share/man/$page.gz" ] || fail "no manual page $page"
done
# Every document installed links only to documents installed.
while IFS= read -r document; do
  { grep -o '](\([^)#: ]*\)[)#]' "$document" || true; } | sed 's/^](//; s/[)#]$//' | while IFS= read -r target; do
    [ -z "$target" ] || [ -e "$(dirname "$document")/$target" ] ||
      fail "${document#"$root"} links to $target, which is not installed"
  done
done < <(find "$root/usr/share/doc" -name '*.md')

# The main job, from the installed tree only. The loader lists every file it
# opens, so that nothing from the build tree can go unnoticed.
job=$work/job
mkdir -p "$job/declarations" "$job/home"
run() {
  local expected=$1
  shift
  local status=0
  env -i PATH=/usr/bin:/bin HOME="$job/home" LANG=C.UTF-8 \
    CORVANE_REGISTRY="$job/registry" CORVANE_TAXCARD_DB="$job/taxcard.db" \
    CORVANE_TAXCARD_CREATE=1 CORVANE_TAXCARD_DATE=2024-03-15 \
    LD_DEBUG=files LD_DEBUG_OUTPUT="$job/loader" "$@" >>"$job/output" 2>&1 || status=$?
  [ "$status" -eq "$expected" ] || {
    cat "$job/output" >&2
    fail "$(basename "$1") ${*:2}: exit status $status, expected $expected"
  }
}
ledger="$job/ledger.db"
run 0 "$bin/corvane-regsvr" "$modules/libcorvane_ado.so"
run 0 "$bin/corvane-regsvr" "$modules/bridge/Corvane.so"
run 0 "$bin/corvane-regsvr" "$modules/taxcard/TaxCardX.so"
run 0 "$bin/corvane-ledger" --ledger="$ledger" init
run 1 "$bin/corvane-ledger" --ledger="$ledger" issue 1001 1002 1003 1004 1005  # the card refuses 1004
run 0 "$bin/corvane-ledger" --ledger="$ledger" void 1002
run 0 "$bin/corvane-ledger" --ledger="$ledger" list
run 0 "$bin/corvane-taxcard-list" --output="$job/sales-list.txt"
export_library=$modules/export/Corvane.so
run 0 "$bin/corvane-declare" "$export_library" ChangXiaoTaxFile "$job/declarations/sales.txt" "$job/sales-list.txt" 0
run 0 "$bin/corvane-declare" "$export_library" ChangXiaoTaxDb "$job/declarations/sales-db.txt" "$job/taxcard.db" \
  20240301 20240331
run 0 "$bin/corvane-declare" "$export_library" ChangJinTaxFile "$job/declarations/purchase.txt" \
  "$root/usr/share/corvane/samples/purchase-list.txt" 0

# Four invoices issued, one of them voided, in both sales declarations.
for declaration in sales sales-db; do
  file=$job/declarations/$declaration.txt
  [ "$(head -n 1 "$file" | tr -d '\r')" = Corvane_XiaoXiang ] || fail "$declaration: not a sales declaration"
  [ "$(wc -l <"$file")" -eq 6 ] || fail "$declaration: expected 4 records: $(cat "$file")"
  [ "$(grep -c $'\t1\t\t\r$' "$file")" -eq 1 ] || fail "$declaration: expected one voided record"
done
[ "$(head -n 1 "$job/declarations/purchase.txt" | tr -d '\r')" = Corvane_JinXiang ] ||
  fail "purchase: not a purchase declaration"

# Nothing points into the build tree: not the registry, not the loader.
! grep -F "$build" "$job/registry" || fail "the registry holds a path into the build tree"
grep -q "$modules/libcorvane_ado.so" "$job/registry" || fail "the registry does not name the installed modules"
! grep -h 'calling init\|file=' "$job"/loader.* | grep -F -e "$build" -e "$source_dir" ||
  fail "the job loaded a file from the build or source tree"
grep -q "file=Tabini.so" "$job"/loader.* || fail "Tabini.so was not loaded"

# The next version: the same packages with the version raised and each
# versioned library file renamed to it (libcorvane_ado.so.0.1 becomes .so.0.2,
# its links pointed at the new name), installed over the first. The servers
# were registered by the names the user gave, which the upgrade keeps.
version=$(dpkg-deb -f "${debs[0]}" Version)
next=${version%.*}.$((${version##*.} + 1))
mkdir -p "$work/next"
for deb in "${debs[@]}"; do
  tree=$work/next/$(basename "$deb" .deb)
  dpkg-deb -R "$deb" "$tree"
  sed -i "s/^Version: $version\$/Version: $next/; s/(= $version)/(= $next)/g" "$tree/DEBIAN/control"
  while IFS= read -r file; do
    renamed=${file%".so.$version"}.so.$next
    mv "$file" "$renamed"
    for link in "$(dirname "$file")"/*; do
      [ -L "$link" ] && [ "$(readlink "$link")" = "$(basename "$file")" ] && ln -sfn "$(basename "$renamed")" "$link"
    done
    sed -i "s|${file#"$tree"/}\$|${renamed#"$tree"/}|" "$tree/DEBIAN/md5sums"
  done < <(find "$tree/usr" -type f -name "*.so.$version")
  dpkg-deb --root-owner-group -b "$tree" "$work/next/$(basename "$tree").deb" >/dev/null
done
dpkg --root="$root" --log=/dev/null --force-depends --force-not-root --force-script-chrootless \
  -i "$work"/next/*.deb >"$work/dpkg-next.log" 2>&1 || {
  cat "$work/dpkg-next.log" >&2
  fail "the upgrade to $next failed"
}
[ ! -e "$modules/libcorvane_ado.so.$version" ] && [ -e "$modules/libcorvane_ado.so.$next" ] ||
  fail "the upgrade did not rename the library files"
run 0 "$bin/corvane-ledger" --ledger="$ledger" issue 1006
grep -q '^issue 1006: True' "$job/output" || fail "issuing after the upgrade: $(tail -n 3 "$job/output")"
echo "package test: 6 packages lintian-clean, installed into a throwaway root, the main job ran from there," \
  "and issued again after an upgrade to $next"
