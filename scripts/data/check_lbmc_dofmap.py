#!/usr/bin/python3
"""Regenerates runtime/landmarksbasedmanikincreation/dofmap.csv into a
temporary folder with make_lbmc_dofmap.py and compares it byte for byte with
the committed file.

Usage: check_lbmc_dofmap.py REPOSITORY
"""

import os
import shutil
import subprocess
import sys
import tempfile


def main():
    repo = sys.argv[1]
    runtime = os.path.join(repo, "runtime")
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, "runtime")
        os.makedirs(os.path.join(copy, "landmarksbasedmanikincreation"))
        shutil.copytree(os.path.join(runtime, "data", "sources"), os.path.join(copy, "data", "sources"))
        subprocess.run([sys.executable, os.path.join(repo, "scripts", "data", "make_lbmc_dofmap.py"),
                        "--runtime", copy], check=True)
        name = os.path.join("landmarksbasedmanikincreation", "dofmap.csv")
        made = open(os.path.join(copy, name), "rb").read()
        committed = open(os.path.join(runtime, name), "rb").read()
        if made != committed:
            sys.exit("check_lbmc_dofmap: %s differs from its regeneration" % name)


if __name__ == "__main__":
    main()
