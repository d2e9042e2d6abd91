#!/usr/bin/python3
"""Checks the ergonomic-data generator (scripts/data/make_ergonomics).

Reruns stage 1 from the public data sets (skipped where they are absent:
the LUBA classes, the strength table and the posture models' published
figures)
and stages 2 and 3 from the committed source tables into a temporary
installation and compares every file with the committed one byte for byte;
then checks the committed discomfort definitions against the LUBA class
scores (each class's score for an angle inside it) and the strength files against the Anderson et al. 2007 model, both
evaluated here on their own.

Usage: check_ergonomics_data.py <repository>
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
GENERATOR = os.path.join(REPO, "scripts", "data", "make_ergonomics")
SOURCES = ["luba_classes.csv", "anderson2007_strength.csv", "joints.csv", "joint_frames.csv"]
MODELS = ["auto", "h30", "h30_250", "h30_350", "steh"]


def find_data_dir():
    d = REPO
    while True:
        candidate = os.path.join(os.path.dirname(d), "shared", "data")
        if os.path.isdir(os.path.join(candidate, "joint_strength")):
            return candidate
        if os.path.dirname(d) == d:
            return None
        d = os.path.dirname(d)


def read_rows(path):
    with open(path, encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f))


def same_files(test, made_dir, committed_dir, names):
    for name in names:
        with open(os.path.join(made_dir, name), "rb") as f, open(os.path.join(committed_dir, name), "rb") as g:
            test.assertEqual(f.read(), g.read(), name)


def temporary_runtime(tmp):
    """A runtime holding copies of what stages 2 and 3 read."""
    runtime = os.path.join(tmp, "runtime")
    os.makedirs(os.path.join(runtime, "data", "sources"))
    for name in SOURCES:
        shutil.copy(os.path.join(RUNTIME, "data", "sources", name), os.path.join(runtime, "data", "sources"))
    shutil.copytree(os.path.join(RUNTIME, "data", "posture_models"), os.path.join(runtime, "data", "posture_models"))
    return runtime


def run(runtime, *stages, data=None):
    args = [sys.executable, GENERATOR, "--runtime", runtime]
    for s in stages:
        args += ["--stage", str(s)]
    if data:
        args += ["--data", data]
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


class RegenerationTest(unittest.TestCase):
    def test_stage_one_copies_the_published_tables_byte_for_byte(self):
        data = find_data_dir()
        if not data:
            self.skipTest("shared/data is absent")
        with tempfile.TemporaryDirectory() as tmp:
            runtime = os.path.join(tmp, "runtime")
            run(runtime, 1, data=data)
            same_files(self, os.path.join(runtime, "data", "sources"), os.path.join(RUNTIME, "data", "sources"),
                       ["luba_classes.csv", "anderson2007_strength.csv", "posture_model_sources.csv"])

    def test_stage_one_stops_where_a_published_figure_is_missing(self):
        # A posture model must not fall back to the neutral default in
        # silence: without Porter & Gyi's knee row the stage fails.
        data = find_data_dir()
        if not data:
            self.skipTest("shared/data is absent")
        with tempfile.TemporaryDirectory() as tmp:
            copy = os.path.join(tmp, "data")
            for folder in ("luba_discomfort", "joint_strength", "driving_posture_angles", "standing_zones_iso11226"):
                shutil.copytree(os.path.join(data, folder), os.path.join(copy, folder))
            path = os.path.join(copy, "driving_posture_angles", "porter_gyi_1998_tables_2_7.csv")
            os.chmod(path, 0o644)
            with open(path, encoding="utf-8", newline="") as f:
                lines = f.readlines()
            kept = [line for line in lines if not line.startswith("knee angle,")]
            self.assertEqual(len(kept), len(lines) - 3)
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.writelines(kept)
            runtime = os.path.join(tmp, "runtime")
            made = subprocess.run([sys.executable, GENERATOR, "--runtime", runtime, "--stage", "1", "--data", copy],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            self.assertNotEqual(made.returncode, 0)
            self.assertIn("no published row for knee", made.stderr)

    def test_stages_two_and_three_rewrite_the_committed_files_byte_for_byte(self):
        with tempfile.TemporaryDirectory() as tmp:
            runtime = temporary_runtime(tmp)
            run(runtime, 2, 3)
            for folder in ("discomfort", "force"):
                made = sorted(os.listdir(os.path.join(runtime, "data", folder)))
                committed = [n for n in os.listdir(os.path.join(RUNTIME, "data", folder)) if n != "README.md"]
                self.assertEqual(made, sorted(committed), folder)
                same_files(self, os.path.join(runtime, "data", folder), os.path.join(RUNTIME, "data", folder), made)


def comf_functions(model):
    """{name: (dof, neutral degrees, [(side, from, to or None, score)])} of the class functions."""
    # The kernel's element names hold "::", which a namespace-aware parser refuses.
    with open(os.path.join(RUNTIME, "data", "discomfort", model + ".comf"), encoding="utf-8") as f:
        top = ElementTree.fromstring(f.read().replace("::", "__"))
    kinds = {e.tag for e in top.find("MDiscomfort")}
    assert kinds == {"MDiscomfort__ClassFunc"}, kinds
    result = {}
    for f in top.iter("MDiscomfort__ClassFunc"):
        name = f.find("BDiscomfort__Func").get("Name")
        dof = f.find("MDOF")
        result[name] = (dof.get("Name"), float(dof.get("NeutralDegrees")),
                        [(c.get("Side"), float(c.get("From")), float(c.get("To")) if c.get("To") else None,
                          float(c.get("Score"))) for c in dof.findall("MClass")])
    return result


def rating(function, degrees):
    """The score of the committed classes for a kernel angle in degrees:
    the class of the deviation's side that holds it (a bound belongs to the
    lower class); a side without classes scores as the neutral class."""
    _, neutral, cls = function
    d = degrees - neutral
    side = [c for c in cls if c[0] == ("+" if d >= 0 else "-")]
    if not side:
        side, d = [c for c in cls if c[1] == 0.0], 0.0
    for _, low, high, score in side:
        if high is None or abs(d) <= high:
            return score
    return side[-1][3]


class DiscomfortTest(unittest.TestCase):
    def setUp(self):
        self.luba = read_rows(os.path.join(RUNTIME, "data", "sources", "luba_classes.csv"))

    def test_an_angle_in_each_luba_class_rates_with_that_class_s_score_in_every_model(self):
        # Right side: wrist flexion and ulnar deviation positive, elbow
        # flexion and forearm pronation negative (joints.csv's signs).  The
        # forearm rows hold one score for both postures.
        kernel_side = {("wrist", "flexion"): ("GHAR-y", 1), ("wrist", "extension"): ("GHAR-y", -1),
                       ("wrist", "ulnar deviation"): ("GHAR-z", 1), ("wrist", "radial deviation"): ("GHAR-z", -1),
                       ("elbow", "flexion"): ("GELR-y", -1),
                       ("elbow", "pronation"): ("GELR-x", -1), ("elbow", "supination"): ("GELR-x", 1)}
        for model in MODELS:
            posture = "standing" if model == "steh" else "sitting"
            functions = {f[0]: f for f in comf_functions(model).values()}
            self.assertEqual(set(functions), {"GHAR-y", "GHAR-z", "GHAL-y", "GHAL-z", "GELR-y", "GELL-y",
                                              "GELR-x", "GELL-x"}, model)
            checked = 0
            for r in self.luba:
                if (r["joint"], r["motion"]) not in kernel_side or \
                        r["posture"] not in (posture, "not stated in secondary source"):
                    continue
                dof, sign = kernel_side[(r["joint"], r["motion"])]
                low = float(r["class_low_deg"])
                high = float(r["class_high_deg"]) if r["class_high_deg"] else low + 30.0
                # Inside the class and on its upper bound (a bound belongs
                # to the lower class); an open class also far beyond.
                for angle in ((low + high) / 2, high if r["class_high_deg"] else low + 0.5, low + 200.0):
                    if angle == low + 200.0 and r["class_high_deg"]:
                        continue
                    value = rating(functions[dof], sign * angle)
                    self.assertEqual(value, float(r["score"]), (model, r["motion"], angle, value))
                    checked += 1
            self.assertGreaterEqual(checked, 30, model)


class StrengthTest(unittest.TestCase):
    GROUPS = [("male", "Man"), ("female", "Woman")]
    AGES = [("18-25", "18-25"), ("55-65", "55-65"), (">65", "over65")]

    def test_each_sex_and_age_group_file_holds_its_own_normalised_model(self):
        coeff = {}
        for r in read_rows(os.path.join(RUNTIME, "data", "sources", "anderson2007_strength.csv")):
            key = (r["sex"], r["age_group_years"], r["joint"], r["direction"])
            coeff.setdefault(key, {})[r["parameter"]] = float(r["value"])
        joint_of = {"GHUR": ("hip", 0), "GHUL": ("hip", 0), "GKNR": ("knee", 0), "GKNL": ("knee", 0),
                    "GSPR": ("ankle", 90), "GSPL": ("ankle", 90)}
        knee_extension_at_60 = {}
        for sex, gender in self.GROUPS:
            for age, word in self.AGES:
                with open(os.path.join(RUNTIME, "data", "force", "MaxMoments_%s_%s" % (gender, word)),
                          encoding="utf-8") as f:
                    words = f.read().split()
                count, at = int(words[0]), 1
                self.assertEqual(count, 6)
                for _ in range(count):
                    name, samples = words[at], int(words[at + 1])
                    self.assertEqual(words[at + 5:at + 11], ["1", "0", "1", "0", "0", "0"], name)
                    at += 12
                    joint, zero = joint_of[name]
                    for _ in range(samples):
                        angle, plus, minus = (float(w) for w in words[at:at + 3])
                        at += 3
                        for value, direction in ((plus, "flexion"), (minus, "extension")):
                            c = coeff[(sex, age, joint, direction)]
                            model = c["c1"] * math.cos(c["c2"] * (math.radians(angle - zero) - c["c3"]))
                            self.assertAlmostEqual(value, max(model, 0.0), places=12,
                                                   msg=(gender, word, name, angle, direction))
                        if name == "GKNR" and angle == 60:
                            knee_extension_at_60[(gender, word)] = minus
                self.assertEqual(at, len(words))
        # The groups differ: the women's model is not a fixed part of the men's.
        self.assertEqual(len(set(knee_extension_at_60.values())), 6)
        self.assertNotAlmostEqual(knee_extension_at_60[("Woman", "18-25")] / knee_extension_at_60[("Man", "18-25")],
                                  knee_extension_at_60[("Woman", "55-65")] / knee_extension_at_60[("Man", "55-65")],
                                  places=3)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=1)
