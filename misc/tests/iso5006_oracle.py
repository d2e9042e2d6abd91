"""Independent reference of the ISO 5006 kernel's geometry for the tests.

Reads a JSON request (argv[1]) and writes a JSON answer (argv[2]):
  direct: the shadow of a convex solid from each lamp on the ground (numpy
          projection, shapely hulls), their intersection, and that cut by
          the test circle (arc angles, chord) and by a foot line y = const;
  mirror: the lamp reflected in a flat mirror; the ground region seen
          through the mirror is the mirror polygon projected from the image;
          cut by the circle;
  camera: the camera's view pyramid cut by the ground plane.
Angles are degrees counter-clockwise from +x, in [0, 360).
"""
import json
import math
import sys

import numpy as np
from shapely.geometry import LineString, MultiPoint, Polygon


def project_from(eye, pts, ground=0.0):
    eye = np.asarray(eye, float)
    out = []
    for p in np.asarray(pts, float):
        d = p - eye
        t = (ground - eye[2]) / d[2]
        out.append((eye + t * d)[:2])
    return np.array(out)


def solid_shadow(lamp, verts):
    """Ground shadow of a convex solid standing below and above the lamp."""
    lamp = np.asarray(lamp, float)
    verts = np.asarray(verts, float)
    top = lamp[2] - 1.0  # cut just below the lamp: the shadow runs far out
    cut = verts.copy()
    cut[:, 2] = np.minimum(cut[:, 2], top)
    return MultiPoint([tuple(p) for p in project_from(lamp, cut)]).convex_hull


def circle_cut(region, centre, radius):
    """Angles (start, end) of the circle arc inside a convex region."""
    cx, cy = centre
    angles = []
    coords = list(region.exterior.coords)
    for (x0, y0), (x1, y1) in zip(coords[:-1], coords[1:]):
        dx, dy = x1 - x0, y1 - y0
        fx, fy = x0 - cx, y0 - cy
        a = dx * dx + dy * dy
        b = 2 * (fx * dx + fy * dy)
        c = fx * fx + fy * fy - radius * radius
        disc = b * b - 4 * a * c
        if a == 0 or disc < 0:
            continue
        for s in ((-b - math.sqrt(disc)) / (2 * a), (-b + math.sqrt(disc)) / (2 * a)):
            if 0 <= s <= 1:
                px, py = x0 + s * dx, y0 + s * dy
                angles.append(math.degrees(math.atan2(py - cy, px - cx)) % 360.0)
    if len(angles) < 2:
        return None
    a0, a1 = min(angles), max(angles)
    mid = math.radians((a0 + a1) / 2)
    probe = (cx + radius * math.cos(mid), cy + radius * math.sin(mid))
    from shapely.geometry import Point
    if region.buffer(1e-6).contains(Point(probe)):
        start, end = a0, a1
    else:
        start, end = a1, a0
    p0 = np.array([cx + radius * math.cos(math.radians(start)), cy + radius * math.sin(math.radians(start))])
    p1 = np.array([cx + radius * math.cos(math.radians(end)), cy + radius * math.sin(math.radians(end))])
    return {"start": start, "end": end, "width": float(np.linalg.norm(p1 - p0))}


def main():
    req = json.load(open(sys.argv[1]))
    out = {}
    if req["mode"] == "direct":
        shadows = [solid_shadow(l, req["vertices"]) for l in req["lamps"]]
        both = shadows[0]
        for s in shadows[1:]:
            both = both.intersection(s)
        out["arc"] = circle_cut(both, req["centre"], req["radius"])
        if "line_y" in req:
            y = req["line_y"]
            seg = both.intersection(LineString([(-1e6, y), (1e6, y)]))
            xs = [c[0] for c in seg.coords] if not seg.is_empty else []
            out["foot"] = [min(xs), max(xs)] if xs else None
    elif req["mode"] == "mirror":
        lamp = np.asarray(req["lamp"], float)
        corners = np.asarray(req["corners"], float)
        n = np.asarray(req["normal"], float)
        n = n / np.linalg.norm(n)
        image = lamp - 2 * np.dot(lamp - corners[0], n) * n
        ground = project_from(image, corners)
        region = Polygon([tuple(p) for p in ground])
        out["image"] = image.tolist()
        out["region"] = [list(map(float, p)) for p in ground]
        out["arc"] = circle_cut(region, req["centre"], req["radius"])
    elif req["mode"] == "camera":
        quad = project_from(req["eye"], req["corners"])
        out["quad"] = [list(map(float, p)) for p in quad]
    json.dump(out, open(sys.argv[2], "w"))


if __name__ == "__main__":
    main()
