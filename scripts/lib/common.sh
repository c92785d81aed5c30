# Shared by the scripts: where the tree is, and installing Debian packages.
# shellcheck shell=bash

CORVANE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

say() { printf '\n== %s\n' "$*"; }

# The Debian packages that building, testing and running Corvane needs.
CORVANE_PACKAGES=(
  cmake ninja-build g++ pkg-config
  clang libclang-rt-14-dev clang-format clang-tidy git
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev sqlite3
  libpq-dev postgresql
  qt6-base-dev fonts-noto-cjk
  time gawk mawk
  dpkg-dev lintian man-db groff-base
  locales
)

# need_packages [PACKAGE...]: installs whatever of the packages given (by
# default CORVANE_PACKAGES) is missing. As root it runs apt-get; otherwise it
# prints the command to run and stops.
need_packages() {
  local missing=() p wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${CORVANE_PACKAGES[@]}")
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    say "installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "Corvane needs these Debian packages: ${missing[*]}" >&2
    echo "Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
}

# build_preset NAME [CMAKE ARGS...]: configures and builds one preset.
build_preset() {
  local preset=$1; shift
  cmake --preset "$preset" -S "$CORVANE_ROOT" "$@" >/dev/null
  cmake --build --preset "$preset"
}
