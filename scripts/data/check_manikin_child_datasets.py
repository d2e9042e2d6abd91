#!/usr/bin/python3
"""Checks the body generator's twelfth stage: the children's data sets.

Copies the committed installation into a temporary folder, removes the data
sets and their indexes there (and leaves a data set of an age that no table
row has, which the stage must remove), reruns stage 12 with the built
writer program and compares the files it writes with the committed ones,
file list and bytes.

Usage: check_manikin_child_datasets.py <repository> <writer program>
Exit 77 (skipped) without a program or where the public data sets
(shared/data beside or above the repository) are absent.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from manikins import child_datasets, common  # noqa: E402

REPO = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.getcwd()
TOOL = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else ""
RUNTIME = os.path.join(REPO, "runtime")
GENERATOR = os.path.join(REPO, "scripts", "data", "make_manikins")
TYPOLOGY = os.path.join("data", "anthropometry", "typology")


def read(path):
    with open(path, "rb") as f:
        return f.read()


class ChildDataSetsTest(unittest.TestCase):
    def test_stage_twelve_rewrites_the_committed_data_sets_byte_for_byte(self):
        committed = child_datasets.outputs(RUNTIME)
        self.assertIn(os.path.join("USA", "Child0-12-24.anthro"), committed)
        self.assertIn(os.path.join("Germany", "Child0-12.anthromaster"), committed)
        with tempfile.TemporaryDirectory() as tmp:
            runtime = os.path.join(tmp, "runtime")
            shutil.copytree(RUNTIME, runtime)
            root = os.path.join(runtime, TYPOLOGY)
            for name in committed:
                os.remove(os.path.join(root, name))
            shutil.copy(os.path.join(RUNTIME, TYPOLOGY, "USA", "Child0-12-24.anthro"),
                        os.path.join(root, "USA", "Child0-12-999.anthro"))
            result = subprocess.run([sys.executable, GENERATOR, "--stage", "12", "--runtime", runtime,
                                     "--child-tool", TOOL],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(child_datasets.outputs(runtime), committed)
            for name in committed:
                self.assertEqual(read(os.path.join(root, name)), read(os.path.join(RUNTIME, TYPOLOGY, name)),
                                 name)


def main():
    if not TOOL or not os.access(TOOL, os.X_OK):
        print("no writer program given", file=sys.stderr)
        sys.exit(77)
    if common.find_data_dir(REPO) is None:
        print("shared/data not found beside or above %s: skipped" % REPO, file=sys.stderr)
        sys.exit(77)
    sys.argv[1:] = sys.argv[3:]
    unittest.main(verbosity=1)


if __name__ == "__main__":
    main()
