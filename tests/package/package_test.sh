#!/usr/bin/env bash
# package_test.sh BUILD_DIR SOURCE_DIR: builds the Debian packages from a build
# tree, installs them with dpkg into a throwaway root, and runs the main job from
# there in a bare environment (no LD_LIBRARY_PATH, no display): register the
# servers, make a ledger, issue, void, export the card's list, declare with all
# three exports. Fails when anything the job loads or records lies in the build
# tree.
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
for page in corvane-ledger corvane-regsvr corvane-declare corvane-taxcard-list; do
  [ -s "$root/usr/share/man/man1/$page.1" ] || fail "no manual page for $page"
done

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
echo "package test: 6 packages installed into a throwaway root; the main job ran from there"
