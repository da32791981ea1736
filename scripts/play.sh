#!/usr/bin/env bash
# Installs what is missing, builds the optimised game and starts it at the title scene.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j"$(nproc)"
exec ./build/release/app/wardfive play --scenes scenes "$@"
