#!/usr/bin/python3
"""Checks the default posture library: regenerates it from a copy of the
committed measuring postures with the built writer and compares it with the
committed file byte for byte; reads the committed file with Python's own XML
reader and checks each body's entry against its measuring posture (angles
from radians to degrees, lengths as they stand).

Usage: check_posture_library.py <repository> <writer program>
"""

import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

REPO = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.getcwd()
TOOL = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else ""
RUNTIME = os.path.join(REPO, "runtime")
GENERATOR = os.path.join(REPO, "scripts", "data", "make_posture_library")
LIBRARY = os.path.join("posture_library", "DefaultPostureLibrary.plb")
BODIES = ["Man", "Woman", "Child"]


def read(path):
    with open(path, "rb") as f:
        return f.read()


class PostureLibraryTest(unittest.TestCase):
    def test_regeneration_gives_the_committed_bytes(self):
        with tempfile.TemporaryDirectory() as tmp:
            runtime = os.path.join(tmp, "runtime")
            shutil.copytree(os.path.join(RUNTIME, "data", "measure_postures"),
                            os.path.join(runtime, "data", "measure_postures"))
            result = subprocess.run([sys.executable, GENERATOR, "--runtime", runtime,
                                     "--tool", TOOL], stderr=subprocess.PIPE, text=True)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(read(os.path.join(runtime, LIBRARY)),
                             read(os.path.join(RUNTIME, LIBRARY)))

    def test_entries_hold_the_measuring_postures(self):
        root = ET.parse(os.path.join(RUNTIME, LIBRARY)).getroot()
        groups = root.find("PostureLibrary").find("Postures").findall("PostureInfo")
        self.assertEqual([g.get("Name") for g in groups], BODIES)
        for group in groups:
            entries = group.findall("PostureInfo")
            self.assertEqual(len(entries), 1)
            stored = {d.get("Name"): float(d.get("Value")) for d in entries[0].findall("DOF")}
            pos = ET.parse(os.path.join(RUNTIME, "data", "measure_postures",
                                        group.get("Name") + "MeasurePosture.pos")).getroot()
            source = {d.get("Name"): float(d.get("Value")) for d in pos.iter("MDOFInfo")}
            self.assertEqual(sorted(stored), sorted(source))
            for name, value in source.items():
                length = name == "LFIX" or name.startswith("Translation-")
                want = value if length else math.degrees(value)
                self.assertAlmostEqual(stored[name], want, places=6, msg=name)

    def test_lines_end_with_cr_lf(self):
        data = read(os.path.join(RUNTIME, LIBRARY))
        self.assertEqual(data.count(b"\n"), data.count(b"\r\n"))
        self.assertTrue(data.endswith(b"</KORVELModelNode>\r\n"))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
