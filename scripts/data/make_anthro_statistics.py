#!/usr/bin/python3
"""Writes the statistical anthropometry of the installation (runtime/anthrostat/).

Reads only the public data sets in shared/data (ANSUR II 2012, NCD-RisC 2016)
and writes, for the nations the typology tables ship:

  MASSNR                       the numbered measure list (0 KPH, 1 TU, 2 STL, ...)
  NATIONSCOD                   the nation index
  <nation>_<sex>.base          base measures per nation and sex
  <nation>_<sex>.dist          coded normal distributions per age group
  korrel0 ... korrel3          coded correlation tables per age index
  KFGM0597                     the model defaults of the model m0597
  msgtxt.asc                   the message texts (German and English)

The rules are documented in runtime/anthrostat/README.md.  Sums are exactly
rounded (math.fsum), so the output is the same on every machine, byte for byte.

Usage: make_anthro_statistics.py [--data DIR] [--out DIR]
"""

import argparse
import csv
import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from manikins.common import find_data_dir  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Measure number = position.  Kernel measure name, ANSUR II column, kind:
# L lengths and heights, B breadths and depths, U circumferences; posture:
# ESt standing, ESi sitting.
MEASURES = [
    ("KPH", "stature", "L", "ESt"),
    ("TU", "waistcircumference", "U", "ESt"),
    ("STL", "sittingheight", "L", "ESi"),
    ("LKOB", "headbreadth", "B", "ESt"),
    ("LKOT", "headlength", "B", "ESt"),
    ("LSBD", "bideltoidbreadth", "B", "ESt"),
    ("LOAL", "shoulderelbowlength", "L", "ESt"),
    ("LUALHD", "forearmhandlength", "L", "ESt"),
    ("UUAU", "forearmcircumferenceflexed", "U", "ESt"),
    ("LBKB", "chestbreadth", "B", "ESt"),
    ("LBKT", "chestdepth", "B", "ESt"),
    ("LBEB", "hipbreadthsitting", "B", "ESi"),
    ("LHUEB", "hipbreadth", "B", "ESt"),
    ("LKNGSL", "buttockkneelength", "L", "ESi"),
    ("LKNHS", "kneeheightsitting", "L", "ESi"),
    ("LFUH", "lateralmalleolusheight", "L", "ESt"),
    ("LFUL", "footlength", "L", "ESt"),
    ("LFUB", "footbreadthhorizontal", "B", "ESt"),
    ("UOAU", "bicepscircumferenceflexed", "U", "ESt"),
    ("UWADU", "calfcircumference", "U", "ESt"),
    ("UOSU", "thighcircumference", "U", "ESt"),
]

SURVEY_YEAR = 2012
AGE_KEYS = [21041, 21042, 21043, 21044]  # all, young, medium, old
AGE_RANGES = [(18, 70), (18, 29), (30, 49), (50, 200)]
GROWTH_YEARS = range(1960, 1997)

# Nation constant, file stem, ISO code, the typology age groups of the
# nation (men, women): the height factor of each age group is the typology
# tables' (its cohort mean over the ANSUR II mean stature); a nation with one
# group uses it for every age group.  USA is the measured population.
NATIONS = [
    (21401, "germany", "DEU", ["18-70", "18-29", "30-49", "50-70"], ["18-70", "18-29", "30-49", "50-70"]),
    (21402, "japan", "JPN", ["18-70", "18-29", "30-49", "50-70"], ["18-70", "18-29", "30-49", "50-70"]),
    (21403, "korea", "KOR", ["18-70"], ["18-70"]),
    (21404, "usa", "USA", ["18-70"], ["18-70"]),
    (21406, "mexico", "MEX", ["18-70"], ["18-70"]),
    (21408, "france", "FRA", ["18-70"], ["18-70"]),
    (21409, "china", "CHN", ["18-60", "18-25", "26-35", "36-60"], ["18-55", "18-25", "26-35", "36-55"]),
    (21412, "sweden", "SWE", ["18-80", "18-29", "30-49", "50-80"], ["18-80", "18-29", "30-49", "50-80"]),
    (21413, "india", "IND", ["18-70"], ["18-70"]),
]

# The STL/KPH bounds of ANSUR II (0.5 and 99.5 percentiles): men 0.4840 /
# 0.5553, women 0.4893 / 0.5598.  A nation record holds one pair for both
# sexes: the wider one.
RATIO_LOW, RATIO_HIGH = 0.4840, 0.5598

# The coding of the distribution and correlation files (base/codtrans.cpp).
M, C, S, T = 0.5, 2.0, 5.0, 3.0


def codtrans(x):
    a = M * x + C
    if a >= 1.0:
        return 1.0 / a
    if a >= -1.0:
        return a + S
    return a


def invcodtrans(y):
    if y < -1.0:
        return (y - C) / M
    if y > T:
        return (y - S - C) / M
    return (1.0 / y - C) / M


def mean(values):
    return math.fsum(values) / len(values)


def sd(values):
    m = mean(values)
    return math.sqrt(math.fsum((v - m) ** 2 for v in values) / (len(values) - 1))


def pearson(x, y):
    mx, my = mean(x), mean(y)
    dx = [v - mx for v in x]
    dy = [v - my for v in y]
    return math.fsum(a * b for a, b in zip(dx, dy)) / math.sqrt(
        math.fsum(a * a for a in dx) * math.fsum(b * b for b in dy))


def read_ansur(path):
    """[(age, {measure: value})] of the subjects aged 18 and over."""
    with open(path, encoding="latin-1", newline="") as f:
        reader = csv.DictReader(f)
        rows = []
        for r in reader:
            age = int(r["Age"])
            if age >= 18:
                rows.append((age, {m[0]: float(r[m[1]]) for m in MEASURES}))
    return rows


def groups(rows):
    """Per age index the columns of the subjects in its range."""
    out = []
    for low, high in AGE_RANGES:
        sel = [v for a, v in rows if low <= a <= high]
        out.append({m[0]: [s[m[0]] for s in sel] for m in MEASURES})
    return out


def read_ncdrisc(path):
    heights = {}
    with open(path, encoding="utf-8", newline="") as f:
        for r in csv.DictReader(f):
            heights[(r["ISO"], r["Sex"], int(r["Year of birth"]))] = 10.0 * float(r["Mean height (cm)"])
    return heights


def cohort_mean(heights, iso, sex, age_group):
    young, old = (int(v) for v in age_group.split("-"))
    return mean([heights[(iso, sex, y)] for y in range(SURVEY_YEAR - old, SURVEY_YEAR - young + 1)])


def slope(heights, iso, sex):
    xs = list(GROWTH_YEARS)
    ys = [heights[(iso, sex, y)] for y in xs]
    mx, my = mean(xs), mean(ys)
    return math.fsum((x - mx) * (y - my) for x, y in zip(xs, ys)) / math.fsum((x - mx) ** 2 for x in xs)


def num(value):
    return "%.16e" % value


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def massnr_text():
    out = ["! The measures of the statistics: number and kernel name\n", "%d\n" % len(MEASURES)]
    out += ["%d %s\n" % (i, m[0]) for i, m in enumerate(MEASURES)]
    return "".join(out)


def base_text():
    first = [(i, m) for i, m in enumerate(MEASURES) if m[2] != "U"]
    second = [(i, m) for i, m in enumerate(MEASURES) if m[2] == "U"]
    out = ["! Base measures: first group (L lengths, B breadths), second group (U circumferences)\n",
           "%d %d\n" % (len(first), len(second))]
    for _, m in first:
        out.append("%s %s %s\n" % (m[3], m[0], m[2]))
        out.append("- - 0\n" if m[2] == "L" else "- -\n")
    for _, m in second:
        out.append("%s %s %s\n" % (m[3], m[0], m[2]))
        out.append("- - - -\n")
    return "".join(out)


def dist_text(columns, factors, title):
    out = ["! %s: mean and standard deviation in mm per age group (coded)\n" % title,
           "%d\n" % len(AGE_KEYS), " ".join(str(k) for k in AGE_KEYS) + "\n",
           "! distribution type, parameter count, measure blocks\n",
           "0 2 %d\n" % len(MEASURES)]
    for i, m in enumerate(MEASURES):
        out.append("! %s\n%d\n" % (m[0], i))
        values = []
        for g, col in enumerate(columns):
            values += [codtrans(mean(col[m[0]]) * factors[g]), codtrans(sd(col[m[0]]) * factors[g])]
        out.append(" ".join(num(v) for v in values) + "\n")
    return "".join(out)


def korrel_text(men, women, title):
    n = len(MEASURES)
    out = ["! %s: Pearson coefficients, men below and women above the diagonal (coded)\n" % title,
           "%d\n" % n]
    for i, a in enumerate(MEASURES):
        row = []
        for j, b in enumerate(MEASURES):
            if i == j:
                r = 1.0
            elif i > j:
                r = pearson(men[a[0]], men[b[0]])
            else:
                r = pearson(women[a[0]], women[b[0]])
            row.append("\t%e" % codtrans(r))
        out.append("%d\n%s\n" % (i, "".join(row)))
    return "".join(out)


def nations_text(rates):
    out = ["! Nation index: per record the nation, growth type 1, survey year, base-measure files,\n",
           "! correlation flag, count and age indices, correlation prefix, distribution files,\n",
           "! STL/KPH ratio bounds and growth rates of KPH (mm per year, men and women)\n",
           "%d\n" % len(NATIONS)]
    for nation, stem, _, _, _ in NATIONS:
        men, women = rates[stem]
        out.append("! %s\n%d\n" % (stem, nation))
        out.append("1 %d\n" % SURVEY_YEAR)
        out.append("%s_men.base %s_women.base\n" % (stem, stem))
        out.append("1 4 0 1 2 3\nkorrel\n")
        out.append("%s_men.dist %s_women.dist\n" % (stem, stem))
        out.append("%.4e %.4e\n" % (RATIO_LOW, RATIO_HIGH))
        out.append("%.6e %.6e\n" % (men, women))
    return "".join(out)


DEFAULTS = """! Model defaults of the model m0597: -, survey year, -
0 2012 0
! -, percentile range
0.000000E+00 1.000000E-01 9.990000E+01
! age group: 0 all, 1 young, 2 medium, 3 old
0
! model base
m0597
! -
0
"""

MESSAGES = [
    ("KAE_ERR_3035", "Die Verteilungen der Nation k\\u00f6nnen nicht gelesen werden.",
     "The distributions of the nation cannot be read."),
    ("KAE_ERR_5000", "Das Verh\\u00e4ltnis von Sitzh\\u00f6he zu K\\u00f6rperh\\u00f6he ist unplausibel.",
     "The ratio of sitting height to body height is implausible."),
    ("KAE_ERR_5009", "Die fehlenden K\\u00f6rperma\\u00dfe k\\u00f6nnen nicht berechnet werden.",
     "The missing body measures cannot be computed."),
    ("KAE_ERR_5018", "F\\u00fcr diese Altersgruppe gibt es keine Korrelationen.",
     "There are no correlations for this age group."),
    ("KAE_ERR_5036", "Der Perzentilbereich der Modellvorgaben ist ung\\u00fcltig.",
     "The percentile range of the model defaults is not valid."),
    ("KAE_ERR_5115", "Die bekannten K\\u00f6rperma\\u00dfe sind voneinander abh\\u00e4ngig.",
     "The known body measures depend on each other."),
]


def messages_text():
    out = []
    for key, german, english in MESSAGES:
        german = german.encode("ascii").decode("unicode_escape")
        out.append('%s:0"%s":1"%s"\n' % (key, german, english))
    return "".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--data")
    parser.add_argument("--out", default=os.path.join(REPO, "runtime", "anthrostat"))
    args = parser.parse_args()
    data_dir = args.data or find_data_dir()
    if not data_dir or not os.path.isdir(data_dir):
        sys.exit("make_anthro_statistics: no shared/data folder found (use --data)")
    men_rows = read_ansur(os.path.join(data_dir, "ansur2", "ansur2_male.csv"))
    women_rows = read_ansur(os.path.join(data_dir, "ansur2", "ansur2_female.csv"))
    heights = read_ncdrisc(os.path.join(data_dir, "ncdrisc", "NCD_RisC_eLife_2016_height_age18_countries.csv"))
    men, women = groups(men_rows), groups(women_rows)
    # The typology tables scale by the mean stature of all ANSUR II subjects.
    with open(os.path.join(data_dir, "ansur2", "ansur2_male.csv"), encoding="latin-1", newline="") as f:
        h_men = mean([float(r["stature"]) for r in csv.DictReader(f)])
    with open(os.path.join(data_dir, "ansur2", "ansur2_female.csv"), encoding="latin-1", newline="") as f:
        h_women = mean([float(r["stature"]) for r in csv.DictReader(f)])
    out = args.out
    write(os.path.join(out, "MASSNR"), massnr_text())
    rates = {}
    for nation, stem, iso, men_groups, women_groups in NATIONS:
        for sex, columns, ngroups, h, label in (("Men", men, men_groups, h_men, "men"),
                                                ("Women", women, women_groups, h_women, "women")):
            if stem == "usa":
                factors = [1.0] * 4
            else:
                factors = [cohort_mean(heights, iso, sex, g) / h for g in ngroups]
                if len(factors) == 1:
                    factors *= 4
            write(os.path.join(out, "%s_%s.base" % (stem, label)), base_text())
            write(os.path.join(out, "%s_%s.dist" % (stem, label)),
                  dist_text(columns, factors, "%s, %s" % (stem, label)))
        rates[stem] = (slope(heights, iso, "Men"), slope(heights, iso, "Women"))
    for g in range(4):
        write(os.path.join(out, "korrel%d" % g), korrel_text(men[g], women[g], "age index %d" % g))
    write(os.path.join(out, "NATIONSCOD"), nations_text(rates))
    write(os.path.join(out, "KFGM0597"), DEFAULTS)
    write(os.path.join(out, "msgtxt.asc"), messages_text())


if __name__ == "__main__":
    main()
