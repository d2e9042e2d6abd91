"""Stage 4, skeleton: the inner models of the standard bodies Man, Woman and Child.

Reads the committed source tables runtime/data/sources/ (the base bodies'
ANSUR II dimensions, joints.csv, joint_frames.csv and
skeleton_relations.csv, the landmark-to-joint-centre relations) and writes
  runtime/model_definition/{G}.def              the manikin: inner model
                                                 (and the skin, when the
                                                 skin stage is present)
  runtime/model_definition/{G}_tamberpoints.def  the ISO 7250-1 landmarks
  runtime/model_definition/PercentileRange.def   spreads of the landmark heights
  runtime/data/measure_postures/{G}MeasurePosture.pos
  runtime/data/anthropometry/postures.master, standing, standing.posture,
                                                 sitting, sitting.posture
for G = Man, Woman, Child.

The body stands in the standing measuring posture: it faces +X, +Y is its
left, +Z up, the soles on z = 0 and the mid-sagittal plane y = 0.  Every
simple body part but the start element STE (world axes) and the line of
vision SEH (y along the gaze) has, in this posture, the same frame: local x
up (+Z), local y backwards (-X), local z to the body's right (-Y).  A
lateral local z lets the skin mirror its "posZ"/"negZ" scalings between the
sides; the belt calculator takes BEC's -y as forwards.

`standing_skeleton(body)` is the interface the skin stage builds on: the
world positions of all joint centres and end points, and each part's frame.
"""

import csv
import importlib.util
import math
import os
from collections import OrderedDict
from xml.sax.saxutils import quoteattr

from . import names

BODIES = ["Man", "Woman", "Child"]

# World directions of the axis words of joint_frames.csv.
WORLD = {"+X": (1, 0, 0), "-X": (-1, 0, 0), "+Y": (0, 1, 0), "-Y": (0, -1, 0),
         "+Z": (0, 0, 1), "-Z": (0, 0, -1)}

# The part frame in the standing measuring posture, as columns (local x, y, z
# as world directions).
PART_FRAME = ((0, 0, 1), (-1, 0, 0), (0, -1, 0))
FRAME_OF = {"STE": ((1, 0, 0), (0, 1, 0), (0, 0, 1)),
            "SEH": ((0, 0, 1), (1, 0, 0), (0, 1, 0))}

SIDES = (("R", -1.0), ("L", 1.0))

# Fingers of the five-finger hand in the order of the body-point file.
FINGER_LETTERS = ["D", "Z", "M", "R", "K"]

# Angular limits of a joint degree of freedom while joints.csv has no range
# of motion for it: a full turn each way, i.e. no limit.
NO_ANGLE_LIMIT = math.pi
# Limits of the translations of STE and the line-of-vision length (mm).
TRANSLATION_LIMIT = 10000.0
LFIX_LIMITS = (1.0, 100000.0)
LFIX_DEFAULT = 1000.0


# ----------------------------------------------------------------- reading

def _read_csv(runtime, name):
    with open(os.path.join(runtime, "data", "sources", name), encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f))


def base_body(runtime, body):
    """{ANSUR II dimension: value in mm} of the body's base body.  The
    survey's interpupillary breadth is in tenths of a millimetre and is
    converted here."""
    if body == "Child":
        rows = _read_csv(runtime, "ansur2_child_body.csv")
    else:
        rows = [r for r in _read_csv(runtime, "ansur2_base_bodies.csv") if r["gender"] == body]
    dims = {r["dimension"]: float(r["value_mm"]) for r in rows if r["gender"] == body}
    if not dims:
        raise ValueError("no base body for " + body)
    dims["interpupillarybreadth"] /= 10.0
    return dims


def percentile_ratios(runtime, body=None):
    """{dimension: (lowest, highest)} ratio of ANSUR II's 0.5th and 99.5th
    percentiles to the base body's value, over men and women.  For the
    Child the interval is stretched by the ratios of the shortest and the
    tallest child (CDC 2000 median stature at the first and last age of the
    child table) to the base child: the child rows scale the base child by
    these ratios, and each keeps the survey's spread about it.  A length
    measured with a correction addend needs its degrees of freedom beyond
    the row's ratio (the addend does not scale), so the two ratios are
    first widened to what the most demanding such measure needs at the
    shortest and the tallest row (stage 7's measures)."""
    result = {}
    for r in _read_csv(runtime, "ansur2_base_bodies.csv"):
        value = float(r["value_mm"])
        lo, hi = float(r["p0_5_mm"]) / value, float(r["p99_5_mm"]) / value
        old = result.get(r["dimension"], (lo, hi))
        result[r["dimension"]] = (min(lo, old[0]), max(hi, old[1]))
    if body == "Child":
        base = base_body(runtime, "Child")["stature"]
        statures = [float(r["stature_mm"]) for r in _read_csv(runtime, "cdc2000_child_weights.csv")]
        lo, hi = min(statures) / base, max(statures) / base
        from . import anthropometry  # it builds on this module
        lo, hi = anthropometry.addend_ratios(runtime, body, lo, hi)
        result = {d: (min(a, 1.0) * lo, max(b, 1.0) * hi) for d, (a, b) in result.items()}
    return result


def relations(runtime):
    """The landmark-to-joint-centre relations: {quantity: row} of
    skeleton_relations.csv (coefficients and their sources)."""
    return OrderedDict((r["quantity"], r) for r in _read_csv(runtime, "skeleton_relations.csv"))


# ------------------------------------------------------------- the skeleton

class Frame:
    """A part's frame in the standing measuring posture: origin and the
    part's x, y and z axes as world directions."""

    def __init__(self, origin, axes):
        self.origin = tuple(origin)
        self.x, self.y, self.z = (tuple(a) for a in axes)

    def to_local(self, point):
        d = [point[i] - self.origin[i] for i in range(3)]
        return tuple(sum(a[i] * d[i] for i in range(3)) for a in (self.x, self.y, self.z))

    def to_world(self, local):
        return tuple(self.origin[i] + local[0] * self.x[i] + local[1] * self.y[i] + local[2] * self.z[i]
                     for i in range(3))


class Skeleton:
    """The standing skeleton of one body.

    points: {name: (x, y, z)} world positions (mm) of every joint centre and
            every further body point of the inner model (end points, eyes,
            finger and toe tips, the fixation point PFIX at the default
            line-of-vision length)
    owner:  {point name: simple body part that holds it}
    parts:  {simple body part: Frame} in tree order
    holder: {simple body part: (start joint, holder part)}; STE has none
    segment_axis: {simple body part: its local axis (0 x, 1 y, 2 z) along
            the segment}; STE has none
    dims:   the base body's ANSUR II dimensions (mm)
    """

    def __init__(self, body):
        self.body = body
        self.points = OrderedDict()
        self.owner = OrderedDict()
        self.parts = OrderedDict()
        self.holder = OrderedDict()
        self.dims = {}
        self.tamber = OrderedDict()  # name -> (part, world position)
        self.segment_axis = {}  # part -> local axis (0 x, 1 y, 2 z) along its segment

    def local(self, point_name):
        """The point's coordinates in its own part's frame, unscaled: the
        line of vision's end PFIX lies at y = 1, which its length LFIX
        scales."""
        local = self.parts[self.owner[point_name]].to_local(self.points[point_name])
        if point_name == "PFIX":
            local = (local[0], local[1] / LFIX_DEFAULT, local[2])
        return local


def _hand(points, owner, side, s, wrist, dims, rel):
    """Finger joints and tips of one hand: the hand hangs with the palm
    facing the thigh, thumb forwards (+X), fingers down."""
    hl, hb = dims["handlength"], dims["handbreadth"]
    x0, y, zw = wrist
    z_cmc = zw - float(rel["hand_cmc_distal"]["coefficient"]) * hl
    for letter in FINGER_LETTERS:
        lengths = [float(rel["finger_%s_%d" % (letter, k)]["coefficient"]) * hl for k in (1, 2, 3, 4)]
        x_cmc = x0 + float(rel["finger_%s_lateral" % letter]["coefficient"]) * hb
        if letter == "D":
            # The thumb: carpometacarpal, metacarpophalangeal and
            # interphalangeal joint straight below each other (metacarpal
            # and two phalanges, lengths 1-3) in the hand plane: the zero
            # posture of its joints.  The standing posture turns it out of
            # the palm at the carpometacarpal joint.
            x = x_cmc
            joints = [(x, z_cmc), (x, z_cmc - lengths[0]), (x, z_cmc - lengths[0] - lengths[1])]
            tip = (x, joints[2][1] - lengths[2])
        else:
            # A finger: the metacarpal (length 1, inside the palm) runs
            # from its carpometacarpal joint to the metacarpophalangeal
            # joint on the finger's ray (the four rings side by side across
            # the hand breadth, measured across the metacarpal heads); the
            # three phalanges (lengths 2-4) hang straight down that ray.
            x = x0 + float(rel["finger_%s_ray" % letter]["coefficient"]) * hb
            if not abs(x - x_cmc) < lengths[0]:
                raise ValueError("%s: metacarpal %s (%.1f mm) shorter than its spread (%.1f mm)"
                                 % (side, letter, lengths[0], abs(x - x_cmc)))
            z = z_cmc - math.sqrt(lengths[0] ** 2 - (x - x_cmc) ** 2)
            joints = [(x, z), (x, z - lengths[1]), (x, z - lengths[1] - lengths[2])]
            tip = (x, joints[2][1] - lengths[3])
        holders = ["HA" + side, "%sG1%s" % (letter, side), "%sG2%s" % (letter, side)]
        for k in range(3):
            name = "G%s%d%s" % (letter, k + 1, side)
            points[name] = (joints[k][0], y, joints[k][1])
            owner[name] = holders[k]
        points["P%sS%s" % (letter, side)] = (tip[0], y, tip[1])
        owner["P%sS%s" % (letter, side)] = "%sG3%s" % (letter, side)


def standing_skeleton(body, runtime=None):
    """The skeleton of `body` ("Man", "Woman" or "Child") in the standing
    measuring posture (see Skeleton).  `runtime`: the installation folder
    whose data/sources/ are read (default: the repository's runtime/)."""
    from . import common
    runtime = runtime or os.path.join(common.REPO, "runtime")
    d = base_body(runtime, body)
    rel = relations(runtime)

    def c(name):
        return float(rel[name]["coefficient"])

    sk = Skeleton(body)
    sk.dims = d
    p, owner = sk.points, sk.owner

    def put(name, part, xyz):
        p[name] = tuple(float(v) for v in xyz)
        owner[name] = part

    stature = d["stature"]
    # Hips: height of the trochanterion, lateral offset from the pelvic width.
    hip_z = d["trochanterionheight"]
    hip_y = c("hip_lateral_per_pelvic_width") * d["bicristalbreadth"] + c("hip_lateral_offset")
    put("GHZ", "STE", (0, 0, hip_z))
    # Spine on the plumb line x = 0.
    z_glk = d["iliocristaleheight"]
    z_gbl = d["tenthribheight"]
    z_ghb = d["cervicaleheight"]
    z_gkh = stature - d["tragiontopofhead"]
    z_sup = d["suprasternaleheight"]
    neck_r = d["neckcircumferencebase"] / (2 * math.pi)
    put("GHUR", "BEC", (0, -hip_y, hip_z))
    put("GLK", "BEC", (0, 0, z_glk))
    put("GHUL", "BEC", (0, hip_y, hip_z))
    put("GLL", "ULW", (0, 0, 0.5 * (z_glk + z_gbl)))
    put("GBL", "OLW", (0, 0, z_gbl))
    put("GBB", "UBW", (0, 0, 0.5 * (z_gbl + z_ghb)))
    put("GHB", "OBW", (0, 0, z_ghb))
    put("PTN", "OBW", (0, 0, z_ghb))
    put("GBRK", "OBW", (0, 0, z_sup))
    put("GHH", "UHW", (0, 0, 0.5 * (z_ghb + z_gkh)))
    put("GKH", "OHW", (0, 0, z_gkh))
    put("POBE", "BRK", (neck_r, 0, z_sup))
    # Shoulders and arms.
    half_biac = 0.5 * d["biacromialbreadth"]
    sc_y = half_biac - d["shoulderlength"]
    gs_z = d["acromialheight"] - c("shoulder_below_acromion_per_biacromial") * d["biacromialbreadth"]
    elbow_z = d["acromialheight"] - d["acromionradialelength"]
    wrist_z = elbow_z - d["radialestylionlength"]
    for side, s in SIDES:
        put("GSB" + side, "BRK", (neck_r, s * sc_y, z_sup))
    for side, s in SIDES:
        put("GS" + side, "SB" + side, (0, s * half_biac, gs_z))
        put("GEL" + side, "OA" + side, (0, s * half_biac, elbow_z))
        put("GHA" + side, "UA" + side, (0, s * half_biac, wrist_z))
        _hand(p, owner, side, s, (0.0, s * half_biac, wrist_z), d, rel)
    # Head and eyes.
    eye_z = stature - (d["sittingheight"] - d["eyeheightsitting"])
    eye_x = c("eye_ahead_of_tragion_per_head_length") * d["headlength"]
    put("PKSP", "KO", (0, 0, stature))
    put("GAUM", "KO", (eye_x, 0, eye_z))
    for side, s in SIDES:
        put("GAU" + side, "KO", (eye_x, s * 0.5 * d["interpupillarybreadth"], eye_z))
    put("PFIX", "SEH", (eye_x + LFIX_DEFAULT, 0, eye_z))
    # Legs and feet.
    knee_z = d["lateralfemoralepicondyleheight"]
    ankle_z = d["lateralmalleolusheight"]
    heel_x = -c("heel_behind_ankle_per_heel_breadth") * d["heelbreadth"]
    ball_x = heel_x + d["balloffootlength"]
    ball_z = d["balloffootcircumference"] / (2 * math.pi)
    toe_x = heel_x + d["footlength"]
    for side, s in SIDES:
        y = s * hip_y
        put("GKN" + side, "OS" + side, (0, y, knee_z))
        put("GSP" + side, "US" + side, (0, y, ankle_z))
        put("GFB" + side, "FU" + side, (ball_x, y, ball_z))
        put("PFS" + side, "FB" + side, (toe_x, y, 0))

    # Part frames: origin at the start joint, axes of the standing posture.
    frames = {f["joint"]: f for f in _read_csv(runtime, "joint_frames.csv")}
    start_joint = {f["part"]: f["joint"] for f in frames.values()}
    for part, _ in tree_order():
        axes = FRAME_OF.get(part, PART_FRAME)
        origin = (0.0, 0.0, 0.0) if part == "STE" else p[start_joint[part]]
        sk.parts[part] = Frame(origin, axes)
        if part != "STE":
            sk.holder[part] = (start_joint[part], frames[start_joint[part]]["holder"])
            direction = WORLD[frames[start_joint[part]]["segment"]]
            sk.segment_axis[part] = [abs(sum(a * b for a, b in zip(direction, axis))) for axis in axes].index(1)

    _tamber_points(sk, d, hip_y, neck_r, half_biac, heel_x, toe_x)
    _check(sk)
    return sk


def _tamber_points(sk, d, hip_y, neck_r, half_biac, heel_x, toe_x):
    """The ISO 7250-1 landmarks that ANSUR II measures, where the base body
    places them."""
    t = sk.tamber
    p = sk.points
    t["Vertex"] = ("KO", (0.0, 0.0, d["stature"]))
    for side, s in SIDES:
        t["Tragion" + side] = ("KO", (0.0, s * 0.5 * d["headbreadth"], d["stature"] - d["tragiontopofhead"]))
    t["Cervicale"] = ("OBW", (-neck_r, 0.0, d["cervicaleheight"]))
    t["Suprasternale"] = ("BRK", p["POBE"])
    t["Omphalion"] = ("ULW", (0.5 * d["waistdepth"], 0.0, d["waistheightomphalion"]))
    for side, s in SIDES:
        t["Acromion" + side] = ("SB" + side, (0.0, s * half_biac, d["acromialheight"]))
        t["Radiale" + side] = ("OA" + side, p["GEL" + side])
        t["Stylion" + side] = ("UA" + side, p["GHA" + side])
        t["Iliocristale" + side] = ("BEC", (0.0, s * 0.5 * d["bicristalbreadth"], d["iliocristaleheight"]))
        t["Trochanterion" + side] = ("OS" + side, (0.0, s * 0.5 * d["hipbreadth"], d["trochanterionheight"]))
        t["Tibiale" + side] = ("US" + side, (0.0, s * hip_y, d["tibialheight"]))
        t["LateralMalleolus" + side] = ("US" + side, (0.0, s * (hip_y + 0.5 * d["bimalleolarbreadth"]),
                                                      d["lateralmalleolusheight"]))
        t["Pternion" + side] = ("FU" + side, (heel_x, s * hip_y, 0.0))
        t["Acropodion" + side] = ("FB" + side, (toe_x, s * hip_y, 0.0))
    # The contact contour's lumbar systems run from the lumbosacral to the
    # thoracolumbar joint centre.
    t["KT_S1"] = ("BEC", p["GLK"])
    t["KT_T12"] = ("OLW", p["GBL"])


def _check(sk):
    """Refuses a skeleton whose joints do not follow each other upwards
    along the spine or downwards along the limbs."""
    z = {n: v[2] for n, v in sk.points.items()}
    chain = ["GHZ", "GLK", "GLL", "GBL", "GBB", "GBRK", "GHB", "GHH", "GKH", "GAUM", "PKSP"]
    for a, b in zip(chain, chain[1:]):
        if not z[a] < z[b]:
            raise ValueError("%s: %s (%.1f) not below %s (%.1f)" % (sk.body, a, z[a], b, z[b]))
    for side, _ in SIDES:
        limb = ["GS", "GEL", "GHA", "GM1", "GM2", "GM3", "PMS"]
        for a, b in zip(limb, limb[1:]):
            if not z[a + side] > z[b + side]:
                raise ValueError("%s: %s%s not above %s%s" % (sk.body, a, side, b, side))
        leg = ["GHU", "GKN", "GSP"]
        for a, b in zip(leg, leg[1:]):
            if not z[a + side] > z[b + side]:
                raise ValueError("%s: %s%s not above %s%s" % (sk.body, a, side, b, side))


# -------------------------------------------------------- scale degrees of freedom

# The ANSUR II dimensions each part is placed and shaped by: those along its
# segment and those across it.  A part's three scale degrees of freedom
# "<part>-sx", "-sy", "-sz" may range over the widest percentile ratio of
# these dimensions (along the segment for the segment's axis, across it for
# the two others).
SCALE_DIMENSIONS = {
    "BEC": (["trochanterionheight", "iliocristaleheight"],
            ["bicristalbreadth", "hipbreadth", "buttockdepth", "buttockcircumference"]),
    "ULW": (["iliocristaleheight", "tenthribheight"], ["waistbreadth", "waistdepth", "waistcircumference"]),
    "UBW": (["tenthribheight", "cervicaleheight"], ["chestbreadth", "chestdepth", "chestcircumference"]),
    "BRK": (["neckcircumferencebase", "suprasternaleheight"], ["chestbreadth", "chestdepth", "chestcircumference"]),
    "UHW": (["cervicaleheight", "tragiontopofhead", "stature"], ["neckcircumference", "neckcircumferencebase"]),
    "KO": (["tragiontopofhead", "stature", "sittingheight", "eyeheightsitting"],
           ["headbreadth", "headlength", "headcircumference", "interpupillarybreadth"]),
    "SB": (["biacromialbreadth", "shoulderlength", "suprasternaleheight"],
           ["bideltoidbreadth", "shouldercircumference"]),
    "OA": (["acromialheight", "acromionradialelength", "biacromialbreadth"], ["bicepscircumferenceflexed"]),
    "UA": (["radialestylionlength"], ["forearmcircumferenceflexed", "wristcircumference"]),
    "HA": (["handlength", "palmlength"], ["handbreadth", "handcircumference"]),
    "OS": (["trochanterionheight", "lateralfemoralepicondyleheight", "bicristalbreadth"],
           ["thighcircumference", "lowerthighcircumference"]),
    "US": (["lateralfemoralepicondyleheight", "lateralmalleolusheight"], ["calfcircumference", "anklecircumference"]),
    "FU": (["footlength", "balloffootlength", "heelbreadth"],
           ["footbreadthhorizontal", "balloffootcircumference", "lateralmalleolusheight"]),
}
SCALE_DIMENSIONS.update({"OLW": SCALE_DIMENSIONS["ULW"], "OBW": SCALE_DIMENSIONS["UBW"],
                         "OHW": SCALE_DIMENSIONS["UHW"], "FB": SCALE_DIMENSIONS["FU"]})


def scale_group(part):
    """The key of SCALE_DIMENSIONS for a part: midline parts by name, side
    parts without their side letter, fingers as the hand."""
    if part in SCALE_DIMENSIONS:
        return part
    if len(part) == 4 and part[1] == "G" and part[2] in "123":
        return "HA"
    return part[:-1]


def scale_dofs(part, segment_axis, ratios):
    """[(name, lower, upper)] of the part's scale degrees of freedom, x, y, z
    (none for the start element and the line of vision)."""
    if part in ("STE", "SEH"):
        return []
    along, across = SCALE_DIMENSIONS[scale_group(part)]
    result = []
    for k, letter in enumerate("xyz"):
        dims = along if k == segment_axis else across
        lo = min(ratios[d][0] for d in dims)
        hi = max(ratios[d][1] for d in dims)
        # Outwards to whole hundredths, so that the interval covers the ratios.
        result.append(("%s-s%s" % (part, letter), math.floor(lo * 100) / 100, math.ceil(hi * 100) / 100))
    return result


# -------------------------------------------------------------- the model tree

def tree_order():
    """[(simple body part, compound path)] in file order; the compound path
    is the tuple of compound names that enclose the part below the body."""
    result = [("STE", ()), ("BEC", ())]
    result += [(p, ("C_TORSO",)) for p in ("ULW", "OLW", "UBW", "OBW", "BRK")]
    result += [(p, ()) for p in ("UHW", "OHW", "KO", "SEH")]
    for side, _ in SIDES:
        result += [(p + side, ()) for p in ("SB", "OA", "UA")]
        hand = "C_%sHAND" % side
        result.append(("HA" + side, (hand,)))
        for letter, word, _ in names.FINGERS:
            for k in (1, 2, 3):
                result.append(("%sG%d%s" % (letter, k, side), (hand, "C_%s%s" % (side, word))))
    for side, _ in SIDES:
        leg = "C_%sLEG" % side
        result += [(p + side, (leg,)) for p in ("OS", "US", "FU", "FB")]
    return result


def _matmul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def _transpose(a):
    return [[a[j][i] for j in range(3)] for i in range(3)]


def _columns(cols):
    """The matrix whose columns are the three given vectors."""
    return [[cols[j][i] for j in range(3)] for i in range(3)]


def _rotation(axis, quarter_turns):
    """Rotation by a multiple of 90 degrees about x (0), y (1) or z (2), exact."""
    c, s = [(1, 0), (0, 1), (-1, 0), (0, -1)][quarter_turns % 4]
    if axis == 0:
        return [[1, 0, 0], [0, c, -s], [0, s, c]]
    if axis == 1:
        return [[c, 0, s], [0, 1, 0], [-s, 0, c]]
    return [[c, -s, 0], [s, c, 0], [0, 0, 1]]


def _perm_code(column):
    for i, letter in enumerate("xyz"):
        if column[i] in (1, -1) and all(column[j] == 0 for j in range(3) if j != i):
            return ("+" if column[i] > 0 else "-") + letter
    raise ValueError("not an axis: %r" % (column,))


def joint_permutations(frame_row, zeros, holder_axes, part_axes):
    """(InTangent, InNormal, OutTangent, OutNormal) of a joint.  In turns the
    holder's frame into the joint frame (its columns are the joint axes in
    holder coordinates), Out the joint frame turned by the zero angles into
    the part's frame, so that the part has `part_axes` when every angle is at
    its zero."""
    a = _columns([WORLD[frame_row["axis_" + k]] for k in "xyz"])
    h = _columns(holder_axes)
    u = _columns(part_axes)
    in_ = _matmul(_transpose(h), a)
    order = (0, 1, 2) if frame_row["class"] == "SimpleReverseJoint" else (2, 1, 0)
    r = [[1, 0, 0], [0, 1, 0], [0, 0, 1]]
    for axis in order:
        turns = zeros.get("xyz"[axis], 0.0) / 90.0
        if turns != int(turns):
            raise ValueError("%s: zero angle not a multiple of 90 degrees" % frame_row["joint"])
        r = _matmul(r, _rotation(axis, int(turns)))
    out = _matmul(_transpose(r), _matmul(_transpose(a), u))
    # The file holds In by its rows (the holder's axes in joint coordinates)
    # and Out by its columns (the part's axes in joint coordinates).
    col = lambda m, j: [m[i][j] for i in range(3)]  # noqa: E731
    return _perm_code(in_[0]), _perm_code(in_[1]), _perm_code(col(out, 0)), _perm_code(col(out, 1))


# ----------------------------------------------------------------- writing

def num(value):
    """A coordinate (mm) in the file: rounded to 0.1 µm, shortest form."""
    v = round(float(value), 4)
    if v == 0:
        return "0"
    text = repr(v)
    return text[:-2] if text.endswith(".0") else text


def angle(value):
    """An angle in radians in the file: full precision, shortest form."""
    v = float(value)
    if v == 0:
        return "0"
    text = repr(v)
    return text[:-2] if text.endswith(".0") else text


class _Writer:
    def __init__(self):
        self.lines = []

    def __call__(self, depth, text):
        self.lines.append("  " * depth + text)


def _body_object(w, depth, name):
    w(depth, "<BBodyObject Name=%s>" % quoteattr(name))
    w(depth + 1, "<MAttrList/>")
    w(depth, "</BBodyObject>")


def _body_point(w, depth, part, local, name):
    w(depth, '<BBodyPoint Parent=%s x="%s" y="%s" z="%s">' % (quoteattr(part), num(local[0]), num(local[1]),
                                                             num(local[2])))
    _body_object(w, depth + 1, name)
    w(depth, "</BBodyPoint>")


def _dof(w, depth, name, current, lower, upper, kind):
    w(depth, '<MDOF Current="%s" Lower="%s" Name=%s Type="%s" Upper="%s"/>'
      % (angle(current), angle(lower), quoteattr(name), kind, angle(upper)))


def dof_rows(runtime):
    """{joint or part: [joints.csv rows]} in file order."""
    result = OrderedDict()
    for r in _read_csv(runtime, "joints.csv"):
        result.setdefault(r["joint"], []).append(r)
    return result


def dof_limits(row, body):
    """(lower, upper) in the kernel's units (radians, mm) of a joints.csv row
    for `body`; a bound the table leaves empty is the wide default."""
    lo, hi = row["lower_" + body.lower()], row["upper_" + body.lower()]
    if row["unit"] == "deg":
        default = (-NO_ANGLE_LIMIT, NO_ANGLE_LIMIT)
        convert = math.radians
    else:
        default = LFIX_LIMITS if row["dof"] == "LFIX" else (-TRANSLATION_LIMIT, TRANSLATION_LIMIT)
        convert = float
    # Each bound on its own: a range may be published on one side only.
    return (convert(float(lo)) if lo else default[0], convert(float(hi)) if hi else default[1])


def neutral_value(row):
    if row["dof"] == "LFIX":
        return LFIX_DEFAULT
    if row["unit"] == "deg":
        return math.radians(float(row["zero_deg"]))
    return 0.0


def _joint(w, depth, sk, joint, frame_row, rows, body):
    holder = frame_row["holder"]
    part = frame_row["part"]
    zeros = {r["axis"]: float(r["zero_deg"]) for r in rows}
    hold = sk.parts[holder]
    codes = joint_permutations(frame_row, zeros, (hold.x, hold.y, hold.z),
                               (sk.parts[part].x, sk.parts[part].y, sk.parts[part].z))
    index = {r["axis"]: i for i, r in enumerate(rows)}
    element = frame_row["class"]
    if element == "SimpleReverseJoint":
        w(depth, "<MSimpleReverseJoint>")
        tag, depth = "BSimpleJoint", depth + 1
    else:
        tag = "MSimpleJoint"
    w(depth, '<%s InNormal="%s" InTangent="%s" OutNormal="%s" OutTangent="%s" Rad="1" X="%d" Y="%d" Z="%d">'
      % (tag, codes[1], codes[0], codes[3], codes[2], index.get("x", -1), index.get("y", -1), index.get("z", -1)))
    w(depth + 1, "<BJoint>")
    w(depth + 2, "<BSkeletonPoint>")
    _body_point(w, depth + 3, holder, sk.local(joint), joint)
    w(depth + 2, "</BSkeletonPoint>")
    if rows:
        w(depth + 2, "<BModifiable>")
        for r in rows:
            lo, hi = dof_limits(r, body)
            _dof(w, depth + 3, r["dof"], neutral_value(r), lo, hi, "Posture")
        w(depth + 2, "</BModifiable>")
    else:
        w(depth + 2, "<BModifiable/>")
    w(depth + 1, "</BJoint>")
    w(depth, "</%s>" % tag)
    if element == "SimpleReverseJoint":
        w(depth - 1, "</MSimpleReverseJoint>")


def _part(w, depth, sk, part, parent, frames_by_holder, dofs, body, ratios):
    """One simple body part with its own degrees of freedom, its body points
    and the joints it holds."""
    own = dofs.get(part, [])
    scale = {"x": -1, "y": -1, "z": -1}
    if part == "SEH":
        scale["y"] = 0  # LFIX stretches the line of vision along its y
    scalings = scale_dofs(part, sk.segment_axis.get(part), ratios)
    for k, letter in enumerate("xyz"):
        if scalings:
            scale[letter] = len(own) + k
    attrs = 'ScaleX2DOF="%d" ScaleY2DOF="%d" ScaleZ2DOF="%d"' % (scale["x"], scale["y"], scale["z"])
    if part == "STE":
        w(depth, '<MStartBodyPart Normal="+y" Tangent="+x">')
        w(depth + 1, "<BSimpleBodyPart %s>" % attrs)
        inner = depth + 2
    else:
        w(depth, '<MSimpleBodyPart %s StartJoint=%s>' % (attrs, quoteattr(sk.holder[part][0])))
        inner = depth + 1
    w(inner, "<BAbstractBodyPart Parent=%s>" % quoteattr(parent))
    _body_object(w, inner + 1, part)
    w(inner, "</BAbstractBodyPart>")
    if own or scalings:
        w(inner, "<BModifiable>")
        for r in own:
            lo, hi = dof_limits(r, body)
            _dof(w, inner + 1, r["dof"], neutral_value(r), lo, hi, "Posture")
        for name, lo, hi in scalings:
            _dof(w, inner + 1, name, 1.0, lo, hi, "Anthro")
        w(inner, "</BModifiable>")
    else:
        w(inner, "<BModifiable/>")
    joints_here = [f["joint"] for f in frames_by_holder.get(part, [])]
    for name in sk.points:
        if sk.owner[name] == part and name not in joints_here and name not in JOINT_NAMES:
            w(inner, "<MSkeletonPoint>")
            _body_point(w, inner + 1, part, sk.local(name), name)
            w(inner, "</MSkeletonPoint>")
    for f in frames_by_holder.get(part, []):
        _joint(w, inner, sk, f["joint"], f, dofs.get(f["joint"], []), body)
    if part == "STE":
        w(depth + 1, "</BSimpleBodyPart>")
        w(depth, "</MStartBodyPart>")
    else:
        w(depth, "</MSimpleBodyPart>")


JOINT_NAMES = {n for n, _ in names.joints()}


def symmetry_pairs(runtime):
    """(compound pairs, other pairs, inverted DOFs) of the inner model."""
    compounds = [("C_LLEG", "C_RLEG"), ("C_LHAND", "C_RHAND")]
    compounds += [("C_L" + word, "C_R" + word) for _, word, _ in names.FINGERS]
    others = []
    for part, _ in tree_order():
        if part.endswith("L") and part not in ("GLL", "GBL"):
            others.append((part, part[:-1] + "R"))
    for joint, _ in names.joints():
        if joint.endswith("L") and joint not in ("GLL", "GBL"):
            others.append((joint, joint[:-1] + "R"))
    for side_point in ("GAU", "PDS", "PZS", "PMS", "PRS", "PKS", "PFS"):
        others.append((side_point + "L", side_point + "R"))
    for part, _ in tree_order():
        if part.endswith("L"):
            others += [("%s-s%s" % (part, a), "%s-s%s" % (part[:-1] + "R", a)) for a in "xyz"]
    rows = {r["dof"]: r for rs in dof_rows(runtime).values() for r in rs}
    inverted = []
    for dof, r in rows.items():
        joint = r["joint"]
        if joint.endswith("L") and joint not in ("GLL", "GBL"):
            partner = joint[:-1] + "R" + dof[len(joint):]
            others.append((dof, partner))
            if r["sign"] != rows[partner]["sign"]:
                inverted.append(dof)
    return compounds, others, inverted


def _skin_lines(body, sk):
    """The skin's section of the definition, or none while the skin stage
    (manikins/skin.py) is absent.  `skin.skin_section(body, skeleton)`
    returns the lines of the "SlicedSkin" element, its first line
    "<MSlicedSkin>" unindented and the lines inside it indented by two
    spaces a level; they are written into "MAttachedObjects"."""
    if importlib.util.find_spec(__package__ + ".skin") is None:
        return []
    from . import skin
    return list(skin.skin_section(body, sk))


def definition_text(runtime, body, sk=None):
    """The manikin definition file {body}.def."""
    sk = sk or standing_skeleton(body, runtime)
    frames = _read_csv(runtime, "joint_frames.csv")
    by_holder = OrderedDict()
    for f in frames:
        by_holder.setdefault(f["holder"], []).append(f)
    dofs = dof_rows(runtime)
    ratios = percentile_ratios(runtime, body)
    w = _Writer()
    w(0, "<KORVELModelNode>")
    w(1, '<VersionInfoNode PATCHLVL="0" REVISION="0" VERSION="0"/>')
    w(1, "<BBasicManikin Name=%s>" % quoteattr(body))
    w(2, "<MAttrList>")
    w(3, "<MAttribute-string- Value=%s>" % quoteattr(body))
    w(4, '<BBaseAttr Name="Gender"/>')
    w(3, "</MAttribute-string->")
    w(2, "</MAttrList>")
    skin = _skin_lines(body, sk)
    if skin:
        w(2, "<MAttachedObjects>")
        for line in skin:
            w(3, line)
        w(2, "</MAttachedObjects>")
    else:
        w(2, "<MAttachedObjects/>")
    w(2, "<MInnerModel>")
    w(3, "<BCompoundBodyPart>")
    w(4, "<BAbstractBodyPart>")
    _body_object(w, 5, "Body")
    w(4, "</BAbstractBodyPart>")
    # Open and close compounds around runs of parts that share them.
    open_path = ()
    for part, path in tree_order():
        common = 0
        while common < min(len(open_path), len(path)) and open_path[common] == path[common]:
            common += 1
        for k in range(len(open_path), common, -1):
            w(3 + k, "</MCompoundBodyPart>")
        for k in range(common, len(path)):
            w(4 + k, "<MCompoundBodyPart>")
            w(5 + k, "<BAbstractBodyPart Parent=%s>" % quoteattr(path[k - 1] if k else "Body"))
            _body_object(w, 6 + k, path[k])
            w(5 + k, "</BAbstractBodyPart>")
        open_path = path
        _part(w, 4 + len(path), sk, part, path[-1] if path else "Body", by_holder, dofs, body, ratios)
    for k in range(len(open_path), 0, -1):
        w(3 + k, "</MCompoundBodyPart>")
    w(3, "</BCompoundBodyPart>")
    compounds, others, inverted = symmetry_pairs(runtime)
    w(3, "<MSymCompounds>")
    for a, b in compounds:
        w(4, "<MPair Item1=%s Item2=%s/>" % (quoteattr(a), quoteattr(b)))
    w(3, "</MSymCompounds>")
    w(3, "<MSymOthers>")
    for a, b in others:
        w(4, "<MPair Item1=%s Item2=%s/>" % (quoteattr(a), quoteattr(b)))
    w(3, "</MSymOthers>")
    w(3, "<MSymInvertedDOFs>")
    for name in inverted:
        w(4, "<MItem Name=%s/>" % quoteattr(name))
    w(3, "</MSymInvertedDOFs>")
    w(2, "</MInnerModel>")
    w(1, "</BBasicManikin>")
    w(0, "</KORVELModelNode>")
    return "\n".join(w.lines) + "\n"


def tamber_text(sk):
    w = _Writer()
    w(0, "<KORVELModelNode>")
    w(1, '<VersionInfoNode PATCHLVL="0" REVISION="0" VERSION="0"/>')
    w(1, "<BPointContainer-TamberPoint->")
    w(2, '<BAttachedObject Name="TamberPointContainer">')
    w(3, "<MAttrList/>")
    w(2, "</BAttachedObject>")
    for name, (part, world) in sk.tamber.items():
        w(2, "<MTamberPoint>")
        _body_point(w, 3, part, sk.parts[part].to_local(world), name)
        w(2, "</MTamberPoint>")
    w(1, "</BPointContainer-TamberPoint->")
    w(0, "</KORVELModelNode>")
    return "\n".join(w.lines) + "\n"


# The arms of both measuring postures hang at the sides, as ISO 7250-1 and
# ANSUR II ask.  A living arm rests against the trunk and the thigh, whose
# soft tissue gives way; the rigid skin cannot, and an arm hanging straight
# below the shoulder joint lies up to 42 mm deep in the thigh (the Woman,
# who needs the 6 degrees; the Man and the Child need 4).
# Both postures therefore abduct the shoulders by the smallest whole degree
# at which the arms of all three bodies clear trunk, pelvis and thighs
# (kernel test StandardSkinTest.NoSelfCollisionStanding).  Landmark heights
# are taken on the skeleton, not in this posture, and the arm measures are
# joint distances and circumferences, which the abduction does not change.
ARMS = [("GSR-y", "abduction", 6.0), ("GSL-y", "abduction", 6.0)]

# The sitting measuring posture of ISO 7250-1 as ANSUR II measures it: trunk
# erect, thighs horizontal, lower legs vertical (hips and knees flexed by
# 90 degrees), feet at right angles; arms and thumbs as standing.
SITTING = [("GHUR-z", "flexion", 90.0), ("GHUL-z", "flexion", 90.0),
           ("GKNR-y", "flexion", 90.0), ("GKNL-y", "flexion", 90.0)]


def posture_values(runtime, moves):
    """{degree of freedom: kernel angle (radians)} of the movements `moves`
    [(dof, movement, degrees)], converted with joints.csv's sign and zero; a
    movement may be the row's own or its opposite."""
    rows = {r["dof"]: r for rs in dof_rows(runtime).values() for r in rs}
    values = {}
    for dof, movement, degrees in moves:
        r = rows[dof]
        if movement == r["movement"]:
            sign = int(r["sign"])
        elif movement == r["opposite"]:
            sign = -int(r["sign"])
        else:
            raise ValueError("joints.csv: %s does not run towards %s" % (dof, movement))
        values[dof] = math.radians(float(r["zero_deg"]) + sign * degrees)
    return values


def thumbs(runtime):
    """The thumbs of both measuring postures: turned forwards in the hand
    plane (radial abduction at the carpometacarpal joint) by
    skeleton_relations.csv's thumb_rest_radial_abduction, out of the palm
    and clear of the index finger."""
    degrees = float(relations(runtime)["thumb_rest_radial_abduction"]["coefficient"])
    return [("GD1%s-z" % side, "radial deviation", degrees) for side, _ in SIDES]


def standing_values(runtime):
    """{degree of freedom: kernel angle (radians)} where the standing
    measuring posture leaves the joints' zeros: arms and thumbs."""
    return posture_values(runtime, ARMS + thumbs(runtime))


def sitting_values(runtime):
    """{degree of freedom: kernel angle (radians)} of the sitting posture:
    the standing one's with the flexions of hips and knees."""
    return posture_values(runtime, ARMS + thumbs(runtime) + SITTING)


def posture_text(runtime, values=None):
    """A posture file of every posture degree of freedom (sorted by name) at
    its neutral value, or at `values` where given."""
    rows = [r for rs in dof_rows(runtime).values() for r in rs]
    values = values or {}
    w = _Writer()
    w(0, "<KORVELModelNode>")
    w(1, '<VersionInfoNode PATCHLVL="0" REVISION="0" VERSION="0"/>')
    w(1, "<BPosture>")
    w(2, "<BDOFBackup-double->")
    for r in sorted(rows, key=lambda r: r["dof"]):
        w(3, '<MDOFInfo Name=%s Value="%s"/>' % (quoteattr(r["dof"]), angle(values.get(r["dof"], neutral_value(r)))))
    w(3, "<MAttrList/>")
    w(2, "</BDOFBackup-double->")
    w(1, "</BPosture>")
    w(0, "</KORVELModelNode>")
    return "\n".join(w.lines) + "\n"


# The body points that stand for the standing landmark heights of the
# spread table (and eye height sitting for the eyes).
PERCENTILE_POINTS = [
    ("stature", ["PKSP"]),
    ("cervicaleheight", ["GHB"]),
    ("suprasternaleheight", ["GBRK", "POBE", "GSBR", "GSBL"]),
    ("acromialheight", ["GSR", "GSL"]),
    ("tenthribheight", ["GBL"]),
    ("iliocristaleheight", ["GLK"]),
    ("trochanterionheight", ["GHZ", "GHUR", "GHUL"]),
    ("wristheight", ["GHAR", "GHAL"]),
    ("lateralfemoralepicondyleheight", ["GKNR", "GKNL"]),
    ("lateralmalleolusheight", ["GSPR", "GSPL"]),
    ("eyeheightsitting", ["GAUM", "GAUR", "GAUL"]),
]


def percentile_text(runtime):
    spreads = {r["dimension"]: float(r["rms_sd_mm"]) for r in _read_csv(runtime, "ansur2_percentile_spreads.csv")}
    w = _Writer()
    w(0, "<KORVELModelNode>")
    w(1, '<VersionInfoNode PATCHLVL="0" REVISION="0" VERSION="0"/>')
    w(1, "<BTable>")
    for dimension, points in PERCENTILE_POINTS:
        for point in points:
            w(2, '<MPercentileRange CoordType="-z" PointName=%s Variance="%s"/>'
              % (quoteattr(point), num(spreads[dimension])))
    w(1, "</BTable>")
    w(0, "</KORVELModelNode>")
    return "\n".join(w.lines) + "\n"


def run(runtime):
    folder = os.path.join(runtime, "model_definition")
    summary = []
    for body in BODIES:
        sk = standing_skeleton(body, runtime)
        names.write_text(os.path.join(folder, body + ".def"), definition_text(runtime, body, sk))
        names.write_text(os.path.join(folder, body + "_tamberpoints.def"), tamber_text(sk))
        names.write_text(os.path.join(runtime, "data", "measure_postures", body + "MeasurePosture.pos"),
                         posture_text(runtime, standing_values(runtime)))
        p = sk.points
        summary.append("stage 4 (skeleton) %s: hip %.1f, knee %.1f, ankle %.1f, shoulder %.1f, elbow %.1f, "
                       "wrist %.1f, eyes %.1f mm high" % (body, p["GHZ"][2], p["GKNR"][2], p["GSPR"][2], p["GSR"][2],
                                                          p["GELR"][2], p["GHAR"][2], p["GAUM"][2]))
    names.write_text(os.path.join(folder, "PercentileRange.def"), percentile_text(runtime))
    anthropometry = os.path.join(runtime, "data", "anthropometry")
    names.write_text(os.path.join(anthropometry, "postures.master"), "standing\nsitting\n")
    for name in ("standing", "standing.posture"):
        names.write_text(os.path.join(anthropometry, name), posture_text(runtime, standing_values(runtime)))
    for name in ("sitting", "sitting.posture"):
        names.write_text(os.path.join(anthropometry, name), posture_text(runtime, sitting_values(runtime)))
    return summary
