#!/usr/bin/env bash
# Sets up a fresh machine and runs the main job: installs what is missing,
# builds, and runs the tool's demo (or, without the tool, the example
# program, a union of two disjoint cubes); then builds the Python package
# and installs it where the system's python3 finds it.
set -euo pipefail

cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja
# Only the program that runs is built, not the tests and benchmarks.
targets=$(cmake --build build --target help)
if grep -q '^meshcsg_tool:' <<<"$targets"; then
  cmake --build build -j "$(nproc)" --target meshcsg_tool
  build/tools/meshcsg demo "$@"
  if grep -q '^meshcsg_python:' <<<"$targets"; then
    # The Python package, in build/python and where Debian's python3 finds it.
    cmake --build build -j "$(nproc)" --target meshcsg_python
    bash scripts/install_python.sh build
  fi
else
  cmake --build build -j "$(nproc)" --target disjoint_cubes
  build/examples/disjoint_cubes
fi
