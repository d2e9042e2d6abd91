"""Stage 3, limits: ranges of motion, flexibility files and trunk definitions.

Reads the degree-of-freedom conventions of runtime/data/sources/joints.csv
(movement, sign, zero offset) and the published joint ranges typed in below,
and writes
  runtime/data/sources/joints.csv                   its range-of-motion columns
  runtime/data/flexibility/PostureLimits            the list of the ranges
  runtime/data/flexibility/<range>.flex             Kapandji, Damon5/50/95thPercentile
  runtime/model_definition/<G>_torsoanglelimits.def torso angle range
  runtime/model_definition/<G>_lumbarcurlimits.def  total lumbar curvature range
  runtime/model_definition/<G>_lumbarcurjoints.def  lumbar joints of the curvature
  runtime/model_definition/<G>_armcone.def          the upper arm's excluded directions
  runtime/model_definition/<G>_coupledlimits.def    ranges that tie joints together (coupled.py)
  runtime/data/sources/coupled_ranges.csv           their publications (coupled.py)
  runtime/data/anthropometry/GeometryScalingTable.xml  an empty table
  runtime/data/sources/spine_ranges.csv             the spine's published ranges (spine.py)
for G = Man, Woman, Child.  Published angles are anatomical (degrees from the
neutral posture towards the named movement); a kernel angle is
zero_deg + sign * angle for the row's movement and zero_deg - sign * angle for
its opposite.  Files hold degrees except the range files (.flex), whose
limits are the kernel's own radians.
"""

import csv
import math
import os

from manikins import common, coupled, spine

GENDERS = ["Man", "Woman", "Child"]

# Publications, by the key that joints.csv's rom_source column uses.
SOURCES = {
    "CDC": "Soucie et al. 2011, Haemophilia 17:500-507; CDC Normal Joint Range of Motion Study, "
           "reference values (Man/Woman: age 20-44 by sex; Child: ages 2-8 and 9-19, both sexes)",
    "AAOS-RA": "AAOS 1965 norm as tabulated by Roaas & Andersson 1982, Acta Orthop Scand 53:205-208, "
               "Table 1 (AAOS column)",
    "AAOS-NW": "AAOS norm as tabulated by Norkin & White, Measurement of Joint Motion, Table A.1 "
               "(AAOS column)",
    "NEUMANN2010": "Neumann DA, Kinesiology of the Musculoskeletal System, 2nd ed., Mosby 2010, chapter 5 "
                   "(sternoclavicular joint); the same figures in Kapandji, The Physiology of the Joints, vol. 1",
    "NW-CARD": "Norkin & White's goniometric norms of the thumb, fingers and wrist as listed on a physical "
               "therapy course card (quizwizapp.com, 'T&M: Thumb, Finger, Wrist ROM'); its flexion and "
               "extension rows match the AAOS-NW figures",
    "TMC2009": "Range-of-motion database of the normal active trapeziometacarpal joint, 101 healthy subjects, "
               "optoelectronic; Chirurgie de la Main 28, 2009, doi:10.1016/j.main.2009.07.003 (abstract)",
    "ORTHO1": "OrthopaedicsOne, 'First metatarsophalangeal joint passive range of motion' (the normal "
              "passive range of the great toe's base joint)",
    "LEE2019": "Lee WJ, Kim JH, Shin YU, Hwang S, Lim HW, 'Differences in eye movement range based on age and "
               "gaze direction', Eye 33:1145-1151, 2019 (abstract; 261 healthy subjects aged 5-91)",
}

# The sternoclavicular joint's motions from the neutral posture (the arm
# hanging): elevation about 45 degrees, depression about 10.  The model's
# clavicle carries the whole shoulder girdle, so these are its ranges.  The
# depression bounds the girdle only: the posture model prices it as before it
# had a range (posture_models.py, LIMIT_ONLY), since no publication gives its
# comfort.  Protraction and retraction (15 to 30 degrees each way) are
# published too but not used yet: the car drivers hold the wheel with 15 to
# 42 degrees of protraction and the shortest woman takes the gear lever with
# both hands with 83 to 88, and bounded at 30 the short women lean forward
# out of the published driving postures, the shoulders of neighbouring
# drivers take the other of their two equivalent angle sets, and with
# self-collision the two-handed lever grip ends with both hands off the
# lever.
SHOULDER_GIRDLE = {
    "sternoclavicular elevation": (45.0, "NEUMANN2010"),
    "sternoclavicular depression": (10.0, "NEUMANN2010"),
    "sternoclavicular protraction": (30.0, "NEUMANN2010"),
    "sternoclavicular retraction": (30.0, "NEUMANN2010"),
}

# The small joints' sideways and turning motions, the toes and the eyes,
# degrees from the neutral posture (the same for every body: the sources
# give no figures by sex or for children).
# - Finger abduction at the metacarpophalangeal joint, away from the middle
#   finger's line: 20; adduction back to it: 0 (the middle finger abducts
#   to both sides and has no adduction).
# - The thumb's carpometacarpal abduction, away from the index finger: 70;
#   adduction: 0.
# - The thumb metacarpal's axial rotation: 21 in all (active, both ways
#   together); no split by direction is published, so each way is held to
#   the whole arc, a bound no real thumb passes.
# - The toes' ball joint: the first metatarsophalangeal joint's passive 45
#   of flexion and 70 of extension (OrthopaedicsOne).  They bound the toes
#   only: the posture model prices them as before they had a range
#   (posture_models.py, LIMIT_ONLY), since priced by their share of 70
#   instead of the kernel's 180 the driver on the pedal straightens her toes
#   (24 to 18 degrees), the ball's skin point on the toes drops, and the
#   smallest woman's foot-calf angle leaves Porter & Gyi's drivers' range
#   (113.2 against 113).
# - The eyes' midpoint: both eyes turn together, so a gaze to the side is
#   held by the smaller of abduction (44.2) and adduction (44.9); elevation
#   27.9, depression 47.1.  Guitton & Volle 1987 (J Neurophysiol 58:427)
#   give the oculomotor range as about +/-55, the eyes' saccade with the
#   head held about 45: a gaze beyond that turns the head.
SMALL_JOINTS = {
    "finger metacarpophalangeal abduction": (20, "NW-CARD"),
    "finger metacarpophalangeal adduction": (0, "NW-CARD"),
    "thumb carpometacarpal abduction": (70, "NW-CARD"),
    "thumb carpometacarpal adduction": (0, "NW-CARD"),
    "thumb metacarpal axial rotation": (21, "TMC2009"),
    "toe metatarsophalangeal extension": (70, "ORTHO1"),
    "toe metatarsophalangeal flexion": (45, "ORTHO1"),
    "eye gaze to the side": (44.2, "LEE2019"),
    "eye elevation": (27.9, "LEE2019"),
    "eye depression": (47.1, "LEE2019"),
}

# CDC Normal Joint Range of Motion Study (passive, goniometer), mean and 95 %
# confidence interval in degrees, age 20-44: (women, men).
CDC_ADULT = {
    "hip flexion": ((133.8, 132.5, 135.1), (130.4, 129.0, 131.8)),
    "hip extension": ((18.1, 17.0, 19.2), (17.4, 16.3, 18.5)),
    "knee flexion": ((141.9, 140.9, 142.9), (137.7, 136.5, 138.9)),
    "knee extension": ((1.6, 1.1, 2.1), (1.0, 0.6, 1.4)),
    "ankle dorsiflexion": ((13.8, 12.9, 14.7), (12.7, 11.6, 13.8)),
    "ankle plantarflexion": ((62.1, 60.6, 63.6), (54.6, 53.2, 56.0)),
    "shoulder flexion": ((172.0, 170.9, 173.1), (168.8, 167.3, 170.3)),
    "elbow flexion": ((150.0, 149.1, 150.9), (144.6, 143.6, 145.6)),
    "elbow extension": ((4.7, 3.9, 5.5), (0.8, 0.1, 1.5)),
    "forearm pronation": ((82.0, 81.0, 83.0), (76.9, 75.6, 78.2)),
    "forearm supination": ((90.6, 89.2, 92.0), (85.0, 83.8, 86.2)),
}

# The same study's child groups, means in degrees: (girls 2-8, boys 2-8,
# girls 9-19, boys 9-19).
CDC_CHILD = {
    "hip flexion": (140.8, 131.1, 134.9, 135.2),
    "hip extension": (26.2, 28.3, 20.5, 18.2),
    "knee flexion": (152.6, 147.8, 142.3, 142.2),
    "knee extension": (5.4, 1.6, 2.4, 1.8),
    "ankle dorsiflexion": (24.8, 22.8, 17.3, 16.3),
    "ankle plantarflexion": (67.1, 55.8, 57.3, 52.8),
    "shoulder flexion": (178.6, 177.8, 171.8, 170.9),
    "elbow flexion": (152.9, 151.4, 149.7, 148.3),
    "elbow extension": (6.8, 2.2, 6.4, 5.3),
    "forearm pronation": (84.6, 79.6, 81.2, 79.8),
    "forearm supination": (93.7, 86.4, 90.0, 87.8),
}

# AAOS norms in degrees, with the table they were read from.  The foot's
# eversion and inversion are the sums of the table's forefoot and hindfoot
# parts (18 + 5, 33 + 5): the ankle's x turns the whole foot.
AAOS = {
    "hip flexion": (113, "AAOS-RA"),
    "hip extension": (28, "AAOS-RA"),
    "hip abduction": (48, "AAOS-RA"),
    "hip adduction": (31, "AAOS-RA"),
    "hip internal rotation": (35, "AAOS-RA"),
    "hip external rotation": (48, "AAOS-RA"),
    "knee flexion": (134, "AAOS-RA"),
    "knee extension": (10, "AAOS-RA"),
    "ankle dorsiflexion": (18, "AAOS-RA"),
    "ankle plantarflexion": (48, "AAOS-RA"),
    "foot eversion": (18 + 5, "AAOS-RA"),
    "foot inversion": (33 + 5, "AAOS-RA"),
    "shoulder flexion": (180, "AAOS-NW"),
    "shoulder extension": (60, "AAOS-NW"),
    "shoulder abduction": (180, "AAOS-NW"),
    "shoulder internal rotation": (70, "AAOS-NW"),
    "shoulder external rotation": (90, "AAOS-NW"),
    "elbow flexion": (150, "AAOS-NW"),
    "elbow extension": (0, "AAOS-NW"),
    "forearm pronation": (80, "AAOS-NW"),
    "forearm supination": (80, "AAOS-NW"),
    "wrist flexion": (80, "AAOS-NW"),
    "wrist extension": (70, "AAOS-NW"),
    "wrist radial deviation": (20, "AAOS-NW"),
    "wrist ulnar deviation": (30, "AAOS-NW"),
    "thumb carpometacarpal flexion": (15, "AAOS-NW"),
    "thumb carpometacarpal extension": (20, "AAOS-NW"),
    "thumb metacarpophalangeal flexion": (50, "AAOS-NW"),
    "thumb metacarpophalangeal extension": (0, "AAOS-NW"),
    "thumb interphalangeal flexion": (80, "AAOS-NW"),
    "thumb interphalangeal extension": (20, "AAOS-NW"),
    "finger metacarpophalangeal flexion": (90, "AAOS-NW"),
    "finger metacarpophalangeal hyperextension": (45, "AAOS-NW"),
    "finger proximal interphalangeal flexion": (100, "AAOS-NW"),
    "finger proximal interphalangeal extension": (0, "AAOS-NW"),
    "finger distal interphalangeal flexion": (90, "AAOS-NW"),
    "finger distal interphalangeal extension": (0, "AAOS-NW"),
}

# Which published motion each joints.csv movement of a joint stands for
# (joint without its side letter, axis, movement word of joints.csv).
MOTIONS = {
    ("GHU", "z"): {"flexion": "hip flexion", "extension": "hip extension"},
    ("GHU", "y"): {"abduction": "hip abduction", "adduction": "hip adduction"},
    ("GHU", "x"): {"internal rotation": "hip internal rotation",
                   "external rotation": "hip external rotation"},
    ("GKN", "y"): {"flexion": "knee flexion", "extension": "knee extension"},
    ("GSP", "z"): {"dorsiflexion": "ankle dorsiflexion", "plantarflexion": "ankle plantarflexion"},
    ("GSP", "x"): {"eversion": "foot eversion", "inversion": "foot inversion"},
    ("GS", "z"): {"flexion": "shoulder flexion", "extension": "shoulder extension"},
    # No published adduction from the hanging arm: that bound stays open.
    ("GS", "y"): {"abduction": "shoulder abduction"},
    ("GS", "x"): {"internal rotation": "shoulder internal rotation",
                  "external rotation": "shoulder external rotation"},
    ("GEL", "y"): {"flexion": "elbow flexion", "extension": "elbow extension"},
    ("GEL", "x"): {"pronation": "forearm pronation", "supination": "forearm supination"},
    ("GSB", "y"): {"elevation": "sternoclavicular elevation",
                   "depression": "sternoclavicular depression"},
    ("GSB", "z"): {"protraction": "sternoclavicular protraction",
                   "retraction": "sternoclavicular retraction"},
    # The toes' ball joint, held by the great toe's.
    ("GFB", "z"): {"extension": "toe metatarsophalangeal extension",
                   "flexion": "toe metatarsophalangeal flexion"},
    ("GHA", "y"): {"flexion": "wrist flexion", "extension": "wrist extension"},
    ("GHA", "z"): {"ulnar deviation": "wrist ulnar deviation",
                   "radial deviation": "wrist radial deviation"},
    # Flexion and extension of the thumb (GD) and the fingers (GZ index, GM
    # middle, GR ring, GK little), base joint 1 to distal joint 3.
    ("GD1", "y"): {"flexion": "thumb carpometacarpal flexion",
                   "extension": "thumb carpometacarpal extension"},
    ("GD2", "y"): {"flexion": "thumb metacarpophalangeal flexion",
                   "extension": "thumb metacarpophalangeal extension"},
    ("GD3", "y"): {"flexion": "thumb interphalangeal flexion",
                   "extension": "thumb interphalangeal extension"},
}
# The sideways motions (z, ulnar deviation +) of the base joints: the thumb
# abducts radially; the index finger abducts radially, the ring and little
# fingers ulnarly, the middle finger both ways.  The thumb's x turns the
# metacarpal about its long axis.
MOTIONS[("GD1", "z")] = {"radial deviation": "thumb carpometacarpal abduction",
                         "ulnar deviation": "thumb carpometacarpal adduction"}
MOTIONS[("GD1", "x")] = {"pronation": "thumb metacarpal axial rotation",
                         "supination": "thumb metacarpal axial rotation"}
for _finger, _abduction in (("Z", ("radial deviation",)), ("M", ("radial deviation", "ulnar deviation")),
                            ("R", ("ulnar deviation",)), ("K", ("ulnar deviation",))):
    MOTIONS[("G%s1" % _finger, "z")] = {
        word: "finger metacarpophalangeal %s" % ("abduction" if word in _abduction else "adduction")
        for word in ("radial deviation", "ulnar deviation")}
# Joints of the mid-line, without a side letter: the eyes' midpoint.
MIDLINE_MOTIONS = {
    ("GAUM", "x"): {"gaze left": "eye gaze to the side", "gaze right": "eye gaze to the side"},
    ("GAUM", "z"): {"gaze down": "eye depression", "gaze up": "eye elevation"},
}
for _finger in "ZMRK":
    MOTIONS[("G%s1" % _finger, "y")] = {"flexion": "finger metacarpophalangeal flexion",
                                        "extension": "finger metacarpophalangeal hyperextension"}
    MOTIONS[("G%s2" % _finger, "y")] = {"flexion": "finger proximal interphalangeal flexion",
                                        "extension": "finger proximal interphalangeal extension"}
    MOTIONS[("G%s3" % _finger, "y")] = {"flexion": "finger distal interphalangeal flexion",
                                        "extension": "finger distal interphalangeal extension"}

# The predefined ranges of motion in the order of the flexibility table.
RANGES = ["Kapandji", "Damon95thPercentile", "Damon50thPercentile", "Damon5thPercentile"]

# Segmental sagittal rotations (degrees, mean) of BMC Musculoskeletal
# Disorders 2006, 7:45, Table 5, and the lumbar joint that spans each level.
SEGMENTAL_SAGITTAL = [("L2-3", 10.7, "GLL"), ("L3-4", 10.0, "GLL"), ("L4-5", 8.2, "GLK"),
                      ("L5-S1", 6.8, "GLK")]

# Torso angle and total lumbar curvature ranges (degrees): the kernel's own
# defaults; no publication gives these angles as the kernel measures them.
# The curvature's range is narrowed to what its joints allow (see
# lumbar_curvature_limits).
TORSO_ANGLE_DEG = (-60, 60)
LUMBAR_CURVATURE_DEG = (-32, 47)

# The upper arm's reach towards the other side and backwards, as directions
# of the humerus in the thorax (theta from the hanging arm, phi about the
# vertical: 0 lateral, 90 forward, 180 medial, -90 backward), one point of the
# boundary each:
#   extension in the sagittal plane, 60 (AAOS-NW, Norkin & White Table A.1);
#   horizontal adduction from 90 degrees of abduction, 130, with the arm at
#     the shoulder's level (the norm as a physical therapy knowledge base
#     gives it: ptfinalexam.com, "What is the norm for horizontal abduction?";
#     a weak source, the only one that could be read: no goniometry
#     handbook's table of it was at hand);
#   adduction, 30 (Kapandji, The Physiology of the Joints, vol. 1: 30 to 45
#     degrees, and only with the arm passing in front of the trunk), at the
#     frontal plane.
# The circle on the sphere through the three bounds the excluded cone; its
# adduction rises to 45, Kapandji's larger figure, about 30 degrees forward of
# the frontal plane, and the cone leaves every direction lateral of the
# frontal plane and forward of 45 degrees of horizontal extension free.
ARM_CONE_POINTS = [(-90.0, 60.0), (130.0, 90.0), (180.0, 30.0)]
ARM_CONE_SOURCE = ("extension 60: AAOS-NW; horizontal adduction 130: ptfinalexam.com knowledge base (weak); adduction 30 "
                   "(30-45 with flexion): Kapandji, The Physiology of the Joints, vol. 1")


def arm_cone(points=ARM_CONE_POINTS):
    """The axis (lateral, forward, up) and half-angle (degrees) of the cone
    whose boundary passes through the (phi, theta) directions."""
    def unit(phi, theta):
        p, t = math.radians(phi), math.radians(theta)
        return [math.sin(t) * math.cos(p), math.sin(t) * math.sin(p), -math.cos(t)]
    a = [unit(*pt) for pt in points]
    # n . a_i = 1 for the plane of the circle (Cramer's rule).
    def det(m):
        return (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
                - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
                + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]))
    d = det(a)
    n = []
    for c in range(3):
        m = [row[:] for row in a]
        for r in range(3):
            m[r][c] = 1.0
        n.append(det(m) / d)
    length = math.sqrt(sum(v * v for v in n))
    axis = [v / length for v in n]
    # The excluded side is the cap around the axis (medial and backward).
    return axis, math.degrees(math.acos(1.0 / length))


def arm_cone_text():
    axis, half = arm_cone()
    return (XML_HEAD + '<BArmCone AxisLateral="%.6f" AxisForward="%.6f" AxisUp="%.6f" '
            'HalfAngleDegrees="%.4f" Source="%s"/>\n' % (axis[0], axis[1], axis[2], half, ARM_CONE_SOURCE)
            + XML_TAIL)


ROM_COLUMNS = ["lower_man", "upper_man", "lower_woman", "upper_woman", "lower_child", "upper_child",
               "rom_source"]

XML_HEAD = ('<?xml version="1.0" encoding="UTF-8"?>\n<KORVELModelNode>\n'
            '<VersionInfoNode VERSION="0" REVISION="0" PATCHLVL="0"/>\n')
XML_TAIL = "</KORVELModelNode>\n"


def motions_of(row):
    """The published motions of a joints.csv row: {movement word: motion}."""
    joint = row["joint"]
    if (joint, row["axis"]) in MIDLINE_MOTIONS:
        return MIDLINE_MOTIONS[(joint, row["axis"])]
    if joint[-1:] not in ("R", "L"):
        return {}
    return MOTIONS.get((joint[:-1], row["axis"]), {})


# The CDC study measured passively: an examiner moves the joint to where the
# tissues stop it.  At the ankle's plantarflexion that passive mean (the
# women's 62.1, the men's 54.6) lies past the active norm the AAOS gives
# (50), and a short driver stretched her foot 58 degrees to a pedal she
# cannot reach: the adults' plantarflexion is the norm.  The child keeps the
# study's child means: the norm is the adults'.  The hip's flexion keeps the
# CDC's means (130.4 and 133.8 against the norm's 120): the car driver's
# posture model samples its price of hip flexion by the range, and a range
# of 120 leaves its zone's rise to a coarser sampling, under which the
# tallest man of the example crosses his free left leg over to the pedal's
# side.
ACTIVE_NORM = {
    "ankle plantarflexion": (50, "AAOS-NW"),
}


def adult_mean(motion, gender):
    women, men = CDC_ADULT[motion]
    return (women if gender == "Woman" else men)[0]


def adult_range(motion, gender):
    """The adult body's angle of a CDC motion and its source key."""
    mean = adult_mean(motion, gender)
    if motion in ACTIVE_NORM and ACTIVE_NORM[motion][0] < mean:
        return ACTIVE_NORM[motion]
    return mean, "CDC"


def anatomical(motion, body):
    """The angle of a motion for a body ("Man", "Woman", "Child") or a range
    name, and the source key; None where nothing is published."""
    if motion in CDC_ADULT and body in ("Man", "Woman"):
        return adult_range(motion, body)
    if motion in CDC_ADULT and body == "Child":
        # Pooled over both sexes and the two child groups; the group sizes
        # are not in the table, so the four means count alike.
        values = CDC_CHILD[motion]
        return sum(values) / len(values), "CDC"
    if motion in CDC_ADULT and body.startswith("Damon"):
        # One range for both sexes: the mean of the women's and men's means.
        (woman, key), (man, _) = adult_range(motion, "Woman"), adult_range(motion, "Man")
        return (woman + man) / 2.0, key
    if motion in AAOS:
        return AAOS[motion]
    if motion in SHOULDER_GIRDLE:
        return SHOULDER_GIRDLE[motion]
    if motion in SMALL_JOINTS:
        return SMALL_JOINTS[motion]
    return None


def bounds(row, body):
    """(lower, upper, sources) of a row's kernel angle in degrees; a bound
    with no published motion is None."""
    zero = float(row["zero_deg"])
    sign = float(row["sign"])
    lower = upper = None
    used = []
    for word, direction in ((row["movement"], 1.0), (row["opposite"], -1.0)):
        motion = motions_of(row).get(word)
        found = anatomical(motion, body) if motion else None
        if found is None:
            continue
        angle, key = found
        kernel = zero + direction * sign * angle
        used.append("%s %s" % (word, key))
        if direction * sign > 0:
            upper = kernel
        else:
            lower = kernel
    return lower, upper, used


def read_rows(runtime):
    path = os.path.join(runtime, "data", "sources", "joints.csv")
    with open(path, encoding="utf-8", newline="") as f:
        reader = csv.DictReader(f)
        return reader.fieldnames, list(reader)


def cell(value):
    return "" if value is None else common.fixed(value, 3)


def fill_rom_columns(rows):
    for row in rows:
        used = []
        for gender in GENDERS:
            lower, upper, sources = bounds(row, gender)
            row["lower_" + gender.lower()] = cell(lower)
            row["upper_" + gender.lower()] = cell(upper)
            for s in sources:
                if s not in used:
                    used.append(s)
        row["rom_source"] = "; ".join(used)
    # The spinal and neck joints take the spine's published ranges, the same
    # for every body (the sources give no figures by sex or for children).
    by_dof = {row["dof"]: row for row in rows}
    for _, dof, lower, upper, _, _, keys in spine.table(rows):
        row = by_dof[dof]
        if row["rom_source"]:
            raise ValueError("joints.csv: %s has a range of its own and one of the spine" % dof)
        for gender in GENDERS:
            row["lower_" + gender.lower()] = lower
            row["upper_" + gender.lower()] = upper
        row["rom_source"] = keys


def lumbar_curvature_limits(rows, gender):
    """(lower, upper) whole degrees of the total lumbar curvature: the
    kernel's default narrowed to the curvature at which a lumbar joint of
    the curvature reaches its range of motion (the joint bends by its share
    of the curvature), rounded inwards.  The kernel narrows the range the
    same way when it reads it; written out, the file says what is used."""
    by_dof = {row["dof"]: row for row in rows}
    total = sum(rotation for _, rotation, _ in SEGMENTAL_SAGITTAL)
    low, high = LUMBAR_CURVATURE_DEG
    for joint in sorted({j for _, _, j in SEGMENTAL_SAGITTAL}):
        share = sum(rotation for _, rotation, j in SEGMENTAL_SAGITTAL if j == joint) / total
        # The share as the joint list writes it, so that the bound is the kernel's.
        share = float(common.fixed(share, 6))
        row = by_dof[joint + "-z"]
        lower, upper = row["lower_" + gender.lower()], row["upper_" + gender.lower()]
        if lower:
            low = max(low, math.ceil(float(lower) / share))
        if upper:
            high = min(high, math.floor(float(upper) / share))
    return low, high


def flex_text(rows, name):
    entries = []
    for row in rows:
        lower, upper, _ = bounds(row, name)
        if lower is None or upper is None:
            continue
        entries.append((row["dof"], math.radians(lower), math.radians(upper)))
    lines = [XML_HEAD, "<BPostureLimits>\n<BDOFBackup-DOFInterval->\n"]
    for dof, lower, upper in sorted(entries):
        lines.append('<MDOFInfo Lower="%r" Name="%s" Upper="%r"/>\n' % (lower, dof, upper))
    lines.append("</BDOFBackup-DOFInterval->\n</BPostureLimits>\n" + XML_TAIL)
    return "".join(lines)


def lumbar_joint_text():
    total = sum(rotation for _, rotation, _ in SEGMENTAL_SAGITTAL)
    shares = []
    for _, rotation, joint in SEGMENTAL_SAGITTAL:
        for entry in shares:
            if entry[0] == joint:
                entry[1] += rotation
                break
        else:
            shares.append([joint, rotation])
    lines = [XML_HEAD, "<BLumbarCurvatureJoints>\n"]
    for joint, rotation in sorted(shares):
        lines.append('<MTLCJoint DOFName="%s-z" ConstantCoefficient="0" LinearCoefficient="%s"/>\n'
                     % (joint, common.fixed(rotation / total, 6)))
    lines.append("</BLumbarCurvatureJoints>\n" + XML_TAIL)
    return "".join(lines)


def range_text(element, limits):
    return XML_HEAD + '<B%s MinimumDegrees="%d" MaximumDegrees="%d"/>\n' % ((element,) + limits) + XML_TAIL


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)


def run(runtime):
    header, rows = read_rows(runtime)
    missing = [c for c in ROM_COLUMNS if c not in header]
    if missing:
        raise ValueError("joints.csv: columns missing: " + " ".join(missing))
    dofs = {row["dof"] for row in rows}
    for (base, axis), table in MOTIONS.items():
        for side in ("R", "L"):
            if "%s%s-%s" % (base, side, axis) not in dofs:
                raise ValueError("joints.csv: no degree of freedom %s%s-%s" % (base, side, axis))
    for joint, axis in MIDLINE_MOTIONS:
        if "%s-%s" % (joint, axis) not in dofs:
            raise ValueError("joints.csv: no degree of freedom %s-%s" % (joint, axis))
    fill_rom_columns(rows)
    common.write_csv(os.path.join(runtime, "data", "sources", "joints.csv"), header,
                     [[row[c] for c in header] for row in rows])

    flexibility = os.path.join(runtime, "data", "flexibility")
    write(os.path.join(flexibility, "PostureLimits"), "\n".join(RANGES) + "\n")
    for name in RANGES:
        write(os.path.join(flexibility, name + ".flex"), flex_text(rows, name))

    definitions = os.path.join(runtime, "model_definition")
    for gender in GENDERS:
        write(os.path.join(definitions, gender + "_torsoanglelimits.def"),
              range_text("TorsoAngleLimits", TORSO_ANGLE_DEG))
        write(os.path.join(definitions, gender + "_lumbarcurlimits.def"),
              range_text("LumbarCurvatureLimits", lumbar_curvature_limits(rows, gender)))
        write(os.path.join(definitions, gender + "_lumbarcurjoints.def"), lumbar_joint_text())
        write(os.path.join(definitions, gender + "_armcone.def"), arm_cone_text())
    write(os.path.join(runtime, "data", "anthropometry", "GeometryScalingTable.xml"),
          XML_HEAD + "<BGeometryScalingTable/>\n" + XML_TAIL)

    filled = sum(1 for row in rows if row["rom_source"])
    return (["limits: %d of %d degrees of freedom with a published range" % (filled, len(rows))]
            + spine.run(runtime, rows) + coupled.run(runtime, rows))
