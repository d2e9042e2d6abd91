"""Stage 1: the source tables of the standard bodies, from the public surveys.

Reads the ANSUR II public working databases and the CDC 2000 growth charts
and writes, below <runtime>/data/sources/:

  ansur2_base_bodies.csv       every measured ANSUR II dimension of Man and
                               Woman at typology row "322", with its
                               regression, standard deviation and percentiles
  ansur2_child_body.csv        the pooled-median shape scaled to the middle
                               child row's stature
  ansur2_weight_regression.csv weight on (TU, KPH, STL/KPH) per sex
  cdc2000_child_weights.csv    CDC weight- and stature-for-age medians at the
                               child rows' ages
  ansur2_percentile_spreads.csv  standard deviations of the standing landmark
                               heights and their root mean square over the sexes

Row "322" and the regression of every dimension on (KPH, TU, STL) are those
of the typology generator (typology_from_surveys.py), used through its own
functions, so that the base bodies and the typology tables cannot drift
apart.  Sums are exactly rounded (math.fsum) and the output is written with
fixed decimals: the tables are the same on every machine, byte for byte.
"""

import csv
import math
import os

import numpy as np

import typology_from_surveys as typology

from .common import fixed, write_csv

ANSUR = "Gordon et al. 2014, NATICK/TR-15/007 (ANSUR II 2012)"
CDC = "Kuczmarski et al. 2002, Vital Health Stat 11(246) (CDC 2000 growth charts)"
FILES = {"Man": "ansur2_male.csv", "Woman": "ansur2_female.csv"}
SEX_CODES = {"Man": 1, "Woman": 2}  # the CDC tables' Sex column

# The columns of the public files that are not body dimensions.  Weight has
# its own table (ansur2_weight_regression.csv).
NOT_DIMENSIONS = {
    "subjectid", "SubjectId", "weightkg", "Gender", "Date", "Installation", "Component", "Branch",
    "PrimaryMOS", "SubjectsBirthLocation", "SubjectNumericRace", "Ethnicity", "DODRace", "Age",
    "Heightin", "Weightlbs", "WritingPreference",
}

# The kind of a dimension follows the word in its name; these names carry
# none of the words (or a misleading one).
KIND_WORDS = ["circumference", "breadth", "depth", "height", "length", "arc", "reach"]
KIND_OF = {
    "stature": "height",
    "span": "length",
    "sleeveoutseam": "length",
    "tragiontopofhead": "length",
    "thighclearance": "height",
    "earprotrusion": "depth",
    "interscyei": "arc",
    "interscyeii": "arc",
}

# ANSUR II's landmark heights measured standing, and the sitting eye height
# (the eye point has no standing height in the survey).
SPREAD_DIMENSIONS = [
    ("stature", "standing"),
    ("suprasternaleheight", "standing"),
    ("cervicaleheight", "standing"),
    ("acromialheight", "standing"),
    ("axillaheight", "standing"),
    ("chestheight", "standing"),
    ("tenthribheight", "standing"),
    ("waistheightomphalion", "standing"),
    ("iliocristaleheight", "standing"),
    ("trochanterionheight", "standing"),
    ("wristheight", "standing"),
    ("buttockheight", "standing"),
    ("crotchheight", "standing"),
    ("lateralfemoralepicondyleheight", "standing"),
    ("kneeheightmidpatella", "standing"),
    ("tibialheight", "standing"),
    ("lateralmalleolusheight", "standing"),
    ("eyeheightsitting", "sitting"),
]

LEADS = ("KPH", "TU", "STL")
BASE_ROW = "322"
PERCENTILES = [0.5, 5.0, 50.0, 95.0, 99.5]

MM = 3  # decimals of millimetres
SLOPE = 8  # decimals of millimetres per millimetre
KG = 4  # decimals of kilograms


def kind_of(column):
    if column in KIND_OF:
        return KIND_OF[column]
    for word in KIND_WORDS:
        if word in column:
            return "length" if word == "reach" else word
    raise ValueError("no kind for the ANSUR II dimension %r" % column)


def read_survey(path):
    """(dimension names in file order, {name: float array}) of one ANSUR II file.

    Weight is converted from the file's tenths of kilograms to kilograms."""
    with open(path, encoding="latin-1", newline="") as f:
        reader = csv.reader(f)
        header = next(reader)
        rows = [r for r in reader if r]
    columns = {}
    for i, name in enumerate(header):
        if name in NOT_DIMENSIONS and name != "weightkg":
            continue
        values = np.array([float(r[i]) for r in rows], dtype=np.float64)
        if not np.all(values > 0.0):
            raise ValueError("%s: column %s holds a value that is not positive" % (path, name))
        columns[name] = values
    columns["weightkg"] = columns["weightkg"] / 10.0
    dimensions = [name for name in header if name not in NOT_DIMENSIONS]
    return dimensions, columns


def typology_columns(columns):
    """The survey arrays under the typology's measure names."""
    return {kernel: columns[column] for kernel, column in typology.MEASURES}


def sample_sd(x):
    m = typology.mean(x)
    d = x - m
    return math.sqrt(math.fsum(d * d) / (len(x) - 1))


def percentiles(x):
    return [float(v) for v in np.percentile(x, PERCENTILES)]


def affine(means, c):
    """The centred fit c0 + sum ci (xi - mean i) as (intercept, slopes)."""
    slopes = c[1:]
    return c[0] - math.fsum(s * m for s, m in zip(slopes, means)), slopes


def centred_value(means, c, x):
    return c[0] + math.fsum(ci * (v - m) for ci, v, m in zip(c[1:], x, means))


def base_body_rows(gender, dimensions, columns, summary):
    """The rows of one sex: every dimension predicted at typology row "322"."""
    table, _ = typology.adult_table(typology_columns(columns))
    lead = [table[BASE_ROW][name] for name in LEADS]
    kernel_of = {column: kernel for kernel, column in typology.MEASURES}
    lead_columns = [dict(typology.MEASURES)[name] for name in LEADS]
    predictors = [columns[c] for c in lead_columns]
    rows = []
    for name in dimensions:
        y = columns[name]
        if name in lead_columns:
            k = lead_columns.index(name)
            value = lead[k]
            intercept, slopes = 0.0, [1.0 if i == k else 0.0 for i in range(3)]
        else:
            means, c = typology.multiple_regression(predictors, y)
            value = centred_value(means, c, lead)
            intercept, slopes = affine(means, c)
        kernel = kernel_of.get(name, "")
        if kernel and abs(value - table[BASE_ROW][kernel]) > 1e-9:
            raise AssertionError("%s %s: %r differs from the typology's row 322 %r"
                                 % (gender, name, value, table[BASE_ROW][kernel]))
        row = [gender, name, kind_of(name), kernel, str(len(y)), fixed(value, MM), fixed(sample_sd(y), MM)]
        row += [fixed(p, MM) for p in percentiles(y)]
        row += [fixed(intercept, MM)] + [fixed(s, SLOPE) for s in slopes]
        row += [ANSUR, "%s:%s" % (FILES[gender], name)]
        rows.append(row)
    summary.append("%s row %s: KPH %.1f mm, TU %.1f mm, STL %.1f mm" % ((gender, BASE_ROW) + tuple(lead)))
    return rows


BASE_HEADER = ["gender", "dimension", "kind", "measure", "n", "value_mm", "sd_mm", "p0_5_mm", "p5_mm", "p50_mm",
               "p95_mm", "p99_5_mm", "intercept_mm", "per_mm_KPH", "per_mm_TU", "per_mm_STL", "source", "variable"]


def child_rows(data_dir, dimensions, men, women, summary):
    """The pooled-median shape of both sexes scaled to the middle child row's stature."""
    cdc = typology.read_cdc_medians(os.path.join(data_dir, "cdc2000", "statage.csv"))
    children, _ = typology.child_table(typology_columns(men), typology_columns(women), cdc)
    middle = str(typology.CHILD_AGES[len(typology.CHILD_AGES) // 2])
    kph = children[middle]["KPH"]
    kernel_of = {column: kernel for kernel, column in typology.MEASURES}
    pooled_stature = float(np.median(np.concatenate([men["stature"], women["stature"]])))
    rows = []
    for name in dimensions:
        median = float(np.median(np.concatenate([men[name], women[name]])))
        value = kph if name == "stature" else median * kph / pooled_stature
        kernel = kernel_of.get(name, "")
        if kernel and abs(value - children[middle][kernel]) > 1e-9:
            raise AssertionError("Child %s: %r differs from the typology's row %s" % (name, value, middle))
        rows.append(["Child", name, kind_of(name), kernel, fixed(median, MM), fixed(value, MM), ANSUR + "; " + CDC,
                     "%s+%s:%s; statage.csv:M at %s months" % (FILES["Man"], FILES["Woman"], name, middle)])
    summary.append("Child: row %s months, stature %.1f mm = pooled median stature %.1f mm x %.4f"
                   % (middle, kph, pooled_stature, kph / pooled_stature))
    return rows


CHILD_HEADER = ["gender", "dimension", "kind", "measure", "pooled_median_mm", "value_mm", "source", "variable"]


def weight_row(gender, columns, summary):
    """Least squares of weight on (TU, KPH, STL/KPH), the terms of the mass correction."""
    tu, kph, stl = columns["waistcircumference"], columns["stature"], columns["sittingheight"]
    weight = columns["weightkg"]
    predictors = [tu, kph, stl / kph]
    means, c = typology.multiple_regression(predictors, weight)
    residual = weight - (c[0] + sum(ci * (x - m) for ci, x, m in zip(c[1:], predictors, means)))
    deviation = weight - typology.mean(weight)
    ss_res = math.fsum(residual * residual)
    r2 = 1.0 - ss_res / math.fsum(deviation * deviation)
    residual_sd = math.sqrt(ss_res / (len(weight) - 4))
    constant, (c_tu, c_kph, c_ratio) = affine(means, c)
    table, _ = typology.adult_table(typology_columns(columns))
    row322 = table[BASE_ROW]
    at322 = centred_value(means, c, [row322["TU"], row322["KPH"], row322["STL"] / row322["KPH"]])
    summary.append("%s weight = %.4f + %.4f TU/1000 + %.4f KPH/1000 + %.4f STL/KPH (kg, mm); R2 %.4f, "
                   "residual SD %.2f kg, at row 322 %.2f kg"
                   % (gender, constant, 1000.0 * c_tu, 1000.0 * c_kph, c_ratio, r2, residual_sd, at322))
    return [gender, str(len(weight)), fixed(constant, KG), fixed(1000.0 * c_kph, KG), fixed(1000.0 * c_tu, KG),
            fixed(c_ratio, KG), fixed(r2, KG), fixed(residual_sd, KG), fixed(at322, KG), ANSUR,
            "%s:weightkg/10 on waistcircumference, stature, sittingheight/stature" % FILES[gender]]


WEIGHT_HEADER = ["gender", "n", "constant_kg", "kph_kg_per_1000mm", "tu_kg_per_1000mm", "stl_over_kph_kg", "r2",
                 "residual_sd_kg", "weight_322_kg", "source", "variable"]


def read_cdc_m(path):
    """{sex: (ages in months, medians M)} of one CDC 2000 table, in its own unit."""
    result = {1: ([], []), 2: ([], [])}
    with open(path, encoding="utf-8", newline="") as f:
        for r in csv.DictReader(f):
            ages, medians = result[int(r["Sex"])]
            ages.append(float(r["Agemos"]))
            medians.append(float(r["M"]))
    return result


def cdc_rows(data_dir, summary):
    """Weight- and stature-for-age medians of boys and girls at the child rows' ages."""
    stature = typology.read_cdc_medians(os.path.join(data_dir, "cdc2000", "statage.csv"))
    weight = read_cdc_m(os.path.join(data_dir, "cdc2000", "wtage.csv"))
    rows = []
    for months in typology.CHILD_AGES:
        h = [typology.cdc_median(stature, sex, months) for sex in (1, 2)]
        w = [float(np.interp(months, *weight[sex])) for sex in (1, 2)]
        rows.append([str(months), fixed(h[0], MM), fixed(h[1], MM), fixed((h[0] + h[1]) / 2.0, MM),
                     fixed(w[0], KG), fixed(w[1], KG), fixed((w[0] + w[1]) / 2.0, KG), CDC,
                     "statage.csv:M x 10, wtage.csv:M; Sex 1 and 2"])
    summary.append("Child weights: %s kg at %s months, %s kg at %s months"
                   % (rows[0][6], rows[0][0], rows[-1][6], rows[-1][0]))
    return rows


CDC_HEADER = ["age_months", "stature_boys_mm", "stature_girls_mm", "stature_mm", "weight_boys_kg", "weight_girls_kg",
              "weight_kg", "source", "variable"]


def spread_rows(sexes):
    rows = []
    for name, posture in SPREAD_DIMENSIONS:
        sd = [sample_sd(sexes[g][name]) for g in ("Man", "Woman")]
        rms = math.sqrt((sd[0] * sd[0] + sd[1] * sd[1]) / 2.0)
        rows.append([name, posture, fixed(sd[0], MM), fixed(sd[1], MM), fixed(rms, MM), ANSUR,
                     "%s:%s, %s:%s" % (FILES["Man"], name, FILES["Woman"], name)])
    return rows


SPREAD_HEADER = ["dimension", "posture", "sd_man_mm", "sd_woman_mm", "rms_sd_mm", "source", "variable"]

def run(data_dir, runtime_dir):
    """Writes the stage's tables below runtime_dir/data/sources; returns summary lines."""
    out = os.path.join(runtime_dir, "data", "sources")
    summary = []
    sexes, dimensions = {}, None
    for gender, name in FILES.items():
        dims, columns = read_survey(os.path.join(data_dir, "ansur2", name))
        if dimensions is not None and dims != dimensions:
            raise ValueError("the ANSUR II files list different dimensions")
        dimensions, sexes[gender] = dims, columns

    base = []
    for gender in FILES:
        base += base_body_rows(gender, dimensions, sexes[gender], summary)
    write_csv(os.path.join(out, "ansur2_base_bodies.csv"), BASE_HEADER, base)
    write_csv(os.path.join(out, "ansur2_child_body.csv"), CHILD_HEADER,
              child_rows(data_dir, dimensions, sexes["Man"], sexes["Woman"], summary))
    write_csv(os.path.join(out, "ansur2_weight_regression.csv"), WEIGHT_HEADER,
              [weight_row(g, sexes[g], summary) for g in FILES])
    write_csv(os.path.join(out, "cdc2000_child_weights.csv"), CDC_HEADER, cdc_rows(data_dir, summary))
    write_csv(os.path.join(out, "ansur2_percentile_spreads.csv"), SPREAD_HEADER, spread_rows(sexes))
    return summary


OUTPUTS = ["ansur2_base_bodies.csv", "ansur2_child_body.csv", "ansur2_weight_regression.csv",
           "cdc2000_child_weights.csv", "ansur2_percentile_spreads.csv"]
