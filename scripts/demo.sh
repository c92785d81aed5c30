#!/usr/bin/env bash
# The main job end to end, on the embedded database: builds Corvane and turns
# the sample sales and purchase lists into declaration files with the export
# library, through the declaration client, then prints what it wrote.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
cd "$CORVANE_ROOT"

need_packages
say "build"
build_preset default -DCORVANE_TESTS=OFF -DCORVANE_BENCH=OFF

build="$CORVANE_ROOT/build/default"
out="$CORVANE_ROOT/out"
mkdir -p "$out"
declare_tool="$build/bin/corvane-declare"
library="$build/export/Corvane.so"

say "sales declaration from samples/sales-list.txt"
"$declare_tool" "$library" ChangXiaoTaxFile "$out/sales-declaration.txt" samples/sales-list.txt 0
say "purchase declaration from samples/purchase-list.txt"
"$declare_tool" "$library" ChangJinTaxFile "$out/purchase-declaration.txt" samples/purchase-list.txt 0

for f in "$out/sales-declaration.txt" "$out/purchase-declaration.txt"; do
  say "$f"
  cat -A "$f" | sed 's/\^I/\t/g; s/\^M\$$/  [CR LF]/'
done
