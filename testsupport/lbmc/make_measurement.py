#!/usr/bin/python3
"""Synthetic subject of the landmark-based creation tests (numpy).

Builds a subject from a body's element frames and joints in a known
posture: its anatomical landmarks at fixed offsets from the joints (plus an
optional seeded jitter), four skin markers per segment, a palpation section
related to the posture section by known rigid motions, and writes

  - the measurement file (SUBJECT_PARAMETER, ENVIRONMENTAL_PARAMETER,
    JOINT_CENTER, MARKERS, SEGMENT, POSTURE), cells separated by ";";
  - an expectation file, lines "<kind> <name> <numbers>":
      MOTION <segment> R (row by row) t: posture position = R·palpation + t
      PALP <landmark> x y z      the palpated position
      AL <landmark> x y z        global position in the selected posture
      ALS <landmark> x y z       global position in the standing posture
      LCS <segment> origin x y z, BCS <segment> origin x y z (12 numbers)
    the systems computed here from the formulas of the segment systems,
    independently of the C++ code.

The body is either the standard skeleton of the model definitions in its
standing measuring posture (--skeleton Man|Woman) or a dump of a kernel
manikin (--frames FILE, lines "E <element> ox oy oz xx xy xz yx yy yz zx zy
zz" and "P <point> x y z").

Usage: make_measurement.py (--skeleton BODY | --frames FILE) --out FILE
       --expect FILE [--seed N] [--jitter MM] [--segment-motion DEG]
       [--standing] [--posture NAME] [--gender TEXT] [--measure NAME=VALUE]...
       [--pelvis-flag N] [--foot-flag N] [--thorax-flag N] [--pelvis-rotation DEG]
       [--thorax-rotation DEG] [--shank-torsion DEG] [--offset2 MM] [--offset5 MM]
       [--vertical X Y Z] [--joint-center SEGMENT=MARKER]... [--segments A,B...]
       [--dense-hand]

--dense-hand adds the lines "HAND <side> <error of the 720-step search>
<error of a search in 0.005 degree steps> <|g|>".
"""

import argparse
import math
import os
import sys

import numpy as np

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

SEGMENTS = [("Pelvis", "BEC"), ("LeftThigh", "OSL"), ("RightThigh", "OSR"), ("LeftShank", "USL"),
            ("RightShank", "USR"), ("LeftFoot", "FUL"), ("RightFoot", "FUR"), ("Thorax", "BRK"),
            ("LeftClavicle", "SBL"), ("RightClavicle", "SBR"), ("LeftHumerus", "OAL"),
            ("RightHumerus", "OAR"), ("LeftForearm", "UAL"), ("RightForearm", "UAR"),
            ("LeftHand", "HAL"), ("RightHand", "HAR")]
POINTS = ["GHZ", "GHUL", "GHUR", "GKNL", "GKNR", "GSPL", "GSPR", "GFBL", "GFBR", "POBE", "GSBL",
          "GSBR", "GSL", "GSR", "GELL", "GELR", "GHAL", "GHAR"]


def unit(v):
    n = np.linalg.norm(v)
    return v if n == 0 else v / n


def mid(a, b):
    return a + (b - a) * 0.5


def angle(a, b):
    la, lb = np.linalg.norm(a), np.linalg.norm(b)
    c = 1.0 if la * lb == 0 else float(np.dot(a, b) / (la * lb))
    return math.acos(max(-1.0, min(1.0, c)))


def rot(axis, a):
    axis = unit(np.asarray(axis, float))
    x, y, z = axis
    c, s = math.cos(a), math.sin(a)
    return np.array([[c + x * x * (1 - c), x * y * (1 - c) - z * s, x * z * (1 - c) + y * s],
                     [y * x * (1 - c) + z * s, c + y * y * (1 - c), y * z * (1 - c) - x * s],
                     [z * x * (1 - c) - y * s, z * y * (1 - c) + x * s, c + z * z * (1 - c)]])


def matrix(cs):
    m = np.eye(4)
    m[:3, 3], m[:3, 0], m[:3, 1], m[:3, 2] = cs
    return m


def cs_of(m):
    return (m[:3, 3].copy(), m[:3, 0].copy(), m[:3, 1].copy(), m[:3, 2].copy())


def rigid_inverse(m):
    r = m[:3, :3]
    inv = np.eye(4)
    inv[:3, :3] = r.T
    inv[:3, 3] = -r.T @ m[:3, 3]
    return inv


def to_local(cs, p):
    return (rigid_inverse(matrix(cs)) @ np.append(p, 1.0))[:3]


def to_global(cs, p):
    return (matrix(cs) @ np.append(p, 1.0))[:3]


def rebase(a, b, c):
    return cs_of(matrix(c) @ rigid_inverse(matrix(a)) @ matrix(b))


# ---- the body


def read_body(args):
    elements, points = {}, {}
    if args.frames:
        for line in open(args.frames):
            w = line.split()
            if not w:
                continue
            if w[0] == "E":
                v = np.array([float(t) for t in w[2:14]])
                elements[w[1]] = (v[0:3], v[3:6], v[6:9], v[9:12])
            elif w[0] == "P":
                points[w[1]] = np.array([float(t) for t in w[2:5]])
    else:
        sys.path.insert(0, os.path.join(REPO, "scripts", "data"))
        from manikins import skeleton
        sk = skeleton.standing_skeleton(args.skeleton)
        for _, element in SEGMENTS:
            f = sk.parts[element]
            elements[element] = (np.array(f.origin), np.array(f.x), np.array(f.y), np.array(f.z))
        for name in POINTS:
            points[name] = np.array(sk.points[name])
    return elements, points


def landmarks(elements, p):
    """Reference landmark positions per segment (list of (name, position))."""
    out = {}

    def axes(element):
        o, x, y, z = elements[element]
        return unit(x), -unit(y), unit(z)  # up, forward, right

    up, fwd, right = axes("BEC")
    hl, hr = p["GHUL"], p["GHUR"]
    w = np.linalg.norm(hr - hl) / 0.72
    o = mid(hr, hl) + 0.19 * w * fwd + 0.30 * w * up
    out["Pelvis"] = [("LIAS", o - 0.5 * w * right), ("RIAS", o + 0.5 * w * right),
                     ("LIPS", o - 0.75 * w * fwd - 0.2 * w * right),
                     ("RIPS", o - 0.75 * w * fwd + 0.2 * w * right)]
    for side, s in (("L", -1.0), ("R", 1.0)):
        name = "Left" if side == "L" else "Right"
        up, fwd, right = axes("OS" + side)
        lat = s * right
        knee = p["GKN" + side]
        out[name + "Thigh"] = [(side + "FME", knee - 45 * lat + 3 * fwd),
                               (side + "FLE", knee + 45 * lat - 2 * fwd)]
        up, fwd, right = axes("US" + side)
        lat = s * right
        ankle = p["GSP" + side]
        out[name + "Shank"] = [(side + "TAM", ankle - 35 * lat + 5 * fwd),
                               (side + "FAL", ankle + 35 * lat - 8 * fwd),
                               (side + "FNE", knee + 40 * lat - 35 * up - 10 * fwd)]
        up, fwd, right = axes("FU" + side)
        lat = s * right
        ball = p["GFB" + side]
        out[name + "Foot"] = [(side + "FCC", ankle - 55 * up - 60 * fwd),
                              (side + "FM1", ball - 38 * lat),
                              (side + "FM5", ball + 36 * lat - 25 * fwd),
                              (side + "FM2", ball - 14 * lat + 6 * fwd)]
        up, fwd, right = axes("SB" + side)
        lat = s * right
        sh = p["GS" + side]
        out[name + "Clavicle"] = [(side + "CSJ", p["GSB" + side]),
                                  (side + "CAJ", sh + 25 * up + 10 * lat),
                                  (side + "CAS", sh - 70 * fwd + 15 * up)]
        up, fwd, right = axes("OA" + side)
        lat = s * right
        elbow, wrist = p["GEL" + side], p["GHA" + side]
        out[name + "Humerus"] = [(side + "HLT", sh), (side + "HLE", elbow + 38 * lat),
                                 (side + "HME", elbow - 38 * lat + 4 * fwd)]
        up, fwd, right = axes("UA" + side)
        lat = s * right
        out[name + "Forearm"] = [(side + "USP", wrist - 26 * fwd + 3 * lat),
                                 (side + "RSP", wrist + 26 * fwd - 4 * lat)]
        up, fwd, right = axes("HA" + side)
        lat = s * right
        out[name + "Hand"] = [(side + "HM2", wrist - 85 * up + 22 * fwd - 6 * lat),
                              (side + "HM5", wrist - 78 * up - 24 * fwd + 5 * lat)]
    up, fwd, right = axes("BRK")
    top = p["POBE"]
    out["Thorax"] = [("SJN", top), ("CV7", top - 85 * fwd + 25 * up),
                     ("TV8", top - 95 * fwd - 260 * up), ("SXS", top + 95 * fwd - 190 * up)]
    return out


# ---- the segment systems (an independent transcription)


class Systems:
    def __init__(self, al, als, standing, args):
        self.al, self.als, self.standing, self.a = al, als, standing, args
        self.v = unit(np.array(args.vertical, float))
        self.hand_errors = {}

    def m(self, use_standing):
        return self.als if use_standing and self.standing else self.al

    def hip_lcs(self, use_standing):
        m = self.m(use_standing)
        o = mid(m["RIAS"], m["LIAS"])
        z = unit(m["RIAS"] - m["LIAS"])
        s = mid(m["RIPS"], m["LIPS"])
        y = unit(np.cross(m["RIAS"] - s, m["LIAS"] - s))
        return (o, unit(np.cross(y, z)), y, z)

    def hjc(self, side, use_standing):
        o, x, y, z = self.hip_lcs(use_standing)
        w = np.linalg.norm(self.al["RIAS"] - self.al["LIAS"])
        c = self.a.hjc1
        s = 1.0 if side == "L" else -1.0
        return o + w * c[0] * x + w * c[1] * y + s * w * c[2] * z

    def pelvis(self):
        l = self.hip_lcs(self.standing)
        o, xl, yl, zl = l
        origin = mid(self.hjc("L", self.standing), self.hjc("R", self.standing))
        v = self.v
        if self.a.pelvis_flag == 2 and self.standing:
            x = v
            z = unit(-zl - np.dot(-zl, v) * v)
            y = np.cross(z, x)
        else:
            z = -zl
            if self.a.pelvis_flag == 1 and self.standing:
                e = angle(v, yl)
                if np.dot(np.cross(yl, v), zl) < 0:
                    e = -e
            else:
                e = math.radians(self.a.pelvis_rotation)
            r = np.column_stack([xl, yl, zl]) @ rot([0, 0, 1], -e)
            x, y = unit(r[:, 1]), unit(r[:, 0])
        b = (origin, x, y, z)
        if self.standing:
            b = rebase(l, b, self.hip_lcs(False))
        return l, b

    def thigh(self, side):
        m = self.al
        k = mid(m[side + "FME"], m[side + "FLE"])
        h = self.hjc(side, False)
        y = unit(h - k)
        n = unit(np.cross(m[side + "FLE"] - h, m[side + "FME"] - h)) * (-1 if side == "L" else 1)
        z = unit(np.cross(n, y))
        return (k, n, y, z), (h, -y, n, z)

    def shank(self, side):
        m = self.al
        a = mid(m[side + "TAM"], m[side + "FAL"])
        k = mid(m[side + "FME"], m[side + "FLE"])
        y = unit(k - a)
        n = unit(np.cross(m[side + "FNE"] - k, a - k)) * (-1 if side == "L" else 1)
        z = unit(np.cross(n, y))
        t = math.radians(self.a.shank_torsion) * (1 if side == "L" else -1)
        # The BCS turned about its x axis (-y) by t.
        r = rot(-y, t)
        return (a, n, y, z), (k, -y, r @ n, r @ z)

    def foot_lcs(self, side, use_standing):
        m = self.m(use_standing)
        o = mid(m[side + "TAM"], m[side + "FAL"])
        c = m[side + "FCC"]
        a, b = unit(m[side + "FM1"] - c), unit(m[side + "FM5"] - c)
        g = m[side + "FM2"] - c
        x = unit(np.dot(g, a) * a + np.dot(g, b) * b)
        y = unit(np.cross(m[side + "FM5"] - c, m[side + "FM1"] - c)) * (-1 if side == "L" else 1)
        return (o, x, y, unit(np.cross(x, y)))

    def foot(self, side):
        l = self.foot_lcs(side, True)
        o, xl, yl, zl = l
        v = self.v
        if self.a.foot_flag == 1 and self.standing:
            x = unit(xl - np.dot(xl, v) * v)
            b = (o, x, v, np.cross(x, v))
        else:
            b = l
        if self.standing:
            b = rebase(l, b, self.foot_lcs(side, False))
        return l, b

    def thorax_points(self, m):
        pick = lambda names: next(m[n] for n in names if n in m)
        return (pick(["MSJN", "SJN"]), pick(["MTV3", "TV3", "MCV7", "CV7"]), pick(["MTV8", "TV8"]),
                pick(["MSXS", "SXS"]))

    def thorax_lcs(self, use_standing):
        ij, up, t8, px = self.thorax_points(self.m(use_standing))
        low = mid(px, t8)
        y = unit(mid(ij, up) - low)
        z = unit(np.cross(ij - low, up - ij))
        return (ij, unit(np.cross(y, z)), y, z)

    def thorax(self):
        l = self.thorax_lcs(True)
        o, xl, yl, zl = l
        v = self.v
        if self.a.thorax_flag == 2 and self.standing:
            z = unit(zl - np.dot(zl, v) * v)
            b = (o, np.cross(v, z), v, z)
        else:
            a = math.radians(self.a.thorax_rotation) if self.a.thorax_flag == 0 else 0.0
            if self.a.thorax_flag == 1 and self.standing:
                a = angle(v, yl)
                if np.dot(np.cross(yl, v), zl) < 0:
                    a = -a
            b = (o, xl * math.cos(a) + yl * math.sin(a), yl * math.cos(a) - xl * math.sin(a), zl)
        if self.standing:
            b = rebase(l, b, self.thorax_lcs(False))
        return l, b

    def regress(self, c, m, y, foot, pts, side):
        origin = m + np.dot(foot - m, y) * y
        z = unit(foot - origin)
        x = np.cross(y, z) * (-1 if side == "L" else 1)
        cs = (origin, x, y, z)
        h = sum(c[i] * to_local(cs, pts[i]) for i in range(3)) + np.array(c[3:6])
        return to_global(cs, h)

    def scjc(self, p1, p2, p3, side):
        m = mid(p1, p2)
        return self.regress(self.a.scjc, m, unit(p3 - m), p2, (p1, p2, p3), side)

    def ghjc(self, p1, p2, p3, side):
        m = mid(p2, p3)
        return self.regress(self.a.ghjc, m, unit(p1 - m), p3, (p1, p2, p3), side)

    def clavicle(self, side):
        m = self.al
        csj, caj, cas = m[side + "CSJ"], m[side + "CAJ"], m[side + "CAS"]
        c = m[side + "SCJC"] if side + "SCJC" in m else self.scjc(csj, cas, caj, side)
        l = unit(caj - csj)
        ij, up, t8, px = self.thorax_points(m)
        t = unit(mid(ij, up) - mid(px, t8))
        n = np.cross(t, l) * (-1 if side == "L" else 1)
        zero = np.zeros(3)
        return (csj, n, unit(np.cross(l, n)), l), (c, zero, zero, zero)

    def humerus(self, side):
        m = self.al
        g = self.ghjc(m[side + "HLT"], m[side + "HME"], m[side + "HLE"], side)
        e = mid(m[side + "HLE"], m[side + "HME"])
        y = unit(g - e)
        f = unit(e - mid(m[side + "USP"], m[side + "RSP"]))
        F = np.cross(f, y)
        if np.linalg.norm(F) < 1e-6:
            F = np.cross(e - m[side + "USP"], y)
        if side == "L":
            F = -F
        if np.dot(F, self.v) < 0:
            F = -F
        F = unit(F)
        x = unit(np.cross(y, F))
        s = -1 if side == "L" else 1
        return (g, x, y, F), (g, -y, s * x, s * F)

    def forearm(self, side):
        m = self.al
        e = mid(m[side + "HLE"], m[side + "HME"])
        usp, rsp = m[side + "USP"], m[side + "RSP"]
        y = unit(e - usp)
        r = unit(rsp - usp)
        n = np.cross(y, r) * (-1 if side == "L" else 1)
        z = np.cross(n, y)
        w = mid(usp, rsp)
        alpha = math.asin(np.linalg.norm(usp - rsp) * 0.5 / np.linalg.norm(w - e))
        if side == "R":
            alpha = -alpha
        s = -1 if side == "L" else 1
        ca, sa = math.cos(alpha), math.sin(alpha)
        return (usp, n, y, z), (e, -(y * ca + z * sa), s * (z * ca - y * sa), -s * n)

    def hand(self, side):
        m = self.al
        hm2, hm5, rsp, usp = m[side + "HM2"], m[side + "HM5"], m[side + "RSP"], m[side + "USP"]
        a = unit(hm2 - hm5)
        h = unit(np.cross(unit(hm5 - rsp), unit(hm2 - rsp)))
        lcs = (rsp, h, np.cross(a, h), a)
        w0 = mid(usp, rsp)
        w = unit(rsp - usp)
        g = mid(hm2, hm5) - w0
        d = (self.a.offset5 + self.a.offset2) * 0.5
        s0 = spanning(w)
        best, z = None, None
        for i in range(720):
            r = rot(w, math.radians(i * 0.5)) @ s0
            err = abs(np.dot(r, g) - d)
            if best is None or err < best:
                best, z = err, r
        # A dense search (0.005 degree steps) for the best error reachable.
        if self.a.dense_hand:
            dense = min(abs(np.dot(rot(w, math.radians(i * 0.005)) @ s0, g) - d)
                        for i in range(72000))
            self.hand_errors[side] = (best, dense, np.linalg.norm(g))
        if side == "L":
            z = -z
        return lcs, (w0, np.cross(w, z), w, z)


def spanning(n):
    t = 0.001
    if abs(n[0]) < t and abs(n[1]) < t:
        first = np.array([1.0, 0, 0])
    elif abs(n[0]) < t and abs(n[2]) < t:
        first = np.array([-1.0, 0, 0]) if n[1] > 0 else np.array([1.0, 0, 0])
    elif abs(n[1]) < t and abs(n[2]) < t:
        first = np.array([0, 1.0, 0]) if n[0] > 0 else np.array([0, -1.0, 0])
    else:
        first = unit(np.array([-n[1], n[0], 0.0]))
    return first


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--skeleton")
    ap.add_argument("--frames")
    ap.add_argument("--out", required=True)
    ap.add_argument("--expect", required=True)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jitter", type=float, default=0.0)
    ap.add_argument("--segment-motion", type=float, default=0.0)
    ap.add_argument("--standing", action="store_true")
    ap.add_argument("--posture", default="POSE1")
    ap.add_argument("--gender", default="MALE")
    ap.add_argument("--measure", action="append", default=[])
    ap.add_argument("--pelvis-flag", type=int, default=0)
    ap.add_argument("--foot-flag", type=int, default=0)
    ap.add_argument("--thorax-flag", type=int, default=3)
    ap.add_argument("--pelvis-rotation", type=float, default=0.0)
    ap.add_argument("--thorax-rotation", type=float, default=0.0)
    ap.add_argument("--shank-torsion", type=float, default=0.0)
    ap.add_argument("--offset2", type=float, default=0.0)
    ap.add_argument("--offset5", type=float, default=0.0)
    ap.add_argument("--vertical", type=float, nargs=3, default=[0.0, 0.0, 1.0])
    ap.add_argument("--joint-center", action="append", default=[])
    ap.add_argument("--segments", default="")
    ap.add_argument("--dense-hand", action="store_true")
    args = ap.parse_args()
    args.hjc1 = [-0.19, -0.30, -0.36]
    args.ghjc = [1, 0, 0, 0, 0, 0]
    args.scjc = [1, 0, 0, 0, 0, 0]

    rng = np.random.default_rng(args.seed)
    elements, points = read_body(args)
    ref = landmarks(elements, points)
    wanted = set(args.segments.split(",")) if args.segments else None
    segments = [(s, e) for s, e in SEGMENTS if wanted is None or s in wanted]
    for seg in ref:
        ref[seg] = [(n, x + rng.normal(0.0, args.jitter, 3) if args.jitter else x) for n, x in ref[seg]]

    # Four markers per segment, fixed on its element's frame.
    markers = {}
    for seg, element in segments:
        o, x, y, z = elements[element]
        prefix = "M" + element
        markers[seg] = [(prefix + str(k), o + rng.uniform(-90, 90) * unit(x) + rng.uniform(-90, 90) *
                         unit(y) + rng.uniform(-90, 90) * unit(z)) for k in range(1, 5)]

    # Motions: palpation -> selected posture per segment (a global one, turned
    # per segment about its element's origin by up to segment-motion degrees),
    # palpation -> standing (global only).
    def random_rotation(max_deg):
        return rot(rng.normal(size=3), math.radians(rng.uniform(-max_deg, max_deg)))

    g_rot, g_t = random_rotation(40.0), rng.uniform(-300, 300, 3)
    s_rot, s_t = random_rotation(25.0), rng.uniform(-300, 300, 3)
    motion = {}
    for seg, element in segments:
        o = elements[element][0]
        r = random_rotation(args.segment_motion) if args.segment_motion else np.eye(3)
        # posture = r·(x_ref - o) + o, palpation = g_rotᵀ(x_ref - g_t).
        # posture as a function of palpation: r·(g_rot·p + g_t - o) + o.
        motion[seg] = (r @ g_rot, r @ (g_t - o) + o)
    palp = lambda x: g_rot.T @ (x - g_t)
    standing_of = lambda x: s_rot @ palp(x) + s_t

    header_markers = [name for seg, _ in segments for name, _ in markers[seg]]
    all_posture_markers = list(header_markers) + ["CV7"]
    rows = []
    rows.append(["SUBJECT_PARAMETER"])
    rows.append(["GENDER", args.gender])
    rows.append(["PELVIS_TRANSVERSAL_ROTATION", repr(args.pelvis_rotation)])
    rows.append(["THORAX_TRANSVERSAL_ROTATION", repr(args.thorax_rotation)])
    rows.append(["SHANK_TORSION", repr(args.shank_torsion)])
    rows.append(["OFFSET_METACARPALE_2", repr(args.offset2)])
    rows.append(["OFFSET_METACARPALE_5", repr(args.offset5)])
    for m in args.measure:
        name, value = m.split("=")
        rows.append([name, value])
    rows.append([])
    rows.append(["ENVIRONMENTAL_PARAMETER"])
    rows.append(["MEASUREMENT_VERTICAL_AXIS"] + [repr(v) for v in args.vertical])
    rows.append([])
    if args.joint_center:
        rows.append(["JOINT_CENTER"])
        for jc in args.joint_center:
            rows.append(jc.split("="))
        rows.append([])
    rows.append(["MARKERS"])
    for seg, _ in segments:
        rows.append([seg] + [n for n, _ in markers[seg]])
    rows.append([])
    rows.append(["SEGMENT", "landmark", "x", "y", "z"] + sum([[n, "", ""] for n in header_markers], []))
    fmt = lambda p: ["%.12f" % v for v in p]
    expect = []
    true_al, true_als = {}, {}
    for seg, _ in segments:
        mk = dict(markers[seg])
        for name, x in ref[seg]:
            if seg == "Thorax" and name == "CV7":
                rows.append([seg, name, "", "", ""])
            else:
                cells = [seg, name] + fmt(palp(x))
                for hm in header_markers:
                    cells += fmt(palp(mk[hm])) if hm in mk else ["", "", ""]
                rows.append(cells)
                expect.append("PALP %s %s" % (name, " ".join("%.17g" % v for v in palp(x))))
            r, t = motion[seg]
            true_al[name] = r @ palp(x) + t
            true_als[name] = standing_of(x)
    rows.append([])
    rows.append(["POSTURE"])
    cells = [""]
    for n in all_posture_markers:
        cells += [n, "", ""]
    rows.append(cells)

    def posture_row(label, place):
        cells = [label]
        for seg, _ in segments:
            for n, x in markers[seg]:
                cells += fmt(place(seg, x))
        cv7 = dict(ref["Thorax"])["CV7"] if "Thorax" in dict(segments) else np.zeros(3)
        cells += fmt(place("Thorax", cv7) if "Thorax" in dict(segments) else cv7)
        return cells

    def selected(seg, x):
        r, t = motion[seg]
        return r @ palp(x) + t

    rows.append(posture_row(args.posture, selected))
    if args.standing:
        rows.append(posture_row("STANDING", lambda seg, x: standing_of(x)))
    with open(args.out, "w") as f:
        for r in rows:
            f.write(";".join(r) + "\n")

    for seg, _ in segments:
        r, t = motion[seg]
        expect.append("MOTION %s %s" % (seg, " ".join("%.17g" % v for v in list(r.flatten()) + list(t))))
    for name, p in true_al.items():
        expect.append("AL %s %s" % (name, " ".join("%.17g" % v for v in p)))
        expect.append("ALS %s %s" % (name, " ".join("%.17g" % v for v in true_als[name])))
    standing = args.standing and args.posture.upper() != "STANDING"
    if args.posture.upper() == "STANDING":
        standing = True
    sysm = Systems(true_al, true_als, standing, args)
    names = dict(segments)
    compute = []
    if "Pelvis" in names:
        compute.append(("Pelvis", sysm.pelvis))
        for side, n in (("L", "Left"), ("R", "Right")):
            if n + "Thigh" in names:
                compute.append((n + "Thigh", lambda s=side: sysm.thigh(s)))
    for side, n in (("L", "Left"), ("R", "Right")):
        for part, fn in (("Shank", sysm.shank), ("Foot", sysm.foot), ("Clavicle", sysm.clavicle),
                         ("Humerus", sysm.humerus), ("Forearm", sysm.forearm), ("Hand", sysm.hand)):
            if n + part in names:
                compute.append((n + part, lambda s=side, f=fn: f(s)))
    if "Thorax" in names:
        compute.append(("Thorax", sysm.thorax))
    for seg, fn in compute:
        l, b = fn()
        for kind, cs in (("LCS", l), ("BCS", b)):
            values = [v for vec in cs for v in vec]
            expect.append("%s %s %s" % (kind, seg, " ".join("%.17g" % v for v in values)))
    for side, (best, dense, g) in sysm.hand_errors.items():
        expect.append("HAND %s %.17g %.17g %.17g" % (side, best, dense, g))
    with open(args.expect, "w") as f:
        f.write("\n".join(expect) + "\n")


if __name__ == "__main__":
    main()
