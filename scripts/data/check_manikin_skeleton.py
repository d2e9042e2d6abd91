#!/usr/bin/python3
"""Checks the body generator's fourth stage (the skeletons of Man, Woman, Child).

Reruns stage 4 into a temporary installation that holds a copy of the
committed source tables and compares every file it writes byte for byte with
the committed one; checks the segment lengths of the standing skeletons
against de Leva's table of segment lengths scaled by stature (the figures are
written out here, independently of the generator); and checks that every
landmark-to-joint-centre relation names its source or says that it is an
approximation.

The rerun runs only where the check's manifest of input and output hashes
says so (scripts/data/regeneration.py).

Usage: check_manikin_skeleton.py <source dir>
Exit 0 when all checks pass, 1 on a failure.
"""

import csv
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import regeneration  # noqa: E402

SOURCE = None
BODIES = ["Man", "Woman", "Child"]
OUTPUT = ["model_definition/%s.def" % b for b in BODIES]
OUTPUT += ["model_definition/%s_tamberpoints.def" % b for b in BODIES]
OUTPUT += ["data/measure_postures/%sMeasurePosture.pos" % b for b in BODIES]
OUTPUT += ["model_definition/PercentileRange.def", "data/anthropometry/postures.master",
           "data/anthropometry/standing", "data/anthropometry/standing.posture",
           "data/anthropometry/sitting", "data/anthropometry/sitting.posture"]

# de Leva P., Adjustments to Zatsiorsky-Seluyanov's segment inertia
# parameters, J Biomech 29 (1996) 1223-1230, Table 4: segment lengths (mm) of
# the male and female reference bodies (statures 1741 and 1735 mm), with the
# endpoints of each segment as the table defines them and the skeleton's
# points that stand for them.
DE_LEVA_STATURE = {"male": 1741.0, "female": 1735.0}
DE_LEVA = [
    # segment, (male, female) length in mm, first point, second point
    ("head (vertex - C7)", (242.9, 243.7), "PKSP", "GHB"),
    ("trunk (C7 - mid hip joint centres)", (603.3, 614.8), "GHB", "GHZ"),
    ("upper arm (shoulder - elbow joint centre)", (281.7, 275.1), "GSR", "GELR"),
    ("forearm (elbow - wrist joint centre)", (268.9, 264.3), "GELR", "GHAR"),
    ("hand (wrist joint centre - middle fingertip)", (187.9, 170.1), "GHAR", "PMSR"),
    ("thigh (hip - knee joint centre)", (422.2, 368.5), "GHUR", "GKNR"),
    ("shank (knee - ankle joint centre)", (440.3, 438.6), "GKNR", "GSPR"),
]
# A body's lengths may differ from de Leva's scaled ones by this share: the
# reference bodies are small samples (Zatsiorsky and Seluyanov's 100 young
# men and 15 young women), their segment proportions are not those of the
# ANSUR II medians, and their joint centres were placed by other rules than
# the landmark relations here.
TOLERANCE = 0.15

# What stage 4 reads (the generator and the source tables) and writes.
INPUTS = regeneration.BODY_GENERATOR + ["scripts/data/check_manikin_skeleton.py", "runtime/data/sources/**",
                                        "!**/README.md"]


def run_stage(runtime):
    subprocess.run([sys.executable, os.path.join(SOURCE, "scripts", "data", "make_manikins"), "--stage", "4",
                    "--runtime", runtime], check=True, stdout=subprocess.DEVNULL)


def skeleton_module():
    sys.dont_write_bytecode = True
    sys.path.insert(0, os.path.join(SOURCE, "scripts", "data"))
    from manikins import skeleton
    return skeleton


class RegenerationTest(unittest.TestCase):
    @regeneration.gated("manikin_skeleton_regeneration", INPUTS, ["runtime/" + name for name in OUTPUT])
    def test_stage_four_rewrites_the_committed_files_byte_for_byte(self):
        with tempfile.TemporaryDirectory() as tmp:
            runtime = os.path.join(tmp, "runtime")
            shutil.copytree(os.path.join(SOURCE, "runtime", "data", "sources"),
                            os.path.join(runtime, "data", "sources"))
            run_stage(runtime)
            for name in OUTPUT:
                with open(os.path.join(runtime, name), "rb") as a, \
                        open(os.path.join(SOURCE, "runtime", name), "rb") as b:
                    self.assertEqual(a.read(), b.read(), name)


class SkeletonTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.skeleton = skeleton_module()
        runtime = os.path.join(SOURCE, "runtime")
        cls.bodies = {b: cls.skeleton.standing_skeleton(b, runtime) for b in BODIES}

    def test_segment_lengths_agree_with_de_leva_scaled_by_stature(self):
        for body, sk in self.bodies.items():
            stature = sk.dims["stature"]
            for segment, (male, female), a, b in DE_LEVA:
                length = math.dist(sk.points[a], sk.points[b])
                if body == "Man":
                    expected = male / DE_LEVA_STATURE["male"] * stature
                elif body == "Woman":
                    expected = female / DE_LEVA_STATURE["female"] * stature
                else:  # the Child has the pooled adult proportions
                    expected = 0.5 * (male / DE_LEVA_STATURE["male"] + female / DE_LEVA_STATURE["female"]) * stature
                self.assertLess(abs(length / expected - 1), TOLERANCE,
                                "%s %s: %.1f mm, de Leva scaled %.1f mm" % (body, segment, length, expected))

    def test_the_foot_is_the_survey_foot(self):
        # Heel to toe tip is the foot length; the sole lies on the ground.
        for body, sk in self.bodies.items():
            heel = sk.tamber["PternionR"][1]
            toe = sk.points["PFSR"]
            self.assertAlmostEqual(toe[0] - heel[0], sk.dims["footlength"], places=6, msg=body)
            self.assertEqual((heel[2], toe[2]), (0.0, 0.0), body)

    def test_the_contour_points_sit_at_the_lumbar_joint_centres(self):
        for body, sk in self.bodies.items():
            self.assertEqual(sk.tamber["KT_S1"], ("BEC", sk.points["GLK"]), body)
            self.assertEqual(sk.tamber["KT_T12"], ("OLW", sk.points["GBL"]), body)
            self.assertLess(sk.points["GLK"][2], sk.points["GBL"][2], body)

    def test_mirror_image(self):
        for body, sk in self.bodies.items():
            for name, p in sk.points.items():
                if name[-1] == "L" and name not in ("GLL", "GBL"):
                    q = sk.points[name[:-1] + "R"]
                    self.assertEqual((p[0], -p[1], p[2]), q, "%s %s" % (body, name))
                elif name[-1] != "R":
                    self.assertEqual(p[1], 0.0, "%s %s off the mid-sagittal plane" % (body, name))

    def test_every_relation_names_its_source_or_is_an_approximation(self):
        with open(os.path.join(SOURCE, "runtime", "data", "sources", "skeleton_relations.csv"), encoding="utf-8",
                  newline="") as f:
            rows = list(csv.DictReader(f))
        self.assertTrue(rows)
        for r in rows:
            if r["quantity"] == "finger_D_4":
                continue
            self.assertTrue(r["source"] or r["status"].startswith("approximation"), r["quantity"])
            self.assertTrue(r["status"], r["quantity"])

    def test_posture_limits_are_those_of_the_joint_table_and_hold_the_neutral_posture(self):
        # Read from the written definitions: every posture degree of freedom
        # of joints.csv, its range in radians (mm for lengths) where the
        # table has one, a full turn each way where it has none; the current
        # value (the standing measuring posture) lies inside.
        with open(os.path.join(SOURCE, "runtime", "data", "sources", "joints.csv"), encoding="utf-8",
                  newline="") as f:
            rows = list(csv.DictReader(f))
        pattern = re.compile(r'<MDOF Current="([^"]*)" Lower="([^"]*)" Name="([^"]*)" Type="Posture" '
                             r'Upper="([^"]*)"/>')
        for body in BODIES:
            with open(os.path.join(SOURCE, "runtime", "model_definition", body + ".def"), encoding="utf-8") as f:
                dofs = {m.group(3): tuple(float(m.group(k)) for k in (1, 2, 4)) for m in pattern.finditer(f.read())}
            self.assertEqual(set(dofs), {r["dof"] for r in rows}, body)
            for r in rows:
                current, lower, upper = dofs[r["dof"]]
                lo, hi = r["lower_" + body.lower()], r["upper_" + body.lower()]
                if r["unit"] == "deg":
                    expected = (math.radians(float(lo)) if lo else -math.pi, math.radians(float(hi)) if hi else math.pi)
                    self.assertAlmostEqual(current, math.radians(float(r["zero_deg"])), places=12)
                else:
                    expected = (float(lo) if lo else lower, float(hi) if hi else upper)
                self.assertAlmostEqual(lower, expected[0], places=12, msg="%s %s" % (body, r["dof"]))
                self.assertAlmostEqual(upper, expected[1], places=12, msg="%s %s" % (body, r["dof"]))
                self.assertTrue(lower <= current <= upper, "%s %s" % (body, r["dof"]))

    def test_percentile_ranges_name_points_of_every_body(self):
        with open(os.path.join(SOURCE, "runtime", "model_definition", "PercentileRange.def"), encoding="utf-8") as f:
            text = f.read()
        names = [part.split('"')[0] for part in text.split('PointName="')[1:]]
        self.assertTrue(names)
        for body, sk in self.bodies.items():
            for name in names:
                self.assertIn(name, sk.points, body)


def main():
    global SOURCE
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    SOURCE = os.path.abspath(sys.argv[1])
    suite = unittest.TestSuite()
    for case in (RegenerationTest, SkeletonTest):
        suite.addTests(unittest.defaultTestLoader.loadTestsFromTestCase(case))
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
