#!/usr/bin/env python3
"""Reads the reports of the seated reach job and holds them against the
values of the same study computed directly (a JSON file of the test):

    seated_reach_check.py OUTDIR EXPECTED.json

The CSV reports are read with the csv module (fields split at ';'), the HTML
reports with html.parser; every HTML report must hold the same table cells
as its CSV twin.  Prints what disagrees and exits 1, else exits 0."""

import csv
import html.parser
import json
import os
import sys


def read_csv(path):
    with open(path, newline="", encoding="latin-1") as f:
        return [row for row in csv.reader(f, delimiter=";")]


class Tables(html.parser.HTMLParser):
    """The cells of every table row, as text; tags must nest."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows = []
        self.open = []
        self.cell = None

    def handle_starttag(self, tag, attrs):
        if tag in ("meta", "br", "img", "hr"):
            return
        self.open.append(tag)
        if tag == "tr":
            self.rows.append([])
        elif tag in ("td", "th"):
            self.cell = ""

    def handle_endtag(self, tag):
        if not self.open or self.open[-1] != tag:
            raise ValueError("</%s> closes <%s>" % (tag, self.open[-1] if self.open else ""))
        self.open.pop()
        if tag in ("td", "th") and self.rows:
            self.rows[-1].append(self.cell.replace("\xa0", " ").strip())
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def read_html(path):
    parser = Tables()
    with open(path, encoding="latin-1") as f:
        parser.feed(f.read())
    parser.close()
    if parser.open:
        raise ValueError("unclosed <%s>" % parser.open[-1])
    return parser.rows


def agrees(text, value):
    """A report's number text agrees with a value to its two decimals (the
    reports write tiny and huge magnitudes with an exponent)."""
    try:
        return abs(float(text) - value) <= 0.005 + 1e-9 * abs(value)
    except ValueError:
        return False


def main():
    out, expected_file = sys.argv[1], sys.argv[2]
    with open(expected_file) as f:
        expected = json.load(f)
    faults = []

    def report(part, ext):
        return os.path.join(out, "seated_reach_%s.%s" % (part, ext))

    # Every part as CSV and as HTML; the HTML parses and holds the CSV's
    # numbers in the same order.
    for part in ("header", "meas", "restri", "coords", "joints", "comfort"):
        for ext in ("csv", "html"):
            if not os.path.isfile(report(part, ext)):
                faults.append("no report %s" % report(part, ext))
        if faults:
            continue
        try:
            cells = read_html(report(part, "html"))
        except ValueError as e:
            faults.append("%s does not parse: %s" % (report(part, "html"), e))
            continue

        def numbers(rows):
            found = []
            for row in rows:
                for c in row:
                    try:
                        float(c)
                        found.append(c)
                    except ValueError:
                        pass
            return found

        if numbers(cells) != numbers(read_csv(report(part, "csv"))):
            faults.append("%s and its CSV hold different numbers" % part)
    if faults:
        print("\n".join(faults))
        return 1

    def compare(kind, rows, want, first):
        """rows of the CSV whose first field names an entry of want: the
        fields from `first` on must agree with the values (None: empty)."""
        seen = set()
        for row in rows:
            if not row or row[0] not in want or row[0] in seen:
                continue
            seen.add(row[0])
            values = want[row[0]]
            got = row[first:first + len(values)]
            if len(got) != len(values) or not all(
                    c == "" if v is None else agrees(c, v) for c, v in zip(got, values)):
                faults.append("%s %s: report %s, direct %s" % (kind, row[0], got, values))
        missing = sorted(set(want) - seen)
        if missing:
            faults.append("%s missing from the report: %s" % (kind, " ".join(missing[:10])))
        return len(seen)

    joints = compare("joint", read_csv(report("joints", "csv")), expected["joints"], 2)
    # The skeleton points are the coordinate report's first table.
    points = compare("point", read_csv(report("coords", "csv")), expected["points"], 2)
    comfort_rows = [r for r in read_csv(report("comfort", "csv")) if len(r) >= 2 and r[1]]
    got = [r[1] for r in comfort_rows]
    want = expected["comfort"]
    if len(got) != len(want) or not all(agrees(c, v) for c, v in zip(got, want)):
        faults.append("comfort: report %s, direct %s" % (got, expected["comfort"]))
    if joints < 50 or points < 50:
        faults.append("only %d joints and %d points compared" % (joints, points))
    if faults:
        print("\n".join(faults))
        return 1
    print("%d joints, %d points and %d comfort values agree" % (joints, points, len(got)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
