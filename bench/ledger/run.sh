#!/usr/bin/env bash
# The latency of one issue through corvane-ledger (median and 99th percentile,
# from the trace's time stamps of consecutive SaveBill answers in one run),
# beside the floor of the durable writes that issuing needs
# (corvane-commit-floor: per invoice the intent, the card-book commit, the
# answer, the ledger commit and the record's removal), on SQLite and on
# PostgreSQL.
#
#   bench/ledger/run.sh [N]      N invoices (default 200), issued by one process
#
# CORVANE_BENCH_BUILD names the build tree (default build/default). PostgreSQL
# runs on $CORVANE_TEST_PG when set, else on a throwaway cluster started here
# (scripts/lib/postgres.sh: fsync off, so its figures show the software's cost,
# not the disk's). Everything goes to bench/data/ledger, removed at the end.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/common.sh"
source "$CORVANE_ROOT/scripts/lib/postgres.sh"
cd "$CORVANE_ROOT"

n="${1:-200}"
build="${CORVANE_BENCH_BUILD:-build/default}"
data="$CORVANE_ROOT/bench/data/ledger"
rm -rf "$data"
mkdir -p "$data"
trap 'pg_stop; rm -rf "$data"' EXIT
cmake --build "$build" --target corvane-ledger corvane-regsvr corvane-commit-floor corvane_ado corvane_bridge \
  corvane_taxcardx >/dev/null

export CORVANE_REGISTRY="$data/registry" CORVANE_USER_REGISTRY="$data/user-registry" CORVANE_TAXCARD_CREATE=1
for s in lib/libcorvane_ado.so bridge/Corvane.so outside/TaxCardX.so; do
  "$build/bin/corvane-regsvr" "$build/$s" >/dev/null
done

# N copies of the sample's invoice 1001 (ids 100001...), with its lines.
clone_sql="
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $n)
INSERT INTO salebillvouch (SBVID, cSBVCode, cvouchtype, dDate, cCusCode, cCusBank, cCusAccount, cMemo, cMaker,
                           cVerifier)
SELECT 100000 + i, cSBVCode, cvouchtype, dDate, cCusCode, cCusBank, cCusAccount, cMemo, cMaker, cVerifier
FROM salebillvouch, n WHERE SBVID = 1001;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $n)
INSERT INTO SaleBillVouchZW (SBVID, cInvCode, cInvName, cinvstd, cinvM_unit, iquantity, iunitprice, imoney,
                             itaxunitprice, isum, itax, iTaxRate)
SELECT 100000 + i, cInvCode, cInvName, cinvstd, cinvM_unit, iquantity, iunitprice, imoney, itaxunitprice, isum,
       itax, iTaxRate
FROM SaleBillVouchZW, n WHERE SBVID = 1001;"
ids=$(seq 100001 $((100000 + n)))

# latency TRACE: the median and p99 of the gaps between consecutive SaveBill
# answers (milliseconds; the first call, which loads the servers, is left out).
latency() {
  sed -n 's/^[0-9-]*T\([0-9]*\):\([0-9]*\):\([0-9.]*\)Z .*clsCorvane: SaveBill [0-9]*: True .*/\1 \2 \3/p' "$1" |
    awk '{ t = ($1 * 3600 + $2 * 60 + $3) * 1000; if (NR > 1) print t - last; last = t }' | sort -n |
    awk '{ v[NR] = $1 } END { printf "median %.1f ms, p99 %.1f ms", v[int((NR - 1) * 0.5) + 1], v[int((NR - 1) * 0.99) + 1] }'
}

# run NAME LEDGER FLOOR-ARGS...: issues the N invoices, then the floor.
run() {
  local name=$1 ledger=$2
  shift 2
  export CORVANE_TAXCARD_DB="$data/$name-card.db"
  # shellcheck disable=SC2086
  CORVANE_TRACE="$data/$name.trace" "$build/bin/corvane-ledger" --ledger "$ledger" issue $ids >"$data/$name.out"
  local issued
  issued=$(grep -c ': True ' "$data/$name.out" || true)
  [ "$issued" -eq "$n" ] || { echo "$name: $issued of $n issued" >&2; tail -3 "$data/$name.out" >&2; exit 1; }
  printf '%-10s corvane-ledger: %d invoices, one issue: %s\n' "$name" "$n" "$(latency "$data/$name.trace")"
  printf '%-10s floor:          ' "$name"
  mkdir -p "$data/$name-floor"
  "$build/bin/corvane-commit-floor" "$data/$name-floor" "$n" "$@"
}

"$build/bin/corvane-ledger" --ledger "$data/ledger.db" init >/dev/null
sqlite3 "$data/ledger.db" "$clone_sql"
run SQLite "$data/ledger.db"

if [ -z "${CORVANE_TEST_PG:-}" ]; then pg_start >/dev/null; fi
db="corvane_bench_$$"
psql "$CORVANE_TEST_PG" -qc "CREATE DATABASE $db" >/dev/null
pg="${CORVANE_TEST_PG/dbname=postgres/} dbname=$db"
"$build/bin/corvane-ledger" --ledger "Provider=PostgreSQL;$pg" init >/dev/null
psql "$pg" -qc "$clone_sql" >/dev/null
run PostgreSQL "Provider=PostgreSQL;$pg" "$pg"
psql "$CORVANE_TEST_PG" -qc "DROP DATABASE $db" >/dev/null
