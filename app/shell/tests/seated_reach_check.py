#!/usr/bin/env python3
"""Reads the reports of the seated reach job and holds them against the
values of the same study computed directly (a JSON file of the test):

    seated_reach_check.py OUTDIR EXPECTED.json

The CSV reports are read with the csv module (fields split at ';'), the HTML
reports with html.parser; every HTML report must hold the same table cells
as its CSV twin, and the titles, headings and row labels the reports take
from the dialog must have text.  Prints what disagrees and exits 1, else
exits 0."""

import csv
import html.parser
import json
import os
import sys


def read_csv(path):
    with open(path, newline="", encoding="latin-1") as f:
        return [row for row in csv.reader(f, delimiter=";")]


# Elements whose start ends an open paragraph (HTML leaves out </P> before
# them and before the end of the enclosing element).
BLOCKS = ("p", "table", "h1", "h2", "h3", "h4", "h5", "h6", "div", "pre", "ul", "ol")


class Tables(html.parser.HTMLParser):
    """The cells of every table row, as text, and the <H1> titles; tags must
    nest (apart from the end of a paragraph, which HTML may leave out)."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows = []
        # Per row: (tag, text as written) of each cell; "&nbsp;" reads as
        # "\xa0", the writers' mark of a cell without text.
        self.raw = []
        self.titles = []
        self.open = []
        self.cell = None
        self.title = None

    def handle_starttag(self, tag, attrs):
        if tag in ("meta", "br", "img", "hr"):
            return
        if tag in BLOCKS and self.open and self.open[-1] == "p":
            self.open.pop()
        self.open.append(tag)
        if tag == "tr":
            self.rows.append([])
            self.raw.append([])
        elif tag in ("td", "th"):
            self.cell = ""
        elif tag == "h1":
            self.title = ""

    def handle_endtag(self, tag):
        if tag != "p" and self.open and self.open[-1] == "p":
            self.open.pop()
        if not self.open or self.open[-1] != tag:
            raise ValueError("</%s> closes <%s>" % (tag, self.open[-1] if self.open else ""))
        self.open.pop()
        if tag in ("td", "th") and self.rows:
            self.rows[-1].append(self.cell.replace("\xa0", " ").strip())
            self.raw[-1].append((tag, self.cell))
            self.cell = None
        elif tag == "h1":
            self.titles.append(self.title.strip())
            self.title = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data
        if self.title is not None:
            self.title += data


def parse_html(path):
    parser = Tables()
    with open(path, encoding="latin-1") as f:
        parser.feed(f.read())
    parser.close()
    if parser.open:
        raise ValueError("unclosed <%s>" % parser.open[-1])
    return parser


def label_faults(part, page, csv_rows):
    """Texts that the report takes from the dialog and that are empty: the
    report's title (the first line of the CSV, the first <H1>), a table
    heading written without text, and a table row whose first cell, its
    label, is empty while the row holds values."""
    faults = []
    if not page.titles or not page.titles[0]:
        faults.append("%s: the report has no title" % part)
    elif not csv_rows or csv_rows[0] != [page.titles[0]]:
        faults.append("%s: the CSV does not begin with the title %r" % (part, page.titles[0]))
    for row in page.raw:
        if any(tag == "th" and text == "\xa0" for tag, text in row):
            faults.append("%s: a heading without text in %s" % (part, [t for _, t in row]))
        cells = [text.replace("\xa0", " ").strip() for tag, text in row if tag == "td"]
        # The body dimensions are named by the kernel's individual names of
        # the measures, not by the dialog; the installation gives none.
        if part != "meas" and cells and not cells[0] and any(cells[1:]):
            faults.append("%s: a row without its label: %s" % (part, cells))
    return faults


def number(text):
    try:
        float(text)
        return True
    except ValueError:
        return False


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
        missing = [report(part, ext) for ext in ("csv", "html")
                   if not os.path.isfile(report(part, ext))]
        if missing:
            faults.extend("no report %s" % m for m in missing)
            continue
        try:
            page = parse_html(report(part, "html"))
        except ValueError as e:
            faults.append("%s does not parse: %s" % (report(part, "html"), e))
            continue
        cells = page.rows
        faults.extend(label_faults(part, page, read_csv(report(part, "csv"))))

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
    # The value rows (the heading row names the columns).
    # A value the study could not compute (null) reads "no data".
    comfort_rows = [r for r in read_csv(report("comfort", "csv"))
                    if len(r) >= 2 and (number(r[1]) or r[1] == "no data")]
    got = [r[1] for r in comfort_rows]
    want = expected["comfort"]
    if len(got) != len(want) or not all(
            c == "no data" if v is None else agrees(c, v) for c, v in zip(got, want)):
        faults.append("comfort: report %s, direct %s" % (got, expected["comfort"]))
    # After the record's eleven rows, the joint motions by the kernel's names.
    names = [r[0] for r in comfort_rows][11:]
    if names != expected["comfort_further"]:
        faults.append("comfort rows: report %s, direct %s" % (names, expected["comfort_further"]))
    if joints < 50 or points < 50:
        faults.append("only %d joints and %d points compared" % (joints, points))
    if faults:
        print("\n".join(faults))
        return 1
    print("%d joints, %d points and %d comfort values agree" % (joints, points, len(got)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
