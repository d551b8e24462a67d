#!/usr/bin/env bash
# Installs the Python package meshcsg of a build tree (default build/) where
# the system's /usr/bin/python3 finds it: the build's installation prefix
# (/usr/local, whose lib/python3.X/dist-packages is on Debian python3's path)
# when it is writable, else the user's own site-packages. Then imports it
# from a neutral directory to show that it is found.
set -euo pipefail

cd "$(dirname "$0")/.."
build=${1:-build}
python=/usr/bin/python3

prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
site=$(sed -n 's/^MESHCSG_PYTHON_INSTALL_DIR:STRING=//p' "$build/CMakeCache.txt")
if [ -z "$site" ]; then
  echo "install_python: $build has no Python module (pybind11-dev, python3-dev, python3-numpy?)" >&2
  exit 0
fi
if [ -w "$prefix/$site" ] || { [ ! -e "$prefix/$site" ] && [ -w "$prefix" ]; }; then
  cmake --install "$build" --component python
  where="$prefix/$site"
else
  # Not allowed to write the prefix: the user's site-packages, which python3 also searches.
  user_site=$("$python" -m site --user-site)
  mkdir -p "$user_site"
  tmp=$(mktemp -d)
  cmake --install "$build" --component python --prefix "$tmp"
  rm -rf "$user_site/meshcsg"
  cp -r "$tmp/$site/meshcsg" "$user_site/"
  rm -rf "$tmp"
  where="$user_site"
fi
(cd / && "$python" -c "import meshcsg; print('meshcsg', meshcsg.__version__, 'for', '$python', 'in', '$where')")
