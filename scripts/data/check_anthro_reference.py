#!/usr/bin/python3
"""Checks the body generator's thirteenth stage: the anthropometric reference library.

Copies the committed installation into a temporary folder, removes the
library's files there (and leaves one of a selection that is not shipped,
which the stage must remove), reruns stage 13 with the built writer program
and compares the files it writes with the committed ones, file list and
bytes.

Usage: check_anthro_reference.py <repository> <writer program>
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

from manikins import anthro_reference, common  # noqa: E402

REPO = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.getcwd()
TOOL = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else ""
RUNTIME = os.path.join(REPO, "runtime")
GENERATOR = os.path.join(REPO, "scripts", "data", "make_manikins")


def read(path):
    with open(path, "rb") as f:
        return f.read()


class AnthroReferenceTest(unittest.TestCase):
    def test_stage_thirteen_rewrites_the_committed_library_byte_for_byte(self):
        committed = anthro_reference.outputs(RUNTIME)
        self.assertIn("Medium-Man.bdl", committed)
        self.assertIn("Medium-Woman.bdl", committed)
        with tempfile.TemporaryDirectory() as tmp:
            runtime = os.path.join(tmp, "runtime")
            shutil.copytree(RUNTIME, runtime)
            folder = os.path.join(runtime, anthro_reference.FOLDER)
            for name in committed:
                os.remove(os.path.join(folder, name))
            shutil.copy(os.path.join(RUNTIME, anthro_reference.FOLDER, "Medium-Man.bdl"),
                        os.path.join(folder, "MaxCorp-MaxWaistCircumference.bdl"))
            result = subprocess.run([sys.executable, GENERATOR, "--stage", "13", "--runtime", runtime,
                                     "--data", DATA, "--reference-tool", TOOL],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(anthro_reference.outputs(runtime), committed)
            for name in committed:
                self.assertEqual(read(os.path.join(folder, name)),
                                 read(os.path.join(RUNTIME, anthro_reference.FOLDER, name)), name)


if __name__ == "__main__":
    DATA = common.find_data_dir(REPO, "ansur2")
    if not TOOL or not os.access(TOOL, os.X_OK) or not DATA:
        print("skipped: needs the writer program and shared/data/ansur2")
        sys.exit(77)
    unittest.main(argv=sys.argv[:1])
