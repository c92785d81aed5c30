# The Windows part of the test suite: the export library built with mingw-w64
# for x86-64 and i686; the export tests and the declaration client run under
# Wine (the dialog under Xvfb), the i686 ones under a 32-bit Wine emulated by
# the i686 runner (scripts/lib/i686.sh), and the declarations of both Windows
# DLLs compared with the Linux build's.
# shellcheck shell=bash

source "$CORVANE_ROOT/scripts/lib/i686.sh"

# What the Windows builds need beyond CORVANE_PACKAGES.
CORVANE_WINDOWS_PACKAGES=(
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools
  wine64 xvfb xauth
)

# Debian's wine64 keeps its loader out of PATH.
CORVANE_WINE64=/usr/lib/wine/wine64

# windows_tests: builds both Windows presets and runs their tests. Needs the
# default preset built (its declaration client and list generator).
windows_tests() {
  need_packages "${CORVANE_WINDOWS_PACKAGES[@]}"
  local started=$SECONDS
  say "build: win64, win32"
  build_preset win64 -DCORVANE_WERROR=ON
  build_preset win32 -DCORVANE_WERROR=ON

  # The Wine prefix lives in the build tree, never in the user's home.
  export WINEPREFIX="$CORVANE_ROOT/build/win64/wineprefix" WINEDEBUG=-all
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    say "making the Wine prefix"
    "$CORVANE_WINE64" wineboot -i >/dev/null 2>&1 || true
  fi
  # The dialog needs the Wine server started inside the Xvfb session: wait
  # for the one that made the prefix to end.
  "$(dirname "$CORVANE_WINE64")/wineserver" -w
  say "test: win64 under Wine and Xvfb"
  # One Wine server for the whole run, started inside the Xvfb session with
  # its desktop before the tests: test processes that start together with a
  # fresh server wait a minute for the desktop.
  xvfb-run -a bash -c '
    wineserver=$(dirname "$1")/wineserver
    "$wineserver" -p && "$1" cmd /c exit >/dev/null 2>&1
    ctest --preset win64; status=$?
    "$wineserver" -k
    exit $status' windows-tests "$CORVANE_WINE64"
  say "test: win32 under 32-bit Wine, emulated (scripts/lib/i686.sh)"
  i686_session i686_tests

  say "declarations: Windows DLLs against the Linux build"
  windows_same_declarations
  say "Windows part: $((SECONDS - started)) s"
}

# windows_same_declarations: both list exports of each Windows Corvane.dll,
# x86-64 under Wine and i686 under the i686 runner's 32-bit Wine, called by
# the declaration client of its own target, write the same bytes as the Linux
# build for a generated list of more than 100 MiB.
windows_same_declarations() {
  local work kind entry target
  # Under the checkout, which the i686 runner's chroot sees at the same path.
  work=$(mktemp -d -p "$CORVANE_ROOT/build" declarations.XXXXXX)
  # shellcheck disable=SC2064
  trap "rm -rf '$work'" RETURN
  for kind in sales purchase; do
    entry=ChangXiaoTaxFile
    [ "$kind" = purchase ] && entry=ChangJinTaxFile
    build/default/bin/corvane-listgen "$kind" 101M "$work/list.txt" >/dev/null
    build/default/bin/corvane-declare build/default/export/Corvane.so "$entry" \
      "$work/linux.txt" "$work/list.txt" 0 >/dev/null
    "$CORVANE_WINE64" build/win64/bin/corvane-declare.exe build/win64/export/Corvane.dll "$entry" \
      "$work/win64.txt" "$work/list.txt" 0 >/dev/null
    i686_session bash "$CORVANE_ROOT/scripts/lib/i686.sh" wine build/win32/bin/corvane-declare.exe \
      build/win32/export/Corvane.dll "$entry" "$work/win32.txt" "$work/list.txt" 0 >/dev/null
    for target in win64 win32; do
      cmp "$work/linux.txt" "$work/$target.txt"
    done
    printf '%s: %s bytes of list, %s bytes of declaration, identical from x86-64 and i686\n' "$kind" \
      "$(stat -c %s "$work/list.txt")" "$(stat -c %s "$work/linux.txt")"
    rm -f "$work"/*.txt
  done
}
