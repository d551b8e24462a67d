#!/usr/bin/env bash
# Remakes the fixtures from the .scad files with Debian's openscad (not
# needed by the tests): each model's flattened CSG tree (.csg), and the
# volume of OpenSCAD's own render of that tree (exported as 3MF, whose
# coordinates carry six decimals) into volumes.txt.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
: > volumes.txt.new
for scad in *.scad; do
  name=${scad%.scad}
  openscad -o "$name.csg" "$scad" 2>/dev/null
  openscad -o "$tmp/$name.3mf" "$name.csg" 2>/dev/null
  python3 - "$tmp/$name.3mf" "$name" >> volumes.txt.new <<'PY'
import re, sys, zipfile
archive = zipfile.ZipFile(sys.argv[1])
text = archive.read([n for n in archive.namelist() if n.endswith('.model')][0]).decode()
v = [tuple(map(float, m)) for m in re.findall(r'<vertex x="([^"]+)" y="([^"]+)" z="([^"]+)"', text)]
volume = 0.0
for i, j, k in re.findall(r'<triangle v1="(\d+)" v2="(\d+)" v3="(\d+)"', text):
    a, b, c = v[int(i)], v[int(j)], v[int(k)]
    volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2])
               + a[2] * (b[0] * c[1] - b[1] * c[0])) / 6
print(sys.argv[2], repr(volume))
PY
done
mv volumes.txt.new volumes.txt
