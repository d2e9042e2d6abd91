#!/usr/bin/python3
"""Independent check of a VDA-FS 2.0 file written by vdawriter.

Usage: vdafs_check.py FILE.vdafs FILE.proto [REPORT]
Every line is 80 characters and a line feed; columns 73-80 count 0, 10,
20 ...; every real has the 19/20-character form; the element counts per
kind equal the protocol's counters and the protocol's line count equals
the file's.  Prints the counts as "KIND n" lines (into REPORT when
given); exit 1 on a fault.
"""
import re
import sys

REAL = re.compile(r"^[ -]\d\.\d{12}E[+-]\d{2,3}$")
ROWS = {"POINT": 17, "PSET": 18, "CIRCLE": 20, "CURVE": 21, "SURF": 22, "CONS": 23,
        "FACE": 24, "GROUP": 26}


if len(sys.argv) > 3:
    sys.stdout = open(sys.argv[3], "w")


def fail(msg):
    print("FAULT:", msg)
    sys.exit(1)


def main():
    data = open(sys.argv[1], "rb").read().decode("ascii")
    lines = data.split("\n")
    if lines[-1] != "":
        fail("no final line feed")
    lines = lines[:-1]
    counts = {k: 0 for k in ROWS}
    R = r"(?:[ -]\d\.\d{12}E[+-]\d{2,3}|NAN)"
    number = re.compile(r"^  %s(?:, %s){0,2},?$" % (R, R))
    order = re.compile(r"^   \d+(?:, \d+)?,$")
    facecurve = re.compile(r"^    [A-Z0-9 ]{8}, %s, %s,?$" % (R, R))
    members = re.compile(r"^  (?: [A-Z0-9]+,?)+$")
    element = re.compile(r"^([A-Z0-9 ]{8}) = (\w+) /(.*)$")
    header_end = 0
    if lines and "= HEADER /" in lines[0]:
        n = int(lines[0][:72].split("/")[1])
        header_end = n + 2 if len(lines) > n + 1 and lines[n + 1][:72].rstrip() == "$" else 1
    for i, line in enumerate(lines):
        if len(line) != 80:
            fail("line %d has %d characters" % (i + 1, len(line)))
        if line[72:] != "%08d" % (10 * i):
            fail("line %d numbered %r" % (i + 1, line[72:]))
        if i < header_end:
            continue
        text = line[:72].rstrip()
        if i == len(lines) - 1:
            if not re.match(r"^\S+ = END$", text):
                fail("last line %r is not END" % text)
            continue
        m = element.match(text)
        if m:
            kind = m.group(2)
            if kind not in counts:
                fail("line %d: kind %s" % (i + 1, kind))
            counts[kind] += 1
            if kind in ("POINT", "CIRCLE") and len(re.findall(R, m.group(3))) != 2:
                fail("line %d: reals of %s" % (i + 1, kind))
            continue
        if not (number.match(text) or order.match(text) or facecurve.match(text)
                or members.match(text)):
            fail("line %d: %r" % (i + 1, text))
    proto = open(sys.argv[2]).read().split("\n")
    start = len(proto) - 38
    for kind, row in ROWS.items():
        value = int(proto[start + row - 1][28:38])
        if value != counts[kind]:
            fail("%s: protocol %d, file %d" % (kind, value, counts[kind]))
    if int(proto[start + 35][28:38]) != len(lines):
        fail("line count: protocol %s, file %d" % (proto[start + 35][28:38], len(lines)))
    for kind in ROWS:
        print(kind, counts[kind])


main()
