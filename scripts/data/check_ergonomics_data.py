#!/usr/bin/python3
"""Checks the ergonomic-data generator (scripts/data/make_ergonomics).

Reruns stage 1 from the public data sets (skipped where they are absent:
the LUBA classes, the strength table and the posture models' published
figures)
and stages 2 and 3 from the committed source tables into a temporary
installation and compares every file with the committed one byte for byte;
then checks the committed discomfort definitions against the LUBA class
scores and the strength files against the Anderson et al. 2007 model, both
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
    # The kernel's element names hold "::", which a namespace-aware parser refuses.
    with open(os.path.join(RUNTIME, "data", "discomfort", model + ".comf"), encoding="utf-8") as f:
        top = ElementTree.fromstring(f.read().replace("::", "__"))
    result = {}
    for f in top.iter("MDiscomfort__BodyPartFunc"):
        name = f.find("BDiscomfort__Func").get("Name")
        dof = f.find("MDOF")
        result[name] = (float(f.get("ConstPart")), dof.get("Name"),
                        {k: float(v) for k, v in dof.attrib.items() if k != "Name"})
    return result


def rating(function, degrees, lower, upper):
    """The kernel's body-part term for one degree of freedom, optimum 0."""
    const, _, a = function
    if degrees == 0:
        return const
    q = degrees / (upper if degrees > 0 else lower)
    if q < 0.1:
        return const + abs(degrees) * a["RegrCoeff"]
    if degrees > 0:
        return const + q ** a["PosExponent"] * a["PosExpFactor"] + a["RegrCoeff"] * degrees
    return const + q ** a["NegExponent"] * a["NegExpFactor"] - a["RegrCoeff"] * degrees


class DiscomfortTest(unittest.TestCase):
    def setUp(self):
        self.joints = {r["dof"]: r for r in read_rows(os.path.join(RUNTIME, "data", "sources", "joints.csv"))}
        self.luba = read_rows(os.path.join(RUNTIME, "data", "sources", "luba_classes.csv"))

    def limits(self, dof):
        return float(self.joints[dof]["lower_man"]), float(self.joints[dof]["upper_man"])

    def test_every_reachable_wrist_and_forearm_class_rates_with_its_score_at_its_middle(self):
        # Right wrist: flexion and ulnar deviation positive; right forearm:
        # supination positive.  The forearm rows hold one score for both
        # postures.
        kernel_side = {("wrist", "flexion"): ("GHAR-y", 1), ("wrist", "extension"): ("GHAR-y", -1),
                       ("wrist", "ulnar deviation"): ("GHAR-z", 1), ("wrist", "radial deviation"): ("GHAR-z", -1),
                       ("elbow", "pronation"): ("GELR-x", -1), ("elbow", "supination"): ("GELR-x", 1)}
        for model, posture in (("auto", "sitting"), ("steh", "standing")):
            functions = {f[1]: f for f in comf_functions(model).values()}
            for r in self.luba:
                if (r["joint"], r["motion"]) not in kernel_side or \
                        r["posture"] not in (posture, "not stated in secondary source"):
                    continue
                dof, sign = kernel_side[(r["joint"], r["motion"])]
                lower, upper = self.limits(dof)
                limit = upper if sign > 0 else -lower
                low = float(r["class_low_deg"])
                if low >= limit:
                    continue  # beyond the range of motion
                high = min(float(r["class_high_deg"]) if r["class_high_deg"] else limit, limit)
                value = rating(functions[dof], sign * (low + high) / 2, lower, upper)
                self.assertEqual(round(value), float(r["score"]), (model, r["motion"], low, value))

    def test_a_model_rates_the_elbow_only_where_its_optimum_is_the_straight_arm(self):
        for model in MODELS:
            top = ElementTree.parse(os.path.join(RUNTIME, "data", "posture_models", model + ".pm")).getroot()
            optimum = {i.get("Name"): float(i.get("OptAngle")) for i in top.iter("MDOFInfo")}
            rated = {f[1] for f in comf_functions(model).values()}
            self.assertEqual("GELR-y" in rated, optimum["GELR-y"] == 0.0, model)
            self.assertTrue({"GHAR-y", "GHAR-z", "GHAL-y", "GHAL-z", "GELR-x", "GELL-x"} <= rated, model)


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
