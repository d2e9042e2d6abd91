#!/usr/bin/python3
"""Checks the generator of the autonomous manikin's run-time data
(make_autonom with the built writer program): regenerates autonomsystem/ in
a copy of the installation and compares every file with the committed one,
byte for byte.

Usage: check_autonom_data.py <repository> <writer program>
Exit 77 (skipped) without the program or the ANSUR II data.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

REPO = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.getcwd()
TOOL = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else ""
RUNTIME = os.path.join(REPO, "runtime")
ANSUR = "/work/shared/data/ansur2"
GENERATED = ["Null.posture", "Null.posture.Female.Pelko", "hypermobility.flex", "refpoints.Naked",
             "refpoints.Standard", "refpoints.Standard.Female",
             os.path.join("Keys", "Standing.key")]


def read(path):
    with open(path, "rb") as f:
        return f.read()


class AutonomDataTest(unittest.TestCase):
    def test_the_generator_rewrites_the_committed_files(self):
        with tempfile.TemporaryDirectory() as tmp:
            runtime = os.path.join(tmp, "runtime")
            shutil.copytree(RUNTIME, runtime)
            shutil.rmtree(os.path.join(runtime, "autonomsystem"))
            subprocess.run([sys.executable, os.path.join(REPO, "scripts", "data", "make_autonom"),
                            "--runtime", runtime, "--tool", TOOL, "--ansur", ANSUR], check=True)
            for name in GENERATED:
                self.assertEqual(read(os.path.join(runtime, "autonomsystem", name)),
                                 read(os.path.join(RUNTIME, "autonomsystem", name)), name)


if __name__ == "__main__":
    if not TOOL or not os.access(TOOL, os.X_OK) or not os.path.isdir(ANSUR):
        print("no writer program or no ANSUR II data")
        sys.exit(77)
    unittest.main(argv=sys.argv[:1])
