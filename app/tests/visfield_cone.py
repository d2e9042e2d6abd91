#!/usr/bin/python3
"""The visual-field cone surface built independently with numpy: apex, axis,
centre and radius on the command line; prints the knots, the weights and
the 2 x 7 control points (circle row, then apex row), one number a line."""
import sys

import numpy as np


def rotate(v, k, angle):
    k = k / np.linalg.norm(k)
    return (v * np.cos(angle) + np.cross(k, v) * np.sin(angle)
            + k * np.dot(k, v) * (1 - np.cos(angle)))


def main():
    x = [float(w) for w in sys.argv[1:11]]
    apex, axis, centre, r = np.array(x[0:3]), np.array(x[3:6]), np.array(x[6:9]), x[9]
    a = axis / np.linalg.norm(axis)
    if abs(a[0]) < 1e-10 and abs(a[1]) < 1e-10:
        s = np.array([r, 0.0, 0.0])
    else:
        s = r * np.array([a[1], -a[0], 0.0]) / np.hypot(a[0], a[1])
    t = rotate(s, a, np.pi / 3)
    t = t / np.linalg.norm(t) * (r / np.sin(np.pi / 6))
    ring = []
    for k in range(7):
        ring.append(centre + rotate(t if k % 2 else s, a, (k // 2) * 2 * np.pi / 3))
    d = np.linalg.norm(apex - centre)
    inner = [apex + 5.0 / d * (p - apex) for p in ring]
    out = [0, 0, 1, 1] + [0, 0, 0, 1 / 3, 1 / 3, 2 / 3, 2 / 3, 1, 1, 1]
    out += [1, 0.5, 1, 0.5, 1, 0.5, 1]
    for p in ring + inner:
        out += list(p)
    print("\n".join("%.12g" % v for v in out))


main()
