#!/usr/bin/python3
"""Checks the body generator's third stage: ranges of motion, the spine's
published ranges and trunk files.

Reruns stage 3 into a temporary installation that holds a copy of the
committed joint tables with the range-of-motion columns emptied, and
compares every file it writes with the committed one byte for byte.  Then
checks the committed files against each other and against published
figures typed in here independently of the generator.

Usage: check_manikin_limits.py <repository>
"""

import csv
import math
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
RANGES = ["Kapandji", "Damon95thPercentile", "Damon50thPercentile", "Damon5thPercentile"]
ROM_COLUMNS = ["lower_man", "upper_man", "lower_woman", "upper_woman", "lower_child", "upper_child",
               "rom_source"]

OUTPUTS = (["data/sources/joints.csv", "data/sources/spine_ranges.csv", "data/sources/coupled_ranges.csv",
            "data/flexibility/PostureLimits",
            "data/anthropometry/GeometryScalingTable.xml"]
           + ["data/flexibility/%s.flex" % r for r in RANGES]
           + ["model_definition/%s_%s.def" % (g, f) for g in GENDERS
              for f in ("torsoanglelimits", "lumbarcurlimits", "lumbarcurjoints", "armcone", "coupledlimits")])


def joint_rows(runtime=RUNTIME):
    with open(os.path.join(runtime, "data", "sources", "joints.csv"), encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f))


def flex_limits(name, runtime=RUNTIME):
    """{dof: (lower, upper)} in degrees, as a range file holds them."""
    top = ElementTree.parse(os.path.join(runtime, "data", "flexibility", name + ".flex")).getroot()
    backup = top.find("BPostureLimits/BDOFBackup-DOFInterval-")
    limits = {}
    for info in backup.findall("MDOFInfo"):
        limits[info.get("Name")] = (math.degrees(float(info.get("Lower"))),
                                    math.degrees(float(info.get("Upper"))))
    return limits


class RegenerationTest(unittest.TestCase):
    def test_stage_three_rewrites_the_committed_files_byte_for_byte(self):
        with tempfile.TemporaryDirectory() as tmp:
            runtime = os.path.join(tmp, "runtime")
            sources = os.path.join(runtime, "data", "sources")
            os.makedirs(sources)
            shutil.copy(os.path.join(RUNTIME, "data", "sources", "joint_frames.csv"), sources)
            # The ranges must come from the generator, not from the copy.
            with open(os.path.join(RUNTIME, "data", "sources", "joints.csv"), encoding="utf-8",
                      newline="") as f:
                reader = csv.DictReader(f)
                header, rows = reader.fieldnames, list(reader)
            with open(os.path.join(sources, "joints.csv"), "w", encoding="utf-8", newline="") as f:
                writer = csv.writer(f, lineterminator="\n")
                writer.writerow(header)
                for row in rows:
                    writer.writerow(["" if c in ROM_COLUMNS else row[c] for c in header])
            subprocess.run([sys.executable, GENERATOR, "--stage", "3", "--runtime", runtime], check=True,
                           stdout=subprocess.DEVNULL)
            for name in OUTPUTS:
                with open(os.path.join(runtime, name), "rb") as f:
                    made = f.read()
                with open(os.path.join(RUNTIME, name), "rb") as f:
                    committed = f.read()
                self.assertEqual(made, committed, name)


class RangesTest(unittest.TestCase):
    def setUp(self):
        self.rows = joint_rows()
        self.by_dof = {r["dof"]: r for r in self.rows}
        self.flex = {name: flex_limits(name) for name in RANGES}

    def test_the_list_names_every_range_file(self):
        with open(os.path.join(RUNTIME, "data", "flexibility", "PostureLimits"), encoding="utf-8") as f:
            self.assertEqual(f.read().split(), RANGES)

    def test_range_files_name_only_degrees_of_freedom_of_the_joint_table(self):
        for name, limits in self.flex.items():
            self.assertTrue(limits, name)
            unknown = sorted(set(limits) - set(self.by_dof))
            self.assertEqual(unknown, [], name)

    def test_the_percentile_ranges_nest(self):
        narrow, middle, wide = (self.flex[n] for n in ("Damon5thPercentile", "Damon50thPercentile",
                                                      "Damon95thPercentile"))
        self.assertEqual(set(narrow), set(middle))
        self.assertEqual(set(middle), set(wide))
        for dof in middle:
            self.assertLessEqual(wide[dof][0], middle[dof][0] + 1e-9, dof)
            self.assertLessEqual(middle[dof][0], narrow[dof][0] + 1e-9, dof)
            self.assertLessEqual(narrow[dof][1], middle[dof][1] + 1e-9, dof)
            self.assertLessEqual(middle[dof][1], wide[dof][1] + 1e-9, dof)

    def test_every_range_holds_the_neutral_posture(self):
        # The neutral angle lies inside every range: a bound on the wrong
        # side of the zero offset means a sign or offset was applied wrongly.
        for row in self.rows:
            zero = float(row["zero_deg"])
            for gender in GENDERS:
                lower, upper = row["lower_" + gender.lower()], row["upper_" + gender.lower()]
                if lower:
                    self.assertLessEqual(float(lower), zero, (row["dof"], gender))
                if upper:
                    self.assertGreaterEqual(float(upper), zero, (row["dof"], gender))
            for name, limits in self.flex.items():
                if row["dof"] in limits:
                    lower, upper = limits[row["dof"]]
                    self.assertLessEqual(lower, zero + 1e-9, (row["dof"], name))
                    self.assertGreaterEqual(upper, zero - 1e-9, (row["dof"], name))

    def test_range_files_equal_the_joint_table(self):
        # Where the table's range is one published norm for every body, each
        # range file holds it; where it is the CDC study's by sex, the
        # percentile ranges hold the mean of the two sexes (the child, who
        # keeps the study's child means, is in none of them).
        for dof, limits in self.flex["Damon50thPercentile"].items():
            row = self.by_dof[dof]
            for i, bound in enumerate(("lower", "upper")):
                man, woman = float(row[bound + "_man"]), float(row[bound + "_woman"])
                self.assertAlmostEqual(limits[i], (man + woman) / 2.0, places=9, msg=(dof, bound))
                if man == woman == float(row[bound + "_child"]):
                    for name in RANGES:
                        self.assertAlmostEqual(self.flex[name][dof][i], man, places=9,
                                               msg=(dof, bound, name))
        # The spine's published ranges are the skeleton's own and in no range file.
        spine = spine_rows()
        for row in self.rows:
            filled = all(row[b + "_man"] for b in ("lower", "upper")) and row["dof"] not in spine
            self.assertEqual(filled, row["dof"] in self.flex["Damon50thPercentile"], row["dof"])

    def test_published_angles_arrive_as_the_joint_limit_rows_read_them(self):
        # (dof, column, kernel degrees): the CDC study's 20-44 means and the
        # AAOS norms converted by hand with the user-model joint-limit rows.
        # The adults' ankle plantarflexion is the AAOS norm, which the CDC's
        # passive means (62.1 for the women) pass; the child keeps the CDC's.
        cases = [
            ("GHUL-z", "upper_woman", 133.8),     # hip-flexion: a
            ("GSPR-z", "lower_woman", 90 - 50),   # ankle-plantarFlexion: 90 - a
            ("GSPL-z", "lower_child", 31.75),
            ("GHUR-z", "lower_man", -17.4),       # hip-extension: -a
            ("GKNR-y", "upper_man", 137.7),       # knee-flexion: a
            ("GSPL-z", "lower_man", 90 - 50),
            ("GSPR-z", "upper_woman", 90 + 13.8),  # ankle-dorsiFlexion: a + 90
            ("GSR-z", "upper_woman", 172.0),      # shoulder-flexion: a
            ("GSL-y", "lower_man", 90 - 180),     # shoulder-abduction: 90 - a
            ("GELR-y", "lower_woman", -150.0),    # elbow-flexion: -a
            ("GELR-x", "lower_man", -76.9),       # forearm-pronation-right: -a
            ("GELL-x", "upper_woman", 82.0),      # forearm-pronation-left: a
            ("GHAL-y", "lower_man", -80),         # wrist-flexion-left (neutral 0): -a
            ("GHUR-x", "lower_woman", -35),       # hip-internalRotation-right: -a
            ("GSPL-x", "upper_man", 23),          # ankle-eversion-left: a
            ("GSR-x", "upper_man", 90),           # shoulder-externalRotation-right: a
            # The sternoclavicular joint's elevation and depression (Neumann):
            # depression +, elevation -, both sides alike.
            ("GSBR-y", "lower_man", -45),
            ("GSBL-y", "lower_child", -45),
            ("GSBR-y", "upper_woman", 10),
            ("GSBL-y", "upper_man", 10),
            # Finger abduction 20 from the middle finger's line, adduction 0
            # (ulnar deviation +): the index abducts radially, the ring and
            # little fingers ulnarly, the middle finger both ways.
            ("GZ1R-z", "lower_man", -20), ("GZ1R-z", "upper_man", 0),
            ("GM1L-z", "lower_woman", -20), ("GM1L-z", "upper_woman", 20),
            ("GR1R-z", "lower_child", 0), ("GK1L-z", "upper_man", 20),
            # The thumb abducts 70 radially; its metacarpal turns 21 in all.
            ("GD1R-z", "lower_man", -70), ("GD1L-z", "upper_woman", 0),
            ("GD1L-x", "lower_man", -21), ("GD1R-x", "upper_child", 21),
            # The eyes: gaze left + 44.2 (the smaller of abduction and
            # adduction), gaze down + 47.1, gaze up - 27.9.
            ("GAUM-x", "lower_man", -44.2), ("GAUM-x", "upper_child", 44.2),
            ("GAUM-z", "upper_woman", 47.1), ("GAUM-z", "lower_man", -27.9),
        ]
        for dof, column, expected in cases:
            self.assertAlmostEqual(float(self.by_dof[dof][column]), expected, places=6, msg=(dof, column))

    def test_every_filled_range_names_its_sources(self):
        spine = spine_rows()
        for row in self.rows:
            if any(row[c] for c in ROM_COLUMNS[:-1]):
                self.assertTrue(row["rom_source"], row["dof"])
                if row["dof"] in spine:
                    # The spinal and neck joints: the spine table's range and publications.
                    self.assertEqual(row["rom_source"], spine[row["dof"]]["sources"], row["dof"])
                    for bound in ("lower", "upper"):
                        for body in ("man", "woman", "child"):
                            self.assertEqual(row["%s_%s" % (bound, body)], spine[row["dof"]][bound + "_deg"],
                                             (row["dof"], bound, body))
                    continue
                for part in row["rom_source"].split("; "):
                    self.assertIn(part.split()[-1], ("CDC", "AAOS-RA", "AAOS-NW", "NEUMANN2010", "NW-CARD",
                                                          "TMC2009", "LEE2019", "ORTHO1"), row["dof"])
        for dof in spine:
            self.assertIn(dof, self.by_dof)


def spine_rows():
    with open(os.path.join(RUNTIME, "data", "sources", "spine_ranges.csv"), encoding="utf-8",
              newline="") as f:
        return {r["dof"]: r for r in csv.DictReader(f)}


class SpineRangesTest(unittest.TestCase):
    """The spine's table against the publications' figures, typed in here
    again and combined by hand."""

    @classmethod
    def setUpClass(cls):
        cls.spine = spine_rows()
        cls.by_dof = {r["dof"]: r for r in joint_rows()}

    def bounds(self, dof):
        r = self.spine[dof]
        return float(r["lower_deg"]), float(r["upper_deg"])

    def test_joints_take_their_levels_share_of_the_published_figures(self):
        # (dof, lower, upper) in kernel degrees: flexion positive, lateral
        # flexion to the right and rotation to the left positive.
        cases = [
            # Lumbar region 73 flexion / 29 extension shared equally over L1-S1.
            ("GLK-z", -29 * 2 / 5, 73 * 2 / 5),
            ("GBL-z", -29 / 5, 73 / 5),
            # 28 to each side, shares 10 10 10 6 3 over L1-2 ... L5-S1.
            ("GLL-y", -28 * 20 / 39, 28 * 20 / 39),
            ("GLK-y", -28 * 9 / 39, 28 * 9 / 39),
            # 7 each way shared equally; GBL adds half of T12-L1's 10.
            ("GLL-x", -7 * 2 / 5, 7 * 2 / 5),
            ("GBL-x", -(7 / 5 + 5), 7 / 5 + 5),
            # Eleven thoracic levels: 6 side to side each; F/E 14 + 10 x 7,
            # both directions; lateral bending the living thoracolumbar 35
            # less the lumbar 28, to each side.
            ("GBB-x", -33, 33),
            ("GBB-z", -42, 42),
            ("GBB-y", -7, 7),
            # Skull to C2: 77 and 13, both sides.
            ("GKH-x", -38.5, 38.5),
            ("GKH-y", -6.5, 6.5),
        ]
        for dof, lower, upper in cases:
            got = self.bounds(dof)
            self.assertAlmostEqual(got[0], lower, places=3, msg=dof)
            self.assertAlmostEqual(got[1], upper, places=3, msg=dof)

    def test_the_lumbar_joints_add_up_to_the_region(self):
        # Every lumbar level L1-2 ... L5-S1 is in exactly one joint, so the
        # three joints give the region back; GBL's rotation also holds
        # T12-L1, which the lumbar region does not.
        for axis, lower, upper, extra in (("z", -29, 73, 0), ("y", -28, 28, 0), ("x", -7, 7, 5)):
            low = sum(self.bounds("%s-%s" % (j, axis))[0] for j in ("GLK", "GLL", "GBL"))
            high = sum(self.bounds("%s-%s" % (j, axis))[1] for j in ("GLK", "GLL", "GBL"))
            self.assertAlmostEqual(low, lower - extra, places=2, msg=axis)
            self.assertAlmostEqual(high, upper + extra, places=2, msg=axis)

    def test_the_neck_joints_add_up_to_the_published_neck(self):
        # Skull-C2 (GKH) and C2-T1 (GHH, GHB: three levels each of six):
        # lateral bending 13 + 67 and axial rotation 77 + 55, both sides;
        # flexion-extension 40 + 82 split 50 : 80 as the whole neck's
        # flexion and extension.
        for axis, lower, upper in (("y", -(13 + 67) / 2, (13 + 67) / 2), ("x", -(77 + 55) / 2, (77 + 55) / 2),
                                   ("z", -122 * 80 / 130, 122 * 50 / 130)):
            low = sum(self.bounds("%s-%s" % (j, axis))[0] for j in ("GHB", "GHH", "GKH"))
            high = sum(self.bounds("%s-%s" % (j, axis))[1] for j in ("GHB", "GHH", "GKH"))
            self.assertAlmostEqual(low, lower, places=2, msg=axis)
            self.assertAlmostEqual(high, upper, places=2, msg=axis)
        self.assertEqual(self.bounds("GHB-z"), self.bounds("GHH-z"))
        self.assertAlmostEqual(self.bounds("GKH-z")[0], -40 * 80 / 130, places=3)
        # The published whole-neck extension is about 60 to 75 degrees.
        self.assertLessEqual(-sum(self.bounds(j + "-z")[0] for j in ("GHB", "GHH", "GKH")), 75.1)

    def test_every_range_holds_the_neutral_posture_and_names_its_sources(self):
        for dof, r in self.spine.items():
            zero = float(self.by_dof[dof]["zero_deg"])
            lower, upper = self.bounds(dof)
            self.assertLess(lower, zero, dof)
            self.assertGreater(upper, zero, dof)
            self.assertTrue(r["sources"] and r["levels"], dof)


class TrunkDefinitionsTest(unittest.TestCase):
    def test_each_gender_has_the_lumbar_joints_by_segmental_share(self):
        # BMC Musculoskeletal Disorders 2006, 7:45, Table 5: L2-3 10.7,
        # L3-4 10.0, L4-5 8.2, L5-S1 6.8 degrees.
        expected = {"GLK-z": (8.2 + 6.8) / 35.7, "GLL-z": (10.7 + 10.0) / 35.7}
        dofs = {r["dof"] for r in joint_rows()}
        for gender in GENDERS:
            path = os.path.join(RUNTIME, "model_definition", gender + "_lumbarcurjoints.def")
            top = ElementTree.parse(path).getroot()
            joints = {j.get("DOFName"): (float(j.get("ConstantCoefficient")), float(j.get("LinearCoefficient")))
                      for j in top.iter("MTLCJoint")}
            self.assertEqual(sorted(joints), sorted(expected), gender)
            for name, share in expected.items():
                self.assertIn(name, dofs)
                self.assertEqual(joints[name][0], 0.0)
                self.assertAlmostEqual(joints[name][1], share, places=6)

    def test_ranges_are_the_kernel_defaults_within_the_joints(self):
        # The curvature bends GLL-z by 0.579832 of it, and GLL-z extends by
        # 11.6 (two fifths of the lumbar region's 29): the default -32 is
        # narrowed to -11.6 / 0.579832 = -20.006, whole degrees inwards.
        # Forwards GLK-z and GLL-z allow 29.2 / 0.579832 = 50.4: 47 stays.
        for gender in GENDERS:
            for suffix, limits in (("_torsoanglelimits.def", (-60.0, 60.0)),
                                   ("_lumbarcurlimits.def", (-20.0, 47.0))):
                top = ElementTree.parse(os.path.join(RUNTIME, "model_definition", gender + suffix)).getroot()
                node = [c for c in top if c.tag != "VersionInfoNode"][0]
                self.assertEqual((float(node.get("MinimumDegrees")), float(node.get("MaximumDegrees"))),
                                 limits, gender + suffix)


def main():
    sys.argv[1:] = sys.argv[2:]
    unittest.main(verbosity=1)


if __name__ == "__main__":
    main()
