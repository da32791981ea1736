#!/usr/bin/env bash
# The game on 64-bit ARM (what phones run), checked on this x86-64 machine: cross-builds the engine, the
# game and the tests with Debian's aarch64 toolchain and multiarch libraries, runs the engine and game
# tests under qemu-user, and plays three levels' input scripts there and on x86-64, comparing the traces
# byte for byte. Slow (see the README), so not part of ./scripts/test.sh.
#   ./scripts/arm64-check.sh            JOBS=4 ./scripts/arm64-check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-6}
start=$(date +%s)
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1

# --- what it needs: the x86-64 build's packages, the cross toolchain, qemu and the arm64 libraries ---
./scripts/install-deps.sh
arm64_pkgs=(libspdlog-dev libgtest-dev libgmock-dev libbullet-dev librecast-dev libsdl2-dev libsdl2-ttf-dev
            libsdl2-mixer-dev libjack-dev libepoxy-dev libegl-dev libstb-dev libtinygltf-dev libphysfs1 libgl1-mesa-dri)
missing=()
command -v aarch64-linux-gnu-g++ >/dev/null || missing+=(g++-aarch64-linux-gnu)
command -v qemu-aarch64 >/dev/null || missing+=(qemu-user)
for p in "${arm64_pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p:arm64" 2>/dev/null | grep -q "install ok installed" || missing+=("$p:arm64")
done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
    dpkg --print-foreign-architectures | grep -qx arm64 || $SUDO dpkg --add-architecture arm64
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
# Debian 12's libphysfs-dev is not co-installable across architectures (installing the arm64 one removes
# the x86-64 one), so its arm64 files are unpacked into the build folder instead.
physfs=$root/build/arm64-physfs
if [ ! -f "$physfs/pkgconfig/physfs.pc" ]; then
    rm -rf "$physfs" && mkdir -p "$physfs/deb"
    (cd "$physfs/deb" && apt-get download -qq libphysfs-dev:arm64 2>/dev/null)
    dpkg -x "$physfs"/deb/libphysfs-dev_*_arm64.deb "$physfs/root"
    mkdir -p "$physfs/pkgconfig" "$physfs/lib"
    ln -sf /usr/lib/aarch64-linux-gnu/libphysfs.so.1 "$physfs/lib/libphysfs.so"
    sed -e "s|^libdir=.*|libdir=$physfs/lib|" \
        "$physfs/root/usr/lib/aarch64-linux-gnu/pkgconfig/physfs.pc" > "$physfs/pkgconfig/physfs.pc"
fi

# --- the x86-64 reference: the release build of the game ---
cmake --preset release >/dev/null
cmake --build --preset release -j"$jobs" --target wardfive >/dev/null

# --- the arm64 build: engine, game, app and tests ---
PKG_CONFIG_LIBDIR=$physfs/pkgconfig:/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig \
    cmake -S . -B build/arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DWF_BUILD_TESTS=ON >/dev/null
cmake --build build/arm64 -j"$jobs" > build/arm64-build.log 2>&1 || { grep -E "error|FAILED" -A5 build/arm64-build.log | head -40; echo "arm64-check: the arm64 build failed (build/arm64-build.log)"; exit 1; }
file build/arm64/app/wardfive | grep -q "ARM aarch64" || { echo "arm64-check: build/arm64/app/wardfive is no arm64 program"; exit 1; }
built=$(date +%s)

# --- the engine and game tests under qemu-user ---
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy WF_GL=gles
ctest --test-dir build/arm64 -j"$jobs" --timeout 900 --output-on-failure > build/arm64/ctest.log 2>&1 || {
    tail -40 build/arm64/ctest.log
    echo "arm64-check: tests failed under qemu (build/arm64/ctest.log)"
    exit 1
}
grep -E "tests passed" build/arm64/ctest.log
tested=$(date +%s)

# --- three levels' scripts: the same trace on arm64 as on x86-64 ---
out=build/arm64/traces
rm -rf "$out" && mkdir -p "$out"
status=0
for level in "Floor4_New 12" "Past3 12" "Floor2_After 12"; do
    set -- $level
    for arch in x86_64 arm64; do
        bin=build/release/app/wardfive
        run=()
        [ "$arch" = arm64 ] && bin=build/arm64/app/wardfive && run=(qemu-aarch64 -L /)
        mkdir -p "$out/$arch-$1"
        "${run[@]}" "$bin" run --headless --scenes scenes --scene "$1" --input "scenes/$1.input" --seconds "$2" \
            --prefs "$out/$arch-$1" --data "$out/$arch-$1" --trace "$out/$arch-$1.jsonl" > "$out/$arch-$1.log" 2>&1
    done
    if cmp -s "$out/x86_64-$1.jsonl" "$out/arm64-$1.jsonl"; then
        echo "arm64-check: $1: the same trace on both ($(wc -l < "$out/arm64-$1.jsonl") lines)"
    else
        echo "arm64-check: $1: the traces differ:"
        cmp "$out/x86_64-$1.jsonl" "$out/arm64-$1.jsonl" || true
        status=1
    fi
done
end=$(date +%s)
echo "arm64-check: build $((built - start)) s, tests $((tested - built)) s, levels $((end - tested)) s, total $((end - start)) s"
exit $status
