#!/usr/bin/python3
"""Checks the generators of the posture tools' installation files: the
force model's tables (make_force_model_tables) and the force model's
reference posture (make_reference_posture with the built writer program).

Copies the committed installation into a temporary folder, removes the
files there, reruns both generators and compares what they write with the
committed files, byte for byte.

Usage: check_posture_tool_data.py <repository> <writer program>
Exit 77 (skipped) without the program.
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
SCRIPTS = os.path.join(REPO, "scripts", "data")
FILES = [os.path.join("data", "forcemodel", "T1.csv"), os.path.join("data", "forcemodel", "T2.csv"),
         os.path.join("tovrak", "TOVRAKDEF.posture")]


def read(path):
    with open(path, "rb") as f:
        return f.read()


class PostureToolDataTest(unittest.TestCase):
    def test_generators_rewrite_the_committed_files(self):
        with tempfile.TemporaryDirectory() as tmp:
            runtime = os.path.join(tmp, "runtime")
            shutil.copytree(RUNTIME, runtime)
            for name in FILES:
                os.remove(os.path.join(runtime, name))
            subprocess.run([sys.executable, os.path.join(SCRIPTS, "make_force_model_tables"),
                            "--runtime", runtime], check=True)
            subprocess.run([sys.executable, os.path.join(SCRIPTS, "make_reference_posture"),
                            "--runtime", runtime, "--tool", TOOL], check=True)
            for name in FILES:
                self.assertEqual(read(os.path.join(runtime, name)), read(os.path.join(RUNTIME, name)),
                                 name)


if __name__ == "__main__":
    if not TOOL or not os.access(TOOL, os.X_OK):
        print("no writer program")
        sys.exit(77)
    unittest.main(argv=sys.argv[:1])
