#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests, the benchmarks and
# the tool need, where they are missing. Root runs apt-get itself; anyone
# else goes through sudo.
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libassimp-dev libcli11-dev nlohmann-json3-dev binutils
          pybind11-dev python3-dev python3-numpy python3-pytest
          libpng-dev python3-distributed python3-tqdm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null; then
    as_root=(sudo)
  elif [ ${#missing[@]} -gt 0 ]; then
    echo "deps: missing ${missing[*]}, and neither root nor sudo to install them" >&2
    exit 1
  fi
fi

if [ ${#missing[@]} -gt 0 ]; then
  # The package list is only refreshed when something must be installed.
  "${as_root[@]}" apt-get update -q
  echo "deps: installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  echo "deps: all packages present"
fi
