#!/usr/bin/env bash
# Configures and builds everything (the program, kelmora-admin and the tests)
# into build/ with Ninja.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}"
cmake --build build
