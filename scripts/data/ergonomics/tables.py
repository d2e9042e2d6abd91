"""Stage 1: the published tables from the public data sets, copied into the
installation's source tables.

Reads (shared/data/)
  luba_discomfort/luba_wrist_table43-2.csv     LUBA wrist classes (read directly)
  luba_discomfort/luba_elbow_secondary.csv     LUBA elbow classes (secondary reproduction)
  joint_strength/anderson2007_table3_mean.csv  Anderson et al. 2007, Table 3 (means)
  driving_posture_angles/porter_gyi_1998_tables_2_7.csv
                                               Porter & Gyi 1998, Tables 2 and 7 (secondary)
  standing_zones_iso11226/iso11226_en1005-4_zones_bijanzadeh2020_table2.csv
                                               ISO 11226 / EN 1005-4 zones, Bijanzadeh et al. 2020
and writes
  runtime/data/sources/luba_classes.csv
  runtime/data/sources/anderson2007_strength.csv
  runtime/data/sources/posture_model_sources.csv  (read by the body
      generator's posture-model stage, make_manikins --stage 6)

Every row and value is kept as the data set gives it (the texts of the
numbers are not rewritten); only the columns the later stages read, with
status and source, are copied.  posture_model_sources.csv also lists the
figures that still wait for a source (PENDING), with empty values.
"""

import csv
import os
import re

from manikins import common

LUBA_FILES = ["luba_wrist_table43-2.csv", "luba_elbow_secondary.csv"]
LUBA_HEADER = ["joint", "motion", "class_low_deg", "class_high_deg", "posture", "score", "status", "source"]
STRENGTH_FILE = "anderson2007_table3_mean.csv"
STRENGTH_HEADER = ["joint", "direction", "direction_anatomical", "sex", "age_group_years", "parameter", "value",
                   "unit", "source"]


def read_rows(path):
    with open(path, encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f))


POSTURE_HEADER = ["set", "source_angle", "lower_deg", "upper_deg", "optimum_deg", "source", "table", "status"]
DRIVING_FILE = os.path.join("driving_posture_angles", "porter_gyi_1998_tables_2_7.csv")
STANDING_FILE = os.path.join("standing_zones_iso11226", "iso11226_en1005-4_zones_bijanzadeh2020_table2.csv")
# Model "auto": the data set's quantity -> the angle map's source angle, for
# the rows of Porter & Gyi's own drivers (not the earlier recommendations the
# paper compares them with).
DRIVING = {"trunk-thigh (hip) angle": "trunk_thigh", "knee angle": "knee", "foot-calf (ankle) angle": "ankle",
           "elbow angle": "elbow", "torso (back) angle": "torso"}
# Model "steh": (body region, measure) -> source angle; the neutral zone,
# optimum at the upright zero.  The back curvature has no degree of
# freedom of its own (the thoracic and lumbar inclinations are mapped).
STANDING = {("head", "sagittal tilt"): "head_tilt", ("head", "lateral tilt"): "head_lateral",
            ("cervical spine", "flexion/extension"): "neck_flexion",
            ("cervical spine", "lateral flexion"): "neck_lateral",
            ("torso", "trunk inclination"): "trunk_inclination",
            ("thoracic spine", "flexion/extension"): "thoracic_flexion",
            ("thoracic spine", "lateral flexion"): "thoracic_lateral"}
# Zones of STANDING that "auto" takes as well: a driver's head in space.  The
# zone bounds the head's inclination whatever the trunk does, and a driver
# holds his head without support: the seat back carries the trunk, not the
# head.  "auto" reads it as it reads Porter & Gyi's ranges, the mid-point its
# optimum (a standing body's optimum is the upright zero).
DRIVING_FROM_STANDING = ["head_tilt"]
STATUS = {"secondary_unverified": "secondary reproduction, unverified (secondary_unverified)",
          "read_directly": "a reproduction of the standards' limits, read directly (read_directly)"}
# Figures searched for and not reached: (sets, source angles, source, table, status).
_SEATED = ["trunk_thigh", "knee", "ankle", "elbow"]
PENDING = [
    (["auto"], _SEATED, "Schmidt S., Amereller M., Franz M., Kaiser R., Schwirtz A. 2014, A literature review on "
     "optimum and preferred joint angles in automotive sitting posture, Applied Ergonomics 45:247-260", "Table 1",
     "not reached: only the first page of a copy was readable"),
    (["h30_250", "h30_350"], _SEATED, "Peng J., Wang X., Denninger L. 2018, Effects of anthropometric variables "
     "and seat height on automobile drivers' preferred posture with the presence of the clutch, Human Factors "
     "60(2):172-190 (HAL hal-01737148)", "imposed seat height {h} mm",
     "not reached: only the title and abstract were readable"),
    (["0g"], _SEATED, "NASA-STD-3000 Man-Systems Integration Standards Vol. I, neutral body posture; Mount F.E., "
     "Whitmore M., Stealey S.L. 2003, NASA/TM-2003-104805", "3.3.4.3",
     "not reached: the figure and the memorandum's tables were not readable"),
]


def posture_rows(data_dir):
    """The rows of posture_model_sources.csv: published figures, then pending ones."""
    rows = []
    found = set()
    for r in read_rows(os.path.join(data_dir, DRIVING_FILE)):
        if r["quantity"] not in DRIVING or not r["study"].startswith("Porter & Gyi 1998"):
            continue
        angle = DRIVING[r["quantity"]]
        if angle in found or r["unit"] != "deg":
            raise ValueError("%s: %s twice or not in degrees" % (DRIVING_FILE, r["quantity"]))
        found.add(angle)
        table = re.search(r"Table \d+", r["source"])
        rows.append(["auto", angle, r["value_min"], r["value_max"], "", r["source"],
                     table.group(0) if table else "", STATUS[r["status"]]])
    for r in read_rows(os.path.join(data_dir, STANDING_FILE)):
        angle = STANDING.get((r["body_region"], r["measure"]))
        if angle is None or r["zone"] != "neutral":
            continue
        if angle in found or r["unit"] != "deg":
            raise ValueError("%s: %s %s twice or not in degrees" % (STANDING_FILE, r["body_region"], r["measure"]))
        found.add(angle)
        rows.append(["steh", angle, r["lower_bound"], r["upper_bound"], "0", r["source"], "Table 2, neutral zone",
                     STATUS[r["status"]]])
        if angle in DRIVING_FROM_STANDING:
            # Read as every range of "auto" is: its mid-point the optimum.
            rows.append(["auto", angle, r["lower_bound"], r["upper_bound"], "", r["source"], "Table 2, neutral zone",
                         STATUS[r["status"]]])
    missing = (set(DRIVING.values()) | set(STANDING.values())) - found
    if missing:
        raise ValueError("posture sources: no published row for %s" % ", ".join(sorted(missing)))
    for sets, angles, source, table, status in PENDING:
        for name in sets:
            height = name.rpartition("_")[2]
            for angle in angles:
                rows.append([name, angle, "", "", "", source, table.format(h=height), status])
    return rows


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
    posture = posture_rows(data_dir)
    common.write_csv(os.path.join(sources, "posture_model_sources.csv"), POSTURE_HEADER, posture)
    return ["stage 1 (tables): %d LUBA classes, %d strength coefficients, %d posture-model figures (%d published)"
            % (len(luba), len(strength), len(posture), sum(1 for r in posture if r[2]))]
