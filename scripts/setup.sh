#!/usr/bin/env bash
# Installs the Debian packages the build, the simulator and the tests need. Safe to run again.
set -euo pipefail

packages=(
  cmake ninja-build ccache pkg-config g++ clang libclang-rt-14-dev lld
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libgiac-dev libfreetype-dev libtommath-dev liblodepng-dev libsqlite3-dev libsdl2-dev libx11-dev
  fonts-dejavu-core fonts-wqy-microhei xfonts-base python3-fonttools pcf2bdf
  python3 python3-mpmath unicode-data
  libfec-dev
  libintelrdfpmath-dev
  libncurses-dev tmux xvfb
  libudev-dev fdisk
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq || true
"${as_root[@]}" apt-get install -y -qq "${missing[@]}"
