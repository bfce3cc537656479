#!/usr/bin/env bash
# Installs the Debian 12 packages this project needs, skipping what is already there.
#   install-deps.sh build   compilers, libraries and cross tools for the full build
#   install-deps.sh test    the above plus what the test suite runs (Xvfb, xdotool, wine, ...)
set -euo pipefail
mode=${1:-build}

build_pkgs=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev
  libx11-dev libxt-dev libxmu-dev libmotif-dev
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
)
test_pkgs=(
  clang-14 libclang-rt-14-dev llvm-14
  xvfb xdotool x11-utils x11-apps imagemagick
  wine wine64
  xxd genisoimage time graphviz
)

# Whether the kernel runs i386 programs itself: a 93-byte static i386 ELF that
# only calls exit(0). Without that, 32-bit wine cannot run (its tests skip), so
# its many i386 packages are not worth installing.
kernel_runs_i386() {
  local probe
  probe=$(mktemp /tmp/i386probe.XXXXXX) || return 1
  printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08\x5d\x00\x00\x00\x5d\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00\xb8\x01\x00\x00\x00\x31\xdb\xcd\x80' >"$probe"
  chmod +x "$probe"
  "$probe" 2>/dev/null
  local rc=$?
  rm -f "$probe"
  return $rc
}

pkgs=("${build_pkgs[@]}")
if [ "$mode" = test ]; then
  pkgs+=("${test_pkgs[@]}")
  kernel_runs_i386 && pkgs+=(wine32:i386)
fi

missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages (${missing[*]}); run as root to install them" >&2
  exit 1
fi
for p in "${missing[@]}"; do
  case "$p" in
    *:i386)
      dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386 ;;
  esac
done
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
