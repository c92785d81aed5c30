#!/usr/bin/env bash
# Instructions per iteration of each benchmark of corvane-ado-bench, counted
# under callgrind (they do not depend on the machine's load, unlike times).
# Each benchmark runs 1 and then 1+N times; the difference, divided by N,
# leaves out what the first run pays once (opening, schema, caches).
#
#   bench/ado/instructions.sh build/<dir>/bin/corvane-ado-bench [FILTER] [N]
#
# PostgreSQL benchmarks run when CORVANE_TEST_PG is set; the count is the
# client's instructions only (the server is another process).
set -euo pipefail
bench=${1:?usage: instructions.sh BENCH [FILTER] [N]}
filter=${2:-.}
n=${3:-50}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

count() {  # count ITERATIONS NAME -> the instructions of the named benchmark's iterations
  CORVANE_ADO_BENCH_ITERATIONS=$1 valgrind --tool=callgrind --callgrind-out-file="$work/out" \
    --toggle-collect='*Once*' "$bench" --benchmark_filter="^$2(/iterations:[0-9]+)?\$" >/dev/null 2>&1
  callgrind_annotate "$work/out" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }'
}

names=$("$bench" --benchmark_list_tests=true --benchmark_filter="$filter")
printf '%-32s %12s\n' benchmark instructions
for name in $names; do
  one=$(count 1 "$name")
  many=$(count $((n + 1)) "$name")
  printf '%-32s %12d\n' "$name" $(((many - one) / n))
done
