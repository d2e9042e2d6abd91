#!/usr/bin/python3
"""Regenerates the typology data into a temporary folder and compares it,
byte for byte, with the committed runtime/data/anthropometry/typology/.
The children's data sets in the same folders are the body generator's
(scripts/data/make_manikins stage 12) and are left out here.

Usage: check_typology_data.py <source dir>
Exit 0 when equal, 1 on a difference, 77 (skipped) when the public data sets
(shared/data beside or above the source tree) are absent.
"""

import filecmp
import fnmatch
import os
import subprocess
import sys
import tempfile

from manikins.child_datasets import OUTPUT_PATTERNS
from manikins.common import find_data_dir


def files_below(root):
    result = []
    for base, _, names in os.walk(root):
        result += [os.path.relpath(os.path.join(base, n), root) for n in names]
    return sorted(r for r in result if not any(fnmatch.fnmatch(r, p) for p in OUTPUT_PATTERNS))


def main():
    source = sys.argv[1]
    data = find_data_dir(source, "ansur2")
    if data is None:
        print("shared/data not found beside or above %s: skipped" % source)
        return 77
    committed = os.path.join(source, "runtime", "data", "anthropometry", "typology")
    with tempfile.TemporaryDirectory() as out:
        subprocess.run(["/usr/bin/python3", os.path.join(source, "scripts", "data", "typology_from_surveys.py"),
                        "--data", data, "--out", out], check=True)
        fresh = os.path.join(out, "typology")
        a, b = files_below(committed), files_below(fresh)
        if a != b:
            print("file lists differ:\n  only committed: %s\n  only generated: %s"
                  % (sorted(set(a) - set(b)), sorted(set(b) - set(a))))
            return 1
        differ = [f for f in a if not filecmp.cmp(os.path.join(committed, f), os.path.join(fresh, f), shallow=False)]
        if differ:
            print("generated files differ from the committed ones: %s" % differ)
            return 1
    print("%d typology files regenerated identically from %s" % (len(a), data))
    return 0


if __name__ == "__main__":
    sys.exit(main())
