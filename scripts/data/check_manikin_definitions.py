#!/usr/bin/python3
"""Checks the body generator's second stage (runtime/model_definition/).

Reruns stage 2 into a temporary installation that holds a copy of the
committed source tables and compares every file it writes byte for byte with
the committed one; then checks the committed degree-of-freedom table
runtime/data/sources/joints.csv against the user-model joint-limit table
(sixty names, the joints, the degree of freedom, the bound and the kernel
angle of each), written out here independently of the table.

Usage: check_manikin_definitions.py <source dir>
Exit 0 when all checks pass, 1 on a failure.
"""

import csv
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = None
OUTPUT = ["model_definition/Genders.def", "model_definition/DefaultNames.english"]

# The user-model joint-limit names: (limit name, joints, axis, bound, kernel
# angle as a function of the file's angle a).  "LOWER a - 90" of shoulder
# abduction and ankle plantarflexion would put the neutral angle outside the
# range; they are taken as 90 - a, the partner rows' reading.  The wrist rows'
# neutral of +-180 degrees is taken as 0 with the rows' signs (a, -a).
LIMITS = []


def _limit(name, joints, axis, bound, angle):
    LIMITS.append((name, joints.split("_"), axis, bound, angle))


for side, s in (("left", "L"), ("right", "R")):
    mirror = 1 if s == "L" else -1  # the left side's sign of a mirrored movement
    _limit("shoulder-flexion-" + side, "GS" + s, "z", "UPPER", lambda a: a)
    _limit("shoulder-extension-" + side, "GS" + s, "z", "LOWER", lambda a: -a)
    _limit("shoulder-abduction-" + side, "GS" + s, "y", "LOWER", lambda a: 90 - a)
    _limit("shoulder-adduction-" + side, "GS" + s, "y", "UPPER", lambda a: a + 90)
    _limit("shoulder-internalRotation-" + side, "GS" + s, "x", "UPPER" if mirror > 0 else "LOWER",
           lambda a, m=mirror: m * a)
    _limit("shoulder-externalRotation-" + side, "GS" + s, "x", "LOWER" if mirror > 0 else "UPPER",
           lambda a, m=mirror: -m * a)
    _limit("elbow-flexion-" + side, "GEL" + s, "y", "LOWER", lambda a: -a)
    _limit("forearm-pronation-" + side, "GEL" + s, "x", "UPPER" if mirror > 0 else "LOWER",
           lambda a, m=mirror: m * a)
    _limit("forearm-supination-" + side, "GEL" + s, "x", "LOWER" if mirror > 0 else "UPPER",
           lambda a, m=mirror: -m * a)
    _limit("wrist-flexion-" + side, "GHA" + s, "y", "LOWER" if mirror > 0 else "UPPER",
           lambda a, m=mirror: -m * a)
    _limit("wrist-extension-" + side, "GHA" + s, "y", "UPPER" if mirror > 0 else "LOWER",
           lambda a, m=mirror: m * a)
    _limit("wrist-radialDeviation-" + side, "GHA" + s, "z", "LOWER", lambda a: -a)
    _limit("wrist-ulnarDeviation-" + side, "GHA" + s, "z", "UPPER", lambda a: a)
    _limit("hip-flexion-" + side, "GHU" + s, "z", "UPPER", lambda a: a)
    _limit("hip-extension-" + side, "GHU" + s, "z", "LOWER", lambda a: -a)
    _limit("hip-abduction-" + side, "GHU" + s, "y", "UPPER" if mirror > 0 else "LOWER",
           lambda a, m=mirror: m * a)
    _limit("hip-adduction-" + side, "GHU" + s, "y", "LOWER" if mirror > 0 else "UPPER",
           lambda a, m=mirror: -m * a)
    _limit("hip-internalRotation-" + side, "GHU" + s, "x", "UPPER" if mirror > 0 else "LOWER",
           lambda a, m=mirror: m * a)
    _limit("hip-externalRotation-" + side, "GHU" + s, "x", "LOWER" if mirror > 0 else "UPPER",
           lambda a, m=mirror: -m * a)
    _limit("knee-flexion-" + side, "GKN" + s, "y", "UPPER", lambda a: a)
    _limit("ankle-plantarFlexion-" + side, "GSP" + s, "z", "LOWER", lambda a: 90 - a)
    _limit("ankle-dorsiFlexion-" + side, "GSP" + s, "z", "UPPER", lambda a: a + 90)
    _limit("ankle-eversion-" + side, "GSP" + s, "x", "UPPER" if mirror > 0 else "LOWER",
           lambda a, m=mirror: m * a)
    _limit("ankle-inversion-" + side, "GSP" + s, "x", "LOWER" if mirror > 0 else "UPPER",
           lambda a, m=mirror: -m * a)
for group, joints in (("neck", "GKH_GHH"), ("spinalColumn", "GLK_GLL_GBL_GBB")):
    _limit(group + "-flexion", joints, "z", "UPPER", lambda a: a)
    _limit(group + "-extension", joints, "z", "LOWER", lambda a: -a)
    _limit(group + "-leftLateralFlexion", joints, "y", "LOWER", lambda a: -a)
    _limit(group + "-rightLateralFlexion", joints, "y", "UPPER", lambda a: a)
    _limit(group + "-leftLateralRotation", joints, "x", "UPPER", lambda a: a)
    _limit(group + "-rightLateralRotation", joints, "x", "LOWER", lambda a: -a)

# The 56 joints of the automatic-movement joint-angle file, in its order.
JOINTS = ("GHZ GHUR GLK GHUL GLL GBL GBB GHB GHH GBRK GKH GSBR GSBL GSR GELR GHAR GD1R GZ1R GM1R GR1R "
          "GK1R GD2R GD3R GZ2R GZ3R GM2R GM3R GR2R GR3R GK2R GK3R GSL GELL GHAL GD1L GZ1L GM1L GR1L "
          "GK1L GD2L GD3L GZ2L GZ3L GM2L GM3L GR2L GR3L GK2L GK3L GAUM GKNR GSPR GFBR GKNL GSPL GFBL").split()


def joint_table():
    with open(os.path.join(SOURCE, "runtime", "data", "sources", "joints.csv"), encoding="utf-8",
              newline="") as f:
        return list(csv.DictReader(f))


class Regeneration(unittest.TestCase):
    def test_stage_two_rewrites_the_committed_files_byte_for_byte(self):
        with tempfile.TemporaryDirectory() as tmp:
            runtime = os.path.join(tmp, "runtime")
            shutil.copytree(os.path.join(SOURCE, "runtime", "data", "sources"),
                            os.path.join(runtime, "data", "sources"))
            subprocess.run(["/usr/bin/python3", os.path.join(SOURCE, "scripts", "data", "make_manikins"),
                            "--stage", "2", "--runtime", runtime], check=True, stdout=subprocess.DEVNULL)
            for name in OUTPUT:
                with open(os.path.join(runtime, name), "rb") as f:
                    fresh = f.read()
                with open(os.path.join(SOURCE, "runtime", name), "rb") as f:
                    self.assertEqual(fresh, f.read(), name)

    def test_the_genders_are_man_woman_child(self):
        with open(os.path.join(SOURCE, "runtime", "model_definition", "Genders.def"), encoding="utf-8") as f:
            self.assertEqual(f.read().split(), ["Man", "Woman", "Child"])


class JointTable(unittest.TestCase):
    def setUp(self):
        self.rows = joint_table()
        self.by_dof = {r["dof"]: r for r in self.rows}

    def test_degrees_of_freedom_are_unique_and_named_after_their_joint(self):
        self.assertEqual(len(self.by_dof), len(self.rows))
        for r in self.rows:
            if r["unit"] == "deg":
                self.assertEqual(r["dof"], "%s-%s" % (r["joint"], r["axis"]), r["dof"])
            self.assertIn(r["sign"], ("+1", "-1"), r["dof"])
        self.assertEqual([self.by_dof["Translation-" + a]["joint"] for a in "xyz"], ["STE"] * 3)
        self.assertEqual(self.by_dof["LFIX"]["joint"], "SEH")
        self.assertEqual(self.by_dof["LFIX"]["unit"], "mm")

    def test_every_joint_but_the_rigid_chest_joint_moves(self):
        moving = {r["joint"] for r in self.rows if r["unit"] == "deg"}
        self.assertEqual(moving, set(JOINTS) - {"GBRK"})

    def test_joint_limit_rows_hold(self):
        # For a movement of a degrees the kernel angle is zero + sign * a for the
        # row's movement and zero - sign * a for its opposite; the bound a
        # limit replaces is the one the movement runs towards.
        listed = {}
        for r in self.rows:
            for name in r["limit_names"].split():
                listed.setdefault(name, []).append(r["dof"])
        self.assertEqual(set(listed), {name for name, *_ in LIMITS})
        for name, joints, axis, bound, angle in LIMITS:
            self.assertEqual(sorted(listed[name]), sorted("%s-%s" % (j, axis) for j in joints), name)
            movement = name.split("-")[1].lower()
            for j in joints:
                r = self.by_dof["%s-%s" % (j, axis)]
                own = r["movement"].replace(" ", "").replace("-", "").lower()
                other = r["opposite"].replace(" ", "").replace("-", "").lower()
                self.assertIn(movement, (own, other), name)
                direction = int(r["sign"]) * (1 if movement == own else -1)
                for a in (0.0, 30.0, 75.0):
                    self.assertAlmostEqual(float(r["zero_deg"]) + direction * a, angle(a), msg=name)
                self.assertEqual(bound, "UPPER" if direction > 0 else "LOWER", name)

    def test_ranges_of_motion_are_not_filled_in_yet_without_a_source(self):
        for r in self.rows:
            bounds = [r[k] for k in ("lower_man", "upper_man", "lower_woman", "upper_woman",
                                     "lower_child", "upper_child")]
            if any(bounds):
                self.assertTrue(r["rom_source"], r["dof"])


def main():
    global SOURCE
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    SOURCE = os.path.abspath(sys.argv[1])
    result = unittest.main(argv=[sys.argv[0]], exit=False, verbosity=1).result
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
