#!/usr/bin/python3
"""Regenerates the statistical anthropometry into a temporary folder and
compares it, byte for byte, with the committed runtime/anthrostat/ (the
README excepted).

Usage: check_anthro_statistics.py <source dir>
Exit 0 when equal, 1 on a difference, 77 (skipped) when the public data sets
(shared/data beside or above the source tree) are absent.
"""

import filecmp
import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from manikins.common import find_data_dir  # noqa: E402


def files(root):
    return sorted(n for n in os.listdir(root) if n != "README.md")


def main():
    source = sys.argv[1]
    data = find_data_dir(source, "ansur2")
    if data is None:
        print("shared/data not found beside or above %s: skipped" % source)
        return 77
    committed = os.path.join(source, "runtime", "anthrostat")
    with tempfile.TemporaryDirectory() as out:
        subprocess.run(["/usr/bin/python3", os.path.join(source, "scripts", "data", "make_anthro_statistics.py"),
                        "--data", data, "--out", out], check=True)
        a, b = files(committed), files(out)
        if a != b:
            print("file lists differ: only committed %s, only generated %s"
                  % (sorted(set(a) - set(b)), sorted(set(b) - set(a))))
            return 1
        differ = [f for f in a if not filecmp.cmp(os.path.join(committed, f), os.path.join(out, f), shallow=False)]
        if differ:
            print("generated files differ from the committed ones: %s" % differ)
            return 1
    print("%d statistics files regenerated identically from %s" % (len(a), data))
    return 0


if __name__ == "__main__":
    sys.exit(main())
