#!/usr/bin/python3
"""Checks the body generator's fifth stage: posture models and pre-adjustment
postures.

Reruns stage 6 into a temporary installation and compares every file with
the committed one byte for byte; checks the committed files (functions,
optima, degrees of freedom of the standard bodies); and runs the stage on a
copy of the source tables with a filled range to see the transform and the
angle map at work.

Usage: check_posture_models.py <repository>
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
FOLDER = os.path.join("data", "posture_models")
MODELS = ["auto", "h30", "h30_250", "h30_350", "steh"]  # probability based
LISTED = ["auto", "h30", "h30_250", "h30_350", "kraft", "steh"]
POSTURES = ["0g", "auto", "steh"]
SOURCES = ["joints.csv", "posture_angle_map.csv", "posture_model_sources.csv"]


# The sides of the shoulder girdle's range that bound it without pricing it:
# its depression (kernel y above zero), protraction and retraction, and the
# toes both ways.
BOUNDED_ONLY = {("GSB%s-y" % side, 1.0) for side in "RL"} | {
    ("G%s%s-z" % (joint, side), end) for joint in ("SB", "FB") for side in "RL" for end in (-1.0, 1.0)}


def run_stage(runtime):
    subprocess.run([sys.executable, GENERATOR, "--stage", "6", "--runtime", runtime], check=True,
                   stdout=subprocess.DEVNULL)


def copy_sources(runtime):
    sources = os.path.join(runtime, "data", "sources")
    os.makedirs(sources)
    for name in SOURCES:
        shutil.copy(os.path.join(RUNTIME, "data", "sources", name), sources)
    return sources


def read_text(path):
    with open(path, encoding="utf-8", newline="") as f:
        return f.read()


def write_text(path, text):
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)


def model_functions(path):
    """{dof: (optimum in degrees, [(r, p)])} of a model file (H30: its own functions)."""
    top = ElementTree.parse(path).getroot()
    result = {}
    for info in top.iter("MDOFInfo"):
        points = [(float(i.get("RelDofVal")), float(i.get("FuncVal"))) for i in info.findall("MItem")]
        result[info.get("Name")] = (float(info.get("OptAngle")), points)
    return result


def definition_dofs(body):
    top = ElementTree.parse(os.path.join(RUNTIME, "model_definition", body + ".def")).getroot()
    return {d.get("Name"): (math.degrees(float(d.get("Lower"))), math.degrees(float(d.get("Upper"))))
            for d in top.iter("MDOF") if d.get("Type") == "Posture"}


def flex_limits(name):
    top = ElementTree.parse(os.path.join(RUNTIME, "data", "flexibility", name + ".flex")).getroot()
    return {i.get("Name"): (math.degrees(float(i.get("Lower"))), math.degrees(float(i.get("Upper"))))
            for i in top.iter("MDOFInfo")}


class RegenerationTest(unittest.TestCase):
    def test_stage_five_rewrites_the_committed_files_byte_for_byte(self):
        with tempfile.TemporaryDirectory() as tmp:
            runtime = os.path.join(tmp, "runtime")
            copy_sources(runtime)
            run_stage(runtime)
            made = sorted(os.listdir(os.path.join(runtime, FOLDER)))
            self.assertEqual(made, sorted(os.listdir(os.path.join(RUNTIME, FOLDER))))
            for name in made:
                with open(os.path.join(runtime, FOLDER, name), "rb") as f, \
                        open(os.path.join(RUNTIME, FOLDER, name), "rb") as g:
                    self.assertEqual(f.read(), g.read(), name)


class CommittedFilesTest(unittest.TestCase):
    def setUp(self):
        self.models = {m: model_functions(os.path.join(RUNTIME, FOLDER, m + ".pm")) for m in MODELS}

    def test_lists_name_every_file(self):
        with open(os.path.join(RUNTIME, FOLDER, "PostureModels"), encoding="utf-8") as f:
            self.assertEqual(f.read().split(), LISTED)

    def test_kraft_is_the_force_based_model_with_nothing_but_its_name(self):
        top = ElementTree.parse(os.path.join(RUNTIME, FOLDER, "kraft.pm")).getroot()
        model = top.find("MForceBasedPostureModel")
        self.assertIsNotNone(model)
        self.assertEqual([c.tag for c in model], ["BPostureModel"])
        self.assertEqual(model.find("BPostureModel").get("Name"), "kraft")
        with open(os.path.join(RUNTIME, FOLDER, "PreAdjustmentPostures"), encoding="utf-8") as f:
            self.assertEqual(f.read().split(), POSTURES)

    def test_files_name_only_degrees_of_freedom_of_man_and_woman(self):
        both = set(definition_dofs("Man")) & set(definition_dofs("Woman"))
        for name, functions in self.models.items():
            self.assertTrue(functions, name)
            self.assertEqual(sorted(set(functions) - both), [], name)
        for name in POSTURES:
            top = ElementTree.parse(os.path.join(RUNTIME, FOLDER, name + ".pap")).getroot()
            dofs = {i.get("Name") for i in top.iter("MDOFInfo")}
            self.assertTrue(dofs, name)
            self.assertEqual(sorted(dofs - both), [], name)

    def test_the_standing_thorax_side_zone_is_priced_on_its_line_in_space(self):
        # The zone's own line (the angle map's rows) in the front view, at
        # the zone's bounds the bound's 0.9, and the class that announces
        # the entry (a reader without it refuses the file).
        sources = os.path.join(RUNTIME, "data", "sources")
        rows = [r for r in csv.DictReader(read_text(os.path.join(sources, "posture_angle_map.csv")).splitlines())
                if r["source_angle"] == "thoracic_lateral"]
        zone = [r for r in csv.DictReader(read_text(os.path.join(sources, "posture_model_sources.csv")).splitlines())
                if r["set"] == "steh" and r["source_angle"] == "thoracic_lateral"]
        self.assertEqual({r["measured_between"] for r in rows}, {"UP GBB>GHB relative right"})
        self.assertEqual(len(zone), 1)
        for name in MODELS + ["kraft"]:
            top = ElementTree.parse(os.path.join(RUNTIME, FOLDER, name + ".pm")).getroot()
            leans = list(top.iter("MLineLean"))
            kinds = [c.tag for c in top if c.tag != "VersionInfoNode"]
            if name != "steh":
                self.assertEqual(leans, [], name)
                continue
            self.assertEqual(kinds, ["MProbabilityBasedPostureModelWithLeans"])
            leans = [lean for lean in leans if lean.get("To") != "STE-COG"]
            self.assertEqual(len(leans), 1)
            lean = leans[0]
            self.assertEqual((lean.get("Name"), lean.get("From"), lean.get("To"), lean.get("View")),
                             ("thoracic_lateral", "GBB", "GHB", "front"))
            self.assertEqual((float(lean.get("Lower")), float(lean.get("OptAngle")), float(lean.get("Upper"))),
                             (-180.0, 0.0, 180.0))
            points = dict((float(i.get("RelDofVal")), float(i.get("FuncVal"))) for i in lean.findall("MItem"))
            for bound in (float(zone[0]["lower_deg"]), float(zone[0]["upper_deg"])):
                self.assertAlmostEqual(points[bound / 180.0], 0.9, places=12)
            self.assertEqual((points[-1.0], points[0.0], points[1.0]), (1.0, 0.0, 1.0))

    def test_the_standing_model_prices_where_the_weight_stands_over_the_feet(self):
        # One side-view lean per heel, from the back of the heel to the main
        # centre of gravity: zero at the quiet stance's mean centre of
        # pressure, 44.5 % of the foot's length (Teranishi et al. 2013), one
        # at the back of the heel and at the toes, rising as the rule of a
        # degree of freedom without a figure rises (erf of 1.645 |r| / sqrt 2),
        # its cost weighted.
        # The angles turn the foot's shares with the measured foot length per
        # height of the centre of gravity, 0.2548 to 0.2589 over the six
        # adult bodies: 31 % of the foot (the least quiet stance, Fujiwara
        # et al. 2010) lies between the heel and the optimum, 58 % (the most)
        # beyond it.
        top = ElementTree.parse(os.path.join(RUNTIME, FOLDER, "steh.pm")).getroot()
        leans = [lean for lean in top.iter("MLineLean") if lean.get("To") == "STE-COG"]
        self.assertEqual(sorted((lean.get("Name"), lean.get("From"), lean.get("View")) for lean in leans),
                         [("balance_left", "FUL_3_6", "side"), ("balance_right", "FUR_3_6", "side")])
        for lean in leans:
            lower, optimum, upper = (float(lean.get(k)) for k in ("Lower", "OptAngle", "Upper"))
            self.assertEqual(lower, 0.0)
            for ratio in (0.2548, 0.2589):
                share = lambda angle: math.tan(math.radians(angle)) / ratio
                self.assertAlmostEqual(share(optimum), 0.445, delta=0.01)
                self.assertAlmostEqual(share(upper), 1.0, delta=0.02)
            points = dict((float(i.get("RelDofVal")), float(i.get("FuncVal"))) for i in lean.findall("MItem"))
            self.assertEqual((points[-1.0], points[0.0], points[1.0]), (1.0, 0.0, 1.0))
            # The rule's cost -ln(1 - p) weighted by 0.85 (chosen by measurement).
            for r in (-0.75, -0.5, -0.25, 0.25, 0.5, 0.75):
                rule = math.erf(1.6448536269514722 * abs(r) / math.sqrt(2.0))
                self.assertAlmostEqual(-math.log(1.0 - points[r]), -0.85 * math.log(1.0 - rule), places=12)
        # No other model prices it: a seated body's weight rests on the seat.
        for name in MODELS:
            if name == "steh":
                continue
            other = ElementTree.parse(os.path.join(RUNTIME, FOLDER, name + ".pm")).getroot()
            self.assertEqual([lean for lean in other.iter("MLineLean") if lean.get("To") == "STE-COG"], [])

    def test_functions_are_zero_at_the_optimum_one_at_the_ends_and_grow_outwards(self):
        joints = {r["dof"]: r for r in csv.DictReader(
            read_text(os.path.join(RUNTIME, "data", "sources", "joints.csv")).splitlines())}
        for name, functions in self.models.items():
            for dof, (optimum, points) in functions.items():
                where = (name, dof)
                p = dict(points)
                self.assertEqual(p[0.0], 0.0, where)
                for end in (-1.0, 1.0):
                    column = "upper_man" if end > 0 else "lower_man"
                    if (dof, end) not in BOUNDED_ONLY or not joints[dof][column]:
                        self.assertEqual(p[end], 1.0, (where, end))
                        continue
                    # Priced as the side was without a range, out to the
                    # bound, which the range only sets: below 1 there (the
                    # kernel's ShippedPostureModels test compares the price
                    # with the wide side's angle by angle).
                    self.assertLess(p[end], 1.0, (where, end))
                rs = [r for r, _ in points]
                self.assertEqual(rs, sorted(set(rs)), where)
                for side in (1, -1):
                    outwards = [p[r] for r in sorted((r for r in rs if side * r >= 0), key=abs)]
                    self.assertEqual(outwards, sorted(outwards), (where, side))

    def test_optima_lie_in_the_middle_and_wide_ranges(self):
        # Damon50thPercentile and Kapandji hold every optimum; the narrow
        # range Damon5thPercentile may not (printed, not failed).
        outside = []
        narrow = flex_limits("Damon5thPercentile")
        for range_name in ("Damon50thPercentile", "Kapandji"):
            limits = flex_limits(range_name)
            for name, functions in self.models.items():
                for dof, (optimum, _) in functions.items():
                    if dof in limits:
                        lo, hi = limits[dof]
                        self.assertTrue(lo - 1e-9 <= optimum <= hi + 1e-9, (range_name, name, dof, optimum))
                    if dof in narrow and not narrow[dof][0] <= optimum <= narrow[dof][1]:
                        outside.append("%s %s" % (name, dof))
        if outside:
            print("optima outside Damon5thPercentile: " + ", ".join(sorted(set(outside))))

    def test_h30_blends_end_models_of_the_same_points(self):
        first, second = self.models["h30_250"], self.models["h30_350"]
        self.assertEqual(set(first), set(second))
        for dof in first:
            self.assertEqual([r for r, _ in first[dof][1]], [r for r, _ in second[dof][1]], dof)
        top = ElementTree.parse(os.path.join(RUNTIME, FOLDER, "h30.pm")).getroot().find("MPostureModelH30")
        self.assertEqual((top.get("FirstPostureModel"), top.get("SecondPostureModel")), ("h30_250", "h30_350"))
        self.assertEqual([float(top.get(k)) for k in ("MinH30Value", "DefH30Value", "MaxH30Value")],
                         [127.0, 300.0, 405.0])


class AngleMapTest(unittest.TestCase):
    def test_the_anatomical_zero_of_a_source_angle_is_the_zero_of_its_degree_of_freedom(self):
        # A wrong factor or offset shows here before any figure is filled in.
        joints = {r["dof"]: r for r in csv.DictReader(read_text(
            os.path.join(RUNTIME, "data", "sources", "joints.csv")).splitlines())}
        rows = list(csv.DictReader(read_text(
            os.path.join(RUNTIME, "data", "sources", "posture_angle_map.csv")).splitlines()))
        self.assertTrue(rows)
        for row in rows:
            kernel = float(row["offset_deg"]) + float(row["factor"]) * float(row["at_zero_deg"])
            self.assertEqual(kernel, float(joints[row["dof"]]["zero_deg"]), row["dof"])
            # A joint turns the line it is measured on by its own angle, or
            # by less where part of the line lies below it (the trunk line
            # and the spinal joints): never by more.
            self.assertGreaterEqual(abs(float(row["factor"])), 1.0, row["dof"])


def set_figure(sources, figure_set, angle, lower, upper, optimum=""):
    """Fills the first row of `figure_set` and `angle` of the copied source table."""
    path = os.path.join(sources, "posture_model_sources.csv")
    with open(path, encoding="utf-8", newline="") as f:
        reader = csv.DictReader(f)
        header, rows = reader.fieldnames, list(reader)
    row = next(r for r in rows if (r["set"], r["source_angle"]) == (figure_set, angle))
    row["lower_deg"], row["upper_deg"], row["optimum_deg"] = lower, upper, optimum
    with open(path, "w", encoding="utf-8", newline="") as f:
        writer = csv.DictWriter(f, header, lineterminator="\n")
        writer.writeheader()
        writer.writerows(rows)


class PublishedRangeTest(unittest.TestCase):
    """A filled source row becomes an optimum through the angle map and a
    function by the o +/- 1.645 sigma transform."""

    def test_a_knee_range_sets_both_knees_and_their_functions(self):
        with tempfile.TemporaryDirectory() as tmp:
            runtime = os.path.join(tmp, "runtime")
            sources = copy_sources(runtime)
            set_figure(sources, "auto", "knee", "100", "140")  # inner knee angle
            run_stage(runtime)
            auto = model_functions(os.path.join(runtime, FOLDER, "auto.pm"))
            steh = model_functions(os.path.join(runtime, FOLDER, "steh.pm"))
            joints = {r["dof"]: r for r in csv.DictReader(read_text(os.path.join(sources, "joints.csv")).splitlines())}
            sigma = 40.0 / (2 * 1.6448536269514722)
            for dof in ("GKNR-y", "GKNL-y"):
                optimum, points = auto[dof]
                self.assertAlmostEqual(optimum, 60.0, places=12, msg=dof)  # flexion = 180 - inner angle
                lower, upper = float(joints[dof]["lower_man"]), float(joints[dof]["upper_man"])
                for r, p in points:
                    if abs(r) in (0.0, 1.0):
                        continue
                    span = (optimum - lower) if r < 0 else (upper - optimum)
                    self.assertAlmostEqual(p, math.erf(abs(r) * span / (sigma * math.sqrt(2))), places=12)
                self.assertEqual(steh[dof][0], 0.0)
            posture = ElementTree.parse(os.path.join(runtime, FOLDER, "auto.pap")).getroot()
            values = {i.get("Name"): float(i.get("Value")) for i in posture.iter("MDOFInfo")}
            self.assertAlmostEqual(values["GKNR-y"], math.radians(60.0), places=12)
            self.assertEqual(values["GHAR-y"], 0.0)  # no figure: the anatomical zero

    def test_a_zone_with_its_own_optimum_gives_each_side_its_width(self):
        # Neck flexion 0-25 degrees, optimum 0: no width backwards, 25 / 1.645
        # forwards; lateral bend -10-10: 10 / 1.645 both ways.
        with tempfile.TemporaryDirectory() as tmp:
            runtime = os.path.join(tmp, "runtime")
            sources = copy_sources(runtime)
            set_figure(sources, "steh", "neck_flexion", "0", "25", "0")
            set_figure(sources, "steh", "neck_lateral", "-10", "10", "0")
            run_stage(runtime)
            steh = model_functions(os.path.join(runtime, FOLDER, "steh.pm"))
            joints = {r["dof"]: r for r in csv.DictReader(read_text(os.path.join(sources, "joints.csv")).splitlines())}
            for dof, below, above in (("GKH-z", 0.0, 25.0), ("GKH-y", 10.0, 10.0)):
                optimum, points = steh[dof]
                self.assertEqual(optimum, 0.0, dof)
                lower = float(joints[dof]["lower_man"] or -180)
                upper = float(joints[dof]["upper_man"] or 180)
                # A side without width: the bound's 0.9 at its first sample,
                # then rising as a zone as wide as its range rises beyond its
                # bound, to 1 at the limit.
                first = max(r for r, _ in points if r < 0) if below == 0 else None
                if below == 0:
                    # Half a degree from the optimum: less rounds to the bound.
                    self.assertAlmostEqual(first * -lower, -0.5, places=12, msg=dof)
                at_bound = math.erf(1.6448536269514722 / math.sqrt(2))
                for r, p in points:
                    if abs(r) in (0.0, 1.0):
                        continue
                    width = below if r < 0 else above
                    span = -lower if r < 0 else upper
                    if width == 0:
                        past = (abs(r) - abs(first)) * span
                        expected = math.erf(1.6448536269514722 * (1 + past / span) / math.sqrt(2))
                        if abs(r) == abs(first):
                            self.assertAlmostEqual(p, at_bound, places=12, msg=(dof, r))
                    else:
                        expected = math.erf(abs(r) * span * 1.6448536269514722 / (width * math.sqrt(2)))
                    self.assertAlmostEqual(p, expected, places=12, msg=(dof, r))
                # Backwards the cost keeps rising out to the limit.
                behind = [p for r, p in points if r < 0]
                if below == 0:
                    self.assertTrue(all(a > b for a, b in zip(behind, behind[1:])), (dof, behind))

    def test_two_figures_that_disagree_on_a_degree_of_freedom_are_refused(self):
        # Head tilt and neck flexion both set the cervical joints of "steh".
        with tempfile.TemporaryDirectory() as tmp:
            runtime = os.path.join(tmp, "runtime")
            sources = copy_sources(runtime)
            set_figure(sources, "steh", "head_tilt", "0", "30", "0")
            done = subprocess.run([sys.executable, GENERATOR, "--stage", "6", "--runtime", runtime],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            self.assertNotEqual(done.returncode, 0)
            self.assertIn("another figure", done.stderr)

    def test_an_optimum_outside_the_range_of_motion_is_refused(self):
        with tempfile.TemporaryDirectory() as tmp:
            runtime = os.path.join(tmp, "runtime")
            sources = copy_sources(runtime)
            set_figure(sources, "auto", "knee", "10", "20")
            done = subprocess.run([sys.executable, GENERATOR, "--stage", "6", "--runtime", runtime],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            self.assertNotEqual(done.returncode, 0)
            self.assertIn("outside the range of motion", done.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=1)
