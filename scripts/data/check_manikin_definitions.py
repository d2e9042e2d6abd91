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
import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import numpy as np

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
    # The left shoulder's rotation rows (internal UPPER a, external LOWER -a)
    # cannot hold together with its flexion and adduction rows: no joint frame
    # turns the left arm forwards with z, lets it hang at y 90 and rotates it
    # inwards with a positive x (the frame test below shows the two
    # candidates).  Both shoulders take the right side's reading.
    _limit("shoulder-internalRotation-" + side, "GS" + s, "x", "LOWER", lambda a: -a)
    _limit("shoulder-externalRotation-" + side, "GS" + s, "x", "UPPER", lambda a: a)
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


def frame_table():
    with open(os.path.join(SOURCE, "runtime", "data", "sources", "joint_frames.csv"), encoding="utf-8",
              newline="") as f:
        return list(csv.DictReader(f))


WORLD = {"+X": (1, 0, 0), "-X": (-1, 0, 0), "+Y": (0, 1, 0), "-Y": (0, -1, 0), "+Z": (0, 0, 1), "-Z": (0, 0, -1)}


def rotation(axis, angle):
    c, s = math.cos(angle), math.sin(angle)
    if axis == 0:
        return np.array([[1, 0, 0], [0, c, -s], [0, s, c]])
    if axis == 1:
        return np.array([[c, 0, s], [0, 1, 0], [-s, 0, c]])
    return np.array([[c, -s, 0], [s, c, 0], [0, 0, 1]])


def child_frame(frame, angles, reverse):
    """The child's axes in the world: joint axes times the rotations of the degrees of freedom,
    z, y, x for a simple joint and x, y, z for a reverse one."""
    m = np.array([WORLD[frame["axis_" + a]] for a in "xyz"], dtype=float).T
    for axis in ((0, 1, 2) if reverse else (2, 1, 0)):
        m = m @ rotation(axis, math.radians(angles.get("xyz"[axis], 0.0)))
    return m


# Where a movement of a few degrees takes a vector of the moving part (the body
# faces +X, +Y is its left, +Z up): (vector, direction of its displacement)
# for the right side; the left side mirrors Y.  "tip" is the part's segment
# direction, "front" a forward vector across it, "palm" the palm's normal
# (palms face the thighs), "sole" the sole's normal.
MOVEMENTS = {
    "flexion": ("tip", "flex"), "extension": ("tip", "-flex"),
    "left lateral rotation": ("front", "+Y"), "right lateral rotation": ("front", "-Y"),
    "left turn": ("front", "+Y"), "gaze left": ("tip", "+Y"),
    "right turn": ("front", "-Y"), "gaze right": ("tip", "-Y"),
    "left lateral flexion": ("tip", "+Y"), "left lateral tilt": ("tip", "+Y"),
    "backward tilt": ("tip", "-X"), "gaze up": ("tip", "+Z"),
    "right lateral flexion": ("tip", "-Y"), "right lateral tilt": ("tip", "-Y"),
    "forward tilt": ("tip", "+X"), "gaze down": ("tip", "-Z"),
    "abduction": ("tip", "lateral"), "adduction": ("tip", "medial"),
    "internal rotation": ("front", "medial"), "external rotation": ("front", "lateral"),
    "pronation": ("palm", "-X"), "supination": ("palm", "+X"),
    "eversion": ("sole", "lateral"), "inversion": ("sole", "medial"),
    "dorsiflexion": ("tip", "+Z"), "plantarflexion": ("tip", "-Z"),
    "ulnar deviation": ("tip", "-X"), "radial deviation": ("tip", "+X"),
    "depression": ("tip", "-Z"), "elevation": ("tip", "+Z"),
    "protraction": ("tip", "+X"), "retraction": ("tip", "-X"),
}


def expected_direction(word, joint, side):
    mirror = np.array([1.0, -1.0 if side == "L" else 1.0, 1.0])
    if word == "lateral":
        return np.array(WORLD["-Y"]) * mirror
    if word == "medial":
        return np.array(WORLD["+Y"]) * mirror
    if word in ("flex", "-flex"):
        # The knee flexes backwards, the wrist and fingers towards the palm,
        # the toes downwards; everything else forwards.
        if joint.startswith("GKN"):
            d = np.array(WORLD["-X"])
        elif joint.startswith(("GHA", "GD", "GZ", "GM", "GR", "GK")) and joint not in ("GKH",):
            d = np.array(WORLD["+Y"]) * mirror
        elif joint.startswith("GFB"):
            d = np.array(WORLD["-Z"])
        else:
            d = np.array(WORLD["+X"])
        return -d if word == "-flex" else d
    return np.array(WORLD[word]) * (mirror if "Y" in word else 1.0)


# The shoulder's z turns the arm about the vertical: with the arm hanging
# (y 90) it turns the arm about its own axis, so its flexion is tested with the
# arm abducted to the horizontal (y 0), where z swings it forwards.
TEST_POSTURE = {"GSR-z": {"y": 0.0}, "GSL-z": {"y": 0.0}}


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

    def test_joint_axes_turn_each_part_the_way_its_movement_names(self):
        # From the neutral posture (every angle at its zero), a few degrees of
        # the row's movement (angle zero + sign * 5) move the part's vector
        # towards the movement's direction, computed with the kernel's order of
        # rotations from the joint axes of joint_frames.csv.
        frames = {f["joint"]: f for f in frame_table()}
        self.assertEqual(set(frames), set(JOINTS))
        zeros = {}
        for r in self.rows:
            if r["unit"] == "deg":
                zeros.setdefault(r["joint"], {})[r["axis"]] = float(r["zero_deg"])
        for r in self.rows:
            if r["unit"] != "deg":
                continue
            joint, frame = r["joint"], frames[r["joint"]]
            side = joint[-1] if joint[-1] in "RL" and joint not in ("GBL", "GLL") else ""
            reverse = frame["class"] == "SimpleReverseJoint"
            start = dict(zeros[joint])
            start.update(TEST_POSTURE.get(r["dof"], {}))
            neutral = child_frame(frame, start, reverse)
            moved_angles = dict(start)
            moved_angles[r["axis"]] += int(r["sign"]) * 5.0
            moved = child_frame(frame, moved_angles, reverse)
            tip = neutral @ np.linalg.solve(child_frame(frame, zeros[joint], reverse),
                                            np.array(WORLD[frame["segment"]], dtype=float))
            mirror = np.array([1.0, -1.0 if side == "L" else 1.0, 1.0])
            vectors = {"tip": tip, "front": np.array([1.0, 0, 0]) if abs(tip[0]) < 0.5 else np.array([0, 0, 1.0]),
                       "palm": np.array([0, 1.0, 0]) * mirror, "sole": np.array([0, 0, -1.0])}
            for movement, factor in ((r["movement"], 1.0), (r["opposite"], -1.0)):
                kind, word = MOVEMENTS[movement]
                v = vectors[kind]
                displacement = moved @ np.linalg.solve(neutral, v) - v
                self.assertGreater(factor * displacement @ expected_direction(word, joint, side), 0.05,
                                   "%s: %s" % (r["dof"], movement))

    def test_joint_frames_are_right_handed_and_join_the_parts_into_one_tree(self):
        frames = frame_table()
        starts = {}
        for f in frames:
            x, y, z = (np.array(WORLD[f["axis_" + a]]) for a in "xyz")
            self.assertTrue(np.array_equal(np.cross(x, y), z), f["joint"])
            self.assertIn(f["class"], ("SimpleJoint", "SimpleReverseJoint"), f["joint"])
            self.assertNotIn(f["part"], starts, "%s has two start joints" % f["part"])
            starts[f["part"]] = f["holder"]
        # Every part but the start element has one start joint, and following
        # the holders from any part ends at the start element.
        parts = {p for f in frames for p in (f["holder"], f["part"])}
        self.assertEqual(parts - set(starts), {"STE"})
        for part in parts:
            seen = set()
            while part != "STE":
                self.assertNotIn(part, seen)
                seen.add(part)
                part = starts[part]
        # The hip centre is the pelvis's start joint and turns about x first.
        ghz = next(f for f in frames if f["joint"] == "GHZ")
        self.assertEqual((ghz["holder"], ghz["part"], ghz["class"]), ("STE", "BEC", "SimpleReverseJoint"))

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
