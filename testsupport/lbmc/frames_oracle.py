#!/usr/bin/python3
"""Oracle of the three-point frames of the landmark-based creation (numpy).

Reads lines of 30 numbers: the points p1, p0, p2 of three frames A, B and C
and a point P.  Writes per line: A's origin and axes (12 numbers), A's 4x4
matrix row by row (16), P in A's coordinates (3), the frame of
matrix(A)·matrix(B) (12) and the frame of matrix(C)·matrix(A)^-1·matrix(B)
(12).

Usage: frames_oracle.py INPUT OUTPUT
"""

import sys

import numpy as np


def frame(p1, p0, p2):
    x = p1 - p0
    x = x / np.linalg.norm(x)
    y = np.cross(x, p2 - p0)
    y = y / np.linalg.norm(y)
    z = np.cross(x, y)
    z = z / np.linalg.norm(z)
    m = np.eye(4)
    m[:3, 0], m[:3, 1], m[:3, 2], m[:3, 3] = x, y, z, p0
    return m


def flat(m):
    return list(m[:3, 3]) + list(m[:3, 0]) + list(m[:3, 1]) + list(m[:3, 2])


def main():
    out = []
    for line in open(sys.argv[1]):
        v = np.array([float(t) for t in line.split()])
        if v.size != 30:
            continue
        pts = v[:27].reshape(9, 3)
        a, b, c = frame(*pts[0:3]), frame(*pts[3:6]), frame(*pts[6:9])
        p = np.append(v[27:30], 1.0)
        local = np.linalg.inv(a) @ p
        row = flat(a) + list(a.flatten()) + list(local[:3]) + flat(a @ b) + flat(c @ np.linalg.inv(a) @ b)
        out.append(" ".join("%.17g" % x for x in row))
    open(sys.argv[2], "w").write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
