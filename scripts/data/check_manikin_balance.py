#!/usr/bin/python3
"""Checks the body generator's seventh stage: the stance files of the balance.

Reruns stage 8 into a temporary installation holding copies of the committed
definition files and compares what it writes with the committed files byte
for byte.  Then reads the committed stance files as the kernel does and
checks that every point they name is a body object of the body's definition,
and that a definition lacking one of them stops the generator.

Usage: check_manikin_balance.py <repository>
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

REPO = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.getcwd()
RUNTIME = os.path.join(REPO, "runtime")
GENERATOR = os.path.join(REPO, "scripts", "data", "make_manikins")
GENDERS = ["Man", "Woman", "Child"]
POINTS = ["BodyPointR1", "BodyPointR2", "BodyPoint11", "BodyPoint12", "BodyPoint2"]


def stance_path(runtime, gender):
    return os.path.join(runtime, "data", "balance", gender + "BalanceRestriction.def")


def copy_definitions(runtime):
    target = os.path.join(runtime, "model_definition")
    os.makedirs(target)
    for gender in GENDERS:
        shutil.copy(os.path.join(RUNTIME, "model_definition", gender + ".def"), target)


def generate(runtime):
    return subprocess.run([sys.executable, GENERATOR, "--stage", "8", "--runtime", runtime],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)


class StanceFilesTest(unittest.TestCase):
    def test_stage_seven_rewrites_the_committed_files_byte_for_byte(self):
        with tempfile.TemporaryDirectory() as tmp:
            runtime = os.path.join(tmp, "runtime")
            copy_definitions(runtime)
            self.assertEqual(generate(runtime).returncode, 0)
            for gender in GENDERS:
                with open(stance_path(runtime, gender), "rb") as f:
                    made = f.read()
                with open(stance_path(RUNTIME, gender), "rb") as f:
                    committed = f.read()
                self.assertEqual(made, committed, gender)

    def test_every_named_point_is_a_body_object_of_the_body(self):
        for gender in GENDERS:
            body = ElementTree.parse(os.path.join(RUNTIME, "model_definition", gender + ".def")).getroot()
            objects = {node.get("Name") for node in body.iter("BBodyObject")}
            top = ElementTree.parse(stance_path(RUNTIME, gender)).getroot()
            stance = [c for c in top if c.tag != "VersionInfoNode"][0]
            self.assertEqual(stance.get("MainCOGName"), "STE-COG")
            self.assertGreater(float(stance.get("Phi")), 0.0)
            for member, side in (("MLeftFootInfo", "L"), ("MRightFootInfo", "R")):
                foot = stance.find(member)
                self.assertIsNotNone(foot, (gender, member))
                for attr in POINTS:
                    name = foot.get(attr)
                    self.assertIn(name, objects, (gender, member, attr))
                    # Each foot names only its own side's points.
                    self.assertEqual(name[2], side, (gender, member, attr))
                # No margin: both of its points are end 2, the back of the
                # heel (a margin would widen the region behind it).
                self.assertEqual(foot.get("BodyPointR1"), foot.get("BodyPoint2"))
                self.assertEqual(foot.get("BodyPointR2"), foot.get("BodyPoint2"))
                self.assertNotEqual(foot.get("BodyPoint11"), foot.get("BodyPoint12"))

    def test_a_definition_without_a_named_point_stops_the_generator(self):
        with tempfile.TemporaryDirectory() as tmp:
            runtime = os.path.join(tmp, "runtime")
            copy_definitions(runtime)
            path = os.path.join(runtime, "model_definition", "Woman.def")
            with open(path, encoding="utf-8") as f:
                text = f.read()
            with open(path, "w", encoding="utf-8") as f:
                f.write(text.replace('<BBodyObject Name="FBL_0_13"', '<BBodyObject Name="FBL_0_13x"'))
            result = generate(runtime)
            self.assertNotEqual(result.returncode, 0)
            self.assertIn("Woman.def has no point FBL_0_13", result.stderr)


def main():
    sys.argv[1:] = sys.argv[2:]
    unittest.main(verbosity=1)


if __name__ == "__main__":
    main()
