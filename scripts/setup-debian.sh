#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need. Safe to run again: when
# everything is present it changes nothing and asks no package server.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  libboost-program-options-dev libboost-regex-dev libpugixml-dev libssl-dev
  libgtest-dev libgmock-dev
  clang libfuzzer-14-dev libclang-rt-14-dev
  mbpoll
  lintian
  qt6-base-dev qt6-svg-dev qt6-charts-dev libqt6svg6 qt6-qpa-plugins fonts-dejavu-core
  # Qt Charts needs the OpenGL module's CMake files, which its package does not pull in.
  libqt6opengl6-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}. Run this script as root (or with sudo) to install them." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
