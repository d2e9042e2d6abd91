#!/usr/bin/python3
"""Checks the standard bodies' sliced skins and mass definitions.

Reads the committed runtime/model_definition/{G}.def and
runtime/data/mass/{G}MassDefinition.def (G = Man, Woman, Child) and checks,
independently of the generator's own bookkeeping:
  - the mass definitions and the collision-approximation definitions
    ({G}_AddCDApprox.def) are the generator's output, byte for byte (rerun
    only where the check's manifest of input and output hashes says so,
    scripts/data/regeneration.py);
  - every part's ring surface is closed: each edge of its triangles, with
    the rings where it meets a neighbour counted as open borders, lies in
    exactly two triangles;
  - slice, point and scale names, ring sizes, surfaces, and that every
    scale degree of freedom has a mirror partner that mirrors back;
  - every slice and skin point a volume names exists, and each volume's
    density is the published one for its segment.

Usage: check_manikin_skin.py <source dir>
Exit 0 when all checks pass, 1 on a failure.
"""

import os
import re
import sys
import unittest
import xml.etree.ElementTree as ET
from collections import Counter

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import regeneration  # noqa: E402

SOURCE = None
BODIES = ["Man", "Woman", "Child"]
# What the skin generator reads for the mass and approximation files (the
# source tables and the bodies' definitions), and those files.
SKIN_INPUTS = regeneration.BODY_GENERATOR + ["scripts/data/check_manikin_skin.py", "runtime/data/sources/**",
                                             "!**/README.md"] + ["runtime/model_definition/%s.def" % b for b in BODIES]
SKIN_OUTPUTS = (["runtime/data/mass/%sMassDefinition.def" % b for b in BODIES] +
                ["runtime/model_definition/%s_AddCDApprox.def" % b for b in BODIES])

# Winter, Biomechanics and Motor Control of Human Movement, Table 4.1
# (Dempster 1955): density (g/cm³) of the segment each kernel part lies in.
DENSITIES = [
    (r"BEC|ULW|OLW", 1.01), (r"UBW|OBW", 0.92), (r"UHW|OHW|KO", 1.11), (r"OA[RL]", 1.07),
    (r"UA[RL]", 1.13), (r"HA[RL]|[DZMRK]G[123][RL]", 1.16), (r"OS[RL]", 1.05), (r"US[RL]", 1.09),
    (r"F[UB][RL]", 1.10),
]


def runtime(*parts):
    return os.path.join(SOURCE, "runtime", *parts)


class Skin:
    """The skin section of a definition file."""

    def __init__(self, body):
        root = ET.parse(runtime("model_definition", body + ".def")).getroot()
        skin = root.find("./BBasicManikin/MAttachedObjects/MSlicedSkin")
        self.slices = []  # (name, part, [point names], [dof names])
        for s in skin.findall("MSkinSlice"):
            name = s.find("BBodyObject").get("Name")
            points = [p.find(".//BBodyObject").get("Name")
                      for p in s if p.tag in ("MSimpleSkinSlicePoint", "MBlendSkinSlicePoint")]
            dofs = [d.get("Name") for d in s.find("BModifiable")]
            self.slices.append((name, s.get("BodyPart"), points, dofs))
        self.triangles = [(t.get("Parent"), (t.get("Vertex1"), t.get("Vertex2"), t.get("Vertex3")))
                          for t in skin.find("MTriangles")]
        self.symmetry = [(p.get("Item1"), p.get("Item2")) for p in skin.find("MExplicitSymmetry")]
        self.surfaces = [(s.get("Name"), [i.get("Name") for i in s])
                         for s in skin.find("MSurfaces")]
        self.part_names = {e.get("Name") for e in root.iter("BBodyObject")}

    def parts(self):
        out = {}
        for name, part, points, _ in self.slices:
            out.setdefault(part, []).append((name, points))
        return out


def rule_partner(name):
    """The mirror partner the naming rules give a scale DOF (or None)."""
    first = name.find("_")
    dash = name.rfind("-")
    if first <= 0 or dash < 0:
        return None
    c = name[first - 1]
    suffix = name[dash + 1:]
    swapped = {"posZ": "negZ", "negZ": "posZ"}.get(suffix)
    if c not in "LR" and swapped is None:
        return None
    side = {"L": "R", "R": "L"}.get(c, c)
    return name[:first - 1] + side + name[first:dash + 1] + (swapped or suffix)


class SkinTest(unittest.TestCase):
    @regeneration.gated("manikin_skin_check", SKIN_INPUTS, SKIN_OUTPUTS)
    def test_mass_and_approximation_files_are_the_generators_output(self):
        sys.path.insert(0, os.path.join(SOURCE, "scripts", "data"))
        sys.dont_write_bytecode = True
        from manikins import skeleton, skin
        rt = runtime()
        for body in BODIES:
            with self.subTest(body=body):
                sk = skeleton.standing_skeleton(body, rt)
                writer = skin.build(rt, body, skin.SkeletonView(sk), sk.dims)
                with open(runtime("data", "mass", body + "MassDefinition.def"), encoding="utf-8") as f:
                    self.assertEqual(f.read(), skin.mass_definition(body, writer, skin.mass_correction(rt, body)))
                with open(runtime("model_definition", body + "_AddCDApprox.def"), encoding="utf-8") as f:
                    self.assertEqual(f.read(), skin.cd_approx_text(writer))

    def test_every_part_surface_is_closed(self):
        for body in BODIES:
            sk = Skin(body)
            for part, rings in sk.parts().items():
                own = {p for _, points in rings for p in points}
                edges = Counter()
                caps = set()
                for parent, tri in sk.triangles:
                    if parent != part or not all(v in own for v in tri):
                        continue
                    for a, b in ((tri[0], tri[1]), (tri[1], tri[2]), (tri[2], tri[0])):
                        edges[frozenset((a, b))] += 1
                    for k, (_, points) in enumerate(rings):
                        if all(v in points for v in tri):
                            caps.add(k)
                # A first or last ring without a cap meets a neighbour: its
                # edges are the border of the part's surface.
                for k in {0, len(rings) - 1} - caps:
                    points = rings[k][1]
                    for a, b in zip(points, points[1:] + points[:1]):
                        edges[frozenset((a, b))] += 1
                bad = {tuple(sorted(e)): n for e, n in edges.items() if n != 2}
                self.assertEqual(bad, {}, "%s %s" % (body, part))
                self.assertGreater(len(edges), 0, part)

    def test_names_rings_and_surfaces(self):
        for body in BODIES:
            sk = Skin(body)
            names = {s[0] for s in sk.slices}
            for part, rings in sk.parts().items():
                finger = re.fullmatch(r"[DZMRK]G[123][RL]", part) is not None
                self.assertEqual([r[0] for r in rings], ["%s_%d" % (part, k) for k in range(len(rings))])
                for name, points in rings:
                    n = 8 if finger else 16
                    self.assertEqual(points, ["%s_%d" % (name, i) for i in range(1, n + 1)], name)
                surfaces = [s for s in sk.surfaces if s[0] == part + "Surface"]
                self.assertEqual(len(surfaces), 1 if len(rings) >= 4 else 0, part)
                if surfaces:
                    self.assertEqual(surfaces[0][1], [r[0] for r in rings])
            for name, _, _, dofs in sk.slices:
                self.assertEqual(dofs, ["%s-%s" % (name, a) for a in
                                        ("posX", "negX", "posY", "negY", "posZ", "negZ")])
            for point in ("FUR_3_6", "FUL_3_6", "FUR_3_5", "FUL_3_5", "FBR_0_5", "FBL_0_5",
                          "RG1R_0_6", "RG1L_0_6"):
                self.assertTrue(any(point in s[2] for s in sk.slices), "%s %s" % (body, point))

    def test_every_scale_dof_has_a_mirror_partner(self):
        for body in BODIES:
            sk = Skin(body)
            explicit = {}
            for a, b in sk.symmetry:
                explicit[a] = b
                explicit[b] = a
            dofs = {d for s in sk.slices for d in s[3]}
            for d in sorted(dofs):
                partner = explicit.get(d, rule_partner(d))
                self.assertIn(partner, dofs, "%s %s" % (body, d))
                back = explicit.get(partner, rule_partner(partner))
                self.assertEqual(back, d, "%s %s" % (body, d))

    def test_volumes_name_existing_slices_and_published_densities(self):
        for body in BODIES:
            sk = Skin(body)
            slices = {s[0] for s in sk.slices}
            points = {p for s in sk.slices for p in s[2]}
            with open(runtime("data", "mass", body + "MassDefinition.def"), encoding="utf-8") as f:
                # The container's element name holds "::", which XML names may not.
                root = ET.fromstring(f.read().replace("::", "__"))
            volumes = root.findall(".//MSlicedSkinBodyPartVolume")
            self.assertEqual(sorted(v.find("BBodyPartVolume").get("BodyPart") for v in volumes),
                             sorted(sk.parts()))
            for v in volumes:
                base = v.find("BBodyPartVolume")
                part = base.get("BodyPart")
                density = [d for pattern, d in DENSITIES if re.fullmatch(pattern, part)]
                self.assertEqual(density, [float(base.get("Density"))], part)
                for s in v.iter("MSlice"):
                    if s.get("Type") == "keep":
                        self.assertIn(s.get("Name"), slices)
                    else:
                        for c in s:
                            if c.get("Type") == "keep":  # a skin point itself
                                self.assertIn(c.get("Vertex"), points)
                            else:
                                self.assertIn(c.get("Vertex1"), points)
                                self.assertIn(c.get("Vertex2"), points)


def main():
    global SOURCE
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    SOURCE = os.path.abspath(sys.argv[1])
    result = unittest.main(argv=[sys.argv[0]], exit=False, verbosity=1).result
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
