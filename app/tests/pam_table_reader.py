#!/usr/bin/python3
"""Prints the rows of a comma-separated table as Python's csv reads them:
one line per row, its fields separated by "|"."""
import csv
import sys

with open(sys.argv[1], newline="") as f:
    for row in csv.reader(f):
        print("|".join(row))
