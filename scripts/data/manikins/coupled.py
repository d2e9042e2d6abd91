"""Stage 3, coupled limits: ranges of motion that tie joints together.

Each joint's own range (joints.csv) bounds one degree of freedom.  Beside
them the body keeps
  - the published range of a region of the spine over the joints that model
    it: the neck (GHB, GHH, GKH: C7-T1 up to the skull) and the thoracic
    spine (GBB: T1-T12), and the two together, the head against the whole
    thorax;
  - the hamstrings, which span hip and knee: with the knee straight they stop
    the hip's flexion (the passive straight-leg raise), and each degree the
    knee bends frees the hip by the ratio of the two published angles below;
  - the clavicle's elevation and depression against the thorax: the
    sternoclavicular joint's own angles count in a frame that the thoracic
    spine under it turns, so the clavicle line (sternoclavicular joint to
    shoulder joint) is bounded by its elevation above the plane square to
    the thorax's axis (T12/L1 to C7/T1), counted from the neutral posture;
  - the wrist's radial and ulnar deviation: the joint's own angles count in
    the frame its flexion turns, so the forearm's line (elbow to wrist) is
    bounded by its deviation seen in the hand's frame (the hand's axis along
    the third metacarpal, its side along the knuckles from the little finger
    to the index finger), counted from the neutral posture.
Every limit bounds a weighted sum of anatomical angles (degrees from the
neutral posture towards the named movement), turned into the kernel's angles
with joints.csv's sign and zero.  Writes
  runtime/model_definition/<G>_coupledlimits.def   the limits the kernel keeps
  runtime/data/sources/coupled_ranges.csv          every limit, its terms, its
                                                   publication, and whether
                                                   the joints' own ranges
                                                   already keep it
A limit that the joints' own ranges (and the region limits inside it) keep
already is listed in the table and not written: it could never bind.
"""

import math
import os

from manikins import common

GENDERS = ["Man", "Woman", "Child"]

SOURCES = {
    "AAOS1965": "American Academy of Orthopaedic Surgeons (1965) Joint Motion: Method of Measuring and "
                "Recording. Chicago: AAOS; cervical spine flexion 45, extension 45, lateral bending 45 "
                "degrees to each side",
    "AAOS-NW": "AAOS norm as tabulated by Norkin & White, Measurement of Joint Motion, Table A.1 (AAOS "
               "column): cervical rotation 80 degrees to each side",
    "NEUMANN2010-9": "Neumann DA (2010) Kinesiology of the Musculoskeletal System, 2nd ed., Mosby, chapter 9 "
                     "(axial skeleton): the thoracic spine's flexion 30-40, extension 20-25, lateral flexion "
                     "25-30 and axial rotation 30-35 degrees; the upper ends are taken",
    "NEUMANN2010-5": "Neumann DA (2010) Kinesiology of the Musculoskeletal System, 2nd ed., Mosby, chapter 5 "
                     "(sternoclavicular joint): elevation about 45, depression about 10 degrees",
"AAOS-NW-WRIST": "AAOS norm as tabulated by Norkin & White, Measurement of Joint Motion, Table A.1 "
                     "(AAOS column): wrist radial deviation 20, ulnar deviation 30 degrees",
    "GAJDOSIK1993": "Gajdosik RL, Rieck MA, Sullivan DK, Wightman SE (1993) Comparison of four clinical tests "
                    "for assessing hamstring muscle length. J Orthop Sports Phys Ther 18(5):614-618, abstract "
                    "(30 men): passive straight-leg raise with pelvis and opposite thigh strapped 61 +/- 6.7 "
                    "degrees; passive knee extension with the hip at 90 degrees stops 31 +/- 7.5 degrees short "
                    "of straight",
}

NECK = ["GHB", "GHH", "GKH"]
THORACIC = ["GBB"]
AXES = [("z", "flexion", "extension"), ("y", "right lateral flexion", "left lateral flexion"),
        ("x", "left lateral rotation", "right lateral rotation")]

# Regions: name, joints, the published range per axis (towards the first
# movement, towards the second), source key.
NECK_RANGE = {"z": (45.0, 45.0, "AAOS1965"), "y": (45.0, 45.0, "AAOS1965"), "x": (80.0, 80.0, "AAOS-NW")}
THORACIC_RANGE = {"z": (40.0, 25.0, "NEUMANN2010-9"), "y": (30.0, 30.0, "NEUMANN2010-9"),
                  "x": (35.0, 35.0, "NEUMANN2010-9")}

# The hamstrings: hip flexion with the knee straight (the straight-leg raise)
# and the knee's flexion that the hamstrings leave at 90 degrees of hip
# flexion (the passive knee extension test).
SLR_DEG = 61.0
PKE_HIP_DEG = 90.0
PKE_KNEE_DEG = 31.0

# The wrist's deviation (AAOS, in Norkin & White's table): ulnar 30, radial
# 20 degrees, measured along the third metacarpal: the hand's axis ends at
# the middle finger's metacarpophalangeal joint, its side runs along the
# knuckles (the metacarpophalangeal joints) from the little finger to the
# index finger, so that the fingers' own flexion does not count.
WRIST_ULNAR_DEG = 30.0
WRIST_RADIAL_DEG = 20.0
HAND_AXIS_TO = "GM1"
KNUCKLE_FROM = "GK1"
KNUCKLE_TO = "GZ1"

HEADER = ["limit", "terms", "lower_deg", "upper_deg", "joints_lower_deg", "joints_upper_deg", "kept",
          "derivation", "sources"]


def rows_by_dof(rows):
    return {row["dof"]: row for row in rows}


def kernel_term(row, movement):
    """(coefficient, offset) such that anatomical angle towards `movement` =
    coefficient * kernel angle + offset (degrees)."""
    sign = float(row["sign"])
    zero = float(row["zero_deg"])
    if row["movement"] == movement:
        return 1.0 / sign, -zero / sign
    if row["opposite"] == movement:
        return -1.0 / sign, zero / sign
    raise ValueError("joints.csv: %s moves neither towards nor away from %s" % (row["dof"], movement))


def own_extent(row, gender, coefficient, offset):
    """The anatomical angle's range that the joint's own limits allow."""
    lo = float(row["lower_" + gender.lower()])
    hi = float(row["upper_" + gender.lower()])
    a, b = coefficient * lo + offset, coefficient * hi + offset
    return min(a, b), max(a, b)


class Limit:
    def __init__(self, name, terms, lower, upper, derivation, sources, points=None, kind="elevation",
                 towards="Side"):
        # terms: [(dof, anatomical weight, movement)]; bounds on the weighted
        # sum of anatomical angles (None: open).  With points (line from,
        # line to, axis from, axis to) an elevation instead, without terms;
        # of kind "deviation" (axis from, axis to, line from, line to, side
        # from, side to) the line's deviation in the segment's frame, towards
        # its side or its normal.
        self.name, self.terms, self.lower, self.upper = name, terms, lower, upper
        self.derivation, self.sources, self.points = derivation, sources, points
        self.kind, self.towards = kind, towards

    def kernel(self, by_dof):
        """[(dof, coefficient)], lower, upper of the kernel angles' sum."""
        coefficients, shift = [], 0.0
        for dof, weight, movement in self.terms:
            c, o = kernel_term(by_dof[dof], movement)
            coefficients.append((dof, weight * c))
            shift += weight * o
        lower = None if self.lower is None else self.lower - shift
        upper = None if self.upper is None else self.upper - shift
        return coefficients, lower, upper

    def joints_extent(self, by_dof, gender):
        lo = hi = 0.0
        for dof, weight, movement in self.terms:
            c, o = kernel_term(by_dof[dof], movement)
            a, b = own_extent(by_dof[dof], gender, c, o)
            lo += min(weight * a, weight * b)
            hi += max(weight * a, weight * b)
        return lo, hi


def limits():
    out = []
    regions = {}
    for region, joints, ranges, levels in (("neck", NECK, NECK_RANGE, "C7-T1 up to the skull"),
                                           ("thoracic spine", THORACIC, THORACIC_RANGE, "T1-T12")):
        for axis, towards, away in AXES:
            first, second, key = ranges[axis]
            terms = [("%s-%s" % (j, axis), 1.0, towards) for j in joints]
            name = "%s %s and %s" % (region, towards, away)
            limit = Limit(name, terms, -second, first,
                          "the region (%s) %s %g, %s %g" % (levels, towards, first, away, second), [key])
            regions[(region, axis)] = limit
            out.append(limit)
    for axis, towards, away in AXES:
        neck, thorax = regions[("neck", axis)], regions[("thoracic spine", axis)]
        terms = [("%s-%s" % (j, axis), 1.0, towards) for j in THORACIC + NECK]
        out.append(Limit("head against the thorax, %s and %s" % (towards, away), terms,
                         neck.lower + thorax.lower, neck.upper + thorax.upper,
                         "the neck's and the thoracic spine's ranges added", neck.sources + thorax.sources))
    slope = (PKE_HIP_DEG - SLR_DEG) / PKE_KNEE_DEG
    for side, word in (("R", "right"), ("L", "left")):
        terms = [("GHU%s-z" % side, 1.0, "flexion"), ("GKN%s-y" % side, -slope, "flexion")]
        out.append(Limit("%s hamstrings: hip flexion by knee flexion" % word, terms, None, SLR_DEG,
                         "hip flexion <= %g + %.6f x knee flexion: %g with the knee straight, %g at %g of knee "
                         "flexion" % (SLR_DEG, slope, SLR_DEG, PKE_HIP_DEG, PKE_KNEE_DEG), ["GAJDOSIK1993"]))
    for side, word in (("R", "right"), ("L", "left")):
        out.append(Limit("%s clavicle elevation and depression against the thorax" % word, [], -10.0, 45.0,
                         "the line GSB%s>GS%s above the plane square to GBL>GHB, from the neutral posture: "
                         "elevation 45, depression 10" % (side, side), ["NEUMANN2010-5"],
                         points=["GSB" + side, "GS" + side, "GBL", "GHB"]))
    for side, word in (("R", "right"), ("L", "left")):
        out.append(Limit("%s wrist radial and ulnar deviation against the forearm" % word, [],
                         -WRIST_RADIAL_DEG, WRIST_ULNAR_DEG,
                         "the line GEL%s>GHA%s seen in the hand's frame (axis GHA%s>%s%s, side %s%s>%s%s), "
                         "from the neutral posture: ulnar %g, radial %g"
                         % ((side, side, side, HAND_AXIS_TO, side) + (KNUCKLE_FROM, side, KNUCKLE_TO, side)
                            + (WRIST_ULNAR_DEG, WRIST_RADIAL_DEG)),
                         ["AAOS-NW-WRIST"], kind="deviation",
                         points=["GHA" + side, HAND_AXIS_TO + side, "GEL" + side, "GHA" + side,
                                 KNUCKLE_FROM + side, KNUCKLE_TO + side]))
    return out


def kept_by_joints(limit, by_dof, gender, written):
    """Whether the joints' own ranges, and the written limits over some of its
    terms, keep the limit already.  An elevation or a deviation is never kept
    by them: the joints between its lines turn them in more than one way."""
    if limit.points:
        return False, (None, None)
    lo, hi = limit.joints_extent(by_dof, gender)
    # A head-thorax limit is kept by its two regions when they are written.
    parts = [w for w in written if w is not limit and set(t[0] for t in w.terms) < set(t[0] for t in limit.terms)]
    if parts:
        covered = set()
        plo = phi = 0.0
        for p in parts:
            covered |= set(t[0] for t in p.terms)
            plo += p.lower
            phi += p.upper
        rest = Limit("", [t for t in limit.terms if t[0] not in covered], None, None, "", [])
        rlo, rhi = rest.joints_extent(by_dof, gender) if rest.terms else (0.0, 0.0)
        lo, hi = max(lo, plo + rlo), min(hi, phi + rhi)
    below = limit.lower is None or lo >= limit.lower - 1e-9
    above = limit.upper is None or hi <= limit.upper + 1e-9
    return below and above, (lo, hi)


def deg(v):
    return "" if v is None else common.fixed(v, 3)


def definition_text(chosen, by_dof):
    text = ('<?xml version="1.0" encoding="UTF-8"?>\n<KORVELModelNode>\n'
            '<VersionInfoNode VERSION="0" REVISION="0" PATCHLVL="0"/>\n<BCoupledLimits>\n')
    for limit in chosen:
        if limit.points:
            text += '<MLimit Name="%s" Source="%s" MinimumDegrees="%s" MaximumDegrees="%s">\n' % (
                limit.name, "; ".join(limit.sources), common.fixed(limit.lower, 3), common.fixed(limit.upper, 3))
            if limit.kind == "deviation":
                text += ('<MDeviation From="%s" To="%s" AgainstFrom="%s" AgainstTo="%s" SideFrom="%s" '
                         'SideTo="%s" Towards="%s"/>\n</MLimit>\n' % (tuple(limit.points) + (limit.towards,)))
            else:
                text += '<MLine From="%s" To="%s" AxisFrom="%s" AxisTo="%s"/>\n</MLimit>\n' % tuple(limit.points)
            continue
        coefficients, lower, upper = limit.kernel(by_dof)
        attrs = 'Name="%s" Source="%s"' % (limit.name, "; ".join(limit.sources))
        if lower is not None:
            attrs += ' MinimumDegrees="%s"' % common.fixed(lower, 3)
        if upper is not None:
            attrs += ' MaximumDegrees="%s"' % common.fixed(upper, 3)
        text += "<MLimit %s>\n" % attrs
        for dof, c in coefficients:
            text += '<MTerm DOFName="%s" Coefficient="%s"/>\n' % (dof, "%.6f" % c)
        text += "</MLimit>\n"
    return text + "</BCoupledLimits>\n</KORVELModelNode>\n"


def run(runtime, rows):
    by_dof = rows_by_dof(rows)
    all_limits = limits()
    table = []
    for gender in GENDERS:
        written = []
        for limit in all_limits:
            # Regions first: the head-thorax limits come after them in the list.
            kept, (lo, hi) = kept_by_joints(limit, by_dof, gender, written)
            if not kept:
                written.append(limit)
            if gender == "Man":
                table.append((limit, kept, lo, hi))
        path = os.path.join(runtime, "model_definition", gender + "_coupledlimits.def")
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(definition_text(written, by_dof))
    out = []
    for limit, kept, lo, hi in table:
        if not limit.points:
            terms = " ".join("%s*%g:%s" % t for t in limit.terms)
        elif limit.kind == "deviation":
            terms = ("line %s>%s in the frame of axis %s>%s, side %s>%s, towards the %s"
                     % tuple(limit.points[2:4] + limit.points[0:2] + limit.points[4:6] + [limit.towards.lower()]))
        else:
            terms = "line %s>%s above the plane square to %s>%s" % tuple(limit.points)
        out.append([limit.name, terms, deg(limit.lower), deg(limit.upper),
                    deg(lo), deg(hi), "joints" if kept else "limit", limit.derivation,
                    "; ".join(SOURCES[s] for s in limit.sources)])
    common.write_csv(os.path.join(runtime, "data", "sources", "coupled_ranges.csv"), HEADER, out)
    n = sum(1 for _, kept, _, _ in table if not kept)
    return ["coupled limits: %d of %d kept by the body beside the joints' own ranges" % (n, len(table))]
