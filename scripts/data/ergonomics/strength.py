"""Stage 3: the strength files of the force analysis (runtime/data/force/)
from the lower-limb torque model of Anderson, Madigan & Nussbaum 2007.

Reads
  runtime/data/sources/anderson2007_strength.csv   Table 3 means (stage 1)
  runtime/data/sources/joints.csv                  conventions, the Man's ranges of motion
  runtime/data/sources/joint_frames.csv            the joints' axes in the standing posture
  runtime/data/sources/ansur2_weight_regression.csv  the Man's weight at typology row "322"
  runtime/data/anthropometry/typology/USA/Man18-70.typology  the Man's stature at row "322"
and writes
  runtime/data/force/MaxMoments   hip, knee and ankle of both sides
  runtime/data/force/PermInfo     sleeve axes of the hips, knees and ankles
  runtime/data/force/RecMoments   no records

The maximum isometric moment of a joint direction is the active part of the
model at angular velocity 0: c1 m g H cos(c2 (theta - c3)) (m the body
mass, g 9.81 m/s^2 as the model's normalisation, H the stature in metres,
theta in radians in the model's convention: hip and knee 0 standing or
straight, flexion positive; ankle 0 at the neutral foot, dorsiflexion
positive), never below 0.  The files hold it for the men aged 18-25 at the
50th percentile Man of the shipped typology (row "322"), divided by the
force analysis's scale factor of a Man of that typology's age group
"18-70" (1.98): the analysis multiplies it back.  Each joint's block is
sampled every 5 degrees of its degree of freedom over the Man's range of
motion and one step beyond; the limits +y (flexion; the ankle's
dorsiflexion) and -y (extension; plantarflexion) lie about the joint's own
axis of the degree of freedom (y for the knee, z for hip and ankle).

The analysis reads a moment in the frame of the part the joint starts, turned
by the joint's PermInfo line "<joint> a b" (the sleeve frame's x is the part's
axis a, its y the part's axis b; 1..3 for x, y, z, negative for the opposite
direction).  So each line turns the degree of freedom's axis onto the block's
y: that axis, a world direction in joint_frames.csv, is found among the axes
of the part frame of the standing posture (the skeleton's part frames); a joint
whose axis is the part's own +y needs no line.  The knee's y turns about world
+Y, the shank's -z, so its line is "1 -3"; hip and ankle turn about world -Y,
the thigh's and foot's +z: "1 3".
"""

import math
import os
import re

from ergonomics.tables import read_rows as _read
from manikins import names
from manikins.posture_models import num
from manikins.skeleton import FRAME_OF, PART_FRAME, WORLD

G = 9.81  # the model's normalisation (body weight in newtons = mass x 9.81)
SEX, AGE = "male", "18-25"
TYPOLOGY_ROW = "322"
SCALE_FACTOR = 1.98  # the force analysis's factor for "Man", age group "18-70"
STEP = 5.0
# joint of the model -> (kernel joints, axis of the degree of freedom)
JOINTS = [("hip", ("GHUR", "GHUL"), "z"), ("knee", ("GKNR", "GKNL"), "y"), ("ankle", ("GSPR", "GSPL"), "z")]




def coefficients(runtime):
    """{(joint, direction): {parameter: value}} of the men aged 18-25."""
    result = {}
    for r in _read(os.path.join(runtime, "data", "sources", "anderson2007_strength.csv")):
        if r["sex"] == SEX and r["age_group_years"] == AGE:
            result.setdefault((r["joint"], r["direction"]), {})[r["parameter"]] = float(r["value"])
    return result


def reference_body(runtime):
    """(mass kg, stature m) of the Man's typology row "322"."""
    weight = next(float(r["weight_322_kg"]) for r in
                  _read(os.path.join(runtime, "data", "sources", "ansur2_weight_regression.csv"))
                  if r["gender"] == "Man")
    with open(os.path.join(runtime, "data", "anthropometry", "typology", "USA", "Man18-70.typology"),
              encoding="utf-8") as f:
        text = f.read()
    block = text[text.index('<MType Code="%s">' % TYPOLOGY_ROW):]
    stature = float(re.search(r'<MMeasure Name="KPH" Value="([^"]+)"/>', block).group(1))
    return weight, stature / 1000.0


def active_moment(c, mass, stature, theta):
    """N m of the model's active isometric torque, never below 0."""
    return max(0.0, c["c1"] * mass * G * stature * math.cos(c["c2"] * (theta - c["c3"])))


def blocks(runtime):
    joints = {r["dof"]: r for r in _read(os.path.join(runtime, "data", "sources", "joints.csv"))}
    coeff = coefficients(runtime)
    mass, stature = reference_body(runtime)
    result = []
    for model_joint, kernel_joints, axis in JOINTS:
        for kernel_joint in kernel_joints:
            row = joints["%s-%s" % (kernel_joint, axis)]
            if row["sign"] != "+1" or row["movement"] not in ("flexion", "dorsiflexion"):
                raise ValueError("%s: flexion is not the positive direction" % row["dof"])
            zero = float(row["zero_deg"])
            lower = math.floor(float(row["lower_man"]) / STEP) * STEP - STEP
            upper = math.ceil(float(row["upper_man"]) / STEP) * STEP + STEP
            samples = []
            k = 0
            while lower + k * STEP <= upper:
                kernel = lower + k * STEP
                theta = math.radians(kernel - zero)
                flexion = active_moment(coeff[(model_joint, "flexion")], mass, stature, theta) / SCALE_FACTOR
                extension = active_moment(coeff[(model_joint, "extension")], mass, stature, theta) / SCALE_FACTOR
                samples.append((kernel, flexion, extension))
                k += 1
            result.append((kernel_joint, axis, samples))
    return result


def max_moments_text(all_blocks):
    lines = [str(len(all_blocks))]
    for joint, axis, samples in all_blocks:
        lines.append("%s %d" % (joint, len(samples)))
        lines.append(" ".join("1" if a == axis else "0" for a in "xyz"))
        lines.append("1 0 1 0 0 0")  # +y and -y
        lines.append("0")  # no sleeve angle
        lines += ["%s %s %s" % (num(a), num(p), num(m)) for a, p, m in samples]
    return "\n".join(lines) + "\n"


def sleeve_axis(frame, axis):
    """The signed part axis (1..3 x, y, z; negative: opposite) that is the
    world direction of the joint's axis in the standing posture."""
    direction = WORLD[frame["axis_" + axis]]
    for k, part_axis in enumerate(FRAME_OF.get(frame["part"], PART_FRAME)):
        dot = sum(a * b for a, b in zip(direction, part_axis))
        if abs(dot) == 1:
            return (k + 1) * dot
    raise ValueError("%s-%s: the axis is no axis of the part frame" % (frame["joint"], axis))


def perm_info_text(all_blocks, runtime):
    frames = {r["joint"]: r for r in _read(os.path.join(runtime, "data", "sources", "joint_frames.csv"))}
    lines = []
    for joint, axis, _ in all_blocks:
        b = sleeve_axis(frames[joint], axis)
        if b == 2:
            continue  # the part's y already is the block's y
        if abs(b) == 1:
            raise ValueError("%s-%s: the axis lies along the part's x, the sleeve axis" % (joint, axis))
        lines.append("%s 1 %d" % (joint, b))
    return "\n".join([str(len(lines))] + lines) + "\n"


def run(runtime):
    all_blocks = blocks(runtime)
    folder = os.path.join(runtime, "data", "force")
    names.write_text(os.path.join(folder, "MaxMoments"), max_moments_text(all_blocks))
    names.write_text(os.path.join(folder, "PermInfo"), perm_info_text(all_blocks, runtime))
    names.write_text(os.path.join(folder, "RecMoments"), "0\n")
    return ["stage 3 (strength): %d joints, %d samples" % (len(all_blocks), sum(len(s) for _, _, s in all_blocks))]
