#!/usr/bin/python3
"""Checks the writer of the motion windows' run-time data
(tools/motion_data.cpp): regenerates runtime/MotionInfo and the skin-point
data sets of runtime/motion_simulation/ in a copy of the installation and
compares them with the committed files byte for byte; then reads the
committed files independently: each data set names the six body points
of the motion library once, each on a skin point of its own side and limb;
the entry path has four body points of twenty samples whose first and last
samples lie 650 mm apart sideways (standing beside the seat, then on it).

Usage: check_motion_data.py <repository> <korvel_motion_data program>
Exit 77 (skipped) without the program.
"""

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
SETS = ["Man_MOTION.skinpoints", "Woman_MOTION.skinpoints", "Child_MOTION.skinpoints"]
PARTS = {"RFOOTCENTER": "Skin.FUR_", "LFOOTCENTER": "Skin.FUL_", "RHEEL": "Skin.FUR_",
         "LHEEL": "Skin.FUL_", "RHANDCENTER": "Skin.HAR_", "LHANDCENTER": "Skin.HAL_"}


class MotionDataTest(unittest.TestCase):
    def test_the_writer_rewrites_the_committed_files(self):
        with tempfile.TemporaryDirectory() as tmp:
            runtime = os.path.join(tmp, "runtime")
            shutil.copytree(RUNTIME, runtime, symlinks=True,
                            ignore=lambda d, names: [n for n in names
                                                     if n in SETS or n == "MotionInfo"])
            subprocess.run([TOOL, "--runtime", runtime], check=True, stdout=subprocess.DEVNULL)
            for name in [os.path.join("motion_simulation", s) for s in SETS] + ["MotionInfo"]:
                with open(os.path.join(runtime, name), "rb") as a, \
                        open(os.path.join(RUNTIME, name), "rb") as b:
                    self.assertEqual(a.read(), b.read(), name)

    def test_the_data_sets_name_the_six_points(self):
        for s in SETS:
            root = ET.parse(os.path.join(RUNTIME, "motion_simulation", s)).getroot()
            names = {e.get("UserdefName"): e.get("GenericName")
                     for e in root.iter("MNameEntry") if e.get("UserdefName")}
            self.assertEqual(sorted(names), sorted(PARTS), s)
            for part, prefix in PARTS.items():
                self.assertTrue(names[part].startswith(prefix), (s, part, names[part]))
            self.assertEqual(len(set(names.values())), 6, s)
            active = [e.get("GenericName") for e in root.iter("MBPActivityBackup")
                      for e in e.iter("MNameEntry")]
            self.assertEqual(sorted(active), sorted(names.values()), s)

    def test_the_entry_path(self):
        with open(os.path.join(RUNTIME, "MotionInfo")) as f:
            lines = f.read().split("\n")
        n, m = map(int, lines[0].split())
        self.assertEqual((n, m), (4, 20))
        self.assertEqual([int(t) for t in lines[1:1 + m]], list(range(20)))
        at = 1 + m
        for _ in range(n):
            name = lines[at]
            self.assertLessEqual(len(name), 31)
            points = [tuple(map(float, l.split(","))) for l in lines[at + 1:at + 1 + m]]
            self.assertAlmostEqual(points[0][1] - points[-1][1], 650, delta=1e-3, msg=name)
            at += 1 + m


if __name__ == "__main__":
    if not TOOL or not os.path.exists(TOOL):
        print("the writer program is not built")
        sys.exit(77)
    unittest.main(argv=sys.argv[:1])
