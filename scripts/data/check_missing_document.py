#!/usr/bin/python3
"""Checks the documents shown in place of a missing manual: regenerates them
into a temporary folder and compares them with the committed files byte for
byte, and reads each committed file's structure (a PDF of one page whose
title names the missing document).  Skipped (77) without pdflatex.

Usage: check_missing_document.py <repository>
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import zlib

REPO = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.getcwd()
GENERATOR = os.path.join(REPO, "scripts", "data", "make_missing_document")
TITLES = {"english": b"Document not installed", "deutsch": b"Dokument nicht installiert"}


def main():
    if not shutil.which("pdflatex"):
        print("pdflatex not found")
        return 77
    failures = []
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([sys.executable, GENERATOR, "--runtime", work], check=True)
        for language, title in TITLES.items():
            name = "MissingDocument-%s.pdf" % language
            committed = open(os.path.join(REPO, "runtime", "manual", "pdf", name), "rb").read()
            fresh = open(os.path.join(work, "manual", "pdf", name), "rb").read()
            if committed != fresh:
                failures.append(name + ": differs from a regeneration")
            if not committed.startswith(b"%PDF-"):
                failures.append(name + ": no PDF header")
            pages = re.findall(rb"/Type\s*/Page[^s]", committed)
            if len(pages) != 1:
                failures.append("%s: %d pages" % (name, len(pages)))
            if b"/Title (" + title + b")" not in committed:
                # The information dictionary may sit in a compressed object stream.
                found = False
                for m in re.finditer(rb"stream\r?\n(.*?)\r?\nendstream", committed, re.S):
                    try:
                        found = found or title in zlib.decompress(m.group(1))
                    except zlib.error:
                        pass
                if not found:
                    failures.append(name + ": title missing")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
