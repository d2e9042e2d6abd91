#!/usr/bin/python3
"""Checks the body generator's ninth stage: the fit of the mass correction.

Copies the committed installation into a temporary folder, sets every
"MassCorrection" there back to factor 1 and removes the fit's tables, reruns
stage 9 with the built fit program, and compares the mass definitions and
the tables it writes with the committed files byte for byte: the committed
coefficients are the fit of the committed bodies, whatever correction the
definitions held before (rerun only where the check's manifest of input
and output hashes says so, scripts/data/regeneration.py).  A fit program that fails stops the generator.

Usage: check_manikin_mass_correction.py <repository> <fit program>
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

REPO = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.getcwd()
TOOL = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else ""
RUNTIME = os.path.join(REPO, "runtime")
GENERATOR = os.path.join(REPO, "scripts", "data", "make_manikins")
GENDERS = ["Man", "Woman", "Child"]
OUTPUTS = [os.path.join("data", "mass", g + "MassDefinition.def") for g in GENDERS] + [
    os.path.join("data", "sources", "mass_correction.csv"),
    os.path.join("data", "sources", "mass_correction_rows.csv")]
# What stage 9 depends on: the generator, the fit program's sources and the
# libraries it links, and the parts of the installation it reads (the
# standard manikins, their measures, masses and source tables, the kernel's
# settings and messages); and what it writes.
INPUTS = regeneration.BODY_GENERATOR + [
    "scripts/data/check_manikin_mass_correction.py", "tools/mass_correction_fit.cpp", "tools/mass_fit.*",
    "tools/installation.*"] + regeneration.LIBRARY_SOURCES + [
    "runtime/korvelng.ini", "runtime/model_definition/**", "runtime/data/sources/**", "runtime/data/anthropometry/**",
    "runtime/data/external_objects/**", "runtime/data/mass/**", "runtime/data/measure_postures/**", "runtime/msg/**",
    "!*/README.md"] + ["!runtime/" + name for name in OUTPUTS]
UNIT = ('<MMassCorrection BodyHeightCoeff="0" WaistCircumferenceCoeff="0" '
        'SH2BHRatioCoeff="0" ConstantCoeff="1"/>')


def generate(runtime, tool=TOOL):
    return subprocess.run([sys.executable, GENERATOR, "--stage", "9", "--runtime", runtime, "--tool", tool],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)


def read(path):
    with open(path, "rb") as f:
        return f.read()


class MassCorrectionFitTest(unittest.TestCase):
    @regeneration.gated("manikin_mass_correction_regeneration", INPUTS, ["runtime/" + name for name in OUTPUTS])
    def test_stage_nine_rewrites_the_committed_files_byte_for_byte(self):
        with tempfile.TemporaryDirectory() as tmp:
            runtime = os.path.join(tmp, "runtime")
            shutil.copytree(RUNTIME, runtime)
            for gender in GENDERS:
                path = os.path.join(runtime, "data", "mass", gender + "MassDefinition.def")
                text = read(path).decode("utf-8")
                text, n = re.subn(r"<MMassCorrection [^>]*/>", UNIT, text)
                self.assertEqual(n, 1, gender)
                with open(path, "w", encoding="utf-8", newline="") as f:
                    f.write(text)
            for name in OUTPUTS[3:]:
                os.remove(os.path.join(runtime, name))
            result = generate(runtime)
            self.assertEqual(result.returncode, 0, result.stderr)
            for name in OUTPUTS:
                self.assertEqual(read(os.path.join(runtime, name)), read(os.path.join(RUNTIME, name)), name)

    def test_a_failing_fit_program_stops_the_generator(self):
        with tempfile.TemporaryDirectory() as tmp:
            runtime = os.path.join(tmp, "runtime")
            os.makedirs(runtime)
            # No korvelng.ini: the program refuses the folder.
            result = generate(runtime)
            self.assertNotEqual(result.returncode, 0)
            self.assertIn("korvel_mass_fit failed", result.stderr)


def main():
    if not TOOL or not os.access(TOOL, os.X_OK):
        print("no fit program given", file=sys.stderr)
        sys.exit(77)
    sys.argv[1:] = sys.argv[3:]
    unittest.main(verbosity=1)


if __name__ == "__main__":
    main()
