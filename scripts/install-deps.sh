#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the game need. Safe to run again.
set -euo pipefail
pkgs=(build-essential cmake pkg-config ninja-build ccache
      nlohmann-json3-dev libspdlog-dev libcli11-dev libglm-dev libgtest-dev libgmock-dev libbenchmark-dev
      libbullet-dev librecast-dev
      libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libepoxy-dev libegl-dev libgl1-mesa-dri libstb-dev
      libtinygltf-dev libphysfs-dev
      xvfb xauth fonts-dejavu-core)
# scripts/fuzz.sh only: clang and its libFuzzer runtime.
[ "${1:-}" = "--fuzz" ] && pkgs+=(clang libclang-rt-dev)
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
