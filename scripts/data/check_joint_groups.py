#!/usr/bin/python3
"""Checks runtime/dbbmotsim/misc/JointGroups.xml: regenerates it with
make_joint_groups from the committed skeletons into a temporary runtime
folder and compares byte for byte, and reads it back with ElementTree: every
group is present, none is empty, and every joint is a joint of each
installed skeleton.

Usage: check_joint_groups.py <source dir>
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

GROUPS = ["SPINE", "NECK", "RIGHT_ARM", "LEFT_ARM", "RIGHT_LEG", "LEFT_LEG", "RIGHT_FINGERS",
          "LEFT_FINGERS"]


def main():
    source = sys.argv[1]
    runtime = os.path.join(source, "runtime")
    committed = os.path.join(runtime, "dbbmotsim", "misc", "JointGroups.xml")
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        os.makedirs(os.path.join(tmp, "model_definition"))
        for body in ("Man", "Woman", "Child"):
            shutil.copy(os.path.join(runtime, "model_definition", body + ".def"),
                        os.path.join(tmp, "model_definition"))
        subprocess.check_call([sys.executable,
                               os.path.join(source, "scripts", "data", "make_joint_groups"), tmp])
        with open(os.path.join(tmp, "dbbmotsim", "misc", "JointGroups.xml"), "rb") as f:
            if f.read() != open(committed, "rb").read():
                failures.append("the committed file differs from the regenerated one")
    skeletons = {}
    for body in ("Man", "Woman", "Child"):
        with open(os.path.join(runtime, "model_definition", body + ".def"), errors="replace") as f:
            skeletons[body] = set(re.findall(r'Joint="([^"]+)"', f.read()))
    top = [c for c in ET.parse(committed).getroot() if c.tag != "VersionInfoNode"][0]
    groups = {g.get("Name"): [j.get("Name") for j in g.findall("JOINT")]
              for g in top.findall("GROUP")}
    if sorted(groups) != sorted(GROUPS):
        failures.append("groups %s" % sorted(groups))
    for name, joints in groups.items():
        if not joints:
            failures.append("group %s is empty" % name)
        for joint in joints:
            for body, names in skeletons.items():
                if joint not in names:
                    failures.append("%s of %s is no joint of %s" % (joint, name, body))
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
