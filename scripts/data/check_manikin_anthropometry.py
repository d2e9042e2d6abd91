#!/usr/bin/python3
"""Checks the body generator's sixth stage (the body-measure files).

Reruns stage 7 into a temporary installation holding copies of the committed
source tables and definitions and compares every file it writes byte for
byte with the committed one; checks that the measure files hold the
typology's measures (each with an adjustment rule) and the two skeleton
measures (without one), that every point, slice and degree of freedom they
name exists in the body's definition, and that the base dimensions are the
definition's own anthropometric values.  The values themselves are checked
through the kernel (StandardBodyMeasures).  The rerun runs only where the
check's manifest of input and output hashes says so
(scripts/data/regeneration.py).

Usage: check_manikin_anthropometry.py <source dir>
Exit 0 when all checks pass, 1 on a failure.
"""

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
ENDINGS = [".bmrules", ".bodydimrules", ".basedims", ".smoothingrules"]
OUTPUT = ["data/anthropometry/%s%s" % (b, e) for b in BODIES for e in ENDINGS]
SKELETON_ONLY = {"LKOH", "LHALS"}
# What stage 7 reads (the generator, the source tables and definitions it is
# given) and writes.
INPUTS = regeneration.BODY_GENERATOR + ["scripts/data/check_manikin_anthropometry.py", "runtime/data/sources/**",
                                        "runtime/model_definition/**", "!**/README.md"]


def read(*path):
    with open(os.path.join(SOURCE, "runtime", *path), encoding="utf-8") as f:
        return f.read()


def typology_names(body):
    table = {"Man": "Man18-70", "Woman": "Woman18-70", "Child": "Child0-12"}[body]
    text = read("data", "anthropometry", "typology", "USA", table + ".typology")
    first = text[text.index("<MType"):text.index("</MType>")]
    return set(re.findall(r'<MMeasure Name="([^"]+)"', first))


def definition_names(body):
    return set(re.findall(r' Name="([^"]+)"', read("model_definition", body + ".def")))


class RegenerationTest(unittest.TestCase):
    @regeneration.gated("manikin_anthropometry_regeneration", INPUTS, ["runtime/" + name for name in OUTPUT])
    def test_stage_six_rewrites_the_committed_files_byte_for_byte(self):
        with tempfile.TemporaryDirectory() as tmp:
            runtime = os.path.join(tmp, "runtime")
            for folder in (("data", "sources"), ("model_definition",)):
                shutil.copytree(os.path.join(SOURCE, "runtime", *folder), os.path.join(runtime, *folder))
            subprocess.run([sys.executable, os.path.join(SOURCE, "scripts", "data", "make_manikins"), "--stage", "7",
                            "--runtime", runtime], check=True, stdout=subprocess.DEVNULL)
            for name in OUTPUT:
                with open(os.path.join(runtime, name), "rb") as a, \
                        open(os.path.join(SOURCE, "runtime", name), "rb") as b:
                    self.assertEqual(a.read(), b.read(), name)


class MeasureFileTest(unittest.TestCase):
    def test_measures_and_rules(self):
        for body in BODIES:
            rules = read("data", "anthropometry", body + ".bmrules")
            measured = re.findall(r'<BBodyMeasureAdmin::BodyMeasure Name="([^"]+)" Posture="([^"]+)"/>', rules)
            names = [m for m, _ in measured]
            self.assertEqual(len(names), len(set(names)), body)
            self.assertEqual(set(names), typology_names(body) | SKELETON_ONLY, body)
            postures = set(read("data", "anthropometry", "postures.master").split())
            self.assertTrue({p for _, p in measured} <= postures, body)
            dimrules = read("data", "anthropometry", body + ".bodydimrules")
            adjusted = re.findall(r'<MAdjustMeasure Name="([^"]+)" Priority="(\d+)"', dimrules)
            self.assertEqual({n for n, _ in adjusted}, typology_names(body), body)
            self.assertEqual(len({p for _, p in adjusted}), len(adjusted), body)
            self.assertIn('Name="%s.basedims"' % body, dimrules)

    def test_every_name_exists_in_the_definition(self):
        for body in BODIES:
            known = definition_names(body)
            rules = read("data", "anthropometry", body + ".bmrules")
            points = re.findall(r' P[12]="([^"]+)"', rules)
            self.assertEqual(len(points), 2 * len(re.findall("<MLengthBodyMeasure", rules)))
            for name in points + re.findall(r' Slice="([^"]+)"', rules):
                self.assertIn(name, known, body)
            smoothing = read("data", "anthropometry", body + ".smoothingrules")
            dofs = re.findall(r'<M(?:DOFSmoothing|ControlledDOF) Name="([^"]+)"', smoothing)
            slices = re.findall(r' Slice[12]?="([^"]+)"', smoothing)
            directions = re.findall(r' Direction="([^"]+)"', smoothing)
            self.assertTrue(dofs and slices and directions, body)
            for name in dofs + slices + [s + d for s in slices for d in set(directions)]:
                self.assertIn(name, known, body)

    def test_base_dimensions_are_the_definition_values(self):
        for body in BODIES:
            defined = {}
            for element in re.findall(r"<MDOF [^>]*/>", read("model_definition", body + ".def")):
                attributes = dict(re.findall(r'(\w+)="([^"]*)"', element))
                if attributes["Type"] == "Anthro":
                    defined[attributes["Name"]] = float(attributes["Current"])
            base = dict((n, float(v)) for n, v in re.findall(
                r'<MDOFInfo Name="([^"]+)" Value="([^"]+)"/>', read("data", "anthropometry", body + ".basedims")))
            self.assertEqual(base, defined, body)
            self.assertGreater(len(base), 100, body)


def main():
    global SOURCE
    SOURCE = os.path.abspath(sys.argv[1])
    suite = unittest.defaultTestLoader.loadTestsFromModule(sys.modules[__name__])
    ok = unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful()
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
