#!/usr/bin/python3
"""Writes the typology data of the installation from published surveys.

Reads only the public data sets in shared/data (ANSUR II 2012, NCD-RisC 2016,
CDC 2000 growth charts) and writes the model files below
runtime/data/anthropometry/typology/:

  <Gender>.nations, <Gender>.acceleration      for Man, Woman and Child
  <Nation>/<Gender><age group>.typology        one measure table each

The rules are documented in runtime/data/anthropometry/README.md.  All sums
are exactly rounded (math.fsum) and the small linear systems are solved here,
so the output is the same on every machine, byte for byte.

Usage: typology_from_surveys.py [--data DIR] [--out DIR] [--summary]
  --data    the folder holding ansur2/, ncdrisc/ and cdc2000/ (default: the
            first shared/data found beside the repository or above it)
  --out     the anthropometry folder to write into (default: the
            repository's runtime/data/anthropometry)
  --summary print the derived figures (factors, row 322, scale ratios)
"""

import argparse
import csv
import math
import os
import statistics
import sys

import numpy as np

from manikins.common import find_data_dir

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Kernel measure name <- ANSUR II column.  The first three are the leading
# measures.  LKOH (head height) and LHALS (neck length) have no column.
MEASURES = [
    ("KPH", "stature"),
    ("STL", "sittingheight"),
    ("TU", "waistcircumference"),
    ("LKOB", "headbreadth"),
    ("LKOT", "headlength"),
    ("LSBD", "bideltoidbreadth"),
    ("LOAL", "shoulderelbowlength"),
    ("LUALHD", "forearmhandlength"),
    ("UUAU", "forearmcircumferenceflexed"),
    ("LBKB", "chestbreadth"),
    ("LBKT", "chestdepth"),
    ("LBEB", "hipbreadthsitting"),
    ("LHUEB", "hipbreadth"),
    ("LKNGSL", "buttockkneelength"),
    ("LKNHS", "kneeheightsitting"),
    ("LFUH", "lateralmalleolusheight"),
    ("LFUL", "footlength"),
    ("LFUB", "footbreadthhorizontal"),
    ("UOAU", "bicepscircumferenceflexed"),
    ("UWADU", "calfcircumference"),
    ("UOSU", "thighcircumference"),
]

# Lengths and heights follow secular growth; breadths and circumferences do
# not.  KPH must be scalable: the virtual classes beyond the outer body
# heights are built by scaling the scalable measures.
SCALABLE = {"KPH", "STL", "LOAL", "LUALHD", "LKNGSL", "LKNHS", "LFUH", "LFUL"}

KPH_PERCENTILES = [5.0, 25.0, 50.0, 75.0, 95.0]
Z95 = statistics.NormalDist().inv_cdf(0.95)
CLASS_Z = [-Z95, 0.0, Z95]

SURVEY_YEAR = 2012  # end of the ANSUR II measurements

# Nations of the nation table with their age groups (men, women) and the
# ISO code of their NCD-RisC rows.  USA is the measured population itself.
NATIONS = [
    ("Germany", "DEU", ["18-70", "18-29", "30-49", "50-70"], ["18-70", "18-29", "30-49", "50-70"]),
    ("Japan", "JPN", ["18-70", "18-29", "30-49", "50-70"], ["18-70", "18-29", "30-49", "50-70"]),
    ("Corea", "KOR", ["18-70"], ["18-70"]),
    ("USA", "USA", ["18-70"], ["18-70"]),
    ("Mexico", "MEX", ["18-70"], ["18-70"]),
    ("France", "FRA", ["18-70"], ["18-70"]),
    ("China", "CHN", ["18-60", "18-25", "26-35", "36-60"], ["18-55", "18-25", "26-35", "36-55"]),
    ("Sweden", "SWE", ["18-80", "18-29", "30-49", "50-80"], ["18-80", "18-29", "30-49", "50-80"]),
    ("India", "IND", ["18-70"], ["18-70"]),
]

CHILD_AGES = list(range(24, 145, 6))  # months
CHILD_AGE_GROUP = "0-12"
CHILD_NATIONS = ["Germany", "USA"]
CHILD_REFERENCE_BIRTH_YEAR = 1996  # the latest adult cohort of NCD-RisC


def mean(values):
    return math.fsum(values) / len(values)


def read_ansur(path):
    """The survey columns of MEASURES as float arrays (millimetres)."""
    with open(path, encoding="latin-1", newline="") as f:
        reader = csv.reader(f)
        header = next(reader)
        rows = [r for r in reader if r]
    index = {name: i for i, name in enumerate(header)}
    return {
        kernel: np.array([float(r[index[column]]) for r in rows], dtype=np.float64)
        for kernel, column in MEASURES
    }


def simple_regression(x, y):
    """Intercept, slope and residual standard deviation (n - 2) of y on x."""
    mx, my = mean(x), mean(y)
    dx, dy = x - mx, y - my
    slope = math.fsum(dx * dy) / math.fsum(dx * dx)
    intercept = my - slope * mx
    residual = y - (intercept + slope * x)
    sd = math.sqrt(math.fsum(residual * residual) / (len(x) - 2))
    return intercept, slope, sd


def solve(a, b):
    """Gaussian elimination with partial pivoting on small lists."""
    n = len(b)
    m = [list(row) + [rhs] for row, rhs in zip(a, b)]
    for c in range(n):
        p = max(range(c, n), key=lambda r: abs(m[r][c]))
        m[c], m[p] = m[p], m[c]
        for r in range(c + 1, n):
            f = m[r][c] / m[c][c]
            for k in range(c, n + 1):
                m[r][k] -= f * m[c][k]
    x = [0.0] * n
    for r in reversed(range(n)):
        x[r] = (m[r][n] - math.fsum(m[r][k] * x[k] for k in range(r + 1, n))) / m[r][r]
    return x


def multiple_regression(predictors, y):
    """Least-squares y = c0 + sum ci * (xi - mean xi): (means, c)."""
    means = [mean(x) for x in predictors]
    centred = [x - m for x, m in zip(predictors, means)]
    my = mean(y)
    dy = y - my
    normal = [[math.fsum(a * b) for b in centred] for a in centred]
    rhs = [math.fsum(a * dy) for a in centred]
    return means, [my] + solve(normal, rhs)


def adult_table(data):
    """The 45 rows "111" to "533" of one sex, and the STL/KPH limits."""
    kph = data["KPH"]
    kph_classes = [float(v) for v in np.percentile(kph, KPH_PERCENTILES)]
    tu_fit = simple_regression(kph, data["TU"])
    stl_fit = simple_regression(kph, data["STL"])
    predictors = [kph, data["TU"], data["STL"]]
    fits = {
        name: multiple_regression(predictors, data[name])
        for name, _ in MEASURES
        if name not in ("KPH", "TU", "STL")
    }
    table = {}
    for k, h in enumerate(kph_classes, 1):
        for t, zt in enumerate(CLASS_Z, 1):
            tu = tu_fit[0] + tu_fit[1] * h + zt * tu_fit[2]
            for s, zs in enumerate(CLASS_Z, 1):
                stl = stl_fit[0] + stl_fit[1] * h + zs * stl_fit[2]
                row = {"KPH": h, "TU": tu, "STL": stl}
                lead = [h, tu, stl]
                for name, (means, c) in fits.items():
                    row[name] = c[0] + math.fsum(ci * (v - m) for ci, v, m in zip(c[1:], lead, means))
                table["%d%d%d" % (k, t, s)] = row
    ratio = data["STL"] / kph
    lower, upper = (round(float(v), 4) for v in np.percentile(ratio, [0.5, 99.5]))
    return table, (lower, upper)


def read_ncdrisc(path):
    """{(ISO, sex, birth year): mean height in mm}."""
    heights = {}
    with open(path, encoding="utf-8", newline="") as f:
        reader = csv.DictReader(f)
        for r in reader:
            heights[(r["ISO"], r["Sex"], int(r["Year of birth"]))] = 10.0 * float(r["Mean height (cm)"])
    return heights


def cohort_mean(heights, iso, sex, age_group):
    """Mean of the birth-year means of the cohorts aged `age_group` in the survey year."""
    young, old = (int(v) for v in age_group.split("-"))
    years = range(SURVEY_YEAR - old, SURVEY_YEAR - young + 1)
    return mean([heights[(iso, sex, y)] for y in years])


def read_cdc_medians(path):
    """{sex: (ages, medians in mm)} of the stature-for-age table."""
    result = {1: ([], []), 2: ([], [])}
    with open(path, encoding="utf-8", newline="") as f:
        for r in csv.DictReader(f):
            ages, medians = result[int(r["Sex"])]
            ages.append(float(r["Agemos"]))
            medians.append(10.0 * float(r["M"]))
    return result


def cdc_median(table, sex, months):
    """The median stature at an age in months, linear between the table's ages."""
    ages, medians = table[sex]
    return float(np.interp(months, ages, medians))


def child_table(men, women, cdc):
    pooled = {name: np.concatenate([men[name], women[name]]) for name, _ in MEASURES}
    medians = {name: float(np.median(v)) for name, v in pooled.items()}
    table = {}
    for months in CHILD_AGES:
        kph = (cdc_median(cdc, 1, months) + cdc_median(cdc, 2, months)) / 2.0
        row = {"KPH": kph}
        for name, _ in MEASURES:
            if name != "KPH":
                row[name] = medians[name] * kph / medians["KPH"]
        table[str(months)] = row
    ratio = pooled["STL"] / pooled["KPH"]
    limits = tuple(round(float(v), 4) for v in np.percentile(ratio, [0.5, 99.5]))
    return table, limits


def scaled(table, factor):
    return {code: {name: v * factor for name, v in row.items()} for code, row in table.items()}


# ---------------------------------------------------------------- writing

HEAD = '<KORVELModelNode>\n  <VersionInfoNode PATCHLVL="0" REVISION="0" VERSION="0"/>\n'
TAIL = "</KORVELModelNode>\n"


def fmt(value):
    return repr(float(value))


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def nations_text(entries):
    """entries: [(nation, [age groups], (lower, upper))]."""
    out = [HEAD, "  <BTypologyNations>\n"]
    for nation, groups, (lower, upper) in entries:
        out.append(
            '    <MNation Name="%s" StartYear="%d" EndYear="%d" RefYear="%d" LowerFactor="%.4f" '
            'UpperFactor="%.4f" AccelerationType="none">\n'
            % (nation, SURVEY_YEAR, SURVEY_YEAR, SURVEY_YEAR, lower, upper)
        )
        for g in groups:
            out.append('      <MAgeGroup Name="%s"/>\n' % g)
        out.append("    </MNation>\n")
    out += ["  </BTypologyNations>\n", TAIL]
    return "".join(out)


def acceleration_text():
    out = [HEAD, "  <BScalableMeasures>\n"]
    for name, _ in MEASURES:
        out.append('    <MMeasure Name="%s" Acceleration="%s"/>\n' % (name, "yes" if name in SCALABLE else "no"))
    out += ["  </BScalableMeasures>\n", TAIL]
    return "".join(out)


def table_text(table, codes):
    out = [HEAD, "  <BTypologyTable>\n"]
    for code in codes:
        out.append('    <MType Code="%s">\n' % code)
        for name, _ in MEASURES:
            out.append('      <MMeasure Name="%s" Value="%s"/>\n' % (name, fmt(table[code][name])))
        out.append("    </MType>\n")
    out += ["  </BTypologyTable>\n", TAIL]
    return "".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--data")
    parser.add_argument("--out", default=os.path.join(REPO, "runtime", "data", "anthropometry"))
    parser.add_argument("--summary", action="store_true")
    args = parser.parse_args()
    data_dir = args.data or find_data_dir()
    if not data_dir or not os.path.isdir(data_dir):
        sys.exit("typology_from_surveys: no shared/data folder found (use --data)")

    men = read_ansur(os.path.join(data_dir, "ansur2", "ansur2_male.csv"))
    women = read_ansur(os.path.join(data_dir, "ansur2", "ansur2_female.csv"))
    heights = read_ncdrisc(os.path.join(data_dir, "ncdrisc", "NCD_RisC_eLife_2016_height_age18_countries.csv"))
    cdc = read_cdc_medians(os.path.join(data_dir, "cdc2000", "statage.csv"))

    out = os.path.join(args.out, "typology")
    adult_codes = ["%d%d%d" % (k, t, s) for k in range(1, 6) for t in range(1, 4) for s in range(1, 4)]
    summary = []
    for gender, data, sex, column in (("Man", men, "Men", 2), ("Woman", women, "Women", 3)):
        usa, limits = adult_table(data)
        h_ansur = mean(data["KPH"])
        summary.append("%s: ANSUR II mean stature %.1f mm, STL/KPH limits %s / %s, row 322 KPH %.1f STL %.1f TU %.1f"
                       % (gender, h_ansur, limits[0], limits[1], usa["322"]["KPH"], usa["322"]["STL"], usa["322"]["TU"]))
        entries = []
        for entry in NATIONS:
            nation, iso, groups = entry[0], entry[1], entry[column]
            entries.append((nation, groups, limits))
            for g in groups:
                if nation == "USA":
                    table = usa
                else:
                    factor = cohort_mean(heights, iso, sex, g) / h_ansur
                    table = scaled(usa, factor)
                    summary.append("  %s %s %s: H/H_ANSUR = %.4f" % (gender, nation, g, factor))
                write(os.path.join(out, nation, gender + g + ".typology"), table_text(table, adult_codes))
        write(os.path.join(out, gender + ".nations"), nations_text(entries))
        write(os.path.join(out, gender + ".acceleration"), acceleration_text())

    children, child_limits = child_table(men, women, cdc)
    child_codes = [str(m) for m in CHILD_AGES]
    y = CHILD_REFERENCE_BIRTH_YEAR
    germany = (heights[("DEU", "Men", y)] + heights[("DEU", "Women", y)]) / 2.0
    usa = (heights[("USA", "Men", y)] + heights[("USA", "Women", y)]) / 2.0
    ratio = germany / usa
    summary.append("Child: STL/KPH limits %s / %s, Germany/USA adult stature (born %d) %.4f"
                   % (child_limits[0], child_limits[1], y, ratio))
    write(os.path.join(out, "USA", "Child" + CHILD_AGE_GROUP + ".typology"), table_text(children, child_codes))
    write(os.path.join(out, "Germany", "Child" + CHILD_AGE_GROUP + ".typology"),
          table_text(scaled(children, ratio), child_codes))
    write(os.path.join(out, "Child.nations"),
          nations_text([(n, [CHILD_AGE_GROUP], child_limits) for n in CHILD_NATIONS]))
    write(os.path.join(out, "Child.acceleration"), acceleration_text())
    if args.summary:
        print("\n".join(summary))


if __name__ == "__main__":
    main()
