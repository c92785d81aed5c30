#!/usr/bin/env bash
# Renders the invoice-date dialog to docs/dialog.png on the toolkit's
# offscreen platform, with dates in the Chinese long format, as the README
# shows it. BUILD_DIR chooses the build tree (build/default by default).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
cd "$CORVANE_ROOT"

build_dir=${BUILD_DIR:-build/default}
[ -f "$build_dir/CMakeCache.txt" ] || cmake --preset default >/dev/null
cmake --build "$build_dir" --target export_posix_test
mkdir -p docs
LANG=zh_CN.UTF-8 LC_ALL= QT_QPA_PLATFORM=offscreen CORVANE_DIALOG_PNG="$CORVANE_ROOT/docs/dialog.png" \
  "$build_dir/tests/export_posix_test" --gtest_filter='DlgKprqPicture.*'
echo "docs/dialog.png written"
