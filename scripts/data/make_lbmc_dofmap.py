#!/usr/bin/python3
"""Writes runtime/landmarksbasedmanikincreation/dofmap.csv: the skeleton
lengths of the landmark-based creation (named by the original body model's
degrees of freedom, millimetres) mapped onto the standard bodies' scale
degrees of freedom `<part>-sx`, `-sy`, `-sz`.

Per length: the scale degree of freedom that stretches it and the length it
scales at the factor 1.0, for the Man and the Woman, taken from the standing
skeletons of the model definitions (scripts/data/manikins/skeleton.py): the
component, along the scaled axis of the part's frame, of the distance
between the part's start joint and the joint that ends the length (for the
two widths, between the joints of both sides that the part holds).

Usage: make_lbmc_dofmap.py [--runtime DIR]
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from manikins import common, skeleton  # noqa: E402

# name, part, axis of the part's frame ("segment" for the segment's own
# axis), first joint, second joint.
LENGTHS = [
    ("LBEB", "BEC", "z", "GHUL", "GHUR"),
    ("LOSLL", "OSL", "segment", "GHUL", "GKNL"),
    ("LOSLR", "OSR", "segment", "GHUR", "GKNR"),
    ("LUSLL", "USL", "segment", "GKNL", "GSPL"),
    ("LUSLR", "USR", "segment", "GKNR", "GSPR"),
    ("LOALL", "OAL", "segment", "GSL", "GELL"),
    ("LOALR", "OAR", "segment", "GSR", "GELR"),
    ("LUALL", "UAL", "segment", "GELL", "GHAL"),
    ("LUALR", "UAR", "segment", "GELR", "GHAR"),
    ("LBEH", "BEC", "segment", "GHZ", "GLK"),
    ("LULWL", "ULW", "segment", "GLK", "GLL"),
    ("LOLWL", "OLW", "segment", "GLL", "GBL"),
    ("LUBWL", "UBW", "segment", "GBL", "GBB"),
    ("LOBWL", "OBW", "segment", "GBB", "GHB"),
    ("LUHWL", "UHW", "segment", "GHB", "GHH"),
    ("LOHWL", "OHW", "segment", "GHH", "GKH"),
    ("LBBB", "BRK", "z", "GSBL", "GSBR"),
    ("LSBLL", "SBL", "z", "GSBL", "GSL"),
    ("LSBLR", "SBR", "z", "GSBR", "GSR"),
    ("LSBTL", "SBL", "y", "GSBL", "GSL"),
    ("LSBTR", "SBR", "y", "GSBR", "GSR"),
]


def base_length(sk, part, axis, first, second):
    frame = sk.parts[part]
    a = frame.to_local(sk.points[first])
    b = frame.to_local(sk.points[second])
    index = sk.segment_axis[part] if axis == "segment" else "xyz".index(axis)
    return "xyz"[index], abs(b[index] - a[index])


def rows(runtime):
    skeletons = {body: skeleton.standing_skeleton(body, runtime) for body in ("Man", "Woman")}
    result = []
    for name, part, axis, first, second in LENGTHS:
        values = []
        letter = None
        for body in ("Man", "Woman"):
            letter, value = base_length(skeletons[body], part, axis, first, second)
            values.append(common.fixed(value, 3))
        result.append([name, "%s-s%s" % (part, letter)] + values)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runtime", default=os.path.join(common.REPO, "runtime"))
    args = parser.parse_args()
    path = os.path.join(args.runtime, "landmarksbasedmanikincreation", "dofmap.csv")
    common.write_csv(path, ["name", "dof", "man_mm", "woman_mm"], rows(args.runtime))


if __name__ == "__main__":
    main()
