"""Stage 1: the published tables from the public data sets, copied into the
installation's source tables.

Reads (shared/data/)
  luba_discomfort/luba_wrist_table43-2.csv     LUBA wrist classes (read directly)
  luba_discomfort/luba_elbow_secondary.csv     LUBA elbow classes (secondary reproduction)
  joint_strength/anderson2007_table3_mean.csv  Anderson et al. 2007, Table 3 (means)
and writes
  runtime/data/sources/luba_classes.csv
  runtime/data/sources/anderson2007_strength.csv

Every row and value is kept as the data set gives it (the texts of the
numbers are not rewritten); only the columns the later stages read, with
status and source, are copied.
"""

import csv
import os

from manikins import common

LUBA_FILES = ["luba_wrist_table43-2.csv", "luba_elbow_secondary.csv"]
LUBA_HEADER = ["joint", "motion", "class_low_deg", "class_high_deg", "posture", "score", "status", "source"]
STRENGTH_FILE = "anderson2007_table3_mean.csv"
STRENGTH_HEADER = ["joint", "direction", "direction_anatomical", "sex", "age_group_years", "parameter", "value",
                   "unit", "source"]


def read_rows(path):
    with open(path, encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f))


def run(data_dir, runtime):
    sources = os.path.join(runtime, "data", "sources")
    luba = []
    for name in LUBA_FILES:
        for r in read_rows(os.path.join(data_dir, "luba_discomfort", name)):
            if r["unit_of_class"] != "deg from neutral":
                raise ValueError("%s: a class not in degrees from neutral" % name)
            luba.append([r["joint"], r["motion"], r["class_low"], r["class_high"], r["posture"],
                         r["relative_discomfort_score"], r["status"], r["source"]])
    common.write_csv(os.path.join(sources, "luba_classes.csv"), LUBA_HEADER, luba)
    strength = []
    for r in read_rows(os.path.join(data_dir, "joint_strength", STRENGTH_FILE)):
        if r["statistic"] != "mean":
            raise ValueError("%s: a row that is not a mean" % STRENGTH_FILE)
        strength.append([r["joint"], r["direction"], r["direction_anatomical"], r["sex"], r["age_group_years"],
                         r["parameter"], r["value"], r["unit"], r["source"]])
    common.write_csv(os.path.join(sources, "anderson2007_strength.csv"), STRENGTH_HEADER, strength)
    return ["stage 1 (tables): %d LUBA classes, %d strength coefficients" % (len(luba), len(strength))]
