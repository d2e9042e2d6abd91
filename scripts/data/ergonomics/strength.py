"""Stage 3: the strength files of the force analysis (runtime/data/force/)
from the lower-limb torque model of Anderson, Madigan & Nussbaum 2007.

Reads
  runtime/data/sources/anderson2007_strength.csv   Table 3 means (stage 1)
  runtime/data/sources/joints.csv                  conventions, the ranges of motion
  runtime/data/sources/joint_frames.csv            the joints' axes in the standing posture
and writes
  runtime/data/force/MaxMoments_<sex>_<age>  hip, knee and ankle of both sides, one
                                  file per sex (Man, Woman) and age group of the
                                  publication (18-25, 55-65, over65)
  runtime/data/force/PermInfo     sleeve axes of the hips, knees and ankles
  runtime/data/force/RecMoments   no records

The model's maximum isometric moment of a joint direction is its active part
at angular velocity 0: c1 W H cos(c2 (theta - c3)) (W the body weight in
newtons, H the stature in metres, theta in radians in the model's
convention: hip and knee 0 standing or straight, flexion positive; ankle 0 at
the neutral foot, dorsiflexion positive), never below 0.  The files hold the
group's normalised moment c1 cos(c2 (theta - c3)), the moment per newton
metre of body weight times stature; the force analysis multiplies it by the
body's own weight times stature, as the model scales strength.  Each joint's
block is sampled every 5 degrees of its degree of freedom over the sex's
range of motion and one step beyond; the limits +y (flexion; the ankle's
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

from ergonomics.tables import read_rows as _read
from manikins import names
from manikins.posture_models import num
from manikins.skeleton import FRAME_OF, PART_FRAME, WORLD

# the publication's sexes and age groups -> the kernel's gender and the file's age word
SEXES = [("male", "Man"), ("female", "Woman")]
AGES = [("18-25", "18-25"), ("55-65", "55-65"), (">65", "over65")]
STEP = 5.0
# joint of the model -> (kernel joints, axis of the degree of freedom)
JOINTS = [("hip", ("GHUR", "GHUL"), "z"), ("knee", ("GKNR", "GKNL"), "y"), ("ankle", ("GSPR", "GSPL"), "z")]


def file_name(gender, age):
    return "MaxMoments_%s_%s" % (gender, age)


def coefficients(runtime, sex, age):
    """{(joint, direction): {parameter: value}} of one sex and age group."""
    result = {}
    for r in _read(os.path.join(runtime, "data", "sources", "anderson2007_strength.csv")):
        if r["sex"] == sex and r["age_group_years"] == age:
            result.setdefault((r["joint"], r["direction"]), {})[r["parameter"]] = float(r["value"])
    if not result:
        raise ValueError("anderson2007_strength.csv: no rows for %s %s" % (sex, age))
    return result


def normalised_moment(c, theta):
    """The model's active isometric torque per N m of body weight x stature,
    never below 0."""
    return max(0.0, c["c1"] * math.cos(c["c2"] * (theta - c["c3"])))


def blocks(runtime, sex, gender, age):
    joints = {r["dof"]: r for r in _read(os.path.join(runtime, "data", "sources", "joints.csv"))}
    coeff = coefficients(runtime, sex, age)
    side = gender.lower()
    result = []
    for model_joint, kernel_joints, axis in JOINTS:
        for kernel_joint in kernel_joints:
            row = joints["%s-%s" % (kernel_joint, axis)]
            if row["sign"] != "+1" or row["movement"] not in ("flexion", "dorsiflexion"):
                raise ValueError("%s: flexion is not the positive direction" % row["dof"])
            zero = float(row["zero_deg"])
            lower = math.floor(float(row["lower_" + side]) / STEP) * STEP - STEP
            upper = math.ceil(float(row["upper_" + side]) / STEP) * STEP + STEP
            samples = []
            k = 0
            while lower + k * STEP <= upper:
                kernel = lower + k * STEP
                theta = math.radians(kernel - zero)
                flexion = normalised_moment(coeff[(model_joint, "flexion")], theta)
                extension = normalised_moment(coeff[(model_joint, "extension")], theta)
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
    folder = os.path.join(runtime, "data", "force")
    summary = []
    all_blocks = None
    for sex, gender in SEXES:
        for age, word in AGES:
            all_blocks = blocks(runtime, sex, gender, age)
            names.write_text(os.path.join(folder, file_name(gender, word)), max_moments_text(all_blocks))
            summary.append("stage 3 (strength): %s, %d joints, %d samples" % (
                file_name(gender, word), len(all_blocks), sum(len(s) for _, _, s in all_blocks)))
    # The sleeve axes are the same in every file.
    names.write_text(os.path.join(folder, "PermInfo"), perm_info_text(all_blocks, runtime))
    names.write_text(os.path.join(folder, "RecMoments"), "0\n")
    return summary
