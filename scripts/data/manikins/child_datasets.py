"""Stage 12: the children's stored body-dimension data sets.

Runs the C++ program korvel_child_datasets (tools/, built with the
project), which loads the installation through the kernel and, for every
nation and age group of the children's typology (USA and Germany, "0-12"),
gives a new standard Child the age of each row of the committed measure
table (24, 30 ... 144 months) through the tables and saves its body
measures.  It writes, in the nation's folder of
data/anthropometry/typology/, one Child0-12-<months>.anthro per row and the
index Child0-12.anthromaster that the kernel reads before it opens one.
Ages between the rows are not written.

The program is found at --tool, else in the repository's build folder.
"""

import glob
import os
import subprocess

from manikins import common

TOOL_NAME = "korvel_child_datasets"
# What this stage writes below data/anthropometry/typology/.
OUTPUT_PATTERNS = ("*/Child*.anthro", "*/Child*.anthromaster")


def find_tool(tool=None):
    """The writer program: `tool` when given, else the build folder's."""
    if tool:
        return os.path.abspath(tool)
    candidate = os.path.join(common.REPO, "build", "tools", TOOL_NAME)
    return candidate if os.path.exists(candidate) else None


def outputs(runtime):
    """The files this stage has written into `runtime`, relative to its typology folder, sorted."""
    root = os.path.join(runtime, "data", "anthropometry", "typology")
    found = []
    for pattern in OUTPUT_PATTERNS:
        found += [os.path.relpath(p, root) for p in glob.glob(os.path.join(root, pattern))]
    return sorted(found)


def run(runtime, tool=None):
    program = find_tool(tool)
    if not program or not os.access(program, os.X_OK):
        raise SystemExit("make_manikins: stage 12 needs the built program %s (build the target "
                         "%s or name it with --tool)" % (TOOL_NAME, TOOL_NAME))
    # Sets of ages no longer in the tables must not stay behind.
    root = os.path.join(runtime, "data", "anthropometry", "typology")
    for name in outputs(runtime):
        os.remove(os.path.join(root, name))
    result = subprocess.run([program, "--runtime", os.path.abspath(runtime)],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        raise SystemExit("make_manikins: %s failed (%d): %s" % (TOOL_NAME, result.returncode,
                                                                 result.stderr.strip()))
    written = outputs(runtime)
    sets = [n for n in written if n.endswith(".anthro")]
    nations = sorted({n.split(os.sep)[0] for n in sets})
    return ["stage 12 (child data sets): %d data sets for %s" % (len(sets), ", ".join(nations))]
