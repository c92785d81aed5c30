#!/usr/bin/env bash
# The benchmark command: for each list size (default 256M and 1G) it makes a
# sales and a purchase list with corvane-listgen, then times, with the input
# in the page cache:
#   dd bs=1M           of the same list (the floor: a program that reads and
#                      writes every byte through user space),
#   dd conv=fsync      the same, with its output flushed to disk at the end,
#                      as a declaration is before it replaces the previous
#                      one (the floor of a durable write on this disk),
#   cp                 for reference only (it copies inside the kernel, the
#                      bytes never reach user space),
#   mawk               bench/sales.awk, the sales conversion a user would
#                      write, in the fastest awk,
#   ChangXiaoTaxFile   and ChangJinTaxFile through corvane-declare,
#   ChangXiaoTaxDb     on a comma text of the same size (corvane-listgen
#                      comma: a year of invoices), with the benchmark's Tabini
#                      (bench_tabini.cpp), whose RdFile only copies the
#                      prepared text: the time counted is from RdFile's
#                      return to the export's (the conversion), with no
#                      display, so the dialog keeps the range given: one
#                      month, as a declaration is made, and the whole year,
#                      every line a record,
# and prints throughput (MB/s of input), the ratios to dd and to mawk, peak
# resident memory (/usr/bin/time -v) and the memory goal (64 MiB whatever
# the list's size). It also checks that mawk and ChangXiaoTaxFile wrote the
# same bytes.
#
# Outputs stay between runs: a run replaces the output of the same size that
# the run before it left, as a declaration replaces last month's (the copies
# of dd and cp share one file; mawk and each conversion have their own, new
# at their first run); that file's pages are dropped from the page cache
# before each run, as last month's would be. The best run counts, for mawk
# as for the others.
#
#   bench/run.sh [SIZE...]        e.g. bench/run.sh 64M
#
# CORVANE_BENCH_BUILD names the build tree to use (default build/default,
# configured and built here when it lacks the programs); CORVANE_BENCH_RUNS
# the number of timed runs of which the best counts (default 3);
# CORVANE_BENCH_DIR the directory for lists and outputs (default bench/data,
# git-ignored; a tmpfs such as /dev/shm takes the disk out of the figures).
# Lists and outputs are removed at the end unless CORVANE_BENCH_KEEP=1.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib/common.sh"
cd "$CORVANE_ROOT"

sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(256M 1G)
build="${CORVANE_BENCH_BUILD:-build/default}"
runs="${CORVANE_BENCH_RUNS:-3}"
data="${CORVANE_BENCH_DIR:-$CORVANE_ROOT/bench/data}"
mkdir -p "$data"

need_packages
if [ ! -x "$build/bin/corvane-declare" ] || [ ! -x "$build/bin/corvane-listgen" ] || [ "$build" = build/default ]; then
  say "build ($build)"
  if [ "$build" = build/default ]; then
    cmake --preset default -S "$CORVANE_ROOT" >/dev/null
  fi
  cmake --build "$build" --target corvane-declare corvane_export corvane-listgen corvane_bench_tabini
fi
declare_tool="$build/bin/corvane-declare"
library="$build/export/Corvane.so"

cleanup() {
  [ "${CORVANE_BENCH_KEEP:-0}" = 1 ] || rm -rf "$data"/*.txt "$data"/*.out "$data/taxdb" "$data/tax.db"
}
trap cleanup EXIT

# measure N OUTPUT COMMAND...: runs the command N times and leaves the best
# wall time (s) and the peak resident memory (KiB) of that run in $best_time
# and $best_rss. Before each run what earlier programs left unwritten is
# flushed, and OUTPUT, the file the command writes, has its cached pages
# dropped ("-" for none).
measure() {
  local n=$1 output=$2; shift 2
  best_time=""; best_rss=""
  local i log="$data/time.log"
  for ((i = 0; i < n; i++)); do
    sync
    if [ "$output" != - ] && [ -f "$output" ]; then
      dd if="$output" iflag=nocache count=0 status=none
    fi
    local start=$EPOCHREALTIME
    /usr/bin/time -v -o "$log" "$@" >/dev/null
    local end=$EPOCHREALTIME
    local wall rss
    wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
    rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$log")
    if [ -z "$best_time" ] || awk -v a="$wall" -v b="$best_time" 'BEGIN { exit !(a < b) }'; then
      best_time=$wall; best_rss=$rss
    fi
  done
  rm -f "$log"
}

# measure_db N TEXT START END: like measure, for ChangXiaoTaxDb on the
# prepared comma text TEXT with the dates START to END; the time counted
# starts when RdFile returns. Every run must write the same declaration:
# when one differs, its trace is shown and the benchmark stops. What the
# conversion made of the text (its trace's count line) is left in
# $db_tally.
measure_db() {
  local n=$1 text=$2 start=$3 end=$4
  best_time=""; best_rss=""; db_tally=""
  local i log="$data/time.log" done_at="$data/rdfile.done" output="$data/taxdb/taxdb.out"
  local trace="$data/taxdb.trace" first_sum="" sum
  mkdir -p "$data/taxdb"
  printf 'tax-card database\n' >"$data/tax.db"
  for ((i = 0; i < n; i++)); do
    sync
    if [ -f "$output" ]; then
      dd if="$output" iflag=nocache count=0 status=none
    fi
    rm -f "$trace"
    env -u DISPLAY -u WAYLAND_DISPLAY LD_LIBRARY_PATH="$build/bench/tabini" \
      CORVANE_BENCH_COMMA_TEXT="$text" CORVANE_BENCH_RDFILE_DONE="$done_at" CORVANE_TRACE="$trace" \
      /usr/bin/time -v -o "$log" "$declare_tool" "$library" ChangXiaoTaxDb "$output" "$data/tax.db" \
      "$start" "$end" >/dev/null
    local finished=$EPOCHREALTIME
    sum=$(cksum <"$output")
    if [ -z "$first_sum" ]; then
      first_sum=$sum
    elif [ "$sum" != "$first_sum" ]; then
      echo "ChangXiaoTaxDb $start to $end wrote another declaration in run $((i + 1)):" \
        "$(stat -c %s "$output") bytes; its trace:" >&2
      cat "$trace" >&2
      exit 1
    fi
    db_tally=$(sed -n 's/.*Corvane: "[^"]*": \([0-9]* lines\{0,1\} read.*\)/\1/p' "$trace")
    local wall rss
    wall=$(awk -v a="$(cat "$done_at")" -v b="$finished" 'BEGIN { printf "%.3f", b - a }')
    rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$log")
    if [ -z "$best_time" ] || awk -v a="$wall" -v b="$best_time" 'BEGIN { exit !(a < b) }'; then
      best_time=$wall; best_rss=$rss
    fi
  done
  rm -f "$log" "$done_at" "$trace"
}

row() {  # row LABEL SIZE_BYTES TIME RSS_KIB DD_TIME DD_FSYNC_TIME AWK_TIME GOAL(0/1)
  awk -v label="$1" -v bytes="$2" -v t="$3" -v rss="$4" -v dd="$5" -v ddf="$6" -v awkt="$7" -v goal="$8" 'BEGIN {
    mbs = (t > 0) ? bytes / 1e6 / t : 0
    printf "%-18s %7.3f s %9.1f MB/s %8s %9s %8s %9.1f MiB", label, t, mbs,
           (dd > 0 ? sprintf("%.2fx", t / dd) : "-"), (ddf > 0 ? sprintf("%.2fx", t / ddf) : "-"),
           (awkt > 0 && t > 0 ? sprintf("%.1fx", awkt / t) : "-"), rss / 1024
    if (goal > 0) printf "  (goal 64 MiB)"
    printf "\n"
  }'
}

for size in "${sizes[@]}"; do
  for kind in sales purchase; do
    list="$data/$kind-$size.txt"
    [ -s "$list" ] || "$build/bin/corvane-listgen" "$kind" "$size" "$list"
  done
  bytes=$(stat -c %s "$data/sales-$size.txt")
  pbytes=$(stat -c %s "$data/purchase-$size.txt")
  say "lists of $size ($bytes bytes), best of $runs runs, input in the page cache"
  cat "$data"/*-"$size".txt >/dev/null  # into the page cache

  copy="$data/copy.out"
  measure "$runs" "$copy" dd if="$data/sales-$size.txt" of="$copy" bs=1M status=none
  dd_time=$best_time; dd_rss=$best_rss
  measure "$runs" "$copy" dd if="$data/sales-$size.txt" of="$copy" bs=1M conv=fsync status=none
  ddf_time=$best_time; ddf_rss=$best_rss
  measure "$runs" "$copy" cp "$data/sales-$size.txt" "$copy"
  cp_time=$best_time; cp_rss=$best_rss
  measure "$runs" "$data/awk.out" env LC_ALL=C mawk -v out="$data/awk.out" -f bench/sales.awk \
    "$data/sales-$size.txt"
  awk_time=$best_time; awk_rss=$best_rss

  measure "$runs" "$data/sales.out" "$declare_tool" "$library" ChangXiaoTaxFile "$data/sales.out" \
    "$data/sales-$size.txt" 0
  sales_time=$best_time; sales_rss=$best_rss
  sales_out=$(stat -c %s "$data/sales.out")
  if cmp -s "$data/sales.out" "$data/awk.out"; then same="yes"; else same="NO"; fi
  rm -f "$data/awk.out"

  measure "$runs" "$copy" dd if="$data/purchase-$size.txt" of="$copy" bs=1M status=none
  pdd_time=$best_time
  measure "$runs" "$copy" dd if="$data/purchase-$size.txt" of="$copy" bs=1M conv=fsync status=none
  pddf_time=$best_time
  rm -f "$copy"
  measure "$runs" "$data/purchase.out" "$declare_tool" "$library" ChangJinTaxFile "$data/purchase.out" \
    "$data/purchase-$size.txt" 0
  purchase_time=$best_time; purchase_rss=$best_rss
  purchase_out=$(stat -c %s "$data/purchase.out")
  rm -f "$data/sales.out" "$data/purchase.out"

  comma="$data/comma-$size.txt"
  [ -s "$comma" ] || "$build/bin/corvane-listgen" comma "$size" "$comma"
  cbytes=$(stat -c %s "$comma")
  cat "$comma" >/dev/null
  measure_db "$runs" "$comma" 20060101 20060131
  month_time=$best_time; month_rss=$best_rss; month_tally=$db_tally
  month_out=$(stat -c %s "$data/taxdb/taxdb.out")
  measure_db "$runs" "$comma" 20060101 20061231
  db_time=$best_time; db_rss=$best_rss; year_tally=$db_tally
  db_out=$(stat -c %s "$data/taxdb/taxdb.out")
  rm -f "$data/taxdb/taxdb.out"

  printf '%-18s %9s %14s %8s %9s %8s %13s\n' "" "time" "throughput" "vs dd" "vs fsync" "mawk/us" "peak RSS"
  row "dd bs=1M (sales)" "$bytes" "$dd_time" "$dd_rss" 0 0 0 0
  row "dd conv=fsync" "$bytes" "$ddf_time" "$ddf_rss" "$dd_time" 0 0 0
  row "cp (reference)" "$bytes" "$cp_time" "$cp_rss" "$dd_time" 0 0 0
  row "mawk sales" "$bytes" "$awk_time" "$awk_rss" "$dd_time" 0 0 0
  row "ChangXiaoTaxFile" "$bytes" "$sales_time" "$sales_rss" "$dd_time" "$ddf_time" "$awk_time" 1
  row "ChangJinTaxFile" "$pbytes" "$purchase_time" "$purchase_rss" "$pdd_time" "$pddf_time" 0 1
  row "TaxDb, a month" "$cbytes" "$month_time" "$month_rss" "$dd_time" "$ddf_time" 0 1
  row "TaxDb, the year" "$cbytes" "$db_time" "$db_rss" "$dd_time" "$ddf_time" 0 1
  awk -v m="$month_time" -v t="$db_time" -v s="$sales_time" 'BEGIN {
    printf "ChangXiaoTaxDb after RdFile: %.2fx (a month), %.2fx (the year) the time of ChangXiaoTaxFile (goal 1.5x)\n",
           m / s, t / s }'
  echo "declarations: sales $sales_out bytes, purchase $purchase_out bytes, from the comma text $month_out bytes" \
    "(a month) and $db_out bytes (the year); mawk and ChangXiaoTaxFile identical: $same"
  echo "the comma text, a month: $month_tally"
  echo "the comma text, the year: $year_tally"
done
