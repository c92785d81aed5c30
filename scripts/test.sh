#!/usr/bin/env bash
# The whole test suite: installs what is missing, checks the sources'
# formatting and runs clang-tidy on them (scripts/lint.sh), starts a throwaway
# PostgreSQL, then configures, builds and runs every test in the optimised
# and the sanitizer build, runs each fuzz target briefly on its seeds, and
# builds the export library for Windows and tests it under Wine.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
source "$CORVANE_ROOT/scripts/lib/postgres.sh"
source "$CORVANE_ROOT/scripts/lib/windows.sh"
cd "$CORVANE_ROOT"

need_packages
# A locale with a decimal comma, for the tests showing that conversions ignore
# the process locale (they skip without one).
if [ "$(id -u)" -eq 0 ] && ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

cmake --preset default -S "$CORVANE_ROOT" -DCORVANE_WERROR=ON >/dev/null
bash scripts/lint.sh

trap pg_stop EXIT
say "starting PostgreSQL"
pg_start
export CORVANE_REQUIRE_PG=1  # the PostgreSQL cases fail rather than skip

for preset in default sanitize; do
  say "build: $preset"
  build_preset "$preset" -DCORVANE_WERROR=ON
  say "test: $preset"
  ctest --preset "$preset"
done

say "fuzz: short runs on the seed corpora"
build_preset fuzz -DCORVANE_WERROR=ON
ctest --preset fuzz

say "Windows: the export library under Wine"
windows_tests
