"""The sliced skin of a standard body and the body-part volumes on it.

The skin is built on a skeleton given as world positions at the body's
stored (standing) posture:
  skeleton.joint(name)  the world centre of a joint (numpy array, mm)
  skeleton.point(name)  a further body point: PKSP (vertex), PFSx (toe tip),
                        PxSx (fingertips), HEELx (the heel, the Tamber
                        point Pternion)
  skeleton.frame(part)  (origin, R): the part's frame, R's columns its local
                        x, y, z axes as world directions
Every ring is laid out in world coordinates and written in the coordinates
of its part (slice points relative to the slice centre, in the part's axes).

Stations: per simple body part with mass a list of rings (slices) named
<part>_<k> (k from 0, proximal to distal; the foot from the ball back to the
heel), each of 16 points (8 on fingers) named <part>_<k>_<i>.  Point 1 lies
on the sagittal plane in front (limbs: on the plane through the limb's axis
parallel to it), the points run towards the body's left on midline parts and
outwards on both sides, so that a right point and its left partner carry the
same index.  Ring shapes: superellipses of ANSUR II breadth and depth with
the measured circumference on the trunk and the head, circles from circumference on the
limbs, linear between the measured levels; the foot rings are flat on the
sole.

Joints: where the skin continues across a joint, the parent's last ring and
the child's first ring lie a small gap either side of the joint centre, with
the same shape, centred on the joint's line; each turns by half the joint's
bending towards the other (rotation effects of weight ±1/2), so both stay in
the plane that halves the bend and the skin between them neither folds nor
tears.  The mass definition closes the gap with an "artificial" ring
interpolated half way.  Knee and elbow rings hold blend points whose
sagittal extent shrinks by cos 45° at 90° of flexion, taking back the
widening of the tilted ring.  Where the skin does not continue (hip, shoulder,
ankle, hand to fingers, the extremities) the rings end in flat caps.

Also written here: the mass definitions (one "SlicedSkinBodyPartVolume" per
skinned part) and the collision-approximation definitions of hands, fingers
and head.  runtime/data/sources/README.md, Stage 5, records every choice.
"""

import csv
import math
import os
from xml.sax.saxutils import quoteattr

import numpy as np

from manikins import common

RING = 16
FINGER_RING = 8
# Gap between the rings either side of a joint, as a share of the shorter
# neighbouring segment (at most JOINT_GAP_MAX mm).
JOINT_GAP = 0.06
JOINT_GAP_MAX = 12.0
# Largest distance between the stations of the adult trunk (mm); the Child,
# an adult shape scaled down, gets it scaled alike, so that its trunk has
# the adult's stations and its collision approximations, whose end caps
# reach half a segment beyond their rings, stay as far apart.
STATION_SPACING = 60.0
# How far the inner edge of a thigh's top ring keeps from the midline (mm).
THIGH_CLEARANCE = 0.5
# The sagittal extent of a knee or elbow ring at 90° of flexion: cos 45°,
# the inverse of the stretch of a ring turned by 45°.
BLEND_SHRINK = math.cos(math.pi / 4)

SIDES = ("R", "L")
FINGER_LETTERS = ("D", "Z", "M", "R", "K")
TIP_POINTS = {"D": "PDS", "Z": "PZS", "M": "PMS", "R": "PRS", "K": "PKS"}

# Winter, Biomechanics and Motor Control of Human Movement, Table 4.1
# (Dempster 1955, WADC-TR-55-159): segment densities in g/cm³ (= kg/dm³).
# Thorax and abdomen-pelvis apart: the thoracic spine parts carry the
# thorax, the pelvis and lumbar parts the abdomen and pelvis.
DENSITY = {"hand": 1.16, "forearm": 1.13, "upper arm": 1.07, "foot": 1.10, "leg": 1.09,
           "thigh": 1.05, "head and neck": 1.11, "thorax": 0.92, "abdomen-pelvis": 1.01}


def segment_of(part):
    """The segment of the density table a skinned part belongs to."""
    if part in ("BEC", "ULW", "OLW"):
        return "abdomen-pelvis"
    if part in ("UBW", "OBW"):
        return "thorax"
    if part in ("UHW", "OHW", "KO"):
        return "head and neck"
    code = part[:-1]
    return {"OA": "upper arm", "UA": "forearm", "HA": "hand", "OS": "thigh", "US": "leg",
            "FU": "foot", "FB": "foot"}.get(code, "hand")


def unit(v):
    return v / np.linalg.norm(v)


def num(v):
    return common.fixed(v, 3)


def read_measures(runtime, gender):
    """{dimension: value in mm} of a base body (Man, Woman) or of the Child."""
    sources = os.path.join(runtime, "data", "sources")
    name = "ansur2_child_body.csv" if gender == "Child" else "ansur2_base_bodies.csv"
    with open(os.path.join(sources, name), encoding="utf-8", newline="") as f:
        rows = [r for r in csv.DictReader(f) if r["gender"] == gender]
    if not rows:
        raise ValueError("%s: no rows for %s" % (name, gender))
    return {r["dimension"]: float(r["value_mm"]) for r in rows}


def body_scale(runtime, gender):
    """The factor by which the Child's shape is an adult's scaled down (its
    stature over the pooled adult median); 1 for the adult bodies."""
    if gender != "Child":
        return 1.0
    path = os.path.join(runtime, "data", "sources", "ansur2_child_body.csv")
    with open(path, encoding="utf-8", newline="") as f:
        for r in csv.DictReader(f):
            if r["dimension"] == "stature":
                return float(r["value_mm"]) / float(r["pooled_median_mm"])
    raise ValueError("ansur2_child_body.csv: no stature")


def read_joint_axes(runtime):
    """{joint: {"x": world direction, ...}} at the neutral posture."""
    axes = {}
    path = os.path.join(runtime, "data", "sources", "joint_frames.csv")
    with open(path, encoding="utf-8", newline="") as f:
        for row in csv.DictReader(f):
            axes[row["joint"]] = {a: direction(row["axis_" + a]) for a in "xyz"}
    return axes


def direction(text):
    v = np.zeros(3)
    v["XYZ".index(text[1])] = 1.0 if text[0] == "+" else -1.0
    return v


def ellipse_perimeter(a, b):
    """Ramanujan's second approximation of an ellipse's perimeter."""
    h = ((a - b) / (a + b)) ** 2
    return math.pi * (a + b) * (1 + 3 * h / (10 + math.sqrt(4 - 3 * h)))


def minor_from_perimeter(a, perimeter):
    """The other half-axis of an ellipse of half-axis a and given perimeter."""
    lo, hi = 1e-6, a
    if ellipse_perimeter(a, hi) < perimeter:
        lo, hi = a, perimeter
    for _ in range(200):
        mid = (lo + hi) / 2
        if ellipse_perimeter(a, mid) < perimeter:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def superellipse_perimeter(a, b, p, steps=2000):
    total = 0.0
    prev = None
    for i in range(steps + 1):
        t = 0.5 * math.pi * i / steps
        c, s = math.cos(t), math.sin(t)
        pt = (a * c ** (2 / p), b * s ** (2 / p))
        if prev is not None:
            total += math.hypot(pt[0] - prev[0], pt[1] - prev[1])
        prev = pt
    return 4 * total


def superellipse_exponent(a, b, perimeter):
    """The exponent p of |x/a|^p + |y/b|^p = 1 whose perimeter is given,
    between 2 (the ellipse) and 20 (nearly the rectangle a × b); the ends
    where the perimeter lies outside."""
    lo, hi = 2.0, 20.0
    if superellipse_perimeter(a, b, lo) >= perimeter:
        return lo
    if superellipse_perimeter(a, b, hi) <= perimeter:
        return hi
    for _ in range(40):
        mid = (lo + hi) / 2
        if superellipse_perimeter(a, b, mid) < perimeter:
            lo = mid
        else:
            hi = mid
    return round((lo + hi) / 2, 6)


def circle(c):
    r = c / (2 * math.pi)
    return ("ellipse", r, r)


class Station:
    """One ring: centre, the two in-plane unit directions (front, side), the
    half-axes (front, side) and the shape kind."""

    def __init__(self, centre, front, side, shape):
        self.centre = np.asarray(centre, dtype=float)
        self.front = front
        self.side = side
        self.shape = shape
        self.effects = []  # (type, joint, dof, weight attributes)
        self.blend = False
        self.points = []

    def ring(self, n, offset=0.0):
        """The ring points in world coordinates: for an "ellipse" at equal
        parameter angles from the front direction towards the side direction
        (`offset` turns the start); for a "sole" ring (16 points, centre a
        third of the height above the sole) points 1 to 5 and 13 to 16 on the
        upper half-ellipse, points 5 to 13 evenly on the flat sole."""
        kind, a, b = self.shape[:3]
        pts = []
        if kind == "ellipse":
            e = 2.0 / (self.shape[3] if len(self.shape) > 3 else 2.0)
            for i in range(n):
                phi = 2 * math.pi * i / n + offset
                c, s = math.cos(phi), math.sin(phi)
                u = math.copysign(abs(c) ** e, c) if abs(c) > 1e-15 else 0.0
                v = math.copysign(abs(s) ** e, s) if abs(s) > 1e-15 else 0.0
                pts.append(self.centre + a * u * self.front + b * v * self.side)
        else:
            sole = self.centre - (a / 3) * self.front
            quarter = n // 4
            for i in range(n):
                if i <= quarter or i >= 3 * quarter:
                    phi = 2 * math.pi * i / n
                    u, v = a * math.cos(phi), b * math.sin(phi)
                    if i in (quarter, 3 * quarter):
                        u = 0.0
                else:
                    u, v = 0.0, b * (1 - (i - quarter) / quarter)
                pts.append(sole + u * self.front + v * self.side)
        self.points = pts
        return pts


class SkinPart:
    def __init__(self, name, n, axis):
        self.name = name
        self.n = n
        self.axis = axis  # proximal-to-distal unit direction at the stored posture
        self.stations = []
        self.cap_first = False
        self.cap_last = False


def sagittal_front(axis, reference):
    """The unit direction in the plane normal to `axis` nearest `reference`."""
    f = reference - np.dot(reference, axis) * axis
    return unit(f)


class SkinBuilder:
    def __init__(self, gender, skeleton, measures, joint_axes, spacing=STATION_SPACING, asis_per_width=0.0):
        self.g = gender
        # The anterior superior iliac spines lie this share of the pelvic
        # width above the hip joint centres: the plane at their level
        # bounds the thighs' masses (see volume_lines).
        self.asis_per_width = asis_per_width
        self.asis_ring = None
        self.spacing = spacing
        self.sk = skeleton
        self.m = measures
        self.axes = joint_axes
        self.parts = {}
        self.order = []
        self.joint_rings = []  # (joint, parent part, child part)

    # ------------------------------------------------------------ helpers
    def add_part(self, part):
        self.parts[part.name] = part
        self.order.append(part.name)
        return part

    def station(self, part, centre, shape, side_sign, front_ref=np.array([1.0, 0, 0])):
        front = sagittal_front(part.axis, front_ref)
        side = np.cross(part.axis, front)
        # Points run towards +Y on the left and the midline, towards -Y on the right.
        if np.dot(side, np.array([0, 1.0, 0])) * side_sign < 0:
            side = -side
        st = Station(centre, front, side, shape)
        part.stations.append(st)
        return st

    def gap(self, a, b):
        return min(JOINT_GAP * min(a, b), JOINT_GAP_MAX)

    def share(self, joint, dofs, parent, child, parent_k=None):
        """The parent's ring `parent_k` (default its last) and the child's first
        ring meet at the joint: rotation effects of weight ±1/2 share the
        joint's bending."""
        pk = len(parent.stations) - 1 if parent_k is None else parent_k
        for dof in dofs:
            for st, w in ((parent.stations[pk], 0.5), (child.stations[0], -0.5)):
                st.effects.append((joint, dof, w))
        self.joint_rings.append((joint, parent.name, pk, child.name))

    # -------------------------------------------------------------- trunk
    def trunk_profile(self):
        """[(z, (half depth, half breadth, exponent))] of the trunk and neck,
        ascending: superellipses of the measured breadth and depth whose
        exponent gives them the measured circumference."""
        m = self.m

        def section(depth, breadth, circumference):
            a, b = depth / 2, breadth / 2
            return (a, b, superellipse_exponent(a, b, circumference))

        hip = section(m["buttockdepth"], m["hipbreadth"], m["buttockcircumference"])
        waist = section(m["waistdepth"], m["waistbreadth"], m["waistcircumference"])
        chest = section(m["chestdepth"], m["chestbreadth"], m["chestcircumference"])
        shoulder_depth = minor_from_perimeter(m["bideltoidbreadth"] / 2, m["shouldercircumference"])
        shoulder = (shoulder_depth, m["biacromialbreadth"] / 2, 2.0)
        neck_base = m["neckcircumferencebase"] / (2 * math.pi)
        neck = m["neckcircumference"] / (2 * math.pi)
        neck_base = (neck_base, neck_base, 2.0)
        neck = (neck, neck, 2.0)
        tragion = m["stature"] - m["tragiontopofhead"]
        levels = [
            (m["crotchheight"], hip),
            (m["trochanterionheight"], hip),
            (m["waistheightomphalion"], waist),
            (m["chestheight"], chest),
            (m["axillaheight"], chest),
            (m["acromialheight"], shoulder),
            (m["cervicaleheight"], neck_base),
            ((m["cervicaleheight"] + tragion) / 2, neck),
        ]
        levels.sort(key=lambda x: x[0])
        return levels

    def trunk_shape(self, z):
        levels = self.trunk_profile()
        shape = levels[0][1] if z <= levels[0][0] else levels[-1][1]
        for (z0, s0), (z1, s1) in zip(levels, levels[1:]):
            if z0 <= z <= z1 and z1 > z0:
                t = (z - z0) / (z1 - z0)
                shape = tuple(u + t * (v - u) for u, v in zip(s0, s1))
                break
        return ("ellipse",) + tuple(shape)

    def head_shape(self, z):
        """The head: half-ellipsoids of head length and breadth, up to the
        vertex (tragion to top of head) and down to the chin (menton-sellion
        length), about the tragion level; their sections superellipses of
        the head circumference (head_exponent)."""
        m = self.m
        tragion = m["stature"] - m["tragiontopofhead"]
        a, b = m["headlength"] / 2, m["headbreadth"] / 2
        h = m["tragiontopofhead"] if z >= tragion else m["mentonsellionlength"]
        q = math.sqrt(max(0.0, 1 - ((z - tragion) / h) ** 2))
        return ("ellipse", a * q, b * q, self.head_exponent())

    def head_exponent(self):
        """The superellipse exponent of the head's sections: head length and
        breadth are the extents of the section in which the head
        circumference is measured (above the brow ridges), so that section
        takes the measured circumference."""
        if not hasattr(self, "_head_exponent"):
            m = self.m
            self._head_exponent = superellipse_exponent(m["headlength"] / 2, m["headbreadth"] / 2,
                                                        m["headcircumference"])
        return self._head_exponent

    def neck_head_shape(self, z):
        """Between the neck and the tragion the larger of the neck ring and
        the head's lower half-ellipsoid (face and chin)."""
        neck = self.trunk_shape(z)
        head = self.head_shape(z)
        if z >= self.m["stature"] - self.m["tragiontopofhead"]:
            return head
        return head if head[1] * head[2] > neck[1] * neck[2] else neck

    def split_evenly(self, zs):
        """The ascending stations zs with every interval wider than the
        spacing split into equal pieces."""
        even = [zs[0]]
        for z in zs[1:]:
            pieces = max(1, math.ceil((z - even[-1]) / self.spacing - 1e-9))
            start = even[-1]
            even += [start + (z - start) * j / pieces for j in range(1, pieces)] + [z]
        return even

    def build_trunk(self):
        spine = ["GLK", "GLL", "GBL", "GBB", "GHB", "GHH", "GKH"]
        parts = ["BEC", "ULW", "OLW", "UBW", "OBW", "UHW", "OHW", "KO"]
        m = self.m
        up = np.array([0, 0, 1.0])
        # The pelvis starts at the level of the hip joints, where the thighs begin.
        bottom = np.array(self.sk.joint("GLK"), dtype=float)
        bottom[2] = 0.5 * (self.sk.joint("GHUR")[2] + self.sk.joint("GHUL")[2])
        ends = [bottom] + [np.array(self.sk.joint(j), dtype=float) for j in spine]
        ends.append(np.array(self.sk.point("PKSP"), dtype=float))
        lengths = [b[2] - a[2] for a, b in zip(ends, ends[1:])]
        levels = [z for z, _ in self.trunk_profile()]
        tragion = m["stature"] - m["tragiontopofhead"]
        previous = None
        for k, name in enumerate(parts):
            a, b = ends[k], ends[k + 1]
            part = self.add_part(SkinPart(name, RING, up))
            z0 = a[2] + (self.gap(lengths[k - 1], lengths[k]) if k > 0 else 0.0)
            if name == "KO":
                z1 = tragion + 0.95 * (m["stature"] - tragion)
                inner = [tragion + f * (m["stature"] - tragion) for f in (0.3, 0.6, 0.8)]
            else:
                z1 = b[2] - self.gap(lengths[k], lengths[k + 1])
                inner = levels + [tragion]
            inner += list(np.linspace(z0, z1, int((z1 - z0) // self.spacing) + 2)[1:-1])
            margin = min(0.25 * (z1 - z0), self.spacing / 2)
            zs = [z0]
            for z in sorted(inner):
                if z0 + margin < z < z1 - margin and z - zs[-1] > margin:
                    zs.append(z)
            zs.append(z1)
            # The profile's levels may leave a wider interval than the
            # spacing where they displaced an even station: split it.
            zs = self.split_evenly(zs)
            if name == "BEC" and self.asis_per_width > 0:
                # A ring at the level of the iliac spines, where the thighs'
                # masses end; the even stations near it give way.
                asis = a[2] + self.asis_per_width * m["bicristalbreadth"]
                if not z0 + margin < asis < z1 - margin:
                    raise ValueError("%s: the iliac spines' level %.1f lies outside the pelvis" % (self.g, asis))
                zs = self.split_evenly(sorted([z0, asis, z1] + [z for z in zs[1:-1] if abs(z - asis) >= margin]))
                self.asis_ring = zs.index(asis)
            shape = self.head_shape if name == "KO" else (
                self.neck_head_shape if name in ("UHW", "OHW") else self.trunk_shape)
            for z in zs:
                if k > 0 and z == z0:
                    sh = self.neck_head_shape(a[2]) if name in ("UHW", "OHW", "KO") else self.trunk_shape(a[2])
                elif name != "KO" and z == z1:
                    sh = self.neck_head_shape(b[2]) if name in ("UHW", "OHW") else self.trunk_shape(b[2])
                else:
                    sh = shape(z)
                t = (z - a[2]) / (b[2] - a[2])
                c = a + t * (b - a)
                c[2] = z
                self.station(part, c, sh, +1)
            if previous is not None:
                self.share(spine[k - 1], ["z", "y"], previous, part)
            else:
                part.cap_first = True
            previous = part
        previous.cap_last = True

    # --------------------------------------------------------------- limbs
    def limb(self, name, a, b, stations, n, side, front_ref):
        """A limb part from a to b with stations [(t, shape)]."""
        axis = unit(b - a)
        part = self.add_part(SkinPart(name, n, axis))
        sign = -1 if side == "R" else 1
        for t, shape in stations:
            self.station(part, a + t * (b - a), shape, sign, front_ref)
        return part

    def joint_t(self, a, b, c):
        """Fractions of the gap at joint b on segments a-b and b-c."""
        la, lb = np.linalg.norm(b - a), np.linalg.norm(c - b)
        g = self.gap(la, lb)
        return 1 - g / la, g / lb

    def build_leg(self, s):
        m = self.m
        hip, knee, ankle = (np.array(self.sk.joint(j + s), dtype=float) for j in ("GHU", "GKN", "GSP"))
        front = np.array([1.0, 0, 0])
        last, first = self.joint_t(hip, knee, ankle)
        knee_ring = circle(m["lowerthighcircumference"])
        mid = (m["thighcircumference"] + m["lowerthighcircumference"]) / 2
        # The ring above the knee ring stays a knee-ring radius and a half
        # away, so that the knee ring, turned by half the flexion, never
        # reaches it.
        length = float(np.linalg.norm(knee - hip))
        lower = min(0.8, last - 1.5 * knee_ring[1] / length)
        thigh = self.limb("OS" + s, hip, knee,
                          [(0.0, circle(m["thighcircumference"])), (lower / 2, circle(mid)),
                           (lower, knee_ring), (last, knee_ring)], RING, s, front)
        shank = self.limb("US" + s, knee, ankle,
                          [(first, knee_ring), (0.3, circle(m["calfcircumference"])),
                           (0.75, circle(m["anklecircumference"])), (1.0, circle(m["anklecircumference"]))],
                          RING, s, front)
        # The top ring, a circle of the thigh circumference about the hip
        # joint, would reach across the midline into the other thigh: its
        # centre moves outwards until its inner edge keeps THIGH_CLEARANCE
        # from the midline (the ring's shape and circumference stay).
        midline = float(self.sk.joint("GLK")[1])
        radius = thigh.stations[0].shape[2]
        across = radius + THIGH_CLEARANCE - abs(float(hip[1]) - midline)
        if across > 0:
            thigh.stations[0].centre[1] += across if hip[1] > midline else -across
        thigh.cap_first = True
        shank.cap_last = True
        self.share("GKN" + s, ["y"], thigh, shank)
        thigh.stations[-1].blend = shank.stations[0].blend = ("GKN" + s, "y")
        self.build_foot(s)

    def build_foot(self, s):
        m = self.m
        ball = np.array(self.sk.joint("GFB" + s), dtype=float)
        toe = np.array(self.sk.point("PFS" + s), dtype=float)
        heel = np.array(self.sk.point("HEEL" + s), dtype=float)
        up = np.array([0, 0, 1.0])
        sign = -1 if s == "R" else 1
        fwd = unit(np.array([toe[0] - heel[0], toe[1] - heel[1], 0.0]))
        ball_b = m["footbreadthhorizontal"] / 2
        ball_h = solve_sole_height(ball_b, m["balloffootcircumference"])
        heel_b = m["heelbreadth"] / 2
        heel_h = m["lateralmalleolusheight"]
        foot_len = float(np.dot(ball - heel, fwd))
        toe_len = float(np.dot(toe - ball, fwd))
        g = self.gap(foot_len, toe_len)
        foot = self.add_part(SkinPart("FU" + s, RING, -fwd))
        toes = self.add_part(SkinPart("FB" + s, RING, fwd))
        # Foot: from the ball (k = 0) back to the heel (k = 3).
        for t in (0.0, 0.35, 0.7, 1.0):
            b = ball_b + t * (heel_b - ball_b)
            h = ball_h + t * (heel_h - ball_h)
            x = ball - fwd * (g + t * (foot_len - g - 0.03 * foot_len))
            self.station(foot, np.array([x[0], x[1], h / 3]), ("sole", h, b), sign, up)
        for t, b, h in ((0.0, ball_b, ball_h), (1.0, 0.8 * ball_b, 0.5 * ball_h)):
            x = ball + fwd * (g + t * (0.9 * toe_len - g))
            self.station(toes, np.array([x[0], x[1], h / 3]), ("sole", h, b), sign, up)
        self.share("GFB" + s, ["z"], foot, toes, 0)
        foot.cap_last = toes.cap_last = True

    def build_arm(self, s):
        m = self.m
        front = np.array([1.0, 0, 0])
        sh, el, wr = (np.array(self.sk.joint(j + s), dtype=float) for j in ("GS", "GEL", "GHA"))
        # The palm ends at the knuckles of the middle finger's level, on the
        # hand's centre line below the wrist (the fingers' rays share the
        # hand breadth on both sides of it).
        knuckles = np.array([wr[0], wr[1], self.sk.joint("GM1" + s)[2]], dtype=float)
        hand_depth = minor_from_perimeter(m["handbreadth"] / 2, m["handcircumference"])
        biceps = circle(m["bicepscircumferenceflexed"])
        elbow = circle(m["forearmcircumferenceflexed"])
        wrist = circle(m["wristcircumference"])
        # The hanging hand: breadth from front to back, depth across.
        palm = ("ellipse", m["handbreadth"] / 2, hand_depth)
        e_last, e_first = self.joint_t(sh, el, wr)
        w_last, w_first = self.joint_t(el, wr, knuckles)
        # The upper arm below the armpit; above it the trunk's shoulder rings.
        t0 = max(0.0, (sh[2] - m["axillaheight"]) / (sh[2] - el[2]))
        upper = self.limb("OA" + s, sh, el, [(t0, biceps), ((t0 + e_last) / 2, biceps), (e_last, elbow)],
                          RING, s, front)
        # The forearm tapers from the elbow ring to the wrist.
        mid = circle((m["forearmcircumferenceflexed"] + m["wristcircumference"]) / 2)
        fore = self.limb("UA" + s, el, wr, [(e_first, elbow), (0.5, mid), (w_last, wrist)], RING, s, front)
        hand = self.limb("HA" + s, wr, knuckles, [(w_first, wrist), (0.5, palm), (1.0, palm)], RING, s, front)
        upper.cap_first = hand.cap_last = True
        self.share("GEL" + s, ["y"], upper, fore)
        self.share("GHA" + s, ["y", "z"], fore, hand)
        upper.stations[-1].blend = fore.stations[0].blend = ("GEL" + s, "y")
        # Fingers: eight-point circles of a quarter of the hand breadth.
        finger = circle(math.pi * m["handbreadth"] / 4)
        for f in FINGER_LETTERS:
            pts = [np.array(self.sk.joint("G%s%d%s" % (f, k, s)), dtype=float) for k in (1, 2, 3)]
            pts.append(np.array(self.sk.point(TIP_POINTS[f] + s), dtype=float))
            made = []
            for k in range(3):
                a, b = pts[k], pts[k + 1]
                t0 = self.joint_t(pts[k - 1], a, b)[1] if k > 0 else (0.3 if f == "D" else 0.0)
                t1 = self.joint_t(a, b, pts[k + 2])[0] if k < 2 else 0.9
                made.append(self.limb("%sG%d%s" % (f, k + 1, s), a, b, [(t0, finger), (t1, finger)],
                                      FINGER_RING, s, front))
            for k in (1, 2):
                self.share("G%s%d%s" % (f, k + 1, s), ["y"], made[k - 1], made[k])
            made[0].cap_first = made[-1].cap_last = True

    def build(self):
        self.build_trunk()
        for s in SIDES:
            self.build_leg(s)
        for s in SIDES:
            self.build_arm(s)
        for name in self.order:
            part = self.parts[name]
            # Fingers: point 6 on the palmar side (the palm faces the midline,
            # the side direction points outwards).
            offset = math.pi / 4 if part.n == FINGER_RING else 0.0
            for st in part.stations:
                st.ring(part.n, offset)
        return self


def solve_sole_height(half_breadth, circumference):
    """Height h of a sole ring (a half-ellipse of half-breadth half_breadth
    and height h above a flat sole, as Station.ring draws it) whose
    circumference is given."""
    lo, hi = 1.0, 4 * half_breadth
    for _ in range(200):
        h = (lo + hi) / 2
        per = ellipse_perimeter(half_breadth, h) / 2 + 2 * half_breadth
        if per < circumference:
            lo = h
        else:
            hi = h
    return (lo + hi) / 2


# ------------------------------------------------------------------ output

def ring_turn(points, axis):
    """+1 when the ring runs counter-clockwise about `axis`, else -1."""
    c = sum(points) / len(points)
    n = np.zeros(3)
    for p, q in zip(points, points[1:] + points[:1]):
        n += np.cross(p - c, q - c)
    return 1 if np.dot(n, axis) > 0 else -1


class SkinWriter:
    """Writes the "SlicedSkin" element and the mass definition of a built skin."""

    def __init__(self, builder, skeleton, joint_axes, joint_table):
        self.b = builder
        self.sk = skeleton
        self.axes = joint_axes
        self.flex = {}
        for row in joint_table:
            if row["movement"] == "flexion":
                self.flex[row["dof"]] = int(row["sign"])
            elif row["opposite"] == "flexion":
                self.flex[row["dof"]] = -int(row["sign"])
        self.skipped = []

    def local(self, part):
        origin, r = self.sk.frame(part)
        return np.asarray(origin, dtype=float), np.asarray(r, dtype=float)

    def effect_records(self, part, st):
        origin, r = self.local(part.name)
        out = []
        for joint, dof, w in st.effects:
            a = self.axes[joint][dof]
            dots = r.T @ a
            k = int(np.argmax(np.abs(dots)))
            if abs(dots[k]) < 0.999:
                self.skipped.append((part.name, joint + "-" + dof))
                continue
            weight = w * (1 if dots[k] > 0 else -1)
            out.append('<MDOF Joint=%s Name=%s Type="%s" Weight="%s"/>'
                       % (quoteattr(joint), quoteattr(joint + "-" + dof), "XYZ"[k], common.fixed(weight, 2)))
        if st.blend:
            joint, dof = st.blend
            name = joint + "-" + dof
            if self.flex.get(name, 1) > 0:
                attrs = 'WeightMax="1" WeightMaxAt="90" WeightMin="0" WeightMinAt="0"'
            else:
                attrs = 'WeightMax="0" WeightMaxAt="0" WeightMin="1" WeightMinAt="-90"'
            out.append('<MDOF Joint=%s Name=%s Type="Blend" %s/>' % (quoteattr(joint), quoteattr(name), attrs))
        return out

    def auto_scale(self, part):
        """AutoScaleY/Z off where the part's long axis is not its local x."""
        _, r = self.local(part.name)
        return abs(np.dot(r[:, 0], part.axis)) > 0.999

    def blend_target(self, part, st, p):
        joint, dof = st.blend
        d = unit(np.cross(self.axes[joint][dof], part.axis))
        v = p - st.centre
        return st.centre + v - (1 - BLEND_SHRINK) * np.dot(v, d) * d

    def skin_lines(self, indent):
        out = []
        add = out.append
        i1, i2, i3, i4, i5, i6 = (indent + "  " * k for k in range(1, 7))
        add(indent + "<MSlicedSkin>")
        add(i1 + "<BSkin>")
        add(i2 + '<BAttachedObject Name="Skin">')
        add(i3 + "<MAttrList/>")
        add(i2 + "</BAttachedObject>")
        add(i1 + "</BSkin>")
        for name in self.b.order:
            part = self.b.parts[name]
            origin, r = self.local(name)
            for k, st in enumerate(part.stations):
                slice_name = "%s_%d" % (name, k)
                add(i1 + '<MSkinSlice BodyPart="%s">' % name)
                add(i2 + '<BBodyObject Name="%s">' % slice_name)
                add(i3 + "<MAttrList/>")
                add(i2 + "</BBodyObject>")
                add(i2 + "<BModifiable>")
                for axis in ("posX", "negX", "posY", "negY", "posZ", "negZ"):
                    add(i3 + '<MDOF Current="1" Lower="%s" Name="%s-%s" Type="Anthro" Upper="%s"/>'
                        % (SCALE_LOWER, slice_name, axis, SCALE_UPPER))
                add(i2 + "</BModifiable>")
                add(i2 + "<MSkinSliceCenter>")
                c = r.T @ (st.centre - origin)
                add(i3 + '<BBodyPoint Parent="%s" x="%s" y="%s" z="%s">' % (name, num(c[0]), num(c[1]), num(c[2])))
                add(i4 + '<BBodyObject Name="%s_Centre">' % slice_name)
                add(i5 + "<MAttrList/>")
                add(i4 + "</BBodyObject>")
                add(i3 + "</BBodyPoint>")
                add(i2 + "</MSkinSliceCenter>")
                records = self.effect_records(part, st)
                auto = "" if self.auto_scale(part) else ' AutoScaleY="0" AutoScaleZ="0"'
                if records:
                    add(i2 + "<MEffectingDOFs%s>" % auto)
                    for rec in records:
                        add(i3 + rec)
                    add(i2 + "</MEffectingDOFs>")
                else:
                    add(i2 + "<MEffectingDOFs%s/>" % auto)
                for i, p in enumerate(st.points, 1):
                    q = r.T @ (p - st.centre)
                    if st.blend:
                        q2 = r.T @ (self.blend_target(part, st, p) - st.centre)
                        add(i2 + '<MBlendSkinSlicePoint x1="%s" x2="%s" y1="%s" y2="%s" z1="%s" z2="%s">'
                            % (num(q[0]), num(q2[0]), num(q[1]), num(q2[1]), num(q[2]), num(q2[2])))
                    else:
                        add(i2 + "<MSimpleSkinSlicePoint>")
                    add(i3 + "<BSkinSlicePoint>")
                    add(i4 + "<BSkinPoint>")
                    add(i5 + '<BBodyPoint Parent="%s" x="%s" y="%s" z="%s">' % (name, num(q[0]), num(q[1]), num(q[2])))
                    add(i6 + '<BBodyObject Name="%s_%d">' % (slice_name, i))
                    add(i6 + "  <MAttrList/>")
                    add(i6 + "</BBodyObject>")
                    add(i5 + "</BBodyPoint>")
                    add(i4 + "</BSkinPoint>")
                    add(i3 + "</BSkinSlicePoint>")
                    add(i2 + ("</MBlendSkinSlicePoint>" if st.blend else "</MSimpleSkinSlicePoint>"))
                add(i1 + "</MSkinSlice>")
        add(i1 + "<MLines/>")
        add(i1 + "<MTriangles>")
        for tri, parent in self.triangles():
            add(i2 + '<MTriangle Parent="%s" Vertex1="%s" Vertex2="%s" Vertex3="%s"/>' % ((parent,) + tri))
        add(i1 + "</MTriangles>")
        add(i1 + "<MExplicitSymmetry>")
        for a, b in self.symmetry():
            add(i2 + '<MSymInfo Item1="%s" Item2="%s"/>' % (a, b))
        add(i1 + "</MExplicitSymmetry>")
        add(i1 + "<MSurfaces>")
        for name in self.b.order:
            part = self.b.parts[name]
            if len(part.stations) >= 4:
                add(i2 + '<MBPBasedSurfDescr ClosedU="0" ClosedV="0" Name="%sSurface">' % name)
                for k in range(len(part.stations)):
                    add(i3 + '<MSlicedSkinSurfIsoLine Ascending="1" Name="%s_%d"/>' % (name, k))
                add(i2 + "</MBPBasedSurfDescr>")
        for name, rows in region_surfaces(self.b.parts):
            add(i2 + '<MBPBasedSurfDescr ClosedU="0" ClosedV="0" Name="%s">' % name)
            for row in rows:
                add(i3 + '<MSlicedSkinSurfIsoLine Ascending="1" Name="%s"/>' % row)
            add(i2 + "</MBPBasedSurfDescr>")
        add(i1 + "</MSurfaces>")
        add(indent + "</MSlicedSkin>")
        return out

    def triangles(self):
        """(vertex names, parent part) facing outwards: between the rings of a
        part, across joints (on the child part) and caps at open ends."""
        tris = []

        def band(pa, ka, pb, kb, n, turn, parent):
            a = ["%s_%d_%d" % (pa, ka, i) for i in range(1, n + 1)]
            b = ["%s_%d_%d" % (pb, kb, i) for i in range(1, n + 1)]
            for i in range(n):
                j = (i + 1) % n
                for t in ((a[i], a[j], b[i]), (a[j], b[j], b[i])):
                    tris.append(((t if turn > 0 else (t[0], t[2], t[1])), parent))

        def cap(pa, ka, n, turn, last, parent):
            pts = ["%s_%d_%d" % (pa, ka, i) for i in range(1, n + 1)]
            for i in range(1, n - 1):
                t = (pts[0], pts[i], pts[i + 1])
                if (turn > 0) != last:
                    t = (t[0], t[2], t[1])
                tris.append((t, parent))

        for name in self.b.order:
            part = self.b.parts[name]
            turn = ring_turn(part.stations[0].points, part.axis)
            for k in range(len(part.stations) - 1):
                band(name, k, name, k + 1, part.n, turn, name)
            if part.cap_first:
                cap(name, 0, part.n, turn, False, name)
            if part.cap_last:
                cap(name, len(part.stations) - 1, part.n, turn, True, name)
        for joint, parent, pk, child in self.b.joint_rings:
            p, c = self.b.parts[parent], self.b.parts[child]
            axis = unit(c.stations[0].centre - p.stations[pk].centre)
            turn = ring_turn(p.stations[pk].points, axis)
            band(parent, pk, child, 0, p.n, turn, child)
        return tris

    def symmetry(self):
        """Explicit pairs where the naming rules give no partner or the wrong
        one: each scale DOF's partner is the DOF of the mirrored slice whose
        half-axis is the mirror image of its own."""
        pairs = []
        mirror = np.diag([1.0, -1.0, 1.0])
        letters = "XYZ"
        for name in self.b.order:
            part = self.b.parts[name]
            side = name[-1] if name[-1] in SIDES and name[:-1] + {"R": "L", "L": "R"}[name[-1]] in self.b.parts else ""
            if side == "L":
                continue  # each pair once, from the right side
            partner = name[:-1] + "L" if side else name
            _, r = self.local(name)
            _, rp = self.local(partner)
            for k in range(len(self.b.parts[name].stations)):
                for ax in range(3):
                    for sgn, word in ((1, "pos"), (-1, "neg")):
                        d = mirror @ (sgn * r[:, ax])
                        dots = rp.T @ d
                        kk = int(np.argmax(np.abs(dots)))
                        mine = "%s_%d-%s%s" % (name, k, word, letters[ax])
                        theirs = "%s_%d-%s%s" % (partner, k, "pos" if dots[kk] > 0 else "neg", letters[kk])
                        if rule_partner(mine) != theirs:
                            pair = (mine, theirs)
                            if (theirs, mine) not in pairs and pair not in pairs:
                                pairs.append(pair)
        return pairs

    def volume_lines(self, indent):
        """The "SlicedSkinBodyPartVolume" members of the mass definition."""
        out = []
        arts = {}
        for joint, parent, kp, child in self.b.joint_rings:
            p, c = self.b.parts[parent], self.b.parts[child]
            n = p.n
            corners = ['<MSliceCenter Type="interpolate" Vertex1="%s_%d_1" Vertex2="%s_0_%d" Weight="0.5"/>'
                       % (parent, kp, child, n // 2 + 1)]
            for i in range(1, n + 1):
                corners.append('<MSliceVertex Type="interpolate" Vertex1="%s_%d_%d" Vertex2="%s_0_%d" Weight="0.5"/>'
                               % (parent, kp, i, child, i))
            centre = (p.stations[kp].centre + c.stations[0].centre) / 2
            arts.setdefault(parent, {})["first" if kp == 0 else "last"] = (corners, centre)
            arts.setdefault(child, {})["first"] = (corners, centre)
        for name in self.b.order:
            part = self.b.parts[name]
            rings = [("keep", "%s_%d" % (name, k), st.centre) for k, st in enumerate(part.stations)]
            if "first" in arts.get(name, {}):
                rings.insert(0, ("artificial",) + arts[name]["first"])
            if "last" in arts.get(name, {}):
                rings.append(("artificial",) + arts[name]["last"])
            axis = unit(rings[1][2] - rings[0][2])
            if ring_turn(part.stations[0].points, axis) < 0:
                rings.reverse()
            if name == "BEC" and self.b.asis_ring is not None:
                # Below the iliac spines the pelvis's mass is the thighs'.
                keep = ["%s_%d" % (name, k) for k in range(self.b.asis_ring, len(part.stations))]
                rings = [r for r in rings if r[0] != "keep" or r[1] in keep]
            out.append(indent + "<MSlicedSkinBodyPartVolume>")
            out.append(indent + '  <BBodyPartVolume BodyPart="%s" Density="%s" Name="%s"/>'
                       % (name, common.fixed(DENSITY[segment_of(name)], 2), name))
            if name[:2] == "OS" and self.b.asis_ring is not None:
                out += self.buttock_lines(indent + "  ", name[2])
            for a, b in zip(rings, rings[1:]):
                out.append(indent + "  <MVolumeSegment>")
                for ring in (a, b):
                    if ring[0] == "keep":
                        out.append(indent + '    <MSlice Name="%s" Type="keep"/>' % ring[1])
                    else:
                        out.append(indent + '    <MSlice Type="artificial">')
                        out += [indent + "      " + c for c in ring[1]]
                        out.append(indent + "    </MSlice>")
                out.append(indent + "  </MVolumeSegment>")
            out.append(indent + "</MSlicedSkinBodyPartVolume>")
        return out

    def half_pelvis(self, k, side):
        """The side's half of pelvis ring k, cut on the midline: its corners
        (the ring's points from front to back on that side, then the
        midline between them, back to front) as (lines, world points), and
        its centre half way out on the frontal line."""
        st = self.b.parts["BEC"].stations[k]
        n = len(st.points)
        half = n // 2
        # Point 1 lies in front, half + 1 behind, points 2 ... half on the left.
        arc = list(range(1, half + 2)) if side == "L" else [half + 1 + i for i in range(half)] + [1]
        lines, world = [], []
        for i in arc:
            lines.append('<MSliceVertex Type="keep" Vertex="BEC_%d_%d"/>' % (k, i))
            world.append(st.points[i - 1])
        first, last = arc[0], arc[-1]
        for j in range(1, n - len(arc) + 1):
            w = 1 - j / (n - len(arc) + 1)
            lines.append('<MSliceVertex Type="interpolate" Vertex1="BEC_%d_%d" Vertex2="BEC_%d_%d" Weight="%s"/>'
                         % (k, last, k, first, common.fixed(w, 6)))
            world.append(w * st.points[last - 1] + (1 - w) * st.points[first - 1])
        outer, inner = (half // 2 + 1, half + half // 2 + 1) if side == "L" else (half + half // 2 + 1, half // 2 + 1)
        centre = ('<MSliceCenter Type="interpolate" Vertex1="BEC_%d_%d" Vertex2="BEC_%d_%d" Weight="0.75"/>'
                  % (k, outer, k, inner))
        return [centre] + lines, world

    def buttock_lines(self, indent, side):
        """The segments of a thigh's volume inside the pelvis: its half of
        the pelvis between the hip joints' plane (ring 0) and the iliac
        spines' ring."""
        out = []
        for k in range(self.b.asis_ring):
            a, wa = self.half_pelvis(k, side)
            b, wb = self.half_pelvis(k + 1, side)
            up = unit(sum(wb) / len(wb) - sum(wa) / len(wa))
            if ring_turn(wa, up) < 0:
                a, b = b, a
            out.append(indent + "<MVolumeSegment>")
            for ring in (a, b):
                out.append(indent + '  <MSlice Type="artificial">')
                out += [indent + "    " + c for c in ring]
                out.append(indent + "  </MSlice>")
            out.append(indent + "</MVolumeSegment>")
        return out


SCALE_LOWER = "0.5"
SCALE_UPPER = "2"


# The skin surfaces of the body regions: each one iso line per ring of its
# parts, the parts in order along the region.  (part, reversed): the foot's
# rings run from the ball back to the heel, so the foot region takes them
# heel first and goes on over the toes.
REGION_SURFACES = [("KOPF", [("KO", False)]),
                   ("RUMPF", [(p, False) for p in ("BEC", "ULW", "OLW", "UBW", "OBW")])]
for _s in ("L", "R"):
    REGION_SURFACES += [
        ("FUSS" + _s, [("FU" + _s, True), ("FB" + _s, False)]),
        ("HAND5" + _s, [("HA" + _s, False)]),
        ("BEIN%s_TRIMMED" % _s, [("OS" + _s, False), ("US" + _s, False)]),
        ("ARM%s_TRIMMED" % _s, [("OA" + _s, False), ("UA" + _s, False)]),
    ]
    for _region, _letter in (("DAUMEN", "D"), ("ZEIGFG", "Z"), ("MITTELFG", "M"), ("RINGFG", "R"),
                             ("KLEINFG", "K")):
        REGION_SURFACES.append((_region + _s, [("%sG%d%s" % (_letter, k, _s), False) for k in (1, 2, 3)]))


def region_surfaces(parts):
    """(surface name, iso-line names) of every region whose parts the body
    has, in the order of REGION_SURFACES."""
    result = []
    for name, members in REGION_SURFACES:
        if not all(p in parts for p, _ in members):
            continue
        rows = []
        for p, backwards in members:
            ks = range(len(parts[p].stations))
            rows += ["%s_%d" % (p, k) for k in (reversed(ks) if backwards else ks)]
        result.append((name, rows))
    return result


def rule_partner(name):
    """The partner the naming rules give a scale DOF name (or None)."""
    first = name.find("_")
    if first <= 0:
        return None
    c = name[first - 1]
    sided = c in ("L", "R")
    dash = name.rfind("-")
    if dash < 0:
        return None
    suffix = name[dash + 1:]
    swapped = {"posZ": "negZ", "negZ": "posZ"}.get(suffix)
    if not sided and swapped is None:
        return None
    base = name[:first - 1] + ({"L": "R", "R": "L"}[c] if sided else c) + name[first:dash + 1]
    return base + (swapped or suffix)


# Parts whose collision approximation is written out: the hands, the
# finger phalanges and the head.
def explicit_cd_parts(order):
    return [p for p in order if p == "KO" or p[:2] == "HA" or p[1:2] == "G"]


# Limb parts whose approximations are written as slice pairs: upper arms,
# forearms, thighs and shanks.  Their local x points up the standing body,
# against the limb's proximal-to-distal order, and the kernel's automatic
# rule joins "the predecessor's last slice" (highest local x) to "the part's
# first" (lowest): across the hip from the top of the pelvis to the knee,
# across the knee from the hip to the ankle.  Written out, each runs between
# neighbouring rings, and across knee and elbow between the two joint rings.
def slice_cd_parts(order):
    return [p for p in order if p[:2] in ("OA", "UA", "OS", "US")]


def cd_approx_text(writer):
    """{G}_AddCDApprox.def: for the hands, fingers and head, no automatic
    approximations but one from the centre of the part's first slice to that
    of its last, whose y and z radii are half the ring's extent along the
    part's local y and z (the ring points farthest out on either side) and
    whose cap (x) radius is the smaller of the two; for the limbs (see
    slice_cd_parts) one between each pair of neighbouring slices and one
    across knee and elbow."""
    b = writer.b
    lines = ["<KORVELModelNode>", '  <VersionInfoNode PATCHLVL="0" REVISION="0" VERSION="0"/>',
             "  <BAddCDApprox>"]
    parts = explicit_cd_parts(b.order)
    limbs = slice_cd_parts(b.order)
    for name in parts + limbs:
        lines.append('    <MExplicitBodyPart name="%s"/>' % name)
    across = {parent: (pk, child) for _, parent, pk, child in b.joint_rings
              if parent in limbs and child in limbs}
    for name in limbs:
        for k in range(len(b.parts[name].stations) - 1):
            lines.append('    <MKorvelSliceCDApprox startSlice="%s_%d" endSlice="%s_%d"/>'
                         % (name, k, name, k + 1))
        if name in across:
            pk, child = across[name]
            lines.append('    <MKorvelSliceCDApprox startSlice="%s_%d" endSlice="%s_0"/>'
                         % (name, pk, child))
    for name in parts:
        part = b.parts[name]
        _, r = writer.local(name)
        attrs = []
        for end, k in (("Start", 0), ("End", len(part.stations) - 1)):
            st = part.stations[k]
            local = [r.T @ (p - st.centre) for p in st.points]
            pairs = []
            for axis in (1, 2):
                lo = min(range(part.n), key=lambda i: (local[i][axis], i))
                hi = max(range(part.n), key=lambda i: (local[i][axis], -i))
                pairs.append((lo, hi, local[hi][axis] - local[lo][axis]))
            x_pair = min(pairs, key=lambda q: q[2])
            for axis, (lo, hi, _) in zip("XYZ", [x_pair] + pairs):
                attrs.append('%sRadius%s1="%s_%d_%d" %sRadius%s2="%s_%d_%d"'
                             % (end, axis, name, k, lo + 1, end, axis, name, k, hi + 1))
            attrs.append('%sPoint1="Center%s_%d" %sPoint2="Center%s_%d"' % (end, name, k, end, name, k))
        lines.append('    <MKorvelCDApprox Description="%s" Parent="%s" %s/>' % (name, name, " ".join(attrs)))
    lines += ["  </BAddCDApprox>", "</KORVELModelNode>", ""]
    return "\n".join(lines)


UNIT_CORRECTION = ("0", "0", "0", "1")


def mass_correction(runtime, gender):
    """The coefficients of the gender's "MassCorrection" as stage 9 fitted
    them (data/sources/mass_correction.csv, written by the fit program), as
    text: BodyHeightCoeff, WaistCircumferenceCoeff, SH2BHRatioCoeff,
    ConstantCoeff; factor 1 before the first fit."""
    path = os.path.join(runtime, "data", "sources", "mass_correction.csv")
    if not os.path.exists(path):
        return UNIT_CORRECTION
    with open(path, encoding="utf-8", newline="") as f:
        for row in csv.DictReader(f):
            if row["gender"] == gender:
                return (row["kph_per_1000mm"], row["tu_per_1000mm"], row["stl_over_kph"], row["constant"])
    return UNIT_CORRECTION


def mass_definition(gender, writer, correction=UNIT_CORRECTION):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             "<KORVELModelNode>",
             '  <VersionInfoNode PATCHLVL="0" REVISION="0" VERSION="0"/>',
             '  <BCOGContainer::VolumeDefinition Name="%s">' % gender]
    lines += writer.volume_lines("    ")
    lines.append('    <MMassCorrection BodyHeightCoeff="%s" WaistCircumferenceCoeff="%s" '
                 'SH2BHRatioCoeff="%s" ConstantCoeff="%s"/>' % tuple(correction))
    lines += ["  </BCOGContainer::VolumeDefinition>", "</KORVELModelNode>", ""]
    return "\n".join(lines)


def asis_above_hip(runtime):
    """The height of the anterior superior iliac spines above the hip joint
    centres per pelvic width (skeleton_relations.csv)."""
    with open(os.path.join(runtime, "data", "sources", "skeleton_relations.csv"), encoding="utf-8", newline="") as f:
        rows = {r["quantity"]: r for r in csv.DictReader(f)}
    return float(rows["asis_above_hip_per_pelvic_width"]["coefficient"])


def read_joint_table(runtime):
    with open(os.path.join(runtime, "data", "sources", "joints.csv"), encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f))


def build(runtime, gender, skeleton, measures=None):
    """The skin builder and writer of a body on `skeleton` (joint, point and
    frame look-ups, see the top of this module) with the body's dimensions
    (default: read from the sources)."""
    measures = measures or read_measures(runtime, gender)
    axes = read_joint_axes(runtime)
    sk = skeleton
    builder = SkinBuilder(gender, sk, measures, axes, STATION_SPACING * body_scale(runtime, gender),
                          asis_above_hip(runtime)).build()
    return SkinWriter(builder, sk, axes, read_joint_table(runtime))


class SkeletonView:
    """The skeleton stage's standing skeleton seen through the interface the
    skin is built on."""

    def __init__(self, sk):
        self.sk = sk

    def joint(self, name):
        return self.sk.points[name]

    def point(self, name):
        if name.startswith("HEEL"):
            return self.sk.tamber["Pternion" + name[4:]][1]
        return self.sk.points[name]

    def frame(self, part):
        f = self.sk.parts[part]
        return np.array(f.origin, dtype=float), np.array([f.x, f.y, f.z], dtype=float).T


def skin_section(body, sk, runtime=None):
    """The "SlicedSkin" element of `body` on the standing skeleton `sk`, as
    lines at depth 0 (the definition writer indents them)."""
    runtime = runtime or os.path.join(common.REPO, "runtime")
    return build(runtime, body, SkeletonView(sk), sk.dims).skin_lines("")


def mass_text(runtime, body, sk):
    """The mass definition {body}MassDefinition.def on the standing skeleton."""
    return mass_definition(body, build(runtime, body, SkeletonView(sk), sk.dims))


def run(runtime):
    """Writes data/mass/{G}MassDefinition.def and model_definition/
    {G}_AddCDApprox.def for every body (the skin itself is written into
    {G}.def by the skeleton stage)."""
    from manikins import skeleton
    summary = []
    for body in skeleton.BODIES:
        sk = skeleton.standing_skeleton(body, runtime)
        path = os.path.join(runtime, "data", "mass", body + "MassDefinition.def")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        writer = build(runtime, body, SkeletonView(sk), sk.dims)
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(mass_definition(body, writer, mass_correction(runtime, body)))
        cd_path = os.path.join(runtime, "model_definition", body + "_AddCDApprox.def")
        with open(cd_path, "w", encoding="utf-8", newline="") as f:
            f.write(cd_approx_text(writer))
        parts = writer.b.parts
        summary.append("stage 5 (skin) %s: %d skinned parts, %d slices, %d skin points"
                       % (body, len(parts), sum(len(p.stations) for p in parts.values()),
                          sum(len(p.stations) * p.n for p in parts.values())))
    return summary
