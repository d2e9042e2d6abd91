#!/usr/bin/python3
"""Checks the NASA table generator (scripts/data/make_assessment_data).

Regenerates into a temporary installation and compares every file with the
committed one byte for byte; checks that every table row has a name and
three numbers, that each table ends with a line feed, and that the neutral
postures are well-formed XML with the values of the "0g" optimum.

Usage: check_assessment_data.py <repository>
"""

import os
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

REPO = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.getcwd()
NASA = os.path.join(REPO, "runtime", "nasa")
FILES = ["nasa/" + n for n in ("posture.dat", "discomfort_factors.dat", "Man_NASA.posture",
                                "Woman_NASA.posture")]
FILES += ["niosh/frequency.dat", "niosh/coupling.dat"]
FILES += ["refa/" + n for n in ("StartHeightSmall.dat", "StartHeightTall.dat", "GraspHeights.dat",
                                "FrequencyForces.dat", "TorsoWeightIndex.dat", "TorsoWeights.dat")]
DATA = os.path.join(os.path.dirname(REPO), "shared", "data", "niosh_lifting_rnle")


class AssessmentData(unittest.TestCase):
    def test_regenerates_byte_for_byte(self):
        with tempfile.TemporaryDirectory() as tmp:
            subprocess.run([sys.executable, os.path.join(REPO, "scripts", "data", "make_assessment_data"),
                            "--runtime", tmp], check=True)
            for name in FILES:
                with open(os.path.join(tmp, name), "rb") as made, \
                        open(os.path.join(REPO, "runtime", name), "rb") as committed:
                    self.assertEqual(made.read(), committed.read(), name)

    def test_tables(self):
        for name, row in (("posture.dat", [1.0, 1.0, 1.0]), ("discomfort_factors.dat", [2.0, 0.0, 0.0])):
            with open(os.path.join(NASA, name), encoding="utf-8") as f:
                text = f.read()
            self.assertTrue(text.endswith("\n"), name)
            rows = [line.split() for line in text.splitlines() if line and not line.startswith("#")]
            self.assertGreater(len(rows), 50)
            for r in rows:
                self.assertEqual([float(v) for v in r[1:]], row, name)
            self.assertIn(["GSR", "%g" % row[0], "%g" % row[1], "%g" % row[2]], rows)

    def test_lifting_tables(self):
        rows = [[float(v) for v in line.split()]
                for line in open(os.path.join(REPO, "runtime", "niosh", "frequency.dat"))]
        self.assertEqual(len(rows), 18)
        self.assertEqual([r[0] for r in rows], [0.2, 0.5] + list(range(1, 16)) + [15.01])
        self.assertEqual(rows[-1][1:], [0.0] * 6)
        # The last lifts per minute with a multiplier above 0, per column.
        last = [max(r[0] for r in rows if r[c] > 0) for c in range(1, 7)]
        self.assertEqual(last, [12, 15, 10, 12, 8, 10])
        coupling = [[float(v) for v in line.split()]
                    for line in open(os.path.join(REPO, "runtime", "niosh", "coupling.dat"))]
        self.assertEqual(coupling, [[1.0, 1.0], [0.95, 1.0], [0.9, 0.9]])
        table5 = os.path.join(DATA, "rnle_table5_frequency_multiplier.csv")
        if os.path.exists(table5):
            import csv
            with open(table5, encoding="utf-8") as f:
                printed = [[float(r[k]) for k in list(r.keys())[2:8]] for r in csv.DictReader(f)]
            self.assertEqual([r[1:] for r in rows], printed)

    def test_neutral_postures(self):
        optimum = {e.get("Name"): float(e.get("Value"))
                   for e in ElementTree.parse(os.path.join(REPO, "runtime", "data", "posture_models",
                                                           "0g.pap")).iter("MDOFInfo")}
        for name in ("Man_NASA.posture", "Woman_NASA.posture"):
            values = {e.get("Name"): float(e.get("Value"))
                      for e in ElementTree.parse(os.path.join(NASA, name)).iter("MDOFInfo")}
            for dof, value in values.items():
                if "-" in dof and not dof.startswith("Translation"):
                    self.assertEqual(value, optimum.get(dof, 0.0), (name, dof))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
