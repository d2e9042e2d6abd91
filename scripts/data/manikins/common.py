"""What every stage of the body generator shares: folders, number format, CSV writing."""

import csv
import io
import os

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))


def find_data_dir(start=REPO, holding=None):
    """The first shared/data folder beside `start` or above it (that holds the
    folder `holding`, where one is named), or None."""
    d = os.path.abspath(start)
    while True:
        candidate = os.path.join(os.path.dirname(d), "shared", "data")
        if os.path.isdir(os.path.join(candidate, holding) if holding else candidate):
            return candidate
        parent = os.path.dirname(d)
        if parent == d:
            return None
        d = parent


def fixed(value, decimals):
    """A float with a fixed number of decimals; a negative zero is written as zero."""
    text = "%.*f" % (decimals, value)
    if text.startswith("-") and float(text) == 0.0:
        text = text[1:]
    return text


def write_csv(path, header, rows):
    """Writes a comma-separated table with LF line ends, quoting only where needed."""
    buffer = io.StringIO()
    writer = csv.writer(buffer, lineterminator="\n")
    writer.writerow(header)
    for row in rows:
        if len(row) != len(header):
            raise ValueError("%s: a row of %d fields under %d columns" % (path, len(row), len(header)))
        writer.writerow(row)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(buffer.getvalue())
