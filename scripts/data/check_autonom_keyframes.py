#!/usr/bin/python3
"""Checks the generator of the autonomous manikin's posture key frames
(make_autonom_keyframes with the built writer program): regenerates
autonomsystem/Keys/ in a copy of the installation and compares every file
with the committed one, byte for byte; then reads the committed files
independently: every master file has its header, duration and at least one
key-frame file in that order, every key frame and stored posture lists the
same joints, and the last-defined-postures list names a stored posture for
every posture a transition ends in.

Usage: check_autonom_keyframes.py <repository> <writer program>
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
KEYS = os.path.join(REPO, "runtime", "autonomsystem", "Keys")
# The third angle of the standing Man's ankles (his measuring posture).
STANDING_ANKLE = 90.0

# Directory, master file and end posture of each transition.
TRANSITIONS = [
    ("Standing", "MasterAttentionFile.vhs", "EASY_STANDING"),
    ("Standing", "MasterStandingFile.vhs", "STANDING"),
    ("HalfKneeling/Down", "MasterHalfKneelDownFile.vhs", "HALF_KNEELING"),
    ("HalfKneeling/Up", "MasterHalfKneelUpFile.vhs", "STANDING"),
    ("Kneeling/KneelDownFromHK", "MasterKneelDownFromHKFile.vhs", "KNEELING"),
    ("Kneeling/KneelDownFromSQ", "MasterKneelDownFromSQFile.vhs", "KNEELING"),
    ("Kneeling/KneelUpToHK", "MasterKneelUpToHKFile.vhs", "HALF_KNEELING"),
    ("Kneeling/KneelUpToSQ", "MasterKneelUpToSQFile.vhs", "SQUATING"),
    ("Laying/Down", "MasterLayOnBackDownFile.vhs", "LYING_ON_BACK"),
    ("Laying/Up", "MasterLayOnBackUpFile.vhs", "SITTING_ON_FLOOR"),
    ("SitOnFloor/Down", "MasterSitOnFloorDownFile.vhs", "SITTING_ON_FLOOR"),
    ("SitOnFloor/Up", "MasterSitOnFloorUpFile.vhs", "SQUATING"),
    ("Squating/Down", "MasterSquatDownFile.vhs", "SQUATING"),
    ("Squating/Up", "MasterSquatUpFile.vhs", "STANDING"),
    ("Walking/End/Left", "MasterWalkingEndLeftFile.vhs", "STANDING"),
    ("Walking/End/Right", "MasterWalkingEndRightFile.vhs", "STANDING"),
]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def generated(keys):
    """Every file under keys but the standing key frame of make_autonom."""
    names = []
    for folder, _, files in os.walk(keys):
        for name in files:
            relative = os.path.relpath(os.path.join(folder, name), keys)
            if relative != "Standing.key":
                names.append(relative)
    return sorted(names)


def key_frame(path):
    """Time index, posture word and the (joint, angles) entries of a key frame."""
    with open(path) as f:
        tokens = f.read().split()
    assert tokens[0] == "!VHMOT" and tokens[2] == "TIME_INDEX", path
    time, posture = float(tokens[3]), tokens[4]
    joints = []
    i = tokens.index("LINK_ID")
    while i < len(tokens) and tokens[i] == "LINK_ID":
        assert tokens[i + 2] == "ANGLE" and tokens[i + 6] == "PRIORITY", path
        joints.append((tokens[i + 1], tuple(float(t) for t in tokens[i + 3:i + 6])))
        i += 8
    assert i == len(tokens), path
    return time, posture, joints


class AutonomKeyFramesTest(unittest.TestCase):
    def test_the_generator_rewrites_the_committed_files(self):
        with tempfile.TemporaryDirectory() as tmp:
            runtime = os.path.join(tmp, "runtime")
            shutil.copytree(os.path.join(REPO, "runtime"), runtime)
            keys = os.path.join(runtime, "autonomsystem", "Keys")
            for name in generated(keys):
                os.remove(os.path.join(keys, name))
            subprocess.run([sys.executable,
                            os.path.join(REPO, "scripts", "data", "make_autonom_keyframes"),
                            "--runtime", runtime, "--tool", TOOL], check=True,
                           stdout=subprocess.DEVNULL)
            self.assertEqual(generated(keys), generated(KEYS))
            for name in generated(KEYS):
                self.assertEqual(read(os.path.join(keys, name)), read(os.path.join(KEYS, name)),
                                 name)

    def test_master_files_key_frames_and_stored_postures_agree(self):
        stored = {}
        with open(os.path.join(KEYS, "LastDefinedPostures.txt")) as f:
            tokens = f.read().split()
        self.assertEqual(tokens[:2], ["MasterPostureFiles", "PostureStart"])
        for i in range(2, len(tokens), 3):
            self.assertEqual(tokens[i], "Posture")
            stored[tokens[i + 1]] = key_frame(os.path.join(KEYS, tokens[i + 2]))[2]
        joints = [name for name, _ in stored["EASY_STANDING"]]
        for directory, master, end in TRANSITIONS:
            with open(os.path.join(KEYS, directory, master)) as f:
                tokens = f.read().split()
            self.assertEqual(tokens[0], "#AcvKeyFrameFile", master)
            self.assertEqual(tokens[2], "STD_DURATION", master)
            self.assertGreater(float(tokens[3]), 0, master)
            files = tokens[5::2]
            self.assertTrue(files and all(t == "KEY_FRAME_FILE" for t in tokens[4::2]), master)
            time, posture, entries = key_frame(os.path.join(KEYS, directory, files[-1]))
            self.assertEqual(time, 1.0, master)
            self.assertEqual(posture, end, master)
            self.assertEqual([name for name, _ in entries], joints, master)
            self.assertNotIn("GHZ", joints)
            # The last key frame is the stored posture of the end posture
            # (standing: the measuring posture without its fingers), its
            # ankles counted from the standing ankle.
            self.assertIn(end, stored)
            angles = dict(stored[end])
            for name, values in entries:
                if name in ("GSPL", "GSPR"):
                    values = values[:2] + (values[2] + STANDING_ANKLE,)
                self.assertAlmostEqual(values[0], angles[name][0], 9, (master, name))
                self.assertAlmostEqual(values[1], angles[name][1], 9, (master, name))
                self.assertAlmostEqual(values[2], angles[name][2], 9, (master, name))
        # The postures differ where they should: the knees bend.
        knee = {p: dict(j)["GKNL"][1] for p, j in stored.items()}
        self.assertEqual(knee["STANDING"], 0.0)
        for p in ("SQUATING", "KNEELING", "HALF_KNEELING", "SITTING_ON_FLOOR", "LYING_ON_BACK",
                  "SITTING"):
            self.assertGreater(knee[p], 60.0, p)

    def test_hand_shapes_are_the_measuring_hands(self):
        fingers = dict(key_frame(os.path.join(KEYS, "Standing.key"))[2])
        for side, ends in (("Left", "L"), ("Right", "R"), ("Both", "LR")):
            want = [(n, a) for n, a in key_frame(os.path.join(KEYS, "Standing.key"))[2]
                    if len(n) == 4 and n[1] in "DZMRK" and n[2] in "123" and n[3] in ends]
            self.assertTrue(want, side)
            for shape in ("PushButton", "Release"):
                directory = os.path.join(KEYS, "HandPos", side)
                with open(os.path.join(directory, "Master%sFile.vhs" % shape)) as f:
                    tokens = f.read().split()
                self.assertEqual(tokens, ["#AcvKeyFrameFile", "1", "STD_DURATION", "0",
                                          "KEY_FRAME_FILE", shape + ".key"])
                time, _, entries = key_frame(os.path.join(directory, shape + ".key"))
                self.assertEqual(time, 1.0)
                self.assertEqual([n for n, _ in entries], [n for n, _ in want], (side, shape))
                for name, values in entries:
                    for k in range(3):
                        self.assertAlmostEqual(values[k], fingers[name][k], 4, (side, name))


if __name__ == "__main__":
    if not TOOL or not os.access(TOOL, os.X_OK):
        print("no writer program")
        sys.exit(77)
    unittest.main(argv=sys.argv[:1])
