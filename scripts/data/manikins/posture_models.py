"""Stage 6, posture models: the probability-based models and the
pre-adjustment postures of runtime/data/posture_models/.

Reads
  runtime/data/sources/joints.csv               conventions and ranges of motion
  runtime/data/sources/posture_angle_map.csv    source angle -> degree of freedom
  runtime/data/sources/posture_model_sources.csv  published ranges, a row per value
and writes
  runtime/data/posture_models/PostureModels          auto h30 h30_250 h30_350 kraft steh
  runtime/data/posture_models/<model>.pm  (a model with line leans, LINE_LEANS
                                           and BALANCE_LEANS,
                                           as ProbabilityBasedPostureModelWithLeans)
  runtime/data/posture_models/PreAdjustmentPostures  0g auto steh
  runtime/data/posture_models/<posture>.pap

Every angular posture degree of freedom of joints.csv gets a function.  A
published range [a, b] of a source angle is taken as o +/- 1.645 sigma
(o = (a + b) / 2); a zone with an optimum of its own (optimum_deg, e.g. the
upright zero of a standing zone) takes each side's distance from o to its
bound as that side's 1.645 sigma; a side without width (its bound at o)
takes the bound's probability 0.9 at its first sample and rises from there
as the zone's curve rises beyond its other bound (an extrapolation, not
data: see function_points).  The angle map turns o into the degree of freedom's kernel
angle (kernel = offset + factor * source angle), a source angle that sums
several joints (SHARED_ZONES) shares its zone among them by their ranges of
motion (each counted as the turn of the source's line it makes), and the
function is
p = erf(|x - o| / (sigma sqrt 2)), sampled at the relative values
-1, -0.75, ..., 1 (x from the Man's range of motion on each side) and set to
1 at +/-1; a side whose bound lies inside the first quarter of its range is
also sampled at every quarter of the bound out to that quarter, and a side
without width takes its first sample half a degree from o, where an angle
no longer rounds to the zone's whole-degree bound (fine_points).  A degree
of freedom without a published figure keeps its anatomical zero
(joints.csv's zero_deg) as optimum and takes its range of
motion on each side as the 1.645 sigma bound: p = erf(1.645 |r| / sqrt 2),
again 1 at +/-1; a zone that a model's neck holds (HELD_ZONES, the driver's
head) sets the optima of its holders (ZONE_HOLDERS) instead; a side that its range bounds without pricing it
(LIMIT_ONLY) keeps the price the kernel gave it without a range, sampled at
sixteenths of the range.  The force-based model "kraft" holds nothing but its name:
its settings are numerical parameters (bw.par).  The output is the same on
every machine, byte for byte.
"""

import csv
import math
import os

from manikins import names

Z90 = 1.6448536269514722  # the 95th percentile of the standard normal distribution
RELATIVE = [k / 4.0 for k in range(-4, 5)]
FINE = 4  # samples per zone width on a narrow side (fine_points)
WIDE = 180.0  # a side of a degree of freedom without a range of motion (the skeleton's +/- pi)

MODELS = ["auto", "h30", "h30_250", "h30_350", "kraft", "steh"]
POSTURES = ["0g", "auto", "steh"]

# The H30 model: seat heights (mm) of the two end models, default, limits.
H30 = {"first": ("h30_250", 250.0), "second": ("h30_350", 350.0), "default": 300.0,
       "limits": (127.0, 405.0)}


def _read(runtime, name):
    with open(os.path.join(runtime, "data", "sources", name), encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f))


def num(value):
    """The shortest text that reads back as the same double; no negative zero."""
    v = float(value)
    if v == 0:
        return "0"
    text = repr(v)
    return text[:-2] if text.endswith(".0") else text


def angular_rows(runtime):
    return [r for r in _read(runtime, "joints.csv") if r["unit"] == "deg"]


def side_limits(row):
    """(lower, upper) kernel degrees of the Man's range of motion, +/-180 where empty."""
    lower = float(row["lower_man"]) if row["lower_man"] else -WIDE
    upper = float(row["upper_man"]) if row["upper_man"] else WIDE
    return lower, upper


# Source angles that are the sum of their degrees of freedom's angles: the
# thorax's side lean in the front view adds the side bends of the lumbar,
# thoracolumbar and thoracic joints (and the pelvis's tilt), and its forward
# lean in the side view adds the same joints' flexions.  Given the whole
# zone each, the joints together could lean the thorax several zones wide at
# the cost of one; each joint with a range of motion takes instead the share
# of the zone that its range holds of their summed range on that side.  A
# degree of freedom without a range (the pelvis's tilt in space) keeps the
# whole zone and the zone's optimum; the joints with a range keep their
# anatomical zero.  The seated torso's recline is such a sum too: the trunk
# line (hip centre to C7/T1) leans with the pelvis and with each spinal
# joint's flexion, a joint turning the line by the share of it that lies
# above the joint (the map's factor, kernel degrees per degree of the line),
# so a joint's range counts by the line's turn it makes.  With the recline
# priced on the pelvis alone, the spine leaned a short driver's trunk forward
# off the seat back, out of the trunk-thigh zone, wherever the arms needed
# reach, at the price of the spine's wide range of motion.  The neck's
# flexion is such a sum too, but its three joints
# keep the whole zone each: they also carry the head's tilt, and shared they
# turned the head of a standing reach above the head further back (14.4
# degrees behind upright instead of 13.6: the neck bent forward less over a
# thorax leaning back), while the head of a pick from the floor leans with
# the thorax.
SHARED_ZONES = {"thoracic_lateral", "thoracic_flexion", "torso"}


def zone_shares(rows_by_dof, mapped):
    """{dof: (share below, share above)} of a source angle's degrees of
    freedom (`mapped` its rows of the angle map), the sides the degree of
    freedom's own (a negative factor turns the source's lower side into the
    joint's upper)."""
    spans = {}
    for m in mapped:
        row = rows_by_dof[m["dof"]]
        if row["lower_man"] and row["upper_man"]:
            factor = float(m["factor"])
            # The source angle's travel on each of its own sides.
            below = (float(row["zero_deg"]) - float(row["lower_man"])) / abs(factor)
            above = (float(row["upper_man"]) - float(row["zero_deg"])) / abs(factor)
            spans[m["dof"]] = ((below, above) if factor > 0 else (above, below), factor)
    total = [sum(v[0][i] for v in spans.values()) for i in (0, 1)]
    shares = {}
    for m in mapped:
        if m["dof"] not in spans:
            shares[m["dof"]] = (1.0, 1.0)
            continue
        (below, above), factor = spans[m["dof"]]
        source = (below / total[0], above / total[1])
        shares[m["dof"]] = source if factor > 0 else (source[1], source[0])
    return shares


def published(runtime):
    """{set: {degree of freedom: (optimum, (sigma below, sigma above))} in
    kernel degrees} of the source rows whose values are filled.  The
    optimum is the row's optimum_deg, else the mid-point of its range; each
    side's sigma is the distance from the optimum to that side's bound over
    1.645 (the same on both sides at the mid-point), shared among the
    degrees of freedom of a summed source angle (SHARED_ZONES)."""
    mapping = {}
    for r in _read(runtime, "posture_angle_map.csv"):
        mapping.setdefault(r["source_angle"], []).append(r)
    rows_by_dof = {r["dof"]: r for r in angular_rows(runtime)}
    result = {}
    for r in _read(runtime, "posture_model_sources.csv"):
        if not r["lower_deg"] or not r["upper_deg"]:
            continue
        if r["source_angle"] in HELD_ZONES.get(r["set"], []):
            continue
        where = "posture_model_sources.csv: %s %s" % (r["set"], r["source_angle"])
        a, b = float(r["lower_deg"]), float(r["upper_deg"])
        if a > b:
            raise ValueError(where + ": lower above upper")
        o = float(r["optimum_deg"]) if r.get("optimum_deg") else (a + b) / 2.0
        if not a <= o <= b:
            raise ValueError(where + ": optimum outside the range")
        if r["source_angle"] not in mapping:
            raise ValueError("posture_model_sources.csv: %s has no row in posture_angle_map.csv" % r["source_angle"])
        below, above = (o - a) / Z90, (b - o) / Z90
        shares = (zone_shares(rows_by_dof, mapping[r["source_angle"]])
                  if r["source_angle"] in SHARED_ZONES else {})
        for m in mapping[r["source_angle"]]:
            factor = float(m["factor"])
            sides = (below, above) if factor > 0 else (above, below)
            share = shares.get(m["dof"], (1.0, 1.0))
            joint = rows_by_dof[m["dof"]]
            # A joint that shares the zone keeps its anatomical zero.
            optimum = (float(joint["zero_deg"]) if shares and joint["lower_man"] and joint["upper_man"]
                       else float(m["offset_deg"]) + factor * o)
            width = abs(factor)
            figure = (optimum, (sides[0] * share[0] * width, sides[1] * share[1] * width))
            known = result.setdefault(r["set"], {})
            if known.get(m["dof"], figure) != figure:
                raise ValueError(where + ": %s has another figure in the same set" % m["dof"])
            known[m["dof"]] = figure
    return result


# The zones are stated in whole degrees: an angle within half a degree of a
# zone's bound rounds to the bound.  A side without width (its bound at the
# optimum) therefore reaches the bound's probability half a degree from it.
ROUNDING = 0.5


def fine_points(row, optimum, sigma):
    """The relative values that a narrow zone adds to the quarters: a side
    whose 1.645 sigma bound lies inside the first quarter of its range is
    sampled at every quarter of that bound out to the quarter (a quarter of a
    range of +/-180 degrees is 45 degrees, wider than most zones), and a side
    without width takes its first sample ROUNDING degrees from the optimum."""
    lower, upper = side_limits(row)
    spans = (optimum - lower, upper - optimum)
    bounds = [Z90 * sigma[i] / spans[i] for i in (0, 1)]
    extra = []
    for i, sign in ((0, -1.0), (1, 1.0)):
        if bounds[i] == 0.0:
            extra.append(sign * ROUNDING / spans[i])
        elif bounds[i] < RELATIVE[5]:
            k = 1
            while bounds[i] * k / FINE < RELATIVE[5]:
                extra.append(sign * bounds[i] * k / FINE)
                k += 1
    return extra


# Sides of a range of motion that bound a degree of freedom without pricing
# it: the shoulder girdle's depression, protraction and retraction have a
# published range (limits.py) but no published comfort, and a range of a
# tenth or a sixth of the skeleton's would price an angle six to eighteen
# times as high as before (with protraction and retraction priced by their
# 30 degrees, the car drivers, who hold the wheel with 15 to 42 degrees of
# protraction, reclined their torsos by as little as -9 degrees).  Such a side keeps the price the
# kernel gave it without a range: the wide default, erf(1.645 |r| / sqrt 2)
# at the quarters of the skeleton's 180 degrees (1 at its end), drawn between
# them by the kernel's monotone cubic (`interpolated`), continued to the
# bound, where the kernel's limit stops the joint: adding the bound changes
# nothing of what an angle within it costs.  The erf itself would not do:
# the kernel's cubic lies below it inside the first quarter (45 degrees),
# where these ranges end (the girdle's 10 degrees of depression cost 0.029
# as drawn, 0.073 by the erf).
# {dof: (below, above)}, True where the side, once it has a range, is
# bounded only.
LIMIT_ONLY = {
    "GSBR-y": (False, True), "GSBL-y": (False, True),  # depression; elevation is priced by its range
    "GSBR-z": (True, True), "GSBL-z": (True, True),  # protraction and retraction
    "GFBR-z": (True, True), "GFBL-z": (True, True),  # the toes' extension and flexion
}


def _end_slope(delta, inner):
    if delta == 0.0:
        return 0.0
    m = 2.0 * delta - inner
    if (delta > 0.0 and m < 0.0) or (delta < 0.0 and m > 0.0):
        m = 0.0
    if m / delta > 3.0:
        m = 3.0 * delta
    return m


def interpolated(points, r):
    """The value at `r` of the function through `points` as the kernel's
    probability-based posture model draws it: a monotone piecewise cubic
    (weighted harmonic slopes inside, the ends' slopes from their last
    intervals)."""
    n = len(points)
    h = [points[k + 1][0] - points[k][0] for k in range(n - 1)]
    delta = [(points[k + 1][1] - points[k][1]) / h[k] for k in range(n - 1)]
    m = [0.0] * n
    for k in range(1, n - 1):
        if delta[k - 1] * delta[k] > 0.0:
            w = (h[k - 1] + 2.0 * h[k]) / (3.0 * (h[k - 1] + h[k]))
            m[k] = delta[k - 1] * delta[k] / ((1.0 - w) * delta[k - 1] + w * delta[k])
    m[0] = _end_slope(delta[0], m[1] if n > 2 else delta[0])
    m[n - 1] = _end_slope(delta[n - 2], m[n - 2] if n > 2 else delta[n - 2])
    i = 1
    while i + 1 < n and r > points[i][0]:
        i += 1
    x0, hk = points[i - 1][0], h[i - 1]
    t = (r - x0) / hk
    a0 = points[i - 1][1]
    a1 = m[i - 1] * hk
    a2 = (3.0 * delta[i - 1] - 2.0 * m[i - 1] - m[i]) * hk
    a3 = (m[i - 1] + m[i] - 2.0 * delta[i - 1]) * hk
    return a0 + t * (a1 + t * (a2 + t * a3))


# Samples per range of a side bounded only (LIMIT_ONLY): the kernel's
# cubic through them follows the wide function's within a thousandth.
LIMIT_ONLY_SAMPLES = 16


def function_points(row, optimum, sigma):
    """[(relative value, probability)] of one degree of freedom; `sigma` the
    pair (below, above) or None for the range-of-motion rule.  A side
    without width takes the bound's probability at its first sample and
    from there rises as the zone's erf rises beyond the bound of its other
    side, with that side's sigma, to 1 at its limit: the zone says only
    that the side lies outside it, and a cost that stayed near its maximum
    out to the limit (a straight line from 0.9 to 1, as it was) did not
    lead back towards the zone: a standing reach out of range kept the
    neck and upper thorax extended at their limits."""
    lower, upper = side_limits(row)
    points = []
    relative = RELATIVE if sigma is None else sorted(set(RELATIVE + fine_points(row, optimum, sigma)))
    bounded_only = [sigma is None and LIMIT_ONLY.get(row["dof"], (False, False))[i]
                    and row["lower_man" if i == 0 else "upper_man"] != "" for i in (0, 1)]
    if any(bounded_only):
        extra = [sign * k / LIMIT_ONLY_SAMPLES for i, sign in ((0, -1.0), (1, 1.0)) if bounded_only[i]
                 for k in range(1, LIMIT_ONLY_SAMPLES)]
        relative = sorted(set(relative + extra))
    # The function of the side as it was without a range, as the kernel
    # draws it: a side bounded only keeps it.
    wide = [(r, 1.0 if abs(r) == 1.0 else math.erf(Z90 * abs(r) / math.sqrt(2.0))) for r in RELATIVE]
    for r in relative:
        side = None if sigma is None else sigma[0 if r < 0 else 1]
        limit_only = (sigma is None and LIMIT_ONLY.get(row["dof"], (False, False))[0 if r < 0 else 1]
                      and row["lower_man" if r < 0 else "upper_man"] != "")
        if limit_only:
            # The angle's place on the side's extent without the bound.
            span = (optimum - lower) if r < 0 else (upper - optimum)
            p = interpolated(wide, r * span / (WIDE - (optimum if r > 0 else -optimum)))
        elif abs(r) == 1.0:
            p = 1.0
        elif r == 0.0:
            p = 0.0
        elif sigma is None:
            p = math.erf(Z90 * abs(r) / math.sqrt(2.0))
        elif side == 0.0:
            # The whole side lies beyond the zone's bound, which an angle
            # within ROUNDING of o still rounds to.  From there on it rises
            # as a zone rises beyond its bound, with the width the side has
            # of its own, its range of motion (the rule of a degree of
            # freedom without a published figure): an angle d past the
            # first sample costs erf(1.645 (1 + d / range) / sqrt 2).
            span = (optimum - lower) if r < 0 else (upper - optimum)
            past = abs(r) * span - ROUNDING
            p = math.erf(Z90 * (1.0 + past / span) / math.sqrt(2.0))
        else:
            span = (optimum - lower) if r < 0 else (upper - optimum)
            p = math.erf(abs(r) * span / (side * math.sqrt(2.0)))
        points.append((r, p))
    return points


def model_entries(runtime, figures, held=None):
    """[(dof, optimum in kernel degrees, points)] in joints.csv order; `held`
    the optima of the joints that hold a line (held_lines), priced as a
    degree of freedom without a figure about that optimum."""
    entries = []
    held = held or {}
    for row in angular_rows(runtime):
        if row["dof"] in held:
            optimum = held[row["dof"]]
            lower, upper = side_limits(row)
            if not lower < optimum < upper:
                raise ValueError("%s: optimum %g outside the range of motion" % (row["dof"], optimum))
            entries.append((row["dof"], optimum, function_points(row, optimum, None)))
            continue
        if row["dof"] in figures:
            if row["dof"] in LIMIT_ONLY:
                raise ValueError("%s: a published zone prices a degree of freedom bounded only" % row["dof"])
            optimum, sigma = figures[row["dof"]]
            lower, upper = side_limits(row)
            if not lower < optimum < upper:
                raise ValueError("%s: optimum %g outside the range of motion" % (row["dof"], optimum))
        else:
            optimum, sigma = float(row["zero_deg"]), None
        entries.append((row["dof"], optimum, function_points(row, optimum, sigma)))
    return entries


# Source angles that a model prices as the lean in space of their line as
# well (a "LineLean" entry), {model: [source angle]}.  The thorax's side
# lean of a standing body is defined in the front view, in space: the
# pelvis's tilt and the spinal joints' side bends (SHARED_ZONES) price how
# far the spine bends, but a trunk bent forward and turned about its own
# axis leans its upper thoracic line sideways in the front view without
# bending sideways at all (a reach across the body or a pick from low in
# the mid-plane leaned it 10 to 24 degrees so), and nothing priced that.
# The line is the one that the source angle's rows of the angle map
# measure it on, in the view that their direction names, and it is priced
# with the zone's whole width (no joint shares it).  The forward zones keep
# their joint pricing alone: a turned trunk does not tip a line forward.
LINE_LEANS = {"steh": ["thoracic_lateral"]}
# Zones that a model's neck holds instead of pricing its joints by them,
# {model: [source angle]}.  The head tilt zone of a standing body is its
# neck joints' zone because trunk and thorax stand upright there, so that
# the neck's flexion tilts the head.  A driver's trunk reclines against the
# seat back, and with the neck at its anatomical zero the head reclined with
# it, the line of sight as far above the horizon (the drivers of
# examples/cockpit_driver.tcl: the head line 18 to 22 degrees behind
# upright).  So in "auto" the neck's optima hold the head line at the zone's
# optimum over the trunk's optimum (ZONE_HOLDERS), and the joints keep the
# rule of a degree of freedom without a figure about those optima.  (Priced
# on its line in space as well, the head's lean moved the trunk and, through
# it, the solved arms: the left wrist of one driver or another ended at its
# limit of deviation with the palm 10 mm inside the rim.)
HELD_ZONES = {"auto": ["head_tilt"]}
# The joints that hold such a line at its optimum in the model's neutral
# posture (its optima, the pre-adjustment posture): the neck's three joints
# bend the head forward by as much as the trunk's optimum reclines it, and
# as far again as the zone's optimum lies forward of upright (a degree of
# head tilt per degree of each, the angle map's rows), each the share of
# that turn that its range of motion on that side holds of the three's.
# One joint alone would stand at or past its limit (C7/T1 flexes 15.8
# degrees).
ZONE_HOLDERS = {("auto", "head_tilt"): ["GHB-z", "GHH-z", "GKH-z"]}


def held_lines(runtime, model, figures):
    """{degree of freedom: optimum} of the joints that hold the model's
    HELD_ZONES lines at their optima over the other optima: the line's
    optimum less the turn that the trunk's optima give it (the torso rows of
    the angle map: a trunk reclined by a degree turns every line above it a
    degree back)."""
    held = {}
    zones = {r["source_angle"]: r for r in _read(runtime, "posture_model_sources.csv")
             if r["set"] == model and r["lower_deg"] and r["upper_deg"]}
    torso = [r for r in _read(runtime, "posture_angle_map.csv") if r["source_angle"] == "torso"]
    for angle in HELD_ZONES.get(model, []):
        zone = zones[angle]
        o = float(zone["optimum_deg"]) if zone.get("optimum_deg") else \
            (float(zone["lower_deg"]) + float(zone["upper_deg"])) / 2.0
        turn = 0.0
        for m in torso:
            if m["dof"] in figures:
                recline = (figures[m["dof"]][0] - float(m["offset_deg"])) / float(m["factor"])
                turn -= recline
        rows = {r["dof"]: r for r in angular_rows(runtime)}
        holders = ZONE_HOLDERS[(model, angle)]
        need = o - turn
        spans = [side_limits(rows[dof])[1 if need > 0 else 0] for dof in holders]
        for dof, span in zip(holders, spans):
            held[dof] = need * span / sum(spans)
    return held


VIEWS = {"right": "front", "forward": "side"}
# A lean's limits: the whole turn of a line, either way.
LEAN_LIMIT = 180.0


def line_leans(runtime, model):
    """[(source angle, from point, to point, view, optimum, points)] of the
    model's LINE_LEANS; a source angle needs its published zone in the
    model's set and one line and view in all its rows of the angle map."""
    leans = []
    if model not in LINE_LEANS:
        return leans
    mapping = {}
    for r in _read(runtime, "posture_angle_map.csv"):
        mapping.setdefault(r["source_angle"], []).append(r)
    zones = {r["source_angle"]: r for r in _read(runtime, "posture_model_sources.csv")
             if r["set"] == model and r["lower_deg"] and r["upper_deg"]}
    for angle in LINE_LEANS[model]:
        if angle not in zones:
            raise ValueError("%s: the line lean %s has no published zone" % (model, angle))
        measured = {m["measured_between"] for m in mapping.get(angle, [])}
        words = next(iter(measured)).split() if len(measured) == 1 else []
        if len(words) < 3 or words[0] != "UP" or ">" not in words[1] or words[-1] not in VIEWS:
            raise ValueError("%s: %s is not one line's lean from the vertical" % (model, angle))
        start, end = words[1].split(">")
        zone = zones[angle]
        a, b = float(zone["lower_deg"]), float(zone["upper_deg"])
        o = float(zone["optimum_deg"]) if zone.get("optimum_deg") else (a + b) / 2.0
        row = {"dof": angle, "lower_man": "", "upper_man": ""}  # limits +/- LEAN_LIMIT
        if not -LEAN_LIMIT < o < LEAN_LIMIT:
            raise ValueError("%s: the optimum of %s lies outside its limits" % (model, angle))
        points = function_points(row, o, ((o - a) / Z90, (b - o) / Z90))
        leans.append((angle, start, end, VIEWS[words[-1]], o, points, -LEAN_LIMIT, LEAN_LIMIT))
    return leans + balance_leans(model)


# Where a standing body carries its weight over its feet, {model: [(name,
# heel point)]}: the lean in the side view of the line from the back of each
# heel to the body's centre of gravity.  The balance restriction keeps that
# centre over the support, but nothing priced where on it: a task that pulls
# the body back (a reach forward, the arm's weight ahead of the feet) stopped
# it on the rear edge of the support, 17 to 21 mm in front of the heels (8 %
# of the foot's length) over the six adult bodies.  People stand with their
# centre of pressure over the middle of the foot: 44.5 +/- 5.5 % of the
# foot's length (heel to toe) in front of the heel in a wide-base stance
# (Teranishi et al. 2013, "Relationship between feet position and
# anterior-posterior center of pressure (COP) location", 60 healthy young
# adults), within 31 to 58 % in quiet standing (Fujiwara et al. 2010, J
# Physiol Anthropol 29:197-203).  The lean's optimum is the mean, its limits
# the ends of the foot, the back of the heel (0 %) and the tip of the toes
# (100 %), priced by the rule of a degree of freedom without a published
# figure (p = erf(1.645 |r| / sqrt 2) over those limits): a soft term, so
# that a task that needs the weight elsewhere (a lift from the floor, the
# ankles at their dorsiflexion limit) pays for it instead of failing.  One
# lean per heel: the two feet side by side share the price.
BALANCE_LEANS = {"steh": [("balance_right", "FUR_3_6"), ("balance_left", "FUL_3_6")]}
BALANCE_COG = "STE-COG"  # the main centre of gravity (as the stance files name it)
BALANCE_OPTIMUM_SHARE = 0.445  # Teranishi et al. 2013, wide-base stance mean
# The foot's length (its skin's extent, heel to toe) per height of the
# centre of gravity above the heel point, which turns a share of the foot's
# length into the lean's angle (chosen by measurement): the mean over the
# upright exports of the six adult bodies of the USA typology (the
# smallest, medium and tallest woman and man), 0.2548 (the smallest woman,
# 218.5 mm / 857.4 mm) to 0.2589 (the tallest man, 275.3 mm / 1,063.3 mm).
# A body that bends lowers its centre of gravity, and the same place over
# the feet leans the line further.
BALANCE_FOOT_PER_COG_HEIGHT = 0.2576
# Each lean's cost -ln(1 - p) is the rule's times this weight (p = 1 - (1 -
# erf(1.645 |r| / sqrt 2)) ^ weight), chosen by measurement on a reach 500 mm
# ahead of the right shoulder at its height, the two-handed lift from the
# floor 150 mm high and the medium woman's reach 600 mm to her right, over
# the six adult bodies: at 1 (each heel priced as a degree of freedom is)
# the side reach's first computation no longer met its task inside the
# balance's margins (it stood on the edge of its support), at 1 / sqrt 2
# (both heels together priced as one degree of freedom) the medium man's
# forward reach stood 30.6 % of his foot's length in front of the heels,
# behind the least of quiet standing; at 0.85 the forward reaches stand 32
# to 36 %, the side reach keeps its margins and the lifts keep their knees
# and trunks within 2 degrees.
BALANCE_WEIGHT = 0.85


def balance_leans(model):
    """[(name, from point, to point, view, optimum, points, lower, upper)]
    of the model's BALANCE_LEANS, angles in degrees."""
    leans = []
    for name, heel in BALANCE_LEANS.get(model, []):
        angle = lambda share: math.degrees(math.atan(share * BALANCE_FOOT_PER_COG_HEIGHT))
        lower, o, upper = angle(0.0), angle(BALANCE_OPTIMUM_SHARE), angle(1.0)
        row = {"dof": name, "lower_man": num(lower), "upper_man": num(upper)}
        points = [(r, p if p >= 1.0 else 1.0 - (1.0 - p) ** BALANCE_WEIGHT)
                  for r, p in function_points(row, o, None)]
        leans.append((name, heel, BALANCE_COG, "side", o, points, lower, upper))
    return leans


HEAD = '<KORVELModelNode>\n  <VersionInfoNode PATCHLVL="0" REVISION="0" VERSION="0"/>\n'
TAIL = "</KORVELModelNode>\n"


def probability_body(name, entries, indent, leans=()):
    pad = " " * indent
    lines = [pad + '<BPostureModel Name="%s"/>' % name]
    for dof, optimum, points in entries:
        lines.append(pad + '<MDOFInfo Name="%s" OptAngle="%s">' % (dof, num(optimum)))
        for r, p in points:
            lines.append(pad + '  <MItem FuncVal="%s" RelDofVal="%s"/>' % (num(p), num(r)))
        lines.append(pad + "</MDOFInfo>")
    for angle, start, end, view, optimum, points, lower, upper in leans:
        lines.append(pad + '<MLineLean From="%s" Lower="%s" Name="%s" OptAngle="%s" To="%s" '
                     'Upper="%s" View="%s">' % (start, num(lower), angle, num(optimum), end,
                                                num(upper), view))
        for r, p in points:
            lines.append(pad + '  <MItem FuncVal="%s" RelDofVal="%s"/>' % (num(p), num(r)))
        lines.append(pad + "</MLineLean>")
    return "\n".join(lines) + "\n"


def model_text(name, entries, leans=()):
    # A model with line leans names the class whose reader prices them: a
    # reader without them refuses the file instead of leaving them out.
    kind = "ProbabilityBasedPostureModelWithLeans" if leans else "ProbabilityBasedPostureModel"
    return HEAD + "  <M%s>\n" % kind + probability_body(name, entries, 4, leans) + \
        "  </M%s>\n" % kind + TAIL


def h30_text(entries):
    (first, h1), (second, h2) = H30["first"], H30["second"]
    low, high = H30["limits"]
    return (HEAD + '  <MPostureModelH30 DefH30Value="%s" FirstH30Value="%s" FirstPostureModel="%s" '
            'MaxH30Value="%s" MinH30Value="%s" SecondH30Value="%s" SecondPostureModel="%s">\n'
            % (num(H30["default"]), num(h1), first, num(high), num(low), num(h2), second)
            + "    <BProbabilityBasedPostureModel>\n" + probability_body("h30", entries, 6)
            + "    </BProbabilityBasedPostureModel>\n  </MPostureModelH30>\n" + TAIL)


def posture_text(runtime, values):
    """A posture of every angular degree of freedom (sorted by name), kernel
    radians; `values` in kernel degrees, anatomical zero elsewhere."""
    lines = [HEAD.rstrip("\n"), "  <MPosture>", "    <BDOFBackup-double->"]
    for row in sorted(angular_rows(runtime), key=lambda r: r["dof"]):
        degrees = values.get(row["dof"], float(row["zero_deg"]))
        lines.append('      <MDOFInfo Name="%s" Value="%s"/>' % (row["dof"], num(math.radians(degrees))))
    lines += ["      <MAttrList/>", "    </BDOFBackup-double->", "  </MPosture>"]
    return "\n".join(lines) + "\n" + TAIL


def blend_is_valid(runtime, figures):
    """The H30 limits' blends keep every function's relative values ascending
    (they are the same in both end models) and every optimum finite."""
    first = dict((d, o) for d, o, _ in model_entries(runtime, figures.get(H30["first"][0], {})))
    second = dict((d, o) for d, o, _ in model_entries(runtime, figures.get(H30["second"][0], {})))
    h1, h2 = H30["first"][1], H30["second"][1]
    for h in H30["limits"]:
        w2 = (h - h1) / (h2 - h1)
        for dof in first:
            if not math.isfinite((1 - w2) * first[dof] + w2 * second[dof]):
                return False
    return True


def run(runtime):
    figures = published(runtime)
    folder = os.path.join(runtime, "data", "posture_models")
    summary = []
    models = {}
    for name in ("auto", "h30_250", "h30_350", "steh"):
        models[name] = model_entries(runtime, figures.get(name, {}),
                                     held_lines(runtime, name, figures.get(name, {})))
        leans = line_leans(runtime, name)
        names.write_text(os.path.join(folder, name + ".pm"), model_text(name, models[name], leans))
        summary.append("stage 6 (posture models) %s: %d functions, %d from published figures%s"
                       % (name, len(models[name]), len(figures.get(name, {})),
                          ", %d line leans" % len(leans) if leans else ""))
    if not blend_is_valid(runtime, figures):
        raise ValueError("h30: the blend at a limit is invalid")
    names.write_text(os.path.join(folder, "h30.pm"), h30_text(models[H30["first"][0]]))
    names.write_text(os.path.join(folder, "kraft.pm"),
                     HEAD + '  <MForceBasedPostureModel>\n    <BPostureModel Name="kraft"/>\n'
                     '  </MForceBasedPostureModel>\n' + TAIL)
    names.write_text(os.path.join(folder, "PostureModels"), " ".join(MODELS) + "\n")
    postures = {
        "0g": {dof: o for dof, (o, _) in figures.get("0g", {}).items()},
        "auto": {dof: o for dof, o, _ in models["auto"]},
        "steh": {},
    }
    for name in POSTURES:
        names.write_text(os.path.join(folder, name + ".pap"), posture_text(runtime, postures[name]))
    names.write_text(os.path.join(folder, "PreAdjustmentPostures"), " ".join(POSTURES) + "\n")
    return summary
