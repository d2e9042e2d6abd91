#!/usr/bin/python3
"""Checks the gate of the regeneration checks (regeneration.py) on a small
repository of its own: an unchanged manifest skips the regeneration, a
hand-edited output fails without it, a changed input (or a new file under an
input pattern) regenerates, passes when the files still match, and asks for a refresh, a failing
regeneration fails as before, and refresh mode writes the manifest only when
the regeneration passes.

Usage: check_regeneration.py
"""

import io
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import regeneration  # noqa: E402


class GateTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = self.tmp.name
        self.saved = regeneration.REPO, regeneration.MANIFESTS, os.environ.get("KORVEL_REGENERATE")
        regeneration.REPO = self.root
        regeneration.MANIFESTS = os.path.join(self.root, "manifests")
        os.environ.pop("KORVEL_REGENERATE", None)
        self.write("gen/make.py", "print(1)\n")
        self.write("gen/tables/a.csv", "1,2\n")
        self.write("gen/tables/README.md", "about\n")
        self.write("out/result.txt", "made\n")
        self.runs = 0
        self.passes = True

    def tearDown(self):
        regeneration.REPO, regeneration.MANIFESTS, mode = self.saved
        if mode is None:
            os.environ.pop("KORVEL_REGENERATE", None)
        else:
            os.environ["KORVEL_REGENERATE"] = mode
        self.tmp.cleanup()

    def write(self, name, text):
        path = os.path.join(self.root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def check(self, mode=None):
        """Runs a gated check; (whether it regenerated, its failure text or None)."""
        if mode:
            os.environ["KORVEL_REGENERATE"] = mode
        else:
            os.environ.pop("KORVEL_REGENERATE", None)
        outer = self

        class Check(unittest.TestCase):
            @regeneration.gated("demo", ["gen/**", "!**/README.md"], ["out/*.txt"])
            def test_regenerates(self):
                outer.runs += 1
                self.assertTrue(outer.passes, "the regeneration differs")

        before = self.runs
        result = unittest.TestResult()
        saved, sys.stderr = sys.stderr, io.StringIO()
        try:
            Check("test_regenerates").run(result)
        finally:
            self.note, sys.stderr = sys.stderr.getvalue(), saved
        failures = result.failures + result.errors
        return self.runs > before, (failures[0][1] if failures else None)

    def test_the_manifest_decides_whether_to_regenerate(self):
        # No manifest: regenerates, passes, and asks for one.
        ran, failure = self.check()
        self.assertTrue(ran)
        self.assertIsNone(failure)
        self.assertIn("there is no manifest", self.note)
        self.assertIn("scripts/data/refresh-manifest demo", self.note)
        self.assertEqual(self.check("refresh"), (True, None))
        with open(os.path.join(self.root, "manifests", "demo.sha256"), encoding="utf-8") as f:
            text = f.read()
        self.assertIn("# inputs\n", text)
        self.assertIn("  gen/tables/a.csv\n", text)
        self.assertNotIn("README", text)
        self.assertIn("# outputs\n", text)
        self.assertIn("  out/result.txt\n", text)
        # Everything as the manifest says: no regeneration.
        self.assertEqual(self.check(), (False, None))
        # A README is no input.
        self.write("gen/tables/README.md", "more about\n")
        self.assertEqual(self.check(), (False, None))
        # Asked for, it regenerates all the same.
        self.assertEqual(self.check("1"), (True, None))

    def test_a_hand_edited_output_fails_without_regenerating(self):
        self.check("refresh")
        self.write("out/result.txt", "edited\n")
        ran, failure = self.check()
        self.assertFalse(ran)
        self.assertIn("out/result.txt", failure)
        self.assertIn("edited by hand", failure)
        # A new output file counts as a change too.
        self.write("out/result.txt", "made\n")
        self.write("out/extra.txt", "x\n")
        ran, failure = self.check()
        self.assertFalse(ran)
        self.assertIn("out/extra.txt", failure)

    def test_a_changed_input_regenerates_and_asks_for_a_refresh(self):
        self.check("refresh")
        for change in (lambda: self.write("gen/make.py", "print(2)\n"),
                       lambda: self.write("gen/tables/b.csv", "3\n"),
                       lambda: os.remove(os.path.join(self.root, "gen", "tables", "a.csv"))):
            change()
            ran, failure = self.check()
            self.assertTrue(ran)
            self.assertIsNone(failure)
            self.assertIn("inputs changed", self.note)
            self.assertIn("refresh-manifest demo", self.note)
            self.assertEqual(self.check("refresh"), (True, None))
            self.assertEqual(self.check(), (False, None))

    def test_a_failing_regeneration_fails_and_writes_no_manifest(self):
        self.check("refresh")
        manifest = os.path.join(self.root, "manifests", "demo.sha256")
        with open(manifest, encoding="utf-8") as f:
            before = f.read()
        self.write("gen/make.py", "print(3)\n")
        self.passes = False
        for mode in (None, "refresh"):
            ran, failure = self.check(mode)
            self.assertTrue(ran)
            self.assertIn("the regeneration differs", failure)
        with open(manifest, encoding="utf-8") as f:
            self.assertEqual(f.read(), before)

    def test_a_malformed_manifest_is_refused(self):
        self.write("manifests/demo.sha256", "# inputs\nnot a hash line\n")
        ran, failure = self.check()
        self.assertFalse(ran)
        self.assertIn("demo.sha256", failure)


if __name__ == "__main__":
    unittest.main(verbosity=1)
