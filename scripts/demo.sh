#!/usr/bin/env bash
# The main job end to end, on the embedded database (SQLite): builds Corvane,
# registers the invoice bridge, the ADO layer and the tax-card simulator in a
# private registry, makes the sample sales ledger, issues five invoices on the
# tax card (the card refuses one, to show its message), voids one, exports the
# card's sales list, and writes declaration files with all three exports. Every
# file goes to out/demo/, which each run starts afresh.
#
# BUILD_DIR=DIR uses an existing build tree instead of the default preset and
# builds only what the job needs in it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
cd "$CORVANE_ROOT"

need_packages
# What the job runs. Only these are built, in the default preset's tree (or
# BUILD_DIR): the preset sets every option itself, so the tree serves
# scripts/test.sh afterwards as it is.
targets=(corvane-ledger corvane-regsvr corvane-declare corvane-taxcard-list
  corvane_ado corvane_afx_toolkit corvane_bridge corvane_export corvane_taxcardx corvane_tabini)
if [ -n "${BUILD_DIR:-}" ]; then
  build=$(cd "$BUILD_DIR" && pwd)
  say "build (in $build)"
else
  build="$CORVANE_ROOT/build/default"
  say "build (in $build)"
  cmake --preset default -S "$CORVANE_ROOT" >/dev/null
fi
cmake --build "$build" --target "${targets[@]}"

out="$CORVANE_ROOT/out/demo"
rm -rf "$out"
mkdir -p "$out/declarations"
# Everything the programs keep lives under out/demo: the registry, the user's
# records of issues, the tax card's book; the ledger is named on each command line.
export CORVANE_REGISTRY="$out/registry" CORVANE_USER_REGISTRY="$out/user-registry"
export CORVANE_TAXCARD_DB="$out/taxcard.db"
export CORVANE_TAXCARD_CREATE=1  # the first issue makes the card's book
unset CORVANE_TAXCARD_DATE CORVANE_TAXCARD_FIRST_NUMBER CORVANE_LEDGER
ledger_db="$out/ledger.db"
bin="$build/bin"
ledger() { "$bin/corvane-ledger" --ledger "$ledger_db" "$@"; }
declare_with() { "$bin/corvane-declare" "$build/export/Corvane.so" "$@"; }

# run_expecting STATUS COMMAND...: runs the command and stops the script
# unless it exits with STATUS.
run_expecting() {
  local expected=$1 status=0; shift
  "$@" || status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "demo: '$*' exited with $status, expected $expected" >&2
    exit 1
  fi
}

say "register the servers in the registry $CORVANE_REGISTRY"
for server in "$build/lib/libcorvane_ado.so" "$build/bridge/Corvane.so" "$build/outside/TaxCardX.so"; do
  "$bin/corvane-regsvr" "$server"
done

say "make the sample ledger $ledger_db"
ledger init
ledger list

say "issue invoices 1001 to 1005 on the tax card (1004's amount is wrong: the card refuses it)"
run_expecting 1 ledger issue 1001 1002 1003 1004 1005

say "void invoice 1002: in the ledger, then on the tax card"
ledger --voider 张主管 void 1002
ledger list

say "export the tax card's sales list"
"$bin/corvane-taxcard-list" --output "$out/sales-list.txt"
tr -d '\r' <"$out/sales-list.txt"

say "sales declaration from the card's list (ChangXiaoTaxFile)"
declare_with ChangXiaoTaxFile "$out/declarations/sales-from-list.txt" "$out/sales-list.txt" 0

# The card dates its invoices today: the range is this month. With no display
# the date dialog cannot be shown and the range given here stands, so the
# export never waits for a window nobody can see.
month_start=$(date +%Y%m01)
month_end=$(date -d "$(date +%Y-%m-01) +1 month -1 day" +%Y%m%d)
say "sales declaration from the card's book, $month_start to $month_end (ChangXiaoTaxDb, through Tabini)"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LD_LIBRARY_PATH="$build/outside${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
  "$bin/corvane-declare" "$build/export/Corvane.so" ChangXiaoTaxDb \
  "$out/declarations/sales-from-book.txt" "$CORVANE_TAXCARD_DB" "$month_start" "$month_end"

say "purchase declaration from samples/purchase-list.txt (ChangJinTaxFile)"
declare_with ChangJinTaxFile "$out/declarations/purchase.txt" samples/purchase-list.txt 0

for f in sales-from-list.txt sales-from-book.txt purchase.txt; do
  f="$out/declarations/$f"
  say "$f"
  # Tabs shown as tabs, each CR LF line end marked.
  cat -A "$f" | sed 's/\^I/\t/g; s/\^M\$$/  [CR LF]/'
done

say "done"
cat <<EOF
Issued 1001, 1002, 1003 and 1005 on the tax card; the card refused 1004 (amount
disagrees with quantity × price); voided 1002 in the ledger and on the card.

  registry      $CORVANE_REGISTRY
  ledger        $ledger_db        (corvane-ledger --ledger $ledger_db list)
  tax card      $CORVANE_TAXCARD_DB
  card's list   $out/sales-list.txt
  declarations  $out/declarations/
                  sales-from-list.txt   ChangXiaoTaxFile, from the card's list
                  sales-from-book.txt   ChangXiaoTaxDb, from the card's book
                  purchase.txt          ChangJinTaxFile, from samples/purchase-list.txt
EOF
