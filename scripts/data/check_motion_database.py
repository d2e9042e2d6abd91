#!/usr/bin/python3
"""Checks the generator of the installation's motion database
(make_motion_database with the built writer program): regenerates the
tables, recorded motions, key-frame tables and reference skin points in a
copy of the installation and compares every file with the committed one,
byte for byte (only where the check's manifest of input and output hashes
says so, scripts/data/regeneration.py); then reads the committed tables with Python's csv and the
motions with xml.etree: every motion and key-frame table the tables name is
there, the key frames START and END are the motion's first and last frame,
25 frames a second, every joint outside the joint groups SPINE and
RIGHT_ARM (runtime/dbbmotsim/misc/JointGroups.xml) keeps its start angles
in every frame, and every spine angle follows the minimum-jerk profile
10t^3 - 15t^4 + 6t^5 from the first frame to the last.  (The hand paths
are checked by the test ShippedReaches, which poses the frames on the
kernel's bodies.)

Usage: check_motion_database.py <repository> <writer program>
Exit 77 (skipped) without the program.
"""

import csv
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import regeneration  # noqa: E402

REPO = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.getcwd()
TOOL = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else ""
RUNTIME = os.path.join(REPO, "runtime")
GENERATED = [os.path.join("dbbmotsim", "database", "reach"),
             os.path.join("dbbmotsim", "manikin_data", "skin_points")]
REACH = os.path.join(RUNTIME, GENERATED[0])
# What the generator depends on: itself, the writer's sources and the
# libraries it links, and the parts of the installation the writer reads
# (the standard manikins and their data, the database's own tables, the
# kernel's settings, parameters and messages); and what it writes.
INPUTS = ["scripts/data/make_motion_database", "scripts/data/check_motion_database.py", "tools/motion_db.cpp",
          "tools/installation.*", "dbbmotsim/**", "misc/**", "miscgeom/**", "geom/**", "geomkvs/**", "topocon/**",
          "platform/modeller/**", "platform/scene/**"] + regeneration.LIBRARY_SOURCES + [
    "runtime/korvelng.ini", "runtime/model_definition/**", "runtime/data/**", "runtime/dbbmotsim/**",
    "runtime/numerical_params/**", "runtime/msg/**", "!*/README.md"] + ["!runtime/%s/*" % g for g in GENERATED]
OUTPUTS = ["runtime/%s/**" % g for g in GENERATED]


def files(root):
    found = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            found[os.path.relpath(path, root)] = path
    return found


def reach_groups():
    """The joints of the groups SPINE and RIGHT_ARM, by group."""
    root = ET.parse(os.path.join(RUNTIME, "dbbmotsim", "misc", "JointGroups.xml")).getroot()
    return {g.get("Name"): {j.get("Name") for j in g.findall("JOINT")}
            for g in root.iter("GROUP") if g.get("Name") in ("SPINE", "RIGHT_ARM")}


def rows(name):
    with open(os.path.join(REACH, name), newline="") as f:
        return list(csv.DictReader(f))


class MotionDatabaseTest(unittest.TestCase):
    @regeneration.gated("motion_database_regeneration", INPUTS, OUTPUTS)
    def test_the_generator_rewrites_the_committed_files(self):
        with tempfile.TemporaryDirectory() as tmp:
            runtime = os.path.join(tmp, "runtime")
            # The generated folders are left out of the copy: the generator
            # must make them from the rest.
            skip = {os.path.join(RUNTIME, g) for g in GENERATED}
            shutil.copytree(RUNTIME, runtime,
                            ignore=lambda d, names: [n for n in names
                                                     if os.path.join(d, n) in skip])
            subprocess.run([sys.executable,
                            os.path.join(REPO, "scripts", "data", "make_motion_database"),
                            "--runtime", runtime, "--tool", TOOL], check=True)
            for folder in GENERATED:
                made = files(os.path.join(runtime, folder))
                shipped = files(os.path.join(RUNTIME, folder))
                self.assertEqual(sorted(made), sorted(shipped), folder)
                for name in sorted(made):
                    with open(made[name], "rb") as a, open(shipped[name], "rb") as b:
                        self.assertEqual(a.read(), b.read(), os.path.join(folder, name))

    def test_the_tables_name_existing_motions_and_key_frames(self):
        subjects = {r["Subject"]: r for r in rows("subjects.csv")}
        self.assertEqual(sorted(subjects), ["M05", "M50", "M95", "W05", "W50", "W95"])
        for gender in ("MALE", "FEMALE"):
            heights = [float(r["BodyHeight"]) for r in subjects.values() if r["Gender"] == gender]
            self.assertEqual(heights, sorted(heights), gender)
        trials = rows("trials.csv")
        neutral = rows("N_trials.csv")
        self.assertEqual(len(trials), 18)
        self.assertEqual(len(neutral), 6)
        for r in trials + neutral:
            self.assertIn(r["Subject"], subjects)
            folder = os.path.join(REACH, r["Path"])
            self.assertTrue(os.path.isfile(os.path.join(folder, r["MotionFile"])), r["Trial"])
            with open(os.path.join(folder, r["KeyFrameFile"]), newline="") as f:
                keys = {k["KeyFrameName"]: int(k["KeyFrameNumber"]) for k in csv.DictReader(f)}
            self.assertEqual(sorted(keys), ["END", "START"])
            self.assertEqual(keys["START"], 1)
            self.assertGreater(keys["END"], keys["START"])
            self.check_motion(os.path.join(folder, r["MotionFile"]), keys["END"], r["Trial"])

    def check_motion(self, path, frames, trial):
        root = ET.parse(path).getroot()
        time = root.find("MotionRecorder/TimeInfo")
        self.assertAlmostEqual(float(time.get("FrameRate")), 0.04, msg=trial)
        keys = root.findall("MotionRecorder/KeyFrames/KeyFrame")
        self.assertEqual(len(keys), frames, trial)
        self.assertEqual((keys[0].get("Name"), keys[-1].get("Name")), ("START", "END"), trial)
        angles = [{(j.get("Name"), axis): float(j.get(axis))
                   for j in k.findall("JointInfo") for axis in "xyz" if j.get(axis) is not None}
                  for k in keys]
        groups = reach_groups()
        self.assertEqual(sorted(groups), ["RIGHT_ARM", "SPINE"])
        moved = 0
        for dof, first in angles[0].items():
            last = angles[-1][dof]
            moved += abs(last - first) > 1.0
            for n, frame in enumerate(angles):
                if dof[0] in groups["RIGHT_ARM"]:
                    continue
                t = n / (frames - 1.0)
                share = t * t * t * (10 - 15 * t + 6 * t * t)
                if dof[0] not in groups["SPINE"]:
                    share = 0.0
                self.assertAlmostEqual(frame[dof], first + share * (last - first), delta=1e-6,
                                       msg="%s %s frame %d" % (trial, dof, n + 1))
        # A reach moves the arm; the neutral motion holds its posture.
        if trial.startswith("N_"):
            self.assertEqual(moved, 0, trial)
        else:
            self.assertGreater(moved, 3, trial)


if __name__ == "__main__":
    if not TOOL or not os.access(TOOL, os.X_OK):
        print("no writer program")
        sys.exit(77)
    unittest.main(argv=sys.argv[:1])
