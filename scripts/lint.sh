#!/usr/bin/env bash
# The source checks scripts/test.sh runs first: every C++ file of the tree
# (tracked, or new and not ignored; third_party/ is others' code, kept as it
# came) is formatted as .clang-format says, and
# the system and platform code (bridge/, export/, platform/) passes the
# checks of .clang-tidy. clang-tidy reads the compilation database for clang
# tools of a configured build tree: BUILD_DIR, default build/default
# (configured here when it is missing).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
cd "$CORVANE_ROOT"

build_dir=${BUILD_DIR:-build/default}
jobs=$(nproc)

say "format: clang-format --dry-run -Werror"
git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' '*.c' ':(exclude)third_party/' |
  xargs -0 -r clang-format --dry-run -Werror

say "tidy: clang-tidy on bridge/, export/ and platform/"
[ -f "$build_dir/CMakeCache.txt" ] || cmake --preset default -S "$CORVANE_ROOT" >/dev/null
cmake --build "$build_dir" --target clang-database >/dev/null
database="$build_dir/clang"
# The translation units of the database that lie in the checked directories.
sed -n 's/^  "file": "\(.*\)",\{0,1\}$/\1/p' "$database/compile_commands.json" |
  grep -E "^$CORVANE_ROOT/(bridge|export|platform)/" | sort -u | tr '\n' '\0' |
  xargs -0 -r -n 4 -P "$jobs" clang-tidy -p "$database" --quiet 2> >(grep -v ' warnings\? generated\.$' >&2)
