#!/usr/bin/python3
"""Checks the body generator's source tables (runtime/data/sources/*.csv).

Reruns the generator's first stage into a temporary folder and compares the
tables byte for byte with the committed ones, then checks the committed
tables against figures computed here, independently of the generator, from
the public data sets and from the committed typology tables: row "322" and
the middle child row of the typology, the survey's percentiles and standard
deviations, the least-squares fits, and the CDC medians.

Usage: check_manikin_sources.py <source dir>
Exit 0 when all checks pass, 1 on a failure, 77 (skipped) when the public
data sets (shared/data beside or above the source tree) are absent.
"""

import csv
import filecmp
import math
import os
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

import numpy as np

from manikins.common import find_data_dir

SOURCE = None
DATA = None
TABLES = ["ansur2_base_bodies.csv", "ansur2_child_body.csv", "ansur2_weight_regression.csv",
          "cdc2000_child_weights.csv", "ansur2_percentile_spreads.csv"]
SURVEY = {"Man": "ansur2_male.csv", "Woman": "ansur2_female.csv"}
HALF_MM = 0.0005 + 1e-9  # the tables' rounding of millimetres


def committed(name):
    with open(os.path.join(SOURCE, "runtime", "data", "sources", name), encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f))


def typology_rows(path):
    """{type code: {measure: value}} of a committed typology table."""
    rows = {}
    for t in ET.parse(path).getroot().iter("MType"):
        rows[t.get("Code")] = {m.get("Name"): float(m.get("Value")) for m in t.iter("MMeasure")}
    return rows


SURVEYS = {}


def survey(gender):
    """{column: float array} of one ANSUR II file, read here with the csv module."""
    if gender not in SURVEYS:
        with open(os.path.join(DATA, "ansur2", SURVEY[gender]), encoding="latin-1", newline="") as f:
            rows = list(csv.DictReader(f))
        SURVEYS[gender] = {k: np.array([float(r[k]) for r in rows]) for k in rows[0] if _numeric(rows[0][k])}
    return SURVEYS[gender]


def _numeric(text):
    try:
        float(text)
        return True
    except ValueError:
        return False


def cdc(name):
    """{sex: {age in months: M}} of one CDC 2000 table."""
    table = {1: {}, 2: {}}
    with open(os.path.join(DATA, "cdc2000", name), encoding="utf-8", newline="") as f:
        for r in csv.DictReader(f):
            table[int(r["Sex"])][float(r["Agemos"])] = float(r["M"])
    return table


def cdc_at(table, sex, months):
    """M at a whole month: the table's own row, or the mean of the half-month rows beside it."""
    if float(months) in table[sex]:
        return table[sex][float(months)]
    return (table[sex][months - 0.5] + table[sex][months + 0.5]) / 2.0


class Regeneration(unittest.TestCase):
    def test_stage_1_writes_the_committed_tables_byte_for_byte(self):
        with tempfile.TemporaryDirectory() as out:
            subprocess.run(["/usr/bin/python3", os.path.join(SOURCE, "scripts", "data", "make_manikins"),
                            "--stage", "1", "--data", DATA, "--runtime", out], check=True)
            fresh = os.path.join(out, "data", "sources")
            self.assertEqual(sorted(os.listdir(fresh)), sorted(TABLES))
            for name in TABLES:
                with self.subTest(table=name):
                    self.assertTrue(filecmp.cmp(os.path.join(fresh, name),
                                                os.path.join(SOURCE, "runtime", "data", "sources", name),
                                                shallow=False), "%s differs from the committed table" % name)


class BaseBodies(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.rows = committed("ansur2_base_bodies.csv")

    def by_gender(self, gender):
        return {r["dimension"]: r for r in self.rows if r["gender"] == gender}

    def test_every_typology_measure_equals_row_322_of_the_usa_tables(self):
        for gender in ("Man", "Woman"):
            row = typology_rows(os.path.join(SOURCE, "runtime", "data", "anthropometry", "typology", "USA",
                                             gender + "18-70.typology"))["322"]
            measures = {r["measure"]: float(r["value_mm"]) for r in self.by_gender(gender).values() if r["measure"]}
            self.assertEqual(sorted(measures), sorted(row), gender)
            for name, value in row.items():
                with self.subTest(gender=gender, measure=name):
                    self.assertLessEqual(abs(measures[name] - value), HALF_MM)

    def test_every_survey_dimension_is_there_with_its_statistics(self):
        for gender in ("Man", "Woman"):
            data = survey(gender)
            rows = self.by_gender(gender)
            expected = set(data) - {"weightkg", "Age", "Heightin", "Weightlbs", "SubjectNumericRace", "DODRace",
                                    "subjectid", "SubjectId"}
            self.assertEqual(set(rows), expected, gender)
            for name, r in rows.items():
                x = data[name]
                with self.subTest(gender=gender, dimension=name):
                    self.assertEqual(int(r["n"]), len(x))
                    self.assertLessEqual(abs(float(r["sd_mm"]) - float(np.std(x, ddof=1))), HALF_MM)
                    p = np.percentile(x, [0.5, 5, 50, 95, 99.5])
                    got = [float(r[k]) for k in ("p0_5_mm", "p5_mm", "p50_mm", "p95_mm", "p99_5_mm")]
                    self.assertLessEqual(max(abs(a - b) for a, b in zip(got, p)), HALF_MM)
                    self.assertTrue(p[1] <= float(r["value_mm"]) <= p[3],
                                    "%s at row 322 outside the survey's 5th to 95th percentile" % r["value_mm"])

    def test_regression_matches_least_squares_and_gives_the_value_at_row_322(self):
        for gender in ("Man", "Woman"):
            data = survey(gender)
            rows = self.by_gender(gender)
            lead = [float(rows[c]["value_mm"]) for c in ("stature", "waistcircumference", "sittingheight")]
            a = np.column_stack([np.ones(len(data["stature"])), data["stature"], data["waistcircumference"],
                                 data["sittingheight"]])
            for name, r in rows.items():
                coef = [float(r[k]) for k in ("intercept_mm", "per_mm_KPH", "per_mm_TU", "per_mm_STL")]
                with self.subTest(gender=gender, dimension=name):
                    fit = np.linalg.lstsq(a, data[name], rcond=None)[0]
                    self.assertLess(abs(coef[0] - fit[0]), 0.01)
                    self.assertLess(max(abs(c - f) for c, f in zip(coef[1:], fit[1:])), 1e-7)
                    at322 = coef[0] + sum(c * v for c, v in zip(coef[1:], lead))
                    self.assertLess(abs(at322 - float(r["value_mm"])), 0.005)


class Child(unittest.TestCase):
    def test_the_shape_equals_the_middle_child_row_of_the_typology(self):
        table = typology_rows(os.path.join(SOURCE, "runtime", "data", "anthropometry", "typology", "USA",
                                           "Child0-12.typology"))
        codes = sorted(table, key=int)
        middle = table[codes[len(codes) // 2]]
        rows = committed("ansur2_child_body.csv")
        measures = {r["measure"]: float(r["value_mm"]) for r in rows if r["measure"]}
        self.assertEqual(sorted(measures), sorted(middle))
        for name, value in middle.items():
            with self.subTest(measure=name):
                self.assertLessEqual(abs(measures[name] - value), HALF_MM)
        # Every dimension is the pooled median in the stature's proportion.
        men, women = survey("Man"), survey("Woman")
        stature = float(np.median(np.concatenate([men["stature"], women["stature"]])))
        factor = middle["KPH"] / stature
        for r in rows:
            median = float(np.median(np.concatenate([men[r["dimension"]], women[r["dimension"]]])))
            with self.subTest(dimension=r["dimension"]):
                self.assertEqual(float(r["pooled_median_mm"]), median)
                self.assertLessEqual(abs(float(r["value_mm"]) - median * factor), HALF_MM)

    def test_cdc_medians_at_the_child_rows(self):
        table = typology_rows(os.path.join(SOURCE, "runtime", "data", "anthropometry", "typology", "USA",
                                           "Child0-12.typology"))
        rows = committed("cdc2000_child_weights.csv")
        self.assertEqual([r["age_months"] for r in rows], sorted(table, key=int))
        weight, stature = cdc("wtage.csv"), cdc("statage.csv")
        previous = 0.0
        for r in rows:
            months = int(r["age_months"])
            with self.subTest(months=months):
                boys, girls = cdc_at(weight, 1, months), cdc_at(weight, 2, months)
                self.assertLess(abs(float(r["weight_boys_kg"]) - boys), 6e-5)
                self.assertLess(abs(float(r["weight_girls_kg"]) - girls), 6e-5)
                self.assertLess(abs(float(r["weight_kg"]) - (boys + girls) / 2), 6e-5)
                h = 10 * (cdc_at(stature, 1, months) + cdc_at(stature, 2, months)) / 2
                self.assertLessEqual(abs(float(r["stature_mm"]) - h), HALF_MM)
                self.assertLessEqual(abs(float(r["stature_mm"]) - table[r["age_months"]]["KPH"]), HALF_MM)
                self.assertGreater(float(r["weight_kg"]), previous)
                previous = float(r["weight_kg"])


class Weight(unittest.TestCase):
    def test_regression_on_waist_stature_and_sitting_height_ratio(self):
        base = committed("ansur2_base_bodies.csv")
        for r in committed("ansur2_weight_regression.csv"):
            gender = r["gender"]
            data = survey(gender)
            w = data["weightkg"] / 10.0
            a = np.column_stack([np.ones(len(w)), data["stature"] / 1000.0, data["waistcircumference"] / 1000.0,
                                 data["sittingheight"] / data["stature"]])
            fit = np.linalg.lstsq(a, w, rcond=None)[0]
            coef = [float(r[k]) for k in ("constant_kg", "kph_kg_per_1000mm", "tu_kg_per_1000mm", "stl_over_kph_kg")]
            residual = w - a @ fit
            r2 = 1 - float(residual @ residual) / float(((w - w.mean()) ** 2).sum())
            lead = {b["dimension"]: float(b["value_mm"]) for b in base if b["gender"] == gender}
            kph, tu, stl = lead["stature"], lead["waistcircumference"], lead["sittingheight"]
            at322 = coef[0] + coef[1] * kph / 1000 + coef[2] * tu / 1000 + coef[3] * stl / kph
            with self.subTest(gender=gender):
                self.assertEqual(int(r["n"]), len(w))
                self.assertLess(max(abs(c - f) for c, f in zip(coef, fit)), 1e-3)
                self.assertLess(abs(float(r["r2"]) - r2), 1e-4)
                self.assertLess(abs(float(r["residual_sd_kg"]) - math.sqrt(float(residual @ residual) / (len(w) - 4))),
                                1e-4)
                self.assertLess(abs(float(r["weight_322_kg"]) - at322), 0.01)
                p5, p95 = np.percentile(w, [5, 95])
                self.assertTrue(p5 <= at322 <= p95)


class Spreads(unittest.TestCase):
    def test_root_mean_square_of_the_sexes_standard_deviations(self):
        base = {(b["gender"], b["dimension"]): b for b in committed("ansur2_base_bodies.csv")}
        rows = committed("ansur2_percentile_spreads.csv")
        self.assertIn("stature", [r["dimension"] for r in rows])
        for r in rows:
            name = r["dimension"]
            with self.subTest(dimension=name):
                self.assertEqual(base[("Man", name)]["kind"], "height")
                self.assertEqual(r["posture"], "sitting" if "sitting" in name else "standing")
                sd = [float(np.std(survey(g)[name], ddof=1)) for g in ("Man", "Woman")]
                self.assertLessEqual(abs(float(r["sd_man_mm"]) - sd[0]), HALF_MM)
                self.assertLessEqual(abs(float(r["sd_woman_mm"]) - sd[1]), HALF_MM)
                self.assertEqual(r["sd_man_mm"], base[("Man", name)]["sd_mm"])
                self.assertLessEqual(abs(float(r["rms_sd_mm"]) - math.sqrt((sd[0] ** 2 + sd[1] ** 2) / 2)), HALF_MM)


class Provenance(unittest.TestCase):
    def test_every_row_names_its_publication_and_variable(self):
        for name in TABLES:
            for r in committed(name):
                with self.subTest(table=name, row=r):
                    self.assertTrue("ANSUR II" in r["source"] or "CDC 2000" in r["source"])
                    files = [f for f in ("ansur2_male.csv", "ansur2_female.csv", "statage.csv", "wtage.csv")
                             if f in r["variable"]]
                    self.assertTrue(files, "no data file named in %r" % r["variable"])


def main():
    global SOURCE, DATA
    SOURCE = os.path.abspath(sys.argv[1])
    DATA = find_data_dir(SOURCE, "ansur2")
    if DATA is None:
        print("shared/data/ansur2 not found beside or above %s: skipped" % SOURCE)
        return 77
    result = unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[2:], exit=False).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
