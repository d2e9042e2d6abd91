"""Stage 13: the anthropometric reference library.

From ANSUR II (US Army, measured 2010-2012) the library's family Crew,
region NorthAmerica, year 2010: one body-dimension list file (".bdl") per
selection that the library allows for the crews, below
ngmodel/definition/anthropometric_reference/Crew/NorthAmerica/2010/.

Percentiles are computed from the subjects with numpy's linear
interpolation; the leg length of a subject is its stature minus its sitting
height.  Each selection gives the three lead measures KPH (stature), STL
(sitting height) and TU (waist circumference), and the C++ program
korvel_anthro_reference (tools/) gives a new standard manikin of the sex the
typology of those values (USA, "18-70", 2012) and saves its body measures
with their typology information:

- Medium-<sex>: that sex's medians;
- Absolute-Min<measure>: the women's 5th percentile of the measure, the
  other lead measures at the women's medians; Absolute-Max<measure>: the
  men's 95th percentile and the men's medians.  For the leg length the
  sitting height and waist stay at the median and the body height is the
  median sitting height plus the leg-length bound;
- Length-<body height>-<sitting height>: both bounds as named, taken from
  the sex of the body-height bound (Min: women, Max: men), the waist at
  that sex's median.

The crews have no waist extremes, no maximal corpulence and no children.  A
selection whose ratio STL/KPH lies outside the typology's limits of its sex
(the nation USA of data/anthropometry/typology/<Gender>.nations) is not
written.
"""

import csv
import os
import re
import subprocess

import numpy as np

from manikins import common

TOOL_NAME = "korvel_anthro_reference"
FOLDER = os.path.join("ngmodel", "definition", "anthropometric_reference", "Crew", "NorthAmerica", "2010")
COLUMNS = {"KPH": "stature", "STL": "sittingheight", "TU": "waistcircumference"}


def find_tool(tool=None):
    if tool:
        return os.path.abspath(tool)
    candidate = os.path.join(common.REPO, "build", "tools", TOOL_NAME)
    return candidate if os.path.exists(candidate) else None


def read_subjects(path):
    """KPH, STL, TU and the leg length LEG of every subject, as float arrays (mm)."""
    with open(path, encoding="latin-1", newline="") as f:
        reader = csv.reader(f)
        header = next(reader)
        rows = [r for r in reader if r]
    index = {name: i for i, name in enumerate(header)}
    data = {k: np.array([float(r[index[c]]) for r in rows], dtype=np.float64) for k, c in COLUMNS.items()}
    data["LEG"] = data["KPH"] - data["STL"]
    return data


def ratio_limits(runtime, gender):
    """LowerFactor and UpperFactor of the nation USA for the gender."""
    with open(os.path.join(runtime, "data", "anthropometry", "typology", gender + ".nations")) as f:
        text = f.read()
    m = re.search(r'<MNation Name="USA"[^>]*LowerFactor="([0-9.]+)" UpperFactor="([0-9.]+)"', text)
    return float(m.group(1)), float(m.group(2))


def selections(men, women):
    """(file name, gender, KPH, STL, TU) of every selection the crews allow, in a fixed order."""
    def p(data, key, q):
        return float(np.percentile(data[key], q))

    def med(data, key):
        return p(data, key, 50)

    out = []
    for gender, data in (("Man", men), ("Woman", women)):
        out.append(("Medium-" + gender, gender, med(data, "KPH"), med(data, "STL"), med(data, "TU")))
    for bound, gender, data, q in (("Min", "Woman", women, 5), ("Max", "Man", men, 95)):
        kph, stl, tu = med(data, "KPH"), med(data, "STL"), med(data, "TU")
        out.append(("Absolute-%sBodyHeight" % bound, gender, p(data, "KPH", q), stl, tu))
        out.append(("Absolute-%sSittingHeight" % bound, gender, kph, p(data, "STL", q), tu))
        out.append(("Absolute-%sLegLength" % bound, gender, stl + p(data, "LEG", q), stl, tu))
    for height in ("Min", "Max"):
        gender, data, q = ("Woman", women, 5) if height == "Min" else ("Man", men, 95)
        for sitting, qs in (("Min", 5), ("Max", 95)):
            out.append(("Length-%sBodyHeight-%sSittingHeight" % (height, sitting), gender,
                        p(data, "KPH", q), p(data, "STL", qs), med(data, "TU")))
    return out


def outputs(runtime):
    folder = os.path.join(runtime, FOLDER)
    if not os.path.isdir(folder):
        return []
    return sorted(n for n in os.listdir(folder) if n.endswith(".bdl"))


def run(data_dir, runtime, tool=None):
    program = find_tool(tool)
    if not program or not os.access(program, os.X_OK):
        raise SystemExit("make_manikins: stage 13 needs the built program %s (build the target "
                         "%s or name it with --reference-tool)" % (TOOL_NAME, TOOL_NAME))
    men = read_subjects(os.path.join(data_dir, "ansur2", "ansur2_male.csv"))
    women = read_subjects(os.path.join(data_dir, "ansur2", "ansur2_female.csv"))
    limits = {g: ratio_limits(runtime, g) for g in ("Man", "Woman")}
    folder = os.path.join(runtime, FOLDER)
    for name in outputs(runtime):
        os.remove(os.path.join(folder, name))
    lines, refused = [], []
    for name, gender, kph, stl, tu in selections(men, women):
        kph, stl, tu = (float(common.fixed(v, 1)) for v in (kph, stl, tu))
        lower, upper = limits[gender]
        if not lower <= stl / kph <= upper:
            refused.append("%s (STL/KPH %.4f outside %.4f-%.4f)" % (name, stl / kph, lower, upper))
            continue
        lines.append("%s %s %s %s %s\n" % (os.path.join(FOLDER, name + ".bdl"), gender,
                                          common.fixed(kph, 1), common.fixed(stl, 1), common.fixed(tu, 1)))
    result = subprocess.run([program, "--runtime", os.path.abspath(runtime)], input="".join(lines),
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        raise SystemExit("make_manikins: %s failed (%d): %s" % (TOOL_NAME, result.returncode,
                                                                 result.stderr.strip()))
    summary = ["stage 13 (anthropometric reference): %d selections of Crew/NorthAmerica/2010" % len(lines)]
    summary += ["  " + line.strip() for line in lines]
    summary += ["  not shipped: " + r for r in refused]
    return summary
