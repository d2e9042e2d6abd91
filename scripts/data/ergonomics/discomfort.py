"""Stage 2: the discomfort definitions of the probability-based posture
models (runtime/data/discomfort/<model>.comf) from the LUBA class scores.

Reads
  runtime/data/sources/luba_classes.csv          class scores (stage 1)
  runtime/data/sources/joints.csv                conventions: each degree of freedom's neutral and signs
  runtime/data/posture_models/PostureModels, <model>.pm   the models

LUBA (Kee & Karwowski 2001) scores each joint motion by classes of its
deviation from the neutral position.  One class function per degree of
freedom and side ("LUBA wrist flexion and extension, right", ...): the
published classes of each direction of the degree of freedom, counted from
its anatomical zero (joints.csv), so that the value is the score of the
class the angle lies in, the published score itself.  Every model rates
every motion: the classes count from the joint's neutral position, not
from the model's optimum.

Motions used: wrist flexion, extension, radial and ulnar deviation, elbow
flexion, forearm pronation and supination; the standing scores for "steh",
the sitting ones for the seated models (the forearm rows hold one score
for both).  Pronation and supination count from the forearm's
mid-position, the kernel's zero of that degree of freedom (palms facing
the thighs): the usual neutral of forearm rotation, which the pages read
do not restate.  The elbow's extension side has no class: it scores as the
neutral class.
"""

import os
import xml.etree.ElementTree as ElementTree

from ergonomics.tables import read_rows as _read
from manikins import names
from manikins.posture_models import num

JOINTS = {"wrist": ("GHAR", "GHAL"), "elbow": ("GELR", "GELL")}
MOTIONS = {"wrist": [("flexion", "extension"), ("radial deviation", "ulnar deviation")],
           "elbow": [("flexion", None), ("pronation", "supination")]}
TITLES = {("wrist", "flexion"): "LUBA wrist flexion and extension",
          ("wrist", "radial deviation"): "LUBA wrist radial and ulnar deviation",
          ("elbow", "flexion"): "LUBA elbow flexion (secondary reproduction)",
          ("elbow", "pronation"): "LUBA elbow pronation and supination (secondary reproduction)"}
STANDING = {"steh"}


def classes(rows, joint, motion, posture):
    """[(low, high or None, score)] of one motion, ascending."""
    found = [r for r in rows if r["joint"] == joint and r["motion"] == motion
             and r["posture"] in (posture, "not stated in secondary source")]
    result = sorted((float(r["class_low_deg"]), float(r["class_high_deg"]) if r["class_high_deg"] else None,
                     float(r["score"])) for r in found)
    if not result or result[0][0] != 0.0:
        raise ValueError("luba_classes.csv: %s %s %s: no class from the neutral position" % (joint, motion, posture))
    for (_, high, _), (low, _, _) in zip(result, result[1:]):
        if high != low:
            raise ValueError("luba_classes.csv: %s %s %s: classes leave a gap" % (joint, motion, posture))
    return result


def functions(runtime, model):
    """[(name, dof, neutral degrees, {"+": classes, "-": classes})]."""
    luba = _read(os.path.join(runtime, "data", "sources", "luba_classes.csv"))
    joints = {r["dof"]: r for r in _read(os.path.join(runtime, "data", "sources", "joints.csv"))}
    posture = "standing" if model in STANDING else "sitting"
    result = []
    for joint, pairs in MOTIONS.items():
        for first, second in pairs:
            for side, kernel_joint in zip(("right", "left"), JOINTS[joint]):
                dof = next(d for d, r in joints.items() if r["joint"] == kernel_joint
                           and first in (r["movement"], r["opposite"]))
                row = joints[dof]
                # The kernel side of each motion: the movement named first
                # in joints.csv is the sign's direction.
                sides = {}
                for motion in (first, second):
                    if motion is None:
                        continue
                    positive = (motion == row["movement"]) == (row["sign"] == "+1")
                    sides["+" if positive else "-"] = classes(luba, joint, motion, posture)
                if len({cls[0][2] for cls in sides.values()}) != 1:
                    raise ValueError("%s: the two directions' neutral classes differ" % dof)
                result.append(("%s, %s" % (TITLES[(joint, first)], side), dof, float(row["zero_deg"]), sides))
    return result


def comf_text(entries):
    lines = ["<KORVELModelNode>", '  <VersionInfoNode PATCHLVL="0" REVISION="0" VERSION="0"/>', "  <MDiscomfort>"]
    for name, dof, neutral, sides in entries:
        lines += ["    <MDiscomfort::ClassFunc>",
                  '      <BDiscomfort::Func Name="%s"/>' % name,
                  '      <MDOF Name="%s" NeutralDegrees="%s">' % (dof, num(neutral))]
        for sign in ("+", "-"):
            for low, high, score in sides.get(sign, []):
                to = "" if high is None else ' To="%s"' % num(high)
                lines.append('        <MClass From="%s" Score="%s" Side="%s"%s/>' % (num(low), num(score), sign, to))
        lines += ["      </MDOF>", "    </MDiscomfort::ClassFunc>"]
    lines += ["  </MDiscomfort>", "</KORVELModelNode>"]
    return "\n".join(lines) + "\n"


def probability_models(runtime):
    with open(os.path.join(runtime, "data", "posture_models", "PostureModels"), encoding="utf-8") as f:
        listed = f.read().split()
    result = []
    for model in listed:
        top = ElementTree.parse(os.path.join(runtime, "data", "posture_models", model + ".pm")).getroot()
        if top.find("MForceBasedPostureModel") is None:
            result.append(model)
    return result


def run(runtime):
    summary = []
    for model in probability_models(runtime):
        entries = functions(runtime, model)
        names.write_text(os.path.join(runtime, "data", "discomfort", model + ".comf"), comf_text(entries))
        summary.append("stage 2 (discomfort) %s: %d functions" % (model, len(entries)))
    return summary
