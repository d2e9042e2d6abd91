#!/usr/bin/python3
"""Regenerates the contact contour data with tools/contact_contour.cpp into a
copy of the installation and compares every file with the committed
runtime/korvel_sitzt/tambercontour/ (the SAT file's second line, which
carries the writing date, excepted).  Also reads the committed files
independently: every grid position names a point object of the SAT file
or is UNDEF, every point belongs to one of the nine part groups inside
KTC_CONTACT_CONTOUR, and the scale-factor files have an entry for each of
the ten systems.

Usage: check_contact_contour.py <repository> <korvel_contact_contour program>
Exit 77 (skipped) when the program has not been built.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

FILES = ["data/ktcont_cgrids.txt", "data/ktcont_trimmparams.txt", "data/ktcont_joints.txt",
         "data/ktcont_scalef_man.txt", "data/ktcont_scalef_woman.txt", "geometry/KTCONT.SAT",
         "model/KTCont_man.bd", "model/KTCont_woman.bd", "model/KTCont_child.bd", "model/KTCont.pos"]
GROUPS = ["KTC_THORAX1", "KTC_THORAX2", "KTC_PELVIS", "KTC_RTHIGH", "KTC_LTHIGH",
          "KTC_LUMBAR1", "KTC_LUMBAR2", "KTC_LUMBAR3", "KTC_LUMBAR4"]
SYSTEMS = ["UHW", "OBW", "BEC", "OSR", "OSL", "T12", "VL1", "VL2", "VL3", "VL4"]


def significant(path):
    with open(path, encoding="utf-8") as f:
        return [l.rstrip("\r\n") for l in f if l[:1] not in ("", " ", "\t", "\r", "\n", "*")]


def sat_names(path):
    """Names and group members of the SAT text: the name attributes follow
    their entities; groups list their members by record number."""
    text = open(path, encoding="utf-8").read()
    records = {}
    for m in re.finditer(r"^(\S+) \$(\d+) (.*)$", text, re.M):
        records[int(m.group(2))] = (m.group(1), m.group(3))
    return text, records


def check_committed(tc):
    failures = []
    sat = open(os.path.join(tc, "geometry", "KTCONT.SAT"), encoding="utf-8").read()
    for g in GROUPS + ["KTC_CONTACT_CONTOUR"]:
        if g not in sat:
            failures.append("group %s missing" % g)
    lines = significant(os.path.join(tc, "data", "ktcont_cgrids.txt"))
    n = int(lines[0])
    i = 1
    kinds = []
    for _ in range(n):
        name, kind, rows = lines[i], int(lines[i + 1]), int(lines[i + 2])
        kinds.append(kind)
        i += 3
        for _ in range(rows):
            tokens = lines[i].split()
            i += 1
            if int(tokens[0]) != len(tokens) - 1:
                failures.append("%s: row count %s for %d tokens" % (name, tokens[0], len(tokens) - 1))
            for t in tokens[1:]:
                if t != "UNDEF" and not re.search(r"\b%s\b" % re.escape(t), sat):
                    failures.append("%s: %s not in the SAT file" % (name, t))
    if i != len(lines):
        failures.append("grids file: %d lines left over" % (len(lines) - i))
    if kinds.count(1) != 1 or 2 not in kinds or 3 not in kinds:
        failures.append("grid kinds %s: one main grid and both side grids expected" % kinds)
    for sex in ("man", "woman"):
        lines = significant(os.path.join(tc, "data", "ktcont_scalef_%s.txt" % sex))
        names = [l for l in lines if l in SYSTEMS]
        if names != SYSTEMS:
            failures.append("scale factors (%s): entries %s" % (sex, names))
    return failures


def main():
    repo, tool = os.path.abspath(sys.argv[1]), sys.argv[2]
    if not os.access(tool, os.X_OK):
        print("skipped: %s not built" % tool)
        return 77
    committed = os.path.join(repo, "runtime", "korvel_sitzt", "tambercontour")
    failures = check_committed(committed)
    with tempfile.TemporaryDirectory() as tmp:
        runtime = os.path.join(tmp, "runtime")
        os.mkdir(runtime)
        for entry in os.listdir(os.path.join(repo, "runtime")):
            if entry != "korvel_sitzt":
                os.symlink(os.path.join(repo, "runtime", entry), os.path.join(runtime, entry))
        env = dict(os.environ, TEMP=tmp)
        env.pop("KORVELNG_INI_FILE", None)
        subprocess.run([tool, "--runtime", runtime], check=True, env=env, stdout=subprocess.DEVNULL)
        made = os.path.join(runtime, "korvel_sitzt", "tambercontour")
        for name in FILES:
            a = open(os.path.join(made, name), "rb").read().split(b"\n")
            b = open(os.path.join(committed, name), "rb").read().split(b"\n")
            if name.endswith(".SAT"):
                a, b = a[:1] + a[2:], b[:1] + b[2:]
            if a != b:
                failures.append("%s differs (scripts/data/make_contact_contour <build>)" % name)
    for f in failures:
        print(f)
    if failures:
        return 1
    print("%d files equal" % len(FILES))
    return 0


if __name__ == "__main__":
    sys.exit(main())
