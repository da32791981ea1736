#!/usr/bin/env bash
# Builds the Android app of the game (an APK for arm64 phones) where the Android SDK, its NDK and the
# libraries' sources are found; elsewhere says in one line what is missing. Steps: docs/android.md.
#   ANDROID_HOME=~/Android/Sdk WF_ANDROID_DEPS=~/wardfive-deps ./scripts/android.sh [release]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
ndk_version=26.1.10909125
cmake_version=3.22.1
deps=${WF_ANDROID_DEPS:-$root/android/deps}
variant=${1:-debug}

missing=()
if [ -z "${ANDROID_HOME:-}" ] || [ ! -d "${ANDROID_HOME:-}/platforms" ]; then
    missing+=("the Android SDK (ANDROID_HOME)")
else
    [ -d "${ANDROID_NDK_HOME:-$ANDROID_HOME/ndk/$ndk_version}" ] || missing+=("NDK $ndk_version (sdkmanager 'ndk;$ndk_version')")
    [ -d "$ANDROID_HOME/cmake/$cmake_version" ] || missing+=("SDK CMake $cmake_version (sdkmanager 'cmake;$cmake_version')")
fi
command -v gradle >/dev/null || [ -x android/gradlew ] || missing+=("Gradle 8.2 or newer")
java -version 2>&1 | grep -qE 'version "(17|19|2[0-9])' || missing+=("a JDK 17")
for d in SDL2 SDL2_mixer SDL2_ttf json spdlog CLI11 glm physfs bullet3 recastnavigation stb tinygltf; do
    [ -d "$deps/$d" ] || { missing+=("the libraries' sources in $deps (WF_ANDROID_DEPS; docs/android.md)"); break; }
done
if [ ${#missing[@]} -gt 0 ]; then
    (IFS=';'; echo "android.sh: cannot build the APK here; missing:${missing[*]/#/ }")
    exit 2
fi

# The data pack goes into the APK's assets (android/app/build.gradle adds the folder).
cmake --preset release >/dev/null
cmake --build --preset release --target wardfive >/dev/null
mkdir -p android/build/pack-assets
build/release/app/wardfive pack scenes android/build/pack-assets/data.wfpak

gradle_cmd=(gradle)
[ -x android/gradlew ] && gradle_cmd=(android/gradlew)
task=assembleDebug
[ "$variant" = release ] && task=assembleRelease
"${gradle_cmd[@]}" -p android "$task" -PwfDeps="$deps"
ls -l android/app/build/outputs/apk/"$variant"/*.apk
