# The i686 runner: the 32-bit Windows programs of the win32 preset run here
# under full emulation. This machine's kernel runs no 32-bit code, so a 32-bit
# Wine runs under qemu-i386, inside an i386 Debian chroot:
#   build/i686/qemu-i386  the emulator, from Debian's bookworm-backports
#                         qemu-user (10; bookworm's own 7.2 cannot run Wine),
#                         unpacked from the package: nothing of the host is
#                         installed or upgraded for it
#   build/i686/root       an i386 bookworm chroot (debootstrap, minbase)
#                         with Debian's wine and wine32
#   build/win32/wineprefix the Wine prefix (WINEARCH=win32), beside the
#                         programs it runs
# The emulator is registered with binfmt_misc (fixed at registration, so the
# chroot needs no copy of it) only while a session of the runner lasts, under
# a name of the session's own, and unregistered after it. A session runs in a
# mount namespace of its own, where the checkout, the X socket directory,
# /dev and /proc are mounted into the chroot at the same paths: nothing stays
# mounted after it. Where binfmt_misc is unavailable the runner says so and
# fails.
#
# Sourced by scripts/lib/windows.sh; also run as a program, as the win32
# preset's emulator: `bash scripts/lib/i686.sh wine PROGRAM.exe [ARG...]`
# inside a session.
# shellcheck shell=bash

CORVANE_ROOT=${CORVANE_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
CORVANE_I686_DIR="$CORVANE_ROOT/build/i686"
CORVANE_I686_SUITE=bookworm
# What the runner needs of the host.
CORVANE_I686_HOST_PACKAGES=(debootstrap xvfb xauth)
# An i386 ELF executable or shared object, as Debian's qemu-user registers it.
CORVANE_I686_MAGIC='\x7f\x45\x4c\x46\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
CORVANE_I686_MASK='\xff\xff\xff\xff\xff\xfe\xfe\xfc\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

i686_say() { printf '\n== %s\n' "$*"; }

# i686_mirror: the Debian archive the host's apt takes bookworm from (its
# lists read once more after an update where they are missing).
i686_mirror() {
  local mirror pass
  for pass in lists update; do
    [ "$pass" = update ] && { apt-get update -qq >/dev/null 2>&1 || return 0; }
    mirror=$(apt-cache policy 2>/dev/null |
      sed -n "s|^ *[0-9]* \(https\{0,1\}://[^ ]*\) $CORVANE_I686_SUITE/main .*|\1|p" | head -n 1)
    [ -n "$mirror" ] && { echo "$mirror"; return 0; }
  done
}

# i686_fetch_qemu: unpacks qemu-i386 of bookworm-backports' qemu-user into
# build/i686, through an apt of its own whose lists and cache stay there.
i686_fetch_qemu() {
  local qemu="$CORVANE_I686_DIR/qemu-i386"
  if [ -x "$qemu" ] && "$qemu" --version | grep -q '^qemu-i386 version 10\.'; then
    return 0
  fi
  local mirror apt="$CORVANE_I686_DIR/apt"
  mirror=$(i686_mirror)
  if [ -z "$mirror" ]; then
    echo "i686 runner: the host's apt has no $CORVANE_I686_SUITE archive to take qemu-user from" >&2
    return 1
  fi
  rm -rf "$apt"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/debs"
  printf 'deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] %s %s-backports main\n' \
    "$mirror" "$CORVANE_I686_SUITE" >"$apt/sources.list"
  : >"$apt/status"
  local options=(
    -o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "Dir::State::status=$apt/status"
    -o Dir::Etc::Preferences=/dev/null -o Dir::Etc::PreferencesParts=/dev/null
    -o APT::Sandbox::User=root
  )
  i686_say "i686 runner: qemu-user from $CORVANE_I686_SUITE-backports"
  apt-get "${options[@]}" -qq update &&
    (cd "$apt/debs" && apt-get "${options[@]}" -qq download qemu-user) || return 1
  dpkg-deb --fsys-tarfile "$apt"/debs/qemu-user_*.deb |
    tar -x -O ./usr/bin/qemu-i386 >"$qemu.new" || return 1
  chmod 755 "$qemu.new" && mv "$qemu.new" "$qemu"
  rm -rf "$apt"
  "$qemu" --version | head -n 1
}

# i686_binfmt_register: registers the emulator for i386 programs under a name
# of this session's own (answered in CORVANE_I686_BINFMT); in a mount
# namespace of the session's own, where binfmt_misc may be mounted for it.
i686_binfmt_register() {
  local dir=/proc/sys/fs/binfmt_misc
  if [ ! -e "$dir/register" ] && ! mount -t binfmt_misc binfmt_misc "$dir" 2>/dev/null; then
    echo "i686 runner: binfmt_misc is unavailable here (it cannot be mounted at $dir)," >&2
    echo "so no 32-bit program can run: the i686 tests cannot run on this machine" >&2
    return 1
  fi
  CORVANE_I686_BINFMT="corvane-i386-$$"
  if ! printf ':%s:M::%s:%s:%s:F\n' "$CORVANE_I686_BINFMT" "$CORVANE_I686_MAGIC" "$CORVANE_I686_MASK" \
    "$CORVANE_I686_DIR/qemu-i386" >"$dir/register"; then
    echo "i686 runner: binfmt_misc refused the emulator's registration" >&2
    return 1
  fi
}

i686_binfmt_unregister() {
  local entry=/proc/sys/fs/binfmt_misc/${CORVANE_I686_BINFMT:-}
  if [ -n "${CORVANE_I686_BINFMT:-}" ] && [ -e "$entry" ]; then echo -1 >"$entry"; fi
}

# i686_mount_root ROOT: the chroot's view of the host, at the same paths.
i686_mount_root() {
  local root=$1
  mount -t proc proc "$root/proc"
  mount --rbind /dev "$root/dev"
  mkdir -p "$root$CORVANE_ROOT" "$root/tmp/.X11-unix"
  mount --bind "$CORVANE_ROOT" "$root$CORVANE_ROOT"
  mkdir -p /tmp/.X11-unix
  mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
}

# i686_make_root: the i386 chroot with Wine, made in build/i686/root.new and
# moved to build/i686/root once complete. Runs inside a session's namespace
# with the emulator registered.
i686_make_root() {
  local root="$CORVANE_I686_DIR/root" new="$CORVANE_I686_DIR/root.new" mirror
  [ -x "$root/usr/lib/wine/wine" ] && return 0
  mirror=$(i686_mirror)
  i686_say "i686 runner: an i386 $CORVANE_I686_SUITE chroot with Wine (debootstrap)"
  rm -rf "$new"
  debootstrap --arch=i386 --variant=minbase "$CORVANE_I686_SUITE" "$new" "$mirror" >"$CORVANE_I686_DIR/debootstrap.log" 2>&1 ||
    { tail -n 20 "$CORVANE_I686_DIR/debootstrap.log" >&2; return 1; }
  # debootstrap leaves its own /proc mount in the namespace: dropped with it.
  mountpoint -q "$new/proc" && umount "$new/proc"
  mount -t proc proc "$new/proc"
  DEBIAN_FRONTEND=noninteractive chroot "$new" apt-get install -y -qq --no-install-recommends wine wine32 \
    >"$CORVANE_I686_DIR/wine-install.log" 2>&1 ||
    { tail -n 20 "$CORVANE_I686_DIR/wine-install.log" >&2; umount "$new/proc"; return 1; }
  chroot "$new" apt-get clean
  umount "$new/proc"
  mv "$new" "$root"
}

# i686_session COMMAND [ARG...]: runs the command (a host program) with the
# runner up: the emulator registered, the chroot made and mounted, the Wine
# prefix made. The command sees CORVANE_I686_ROOT, WINEPREFIX and WINEARCH.
i686_session() {
  need_packages "${CORVANE_I686_HOST_PACKAGES[@]}" || return 1
  mkdir -p "$CORVANE_I686_DIR"
  i686_fetch_qemu || return 1
  unshare --mount --propagation private -- bash -c '
    set -uo pipefail
    CORVANE_ROOT=$1; shift
    source "$CORVANE_ROOT/scripts/lib/i686.sh"
    trap i686_binfmt_unregister EXIT
    i686_binfmt_register || exit 1
    i686_make_root || exit 1
    export CORVANE_I686_ROOT="$CORVANE_I686_DIR/root"
    i686_mount_root "$CORVANE_I686_ROOT" || exit 1
    export WINEPREFIX="$CORVANE_ROOT/build/win32/wineprefix" WINEARCH=win32 WINEDEBUG=-all
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      i686_say "i686 runner: the Wine prefix (win32)"
      mkdir -p "$WINEPREFIX"
      i686_in_root /usr/lib/wine/wine wineboot -i >/dev/null 2>&1
      i686_in_root /usr/lib/wine/wineserver -w
      [ -f "$WINEPREFIX/system.reg" ] || { echo "i686 runner: Wine made no prefix" >&2; exit 1; }
    fi
    "$@"' i686-session "$CORVANE_ROOT" "$@"
}

# i686_in_root PROGRAM [ARG...]: runs a program of the chroot in the current
# directory, inside a session.
i686_in_root() {
  if [ -z "${CORVANE_I686_ROOT:-}" ]; then
    echo "i686 runner: $1 runs only inside a session of scripts/lib/i686.sh (i686_session)" >&2
    return 1
  fi
  unshare --root="$CORVANE_I686_ROOT" --wd="$PWD" -- "$@"
}

# i686_tests: the win32 preset's tests, inside a session. The dialogs show on
# Xvfb, whose X authority file lies in the build tree for the chroot to read;
# one Wine server, started inside the Xvfb session with its desktop before
# the tests, serves the whole run.
i686_tests() {
  xvfb-run -a -f "$CORVANE_ROOT/build/win32/Xauthority" bash -c '
    source "$1/scripts/lib/i686.sh"
    i686_in_root /usr/lib/wine/wineserver -p &&
      i686_in_root /usr/lib/wine/wine cmd /c exit >/dev/null 2>&1
    ctest --preset win32; status=$?
    i686_in_root /usr/lib/wine/wineserver -k
    exit $status' i686-tests "$CORVANE_ROOT"
}

# As a program: `i686.sh wine PROGRAM.exe [ARG...]`, the win32 preset's
# emulator.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  case ${1:-} in
    wine) shift; i686_in_root /usr/lib/wine/wine "$@" ;;
    *) echo "usage: $0 wine PROGRAM.exe [ARG...] (inside a session of the i686 runner)" >&2; exit 2 ;;
  esac
fi
