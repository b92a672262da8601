#!/usr/bin/env bash
# Configures with Ninja into build/ and builds the targets named, or
# everything (the program, kelmora-admin, the tests and the benchmarks) when
# none is named: bash scripts/build.sh kelmora kelmora-admin.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}"
if (($# == 0)); then
  cmake --build build
else
  cmake --build build --target "$@"
fi
