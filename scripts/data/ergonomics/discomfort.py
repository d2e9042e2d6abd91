"""Stage 2: the discomfort definitions of the probability-based posture
models (runtime/data/discomfort/<model>.comf) from the LUBA class scores.

Reads
  runtime/data/sources/luba_classes.csv          class scores (stage 1)
  runtime/data/sources/joints.csv                conventions, the Man's ranges of motion
  runtime/data/posture_models/PostureModels, <model>.pm   the models and their optima

LUBA (Kee & Karwowski 2001) scores each joint motion by classes of its
deviation from the neutral position.  One body-part function per degree of
freedom and side ("LUBA wrist flexion and extension, right", ...): its
constant part is the score of the neutral class (the first); on each side
of the degree of freedom the term F q^e (q the deviation over the Man's
range of motion on that side; no linear part) passes through the score
above the neutral one of the two highest classes the range of motion
reaches, at their representative angles: the middle of a closed class, the
middle between an open class's bound and the limit of motion.  A side that
reaches only one class above the neutral one passes through half its step
at the class bound and the whole step at the representative angle; a side
that reaches none adds nothing.

A degree of freedom enters a model's file only where the model's optimum is
its anatomical zero (LUBA counts from the neutral position, the discomfort
from the model's optimum).  Motions used: wrist flexion, extension, radial
and ulnar deviation, elbow flexion, forearm pronation and supination; the
standing scores for "steh", the sitting ones for the seated models (the
forearm rows hold one score for both).  Pronation and supination count
from the forearm's mid-position, the kernel's zero of that degree of
freedom (palms facing the thighs): the usual neutral of forearm rotation,
which the pages read do not restate.
"""

import math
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


def side_fit(cls, limit):
    """(factor, exponent) of one side: `cls` its classes, `limit` the range of
    motion on that side in degrees (> 0)."""
    neutral = cls[0][2]
    reached = []
    for low, high, score in cls[1:]:
        if low >= limit:
            break
        top = limit if high is None or high > limit else high
        reached.append((low, (low + top) / 2.0, score - neutral))
    if not reached:
        return 0.0, 1.0
    if len(reached) == 1:
        (bound, rep, step), = reached
        points = [(bound / limit, step / 2.0), (rep / limit, step)]
    else:
        points = [(rep / limit, step) for _, rep, step in reached[-2:]]
    (q1, t1), (q2, t2) = points
    exponent = math.log(t2 / t1) / math.log(q2 / q1)
    return t1 / q1 ** exponent, exponent


def model_optima(runtime, model):
    top = ElementTree.parse(os.path.join(runtime, "data", "posture_models", model + ".pm")).getroot()
    return {i.get("Name"): float(i.get("OptAngle")) for i in top.iter("MDOFInfo")}


def functions(runtime, model):
    """[(name, const part, dof, (pos factor, pos exponent), (neg factor, neg exponent))]."""
    luba = _read(os.path.join(runtime, "data", "sources", "luba_classes.csv"))
    joints = {r["dof"]: r for r in _read(os.path.join(runtime, "data", "sources", "joints.csv"))}
    optima = model_optima(runtime, model)
    posture = "standing" if model in STANDING else "sitting"
    result = []
    for joint, pairs in MOTIONS.items():
        for first, second in pairs:
            for side, kernel_joint in zip(("right", "left"), JOINTS[joint]):
                dof = next(d for d, r in joints.items() if r["joint"] == kernel_joint
                           and first in (r["movement"], r["opposite"]))
                row = joints[dof]
                if optima.get(dof) != float(row["zero_deg"]):
                    continue
                # The kernel side of each motion: the movement named first
                # in joints.csv is the sign's direction.
                sides = {}
                for motion in (first, second):
                    if motion is None:
                        continue
                    positive = (motion == row["movement"]) == (row["sign"] == "+1")
                    limit = float(row["upper_man"]) if positive else -float(row["lower_man"])
                    cls = classes(luba, joint, motion, posture)
                    sides["pos" if positive else "neg"] = (side_fit(cls, limit), cls[0][2])
                neutral = {n for _, n in sides.values()}
                if len(neutral) != 1:
                    raise ValueError("%s: the two directions' neutral classes differ" % dof)
                result.append(("%s, %s" % (TITLES[(joint, first)], side), neutral.pop(), dof,
                               sides.get("pos", ((0.0, 1.0), 0))[0], sides.get("neg", ((0.0, 1.0), 0))[0]))
    return result


def comf_text(entries):
    lines = ["<KORVELModelNode>", '  <VersionInfoNode PATCHLVL="0" REVISION="0" VERSION="0"/>', "  <MDiscomfort>"]
    for name, const, dof, (pf, pe), (nf, ne) in entries:
        lines += ['    <MDiscomfort::BodyPartFunc ConstPart="%s">' % num(const),
                  '      <BDiscomfort::Func Name="%s"/>' % name,
                  '      <MDOF Name="%s" NegExpFactor="%s" NegExponent="%s" PosExpFactor="%s" PosExponent="%s" '
                  'RegrCoeff="0"/>' % (dof, num(nf), num(ne), num(pf), num(pe)),
                  "    </MDiscomfort::BodyPartFunc>"]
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
