#!/usr/bin/python3
"""Checks the seat stiffness protocol templates.

Regenerates them with make_stiffness_templates into a temporary folder and
compares with the committed files byte for byte, then reads every committed
template with xlrd and checks the first row (KORVEL, title, version), the
single seat identifier anchor and the header cells the stiffness import
addresses from it.  Skipped (77) without python3-xlwt and python3-xlrd.

Usage: check_stiffness_templates.py <repository>
"""

import os
import subprocess
import sys
import tempfile

try:
    import xlrd  # noqa: F401
    import xlwt  # noqa: F401
except ImportError:
    sys.exit(77)

REPO = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.getcwd()
DIR = os.path.join(REPO, "runtime", "korvel_sitzt", "WP3", "KinematicSimulation")
GENERATOR = os.path.join(REPO, "scripts", "data", "make_stiffness_templates")

# file: (title, version, anchor text, kind)
TEMPLATES = {
    "SeatBackStiffnessTemplate_e.xls": ("seat back stiffness measurement", "V1.0", "Seat Identifier", "point"),
    "SeatBackStiffnessTemplate_g.xls": ("seat back stiffness measurement", "V1.0", "Sitzkennung", "point"),
    "SeatCushionStiffnessTemplate_e.xls": ("seat cushion stiffness measurement", "V1.1", "Seat Identifier", "point"),
    "SeatCushionStiffnessTemplate_g.xls": ("seat cushion stiffness measurement", "V1.1", "Sitzkennung", "point"),
    "SeatCushionStiffnessTemplateOrigin.xls": ("seat cushion stiffness measurement", "V1.0", "Seat Identifier", "origin"),
}


def fail(message):
    print(message)
    sys.exit(1)


def main():
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run(["/usr/bin/python3", GENERATOR, tmp], check=True)
        for name in TEMPLATES:
            with open(os.path.join(tmp, name), "rb") as a, open(os.path.join(DIR, name), "rb") as b:
                if a.read() != b.read():
                    fail("%s differs from its regeneration" % name)
    for name, (title, version, anchor, kind) in TEMPLATES.items():
        sheet = xlrd.open_workbook(os.path.join(DIR, name)).sheet_by_index(0)
        if [sheet.cell_value(0, c) for c in range(3)] != ["KORVEL", title, version]:
            fail("%s: first row %r" % (name, sheet.row_values(0)))
        cells = [(r, c) for r in range(sheet.nrows) for c in range(sheet.ncols)
                 if sheet.cell_value(r, c) in ("Seat Identifier", "Sitzkennung")]
        if len(cells) != 1 or sheet.cell_value(*cells[0]) != anchor:
            fail("%s: anchor cells %r" % (name, cells))
        r, c = cells[0]
        if kind == "point":
            # The load row and the first point row lie below the anchor.
            if not sheet.cell_value(r + 10, c) or not sheet.cell_value(r + 11, c + 2):
                fail("%s: load or point header missing" % name)
            if sheet.nrows > r + 12:
                fail("%s: a template holds no measured point" % name)
        else:
            if not sheet.cell_value(r + 5, c + 2) or not sheet.cell_value(r + 10, c + 16):
                fail("%s: reference or load case header missing" % name)
    print("stiffness templates ok")


if __name__ == "__main__":
    main()
