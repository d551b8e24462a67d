#!/usr/bin/env bash
# Sets up a fresh machine and runs the main job: installs what is missing,
# builds, and runs the tool's demo (or, without the tool, the example
# program, a union of two disjoint cubes).
set -euo pipefail

cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)"
if [ -x build/tools/meshcsg ]; then
  build/tools/meshcsg demo "$@"
else
  build/examples/disjoint_cubes
fi
