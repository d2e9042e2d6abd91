"""Stage 2, names: the gender list and the readable English default names.

Reads the degree-of-freedom and joint-frame tables runtime/data/sources/
joints.csv and joint_frames.csv (checking that they name the body model's
joints and parts) and writes
  runtime/model_definition/Genders.def          the gender words
  runtime/model_definition/DefaultNames.english readable names of parts,
                                                compounds, joints and points
The name tables below are the body model's generic names; every name that
other parts of the kernel look up by a fixed spelling is among them.
"""

import csv
import os
from xml.sax.saxutils import quoteattr

GENDERS = ["Man", "Woman", "Child"]

# Simple body parts on the body's midline, in tree order.
MIDLINE_PARTS = [
    ("STE", "Start element"),
    ("BEC", "Pelvis"),
    ("ULW", "Lower lumbar spine"),
    ("OLW", "Upper lumbar spine"),
    ("UBW", "Lower thoracic spine"),
    ("OBW", "Upper thoracic spine"),
    ("BRK", "Thorax"),
    ("UHW", "Lower cervical spine"),
    ("OHW", "Upper cervical spine"),
    ("KO", "Head"),
    ("SEH", "Line of vision"),
]

# Simple body parts of one side; the generic name ends with R or L.
SIDE_PARTS = [
    ("SB", "clavicle"),
    ("OA", "upper arm"),
    ("UA", "forearm"),
    ("HA", "hand"),
    ("OS", "thigh"),
    ("US", "shank"),
    ("FU", "foot"),
    ("FB", "toes"),
]

# Fingers of the five-finger hand: generic letter, compound name, English name.
FINGERS = [
    ("D", "THUMB", "thumb"),
    ("Z", "INDEX", "index finger"),
    ("M", "MIDDLE", "middle finger"),
    ("R", "RING", "ring finger"),
    ("K", "LITTLE", "little finger"),
]
THUMB_PHALANGES = ["metacarpal", "proximal phalanx", "distal phalanx"]
FINGER_PHALANGES = ["proximal phalanx", "middle phalanx", "distal phalanx"]
THUMB_JOINTS = ["carpometacarpal joint", "metacarpophalangeal joint", "interphalangeal joint"]
FINGER_JOINTS = ["metacarpophalangeal joint", "proximal interphalangeal joint",
                 "distal interphalangeal joint"]

MIDLINE_JOINTS = [
    ("GHZ", "Hip centre"),
    ("GLK", "Lumbosacral joint"),
    ("GLL", "Mid-lumbar joint"),
    ("GBL", "Thoracolumbar joint"),
    ("GBB", "Mid-thoracic joint"),
    ("GBRK", "Chest joint"),
    ("GHB", "Cervicothoracic joint"),
    ("GHH", "Mid-cervical joint"),
    ("GKH", "Head-neck joint"),
    ("GAUM", "Eye midpoint"),
]
SIDE_JOINTS = [
    ("GHU", "hip joint"),
    ("GSB", "sternoclavicular joint"),
    ("GS", "shoulder joint"),
    ("GEL", "elbow joint"),
    ("GHA", "wrist joint"),
    ("GKN", "knee joint"),
    ("GSP", "ankle joint"),
    ("GFB", "ball joint"),
]

# Body points that are no joints: generic name, owner, English name.
MIDLINE_POINTS = [
    ("PHPT", "HPointContainer", "H-point"),
    ("PTN", "InnerModel", "Torso angle point"),
    ("POBE", "InnerModel", "End of chest"),
    ("PKSP", "InnerModel", "Vertex"),
    ("PFIX", "InnerModel", "Fixation point"),
    ("STE-COG", "COGContainer", "Body centre of gravity"),
]
SIDE_POINTS = [
    ("GAU", "eye"),
    ("PDS", "thumb tip"),
    ("PZS", "index fingertip"),
    ("PMS", "middle fingertip"),
    ("PRS", "ring fingertip"),
    ("PKS", "little fingertip"),
    ("PFS", "toe tip"),
]

SIDES = [("R", "Right"), ("L", "Left")]


def simple_parts():
    """[(generic name, English name)] of the 57 simple body parts."""
    parts = list(MIDLINE_PARTS)
    for s, side in SIDES:
        for code, english in SIDE_PARTS:
            parts.append((code + s, "%s %s" % (side, english)))
        for letter, _, finger in FINGERS:
            phalanges = THUMB_PHALANGES if letter == "D" else FINGER_PHALANGES
            for k, phalanx in enumerate(phalanges, 1):
                parts.append(("%sG%d%s" % (letter, k, s), "%s %s %s" % (side, finger, phalanx)))
    return parts


def compounds():
    """[(name, English name)] of the compound body parts other parts look up."""
    result = [("C_TORSO", "Torso")]
    for s, side in SIDES:
        result.append(("C_%sLEG" % s, "%s leg" % side))
    for s, side in SIDES:
        result.append(("C_%sHAND" % s, "%s hand with fingers" % side))
        for _, name, finger in FINGERS:
            result.append(("C_%s%s" % (s, name), "%s %s" % (side, finger)))
    return result


def joints():
    """[(generic name, English name)] of the 56 joints."""
    result = list(MIDLINE_JOINTS)
    for s, side in SIDES:
        for code, english in SIDE_JOINTS:
            result.append((code + s, "%s %s" % (side, english)))
        for letter, _, finger in FINGERS:
            names = THUMB_JOINTS if letter == "D" else FINGER_JOINTS
            for k, joint in enumerate(names, 1):
                result.append(("G%s%d%s" % (letter, k, s), "%s %s %s" % (side, finger, joint)))
    return result


def points():
    """[(generic name, owner, English name)] of the body points that are no joints."""
    result = list(MIDLINE_POINTS)
    for s, side in SIDES:
        for code, english in SIDE_POINTS:
            result.append((code + s, "InnerModel", "%s %s" % (side, english)))
    return result


# The body measures of the standard bodies (stage 7) by the names a user
# knows them by: stature as the body-measure windows call it, the others as
# ANSUR II names the dimensions they are taken as (Gordon et al. 2014, without
# their commas, which a CSV report would split), head height and neck length
# by their plain names.  A measure's generic name stands alone in the map.
BODY_MEASURES = [
    ("KPH", "Body height"),
    ("STL", "Sitting height"),
    ("LKOB", "Head breadth"),
    ("LKOT", "Head length"),
    ("LKOH", "Head height"),
    ("LHALS", "Neck length"),
    ("LSBD", "Bideltoid breadth"),
    ("LOAL", "Shoulder-elbow length"),
    ("LUALHD", "Forearm-hand length"),
    ("UOAU", "Biceps circumference flexed"),
    ("UUAU", "Forearm circumference flexed"),
    ("LBKB", "Chest breadth"),
    ("LBKT", "Chest depth"),
    ("TU", "Waist circumference"),
    ("LHUEB", "Hip breadth"),
    ("LBEB", "Hip breadth sitting"),
    ("LKNGSL", "Buttock-knee length"),
    ("LKNHS", "Knee height sitting"),
    ("UOSU", "Thigh circumference"),
    ("UWADU", "Calf circumference"),
    ("LFUH", "Lateral malleolus height"),
    ("LFUL", "Foot length"),
    ("LFUB", "Foot breadth horizontal"),
]


def entries():
    """[(generic name with owner, English name)] in file order."""
    result = [("InnerModel." + n, e) for n, e in simple_parts()]
    result += [("InnerModel." + n, e) for n, e in compounds()]
    result += [("InnerModel." + n, e) for n, e in joints()]
    result += [(owner + "." + n, e) for n, owner, e in points()]
    result += list(BODY_MEASURES)
    return result


def read_joint_table(runtime):
    with open(os.path.join(runtime, "data", "sources", "joints.csv"), encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f))


def write_text(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)


def name_file(pairs):
    """A plain model file whose top object is a name mapping of "Entry" members."""
    lines = ['<KORVELModelNode>', '  <VersionInfoNode PATCHLVL="0" REVISION="0" VERSION="0"/>',
             '  <BNameMapping>']
    for gen, new in pairs:
        lines.append('    <MEntry GenName=%s NewName=%s/>' % (quoteattr(gen), quoteattr(new)))
    lines += ['  </BNameMapping>', '</KORVELModelNode>', '']
    return "\n".join(lines)


def run(runtime):
    table = read_joint_table(runtime)
    known = {n for n, _ in joints()} | {"STE", "SEH"}
    unknown = sorted({row["joint"] for row in table} - known)
    if unknown:
        raise ValueError("joints.csv: joints the body model does not have: " + " ".join(unknown))
    with open(os.path.join(runtime, "data", "sources", "joint_frames.csv"), encoding="utf-8", newline="") as f:
        frames = list(csv.DictReader(f))
    if sorted(f["joint"] for f in frames) != sorted(n for n, _ in joints()):
        raise ValueError("joint_frames.csv: not one row per joint of the body model")
    framed = {p for f in frames for p in (f["holder"], f["part"])}
    if framed != {n for n, _ in simple_parts()}:
        raise ValueError("joint_frames.csv: parts differ from the body model's: "
                         + " ".join(sorted(framed ^ {n for n, _ in simple_parts()})))
    pairs = entries()
    model_names = ({n for n, _ in simple_parts()} | {n for n, _ in compounds()}
                   | {n for n, _ in joints()} | {n for n, _, _ in points()})
    clash = sorted({n for n, _ in BODY_MEASURES} & model_names)
    if clash:
        raise ValueError("body measures named like objects of the body model: " + " ".join(clash))
    english = [e for _, e in pairs]
    if len(set(english)) != len(english):
        raise ValueError("two default names are the same")
    folder = os.path.join(runtime, "model_definition")
    write_text(os.path.join(folder, "Genders.def"), " ".join(GENDERS) + "\n")
    write_text(os.path.join(folder, "DefaultNames.english"), name_file(pairs))
    return ["stage 2 (names): %d genders, %d default names (%d parts, %d compounds, %d joints, %d points, "
            "%d body measures), %d posture degrees of freedom in joints.csv"
            % (len(GENDERS), len(pairs), len(simple_parts()), len(compounds()), len(joints()), len(points()),
               len(BODY_MEASURES), len(table))]
