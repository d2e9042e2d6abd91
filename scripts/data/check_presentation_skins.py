#!/usr/bin/python3
"""Checks the body generator's stage 10: the presentation skins.

Reruns stage 10 into a copy of the committed installation and compares what
it writes with the committed files: the catalogue byte for byte, the two
compressed skin files by their inflated text (the compressed bytes may
differ between zlib versions).  Then reads the committed files as plain
XML: the catalogue lists one skin for Man and one for Woman, none for the
Child, and each skin file holds the named external object with one skin
reference point per vertex of the source mesh and two triangles per
quadrilateral.

The rerun takes minutes: it runs only where the check's manifest of input
and output hashes says so (scripts/data/regeneration.py).

Skips (exit 77) where Debian's assimp-testmodels or the built mapper is
absent.

Usage: check_presentation_skins.py <repository> <make_presentation_skin>
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
import zlib

REPO = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.getcwd()
TOOL = sys.argv[2] if len(sys.argv) > 2 else ""
RUNTIME = os.path.join(REPO, "runtime")
GENERATOR = os.path.join(REPO, "scripts", "data", "make_manikins")
MESH = "/usr/share/assimp/models/Collada/human.zae"
SKINS = ["ManNiceSkin.xml", "WomanNiceSkin.xml"]

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(REPO, "scripts", "data"))
from manikins import presentation_skins  # noqa: E402
import regeneration  # noqa: E402

# What stage 10 depends on: the generator, the mesh, the mapper's sources and
# the libraries it links, and the parts of the installation that the stage
# and the mapper read (the standard manikins, their source tables, masses
# and measuring postures, the kernel's settings and messages); and what it
# writes.
INPUTS = regeneration.BODY_GENERATOR + ["scripts/data/check_presentation_skins.py", MESH, "tools/skins/**"] + \
    regeneration.LIBRARY_SOURCES + [
        "runtime/korvelng.ini", "runtime/model_definition/**", "runtime/data/sources/**",
        "runtime/data/anthropometry/**", "runtime/data/external_objects/**", "runtime/data/mass/**",
        "runtime/msg/**", "!*/README.md"]
OUTPUTS = ["runtime/data/skins/*.xml"]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def inflate(data):
    return zlib.decompressobj().decompress(data)


class PresentationSkinsTest(unittest.TestCase):
    @regeneration.gated("presentation_skins_regeneration", INPUTS, OUTPUTS)
    def test_stage_10_rewrites_the_committed_files(self):
        with tempfile.TemporaryDirectory() as tmp:
            runtime = os.path.join(tmp, "runtime")
            shutil.copytree(RUNTIME, runtime, ignore=shutil.ignore_patterns("skins"))
            result = subprocess.run([sys.executable, GENERATOR, "--stage", "10", "--runtime", runtime,
                                     "--skin-tool", TOOL], stdout=subprocess.DEVNULL,
                                    stderr=subprocess.PIPE, text=True)
            self.assertEqual(result.returncode, 0, result.stderr)
            made = os.path.join(runtime, "data", "skins")
            committed = os.path.join(RUNTIME, "data", "skins")
            self.assertEqual(read(os.path.join(made, "presentationSkins.xml")),
                             read(os.path.join(committed, "presentationSkins.xml")))
            for name in SKINS:
                self.assertEqual(inflate(read(os.path.join(made, name))),
                                 inflate(read(os.path.join(committed, name))), name)

    def test_catalogue_and_skins_hold_the_source_mesh(self):
        points, faces, _, _ = presentation_skins.read_mesh()
        top = ElementTree.parse(os.path.join(RUNTIME, "data", "skins", "presentationSkins.xml")).getroot()
        catalogue = top.find("BPresentationSkins")
        entries = [(e.get("Name"), e.get("Gender"), e.get("FilenameAttachedObject"), e.get("FilenamePreviewImage"))
                   for e in catalogue.findall("MPresentationSkin")]
        self.assertEqual(entries, [("ManNiceSkin", "Man", "ManNiceSkin.xml", ""),
                                   ("WomanNiceSkin", "Woman", "WomanNiceSkin.xml", "")])
        for name, gender, file_name, _ in entries:
            root = ElementTree.fromstring(inflate(read(os.path.join(RUNTIME, "data", "skins", file_name))))
            objects = root.find("BStorableContainer").findall("MExternalObject")
            self.assertEqual(len(objects), 1)
            obj = objects[0]
            self.assertEqual(obj.find("BAttachedObject").get("Name"), name)
            refs = obj.find("MRefPoints")
            self.assertEqual(len(refs), len(points), name)
            # Every point is bound to the sliced skin, named in vertex order.
            self.assertEqual({r.tag for r in refs}, {"MSlicedSkinRefPoint"})
            self.assertEqual([r.find("BRefPoint/BBodyPoint/BBodyObject").get("Name") for r in refs[:3]],
                             ["P_1", "P_2", "P_3"])
            triangles = obj.find("MTriangles")
            self.assertEqual(len(triangles), sum(len(f) - 2 for f in faces), name)


def main():
    if not os.path.exists(MESH) or not TOOL or not os.access(TOOL, os.X_OK):
        print("skipped: needs %s and the built make_presentation_skin" % MESH)
        sys.exit(77)
    sys.argv[1:] = sys.argv[3:]
    unittest.main(verbosity=1)


if __name__ == "__main__":
    main()
