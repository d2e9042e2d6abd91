"""Stage 3, spine: published ranges of motion of the spinal and neck joints.

Each spinal joint of the skeleton stands for a run of intervertebral levels
(GLK L4-5 and L5-S1, GLL L2-3 and L3-4, GBL T12-L1 and L1-2, GBB T1-T2 to
T11-T12, GHB C5-C6 to C7-T1, GHH C2-C3 to C4-C5, GKH the skull to C2).  A
joint's range of a motion is the sum of the published ranges of its levels;
where a source gives a whole region only, the region's range is shared among
its levels by a per-level source of the same motion, or equally where no
per-level source is at hand (the neck below C2).  A motion whose levels are
not all covered by a source keeps what the covered levels give.  The neck's
flexion and extension, published as one range per region, are split into
their two directions in the proportion of the whole neck's published
flexion and extension.  The thoracic levels' lateral flexion is what the
living thoracic and lumbar spine's published range leaves beyond the lumbar
region's.  Writes
  runtime/data/sources/spine_ranges.csv
with the kernel angles of joints.csv's conventions (zero_deg + sign * angle
towards the row's movement, zero_deg - sign * angle towards its opposite).
limits.py copies the rows into the range-of-motion columns of joints.csv.
"""

import os

from manikins import common

# Publications, by the key the table's sources column uses.
SOURCES = {
    "TROKE2005": "Troke M, Moore AP, Maillardet FJ, Cheek E (2005) A normative database of lumbar spine "
                 "ranges of motion. Manual Therapy 10(3):198-206, abstract",
    "PEARCY1984": "Pearcy M, Portek I, Shepherd J (1984) Three-dimensional x-ray analysis of normal "
                  "movement in the lumbar spine. Spine 9(3):294-297, abstract",
    "PEARCY-TIBREWAL1984": "Pearcy MJ, Tibrewal SB (1984) Axial rotation and lateral bending in the normal "
                           "lumbar spine measured by three-dimensional radiography. Spine 9(6):582-587, "
                           "abstract",
    "WILKE2017": "Wilke HJ, Herkommer A, Werner K, Liebsch C (2017) In vitro analysis of the segmental "
                 "flexibility of the thoracic spine. PLoS ONE 12(5):e0177823, abstract",
    "AAOS1965": "American Academy of Orthopaedic Surgeons (1965) Joint Motion: Method of Measuring and "
                "Recording. Chicago: AAOS; the thoracic and lumbar spine of healthy adults in vivo, lateral "
                "bending 35 degrees to each side",
    "GREGERSEN-LUCAS1967": "Gregersen GG, Lucas DB (1967) An in vivo study of the axial rotation of the "
                           "human thoracolumbar spine. J Bone Joint Surg Am 49(2):247-262, abstract",
    "VASAVADA1998": "Vasavada AN, Li S, Delp SL (1998) Influence of muscle morphometry and moment arms on "
                    "the moment-generating capacity of human neck muscles. Spine 23(4):412-422, Table 2, "
                    "as transcribed in mjhmilla/kinematicPassengerModel, "
                    "models/reference/VasavadaLiDelp1998_rangeOfMotion.csv",
    "MUSCOLINO": "Muscolino JE, Cervical spine ranges of motion (ROM), learnmuscles.com anatomy glossary: "
                 "the cervicocranial spine of a healthy young adult, flexion 50, extension 80 degrees",
}

CERVICAL_LEVELS = ["C2-C3", "C3-C4", "C4-C5", "C5-C6", "C6-C7", "C7-T1"]
LUMBAR_LEVELS = ["L1-2", "L2-3", "L3-4", "L4-5", "L5-S1"]
THORACIC_LEVELS = ["T%d-T%d" % (k, k + 1) for k in range(1, 12)]

# The lumbar spine as a whole, standing (Troke et al.): the largest values of
# the abstract, those of its youngest subjects, degrees from upright; lateral
# flexion and axial rotation to each side.
LUMBAR_REGION = {"flexion": 73.0, "extension": 29.0, "lateral flexion": 28.0, "axial rotation": 7.0}

# Per-level figures of the lumbar levels, used only as shares of the region:
# flexion plus extension "approximately 14 degrees" at each level (Pearcy,
# Portek and Shepherd); lateral bending "approximately 10" at the upper three
# levels, 6 at L4-5 and 3 at L5-S1, axial rotation "approximately 2" at each
# (Pearcy and Tibrewal).
LUMBAR_SHARE = {
    "flexion": ("PEARCY1984", [14.0] * 5),
    "extension": ("PEARCY1984", [14.0] * 5),
    "lateral flexion": ("PEARCY-TIBREWAL1984", [10.0, 10.0, 10.0, 6.0, 3.0]),
    "axial rotation": ("PEARCY-TIBREWAL1984", [2.0] * 5),
}

# Thoracic levels in vitro at +/-7.5 Nm (Wilke et al.), the full range of
# both directions, "symmetric in all loading planes": flexion/extension 14 at
# T1-T2 and "between 6 and 8" below it, lateral bending "between 10 and 12"
# from T1 to T7 and "between 8 and 9" from T7 to T12.  A span stands for its
# mid-point.  The lateral figures serve only as shares of the living
# thoracic spine's range (below): a specimen without its muscles bends
# sideways far wider than a living trunk.
THORACIC_FLEXION_EXTENSION = [14.0] + [(6.0 + 8.0) / 2.0] * 10
THORACIC_LATERAL = [(10.0 + 12.0) / 2.0] * 6 + [(8.0 + 9.0) / 2.0] * 5

# The thoracic and lumbar spine together in vivo (AAOS): lateral bending 35
# degrees to each side.  The lumbar region takes its own published 28
# (Troke et al., above); the thoracic levels share the rest by Wilke et al.'s
# per-level figures.
THORACOLUMBAR_LATERAL = 35.0
THORACIC_LATERAL_REGION = THORACOLUMBAR_LATERAL - LUMBAR_REGION["lateral flexion"]

# Axial rotation in vivo, turning from side to side as far as possible
# (Gregersen and Lucas): "approximately 10 degrees" at the thoracolumbar
# joint T12-L1 and "an average of approximately 6" at each remaining
# thoracic level.
THORACOLUMBAR_ROTATION = 10.0
THORACIC_ROTATION = 6.0

# Skull to C2 and C2 to T1 (Vasavada et al., Table 2), the full range of both
# sides or both directions.  C2-T1 is shared equally over its six levels: no
# per-level figure is at hand.
SKULL_C2 = {"lateral flexion": 13.0, "axial rotation": 77.0, "flexion-extension": 40.0}
C2_T1 = {"lateral flexion": 67.0, "axial rotation": 55.0, "flexion-extension": 82.0}

# The whole neck's flexion and extension from upright (Muscolino), which
# split each region's flexion-extension range into its two directions.
NECK_FLEXION, NECK_EXTENSION = 50.0, 80.0

# The joints, their levels and the words of joints.csv's movements for each
# motion: (axis, the movement that a positive anatomical angle names).
JOINTS = {
    "GLK": ["L4-5", "L5-S1"],
    "GLL": ["L2-3", "L3-4"],
    "GBL": ["T12-L1", "L1-2"],
    "GBB": THORACIC_LEVELS,
    "GHB": CERVICAL_LEVELS[3:],
    "GHH": CERVICAL_LEVELS[:3],
    "GKH": ["C0-C1", "C1-C2"],
}
TOWARDS = {"flexion": "flexion", "extension": "extension", "lateral flexion": "right lateral flexion",
           "axial rotation": "left lateral rotation"}
OPPOSITE = {"lateral flexion": "left lateral flexion", "axial rotation": "right lateral rotation"}


def lumbar_level(motion, level):
    """(degrees of one level towards one side or direction, source keys)."""
    key, figures = LUMBAR_SHARE[motion]
    share = figures[LUMBAR_LEVELS.index(level)] / sum(figures)
    return LUMBAR_REGION[motion] * share, ["TROKE2005", key]


def neck_share(region, motion):
    """(degrees of a neck region (SKULL_C2 or C2_T1) towards one side or
    direction, source keys)."""
    if motion in ("flexion", "extension"):
        part = (NECK_FLEXION if motion == "flexion" else NECK_EXTENSION) / (NECK_FLEXION + NECK_EXTENSION)
        return region["flexion-extension"] * part, ["VASAVADA1998", "MUSCOLINO"]
    return region[motion] / 2.0, ["VASAVADA1998"]


def level_range(motion, level):
    """(degrees of one level towards one side or direction, source keys), or
    None where no source at hand gives it."""
    if level in CERVICAL_LEVELS:
        angle, keys = neck_share(C2_T1, motion)
        return angle / len(CERVICAL_LEVELS), keys
    if level in LUMBAR_LEVELS:
        return lumbar_level(motion, level)
    if level in THORACIC_LEVELS:
        k = THORACIC_LEVELS.index(level)
        if motion in ("flexion", "extension"):
            return THORACIC_FLEXION_EXTENSION[k] / 2.0, ["WILKE2017"]
        if motion == "lateral flexion":
            return (THORACIC_LATERAL_REGION * THORACIC_LATERAL[k] / sum(THORACIC_LATERAL),
                    ["AAOS1965", "TROKE2005", "WILKE2017"])
        return THORACIC_ROTATION / 2.0, ["GREGERSEN-LUCAS1967"]
    if level == "T12-L1" and motion == "axial rotation":
        return THORACOLUMBAR_ROTATION / 2.0, ["GREGERSEN-LUCAS1967"]
    return None


def joint_range(joint, motion):
    """(degrees, levels summed, source keys) of a joint's motion; None when
    none of its levels has a figure."""
    if joint == "GKH":
        angle, keys = neck_share(SKULL_C2, motion)
        return angle, JOINTS[joint], keys
    total, levels, keys = 0.0, [], []
    for level in JOINTS[joint]:
        found = level_range(motion, level)
        if found is None:
            continue
        total += found[0]
        levels.append(level)
        keys += [k for k in found[1] if k not in keys]
    return (total, levels, keys) if levels else None


def rows_by_dof(rows):
    return {r["dof"]: r for r in rows}


def kernel_angle(row, word, angle):
    """The kernel angle of an anatomical angle towards the movement `word`."""
    if word == row["movement"]:
        direction = 1.0
    elif word == row["opposite"]:
        direction = -1.0
    else:
        raise ValueError("joints.csv: %s has no movement %s" % (row["dof"], word))
    return float(row["zero_deg"]) + direction * float(row["sign"]) * angle


HEADER = ["joint", "dof", "lower_deg", "upper_deg", "levels", "derivation", "sources"]


def table(rows):
    """The rows of spine_ranges.csv, joint by joint as JOINTS lists them."""
    by_dof = rows_by_dof(rows)
    out = []
    for joint in JOINTS:
        for axis in ("x", "y", "z"):
            dof = "%s-%s" % (joint, axis)
            if dof not in by_dof:
                raise ValueError("joints.csv: no degree of freedom " + dof)
            row = by_dof[dof]
            if axis == "z":
                flexion, extension = joint_range(joint, "flexion"), joint_range(joint, "extension")
                if flexion is None or extension is None:
                    continue
                bounds = sorted([kernel_angle(row, "flexion", flexion[0]),
                                 kernel_angle(row, "extension", extension[0])])
                levels, keys = flexion[1], flexion[2] + [k for k in extension[2] if k not in flexion[2]]
                how = "flexion %s, extension %s" % (common.fixed(flexion[0], 3), common.fixed(extension[0], 3))
            else:
                motion = "lateral flexion" if axis == "y" else "axial rotation"
                found = joint_range(joint, motion)
                if found is None:
                    continue
                bounds = sorted([kernel_angle(row, TOWARDS[motion], found[0]),
                                 kernel_angle(row, OPPOSITE[motion], found[0])])
                levels, keys = found[1], found[2]
                how = "%s %s to each side" % (motion, common.fixed(found[0], 3))
            out.append([joint, dof, common.fixed(bounds[0], 3), common.fixed(bounds[1], 3),
                        " ".join(levels), how, "; ".join(keys)])
    return out


def run(runtime, rows):
    path = os.path.join(runtime, "data", "sources", "spine_ranges.csv")
    made = table(rows)
    common.write_csv(path, HEADER, made)
    return ["spine: %d spinal and neck degrees of freedom with a published range" % len(made)]
