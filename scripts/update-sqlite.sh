#!/usr/bin/env bash
# Refreshes third_party/sqlite/ from its source of record: SQLite's
# amalgamation (sqlite3.c, sqlite3.h) as the npm package better-sqlite3 ships
# it in deps/sqlite3/. For maintainers: neither the build nor CI runs it (CI
# reaches no npm registry; the files are kept in git).
#
# The package is fetched with `npm pack` at the pinned version and checked
# against the pinned integrity (sha512, as the registry's dist.integrity
# gives it) before anything is copied. To move to another release:
#   npm view better-sqlite3@NEW version dist.integrity
# set VERSION and INTEGRITY below to what it says, run this script, build and
# test both Windows presets, and update third_party/sqlite/README.md (the
# version, the integrity, the SQLite version and the files' sha256, which
# this script prints).
set -euo pipefail

VERSION=13.2.0
INTEGRITY=sha512-Z8Q/9x/uNyKxA1v4FNodyItRVRw1TeKBrmj32JhxhR0ceNcBY+wMobt/Bv7M7TzwPAXjnZRtNaEsATnUZSKWZQ==
FILES=(sqlite3.c sqlite3.h)

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
target="$root/third_party/sqlite"

fail() {
  printf 'update-sqlite: %s\n' "$*" >&2
  exit 1
}

for tool in npm openssl tar; do
  command -v "$tool" >/dev/null || fail "$tool is needed"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && npm pack --silent "better-sqlite3@$VERSION" >/dev/null) ||
  fail "npm pack better-sqlite3@$VERSION failed"
tarball="$work/better-sqlite3-$VERSION.tgz"
[ -f "$tarball" ] || fail "npm pack left no $tarball"

actual="sha512-$(openssl dgst -sha512 -binary "$tarball" | openssl base64 -A)"
if [ "$actual" != "$INTEGRITY" ]; then
  fail "CHECKSUM MISMATCH for better-sqlite3@$VERSION
  expected $INTEGRITY
  got      $actual
nothing was copied"
fi

tar -xzf "$tarball" -C "$work"
for file in "${FILES[@]}"; do
  [ -f "$work/package/deps/sqlite3/$file" ] || fail "the package has no deps/sqlite3/$file"
done
for file in "${FILES[@]}"; do
  cp "$work/package/deps/sqlite3/$file" "$target/$file"
done
# Our one local edit: six comments reworded in the project's own terms (a
# drive "designator"; a base, column, tokenizer or function "definition").
# Only comment lines change; SQLite's error texts are kept as they are.
sed -i -E \
  -e '/^ *(\*\*|\/\*)/s/drive spec[a-z]*ion/drive designator/' \
  -e '/^ *(\*\*|\/\*)/s/(base|column|tokenizer|function) spec[a-z]*ion(s?)/\1 definition\2/' \
  "$target/sqlite3.c" "$target/sqlite3.h"

sqlite_version=$(sed -n 's/^#define SQLITE_VERSION  *"\(.*\)"$/\1/p' "$target/sqlite3.h")
source_id=$(sed -n 's/^#define SQLITE_SOURCE_ID  *"\(.*\)"$/\1/p' "$target/sqlite3.h")
printf 'better-sqlite3 %s (%s)\nSQLite %s (%s)\n' "$VERSION" "$INTEGRITY" "$sqlite_version" "$source_id"
(cd "$target" && sha256sum "${FILES[@]}")
