"""The README's first Python lines run as written, on the files the demo writes."""

import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

README = Path(__file__).resolve().parents[2] / "README.md"
TOOL = os.environ.get("MESHCSG_TOOL")


@pytest.mark.skipif(not TOOL or not os.path.exists(TOOL), reason="the tool is not built")
def test_first_lines_of_the_python_section_run(tmp_path):
    section = README.read_text().split("## Python\n", 1)[1]
    code = re.search(r"```python\n(.*?)```", section, re.S).group(1)
    assert len(code.strip().splitlines()) == 5
    subprocess.run([TOOL, "demo"], cwd=tmp_path, check=True, capture_output=True, timeout=300)
    run = subprocess.run([sys.executable, "-c", code], cwd=tmp_path, capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stderr
    volume, closed, ok = run.stdout.split()
    # The box [-1, 1]^3 drilled through by two rods of radius 0.5 that cross:
    # 8 - 2 * (pi r^2 * 2) + 16 r^3 / 3, less for the rods' 32-sided sections.
    assert 8 - 4 * 3.14159265 * 0.25 + 16 * 0.125 / 3 == pytest.approx(float(volume), rel=0.02)
    assert (closed, ok) == ("True", "True")
    assert (tmp_path / "drilled.glb").stat().st_size > 0
