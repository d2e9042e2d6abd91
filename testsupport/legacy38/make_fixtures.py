#!/usr/bin/python3
"""Writes data sets of the 3.8 release and VORDAX data sets for the tests.

The layouts are written from the format descriptions (big-endian records
framed by their byte count), independently of the kernel's readers:

    make_fixtures.py KIND OUT [JSON]

KIND is summary, length, circumference, posture, task, vordax or reference;
OUT is the file (the directory for vordax and reference); JSON holds the
options of the kind (see the functions below).  Unknown options are errors.
"""
import json
import struct
import sys

COMPOUNDS = ["BECKEN", "WIRBELSAEULE", "BRUSTKORB", "RECHTER ARM", "RECHTE HAND",
             "LINKER ARM", "LINKE HAND", "KOPF", "RECHTES BEIN", "RECHTER FUSS",
             "LINKES BEIN", "LINKER FUSS"]


def fingers(detailed, side):
    chains = ["ZG", "MG", "RG", "KG"] if detailed else ["FG"]
    return [c + str(k) + side for c in chains for k in (1, 2, 3)]


def compound_parts(detailed):
    return [["BEC"], ["ULW", "OLW", "UBW", "OBW", "UHW", "OHW"], ["BRK"],
            ["SBR", "OAR", "UAR"], ["HAR", "DG1R", "DG2R", "DG3R"] + fingers(detailed, "R"),
            ["SBL", "OAL", "UAL"], ["HAL", "DG1L", "DG2L", "DG3L"] + fingers(detailed, "L"),
            ["KO", "SEH"], ["OSR", "USR"], ["FUR", "FBR"], ["OSL", "USL"], ["FUL", "FBL"]]


def body_parts(detailed):
    return [p for c in compound_parts(detailed) for p in c]


def side_free(part):
    if part in ("KO", "SEH", "BEC", "ULW", "OLW", "UBW", "OBW", "UHW", "OHW", "BRK"):
        return part
    return part[:-1]


DOFS = {"BEC": 3, "ULW": 2, "OLW": 3, "UBW": 3, "OBW": 3, "UHW": 3, "OHW": 3, "BRK": 1,
        "SB": 3, "OA": 3, "UA": 2, "HA": 2, "DG1": 3, "DG2": 1, "DG3": 1, "KO": 3, "SEH": 2,
        "OS": 3, "US": 2, "FU": 2, "FB": 1}
LENGTHS = {"BEC": 5, "ULW": 1, "OLW": 1, "UBW": 1, "OBW": 1, "UHW": 2, "OHW": 1, "BRK": 3,
           "SB": 3, "OA": 1, "UA": 1, "HA": 3, "DG1": 1, "DG2": 1, "DG3": 1, "KO": 3, "SEH": 1,
           "OS": 1, "US": 1, "FU": 3, "FB": 1}


def is_finger(part):
    return len(part) == 4 and part[:2] in ("ZG", "MG", "RG", "KG", "FG")


def dofs(part):
    if is_finger(part):
        return 2 if part[2] == "1" else 1
    return DOFS[side_free(part)]


def lengths(part):
    return 1 if is_finger(part) else LENGTHS[side_free(part)]


def num_slices(part, woman, shoes):
    if is_finger(part):
        k = int(part[2])
        if part[:2] == "FG":
            return 2 if k == 3 else 1
        return {1: 2, 2: 1, 3: 2}[k]
    key = side_free(part)
    if key == "OBW":
        return 4 if woman else 2
    if key == "FU":
        return (6 if woman else 7) if shoes else 4
    return {"BEC": 4, "ULW": 1, "OLW": 2, "UBW": 2, "UHW": 2, "OHW": 0, "BRK": 0, "SB": 2,
            "OA": 6, "UA": 6, "HA": 2, "DG1": 0, "DG2": 1, "DG3": 2, "KO": 13, "SEH": 0,
            "OS": 6, "US": 6, "FB": 3}[key]


def non_planar(part, slice_no, woman, detailed, shoes):
    key = side_free(part)
    sets = {"BEC": {1, 2, 3}, "UHW": {1, 2}, "HA": {2}, "KO": {1}, "OS": {1, 2}}
    if woman:
        sets["OBW"] = {3, 4}
    foot = {1, 2, 3, 4}
    if shoes:
        foot |= {5, 6}
        if not woman:
            foot.add(7)
        sets["FB"] = {1, 2, 3}
    sets["FU"] = foot
    if detailed and is_finger(part) and part[:2] != "FG" and part[2] == "1":
        return slice_no == 2
    return slice_no in sets.get(key, set())


def first_slice(part, shoes):
    if is_finger(part):
        return 0
    key = side_free(part)
    if key == "FB":
        return 1 if shoes else 0
    return {"BEC": 1, "ULW": 1, "OLW": 0, "UBW": 0, "OBW": 0, "UHW": 1, "OHW": 1, "BRK": 1,
            "SB": 1, "OA": 0, "UA": 0, "HA": 0, "DG1": 1, "DG2": 0, "DG3": 0, "KO": 1,
            "SEH": 1, "OS": 0, "US": 0, "FU": 1}[key]


def record(payload):
    return struct.pack(">i", len(payload)) + payload + struct.pack(">i", len(payload))


def text(s, width):
    data = s.encode("latin-1")
    return (data + b" " * width)[:width]


def take(options, defaults):
    unknown = set(options) - set(defaults)
    if unknown:
        raise SystemExit("unknown options: %s" % sorted(unknown))
    merged = dict(defaults)
    merged.update(options)
    return merged


# ----------------------------------------------------------------- summary

def summary(out, options):
    o = take(options, {"gender": "man", "hands": "detailed", "shoes": 0, "age": 1, "nation": 4,
                       "values": ["1755.0", "940.2", "917.8"], "year": 2012, "sd": False,
                       "sd_line": True, "extra_line": None, "line19": None, "crlf": False})
    woman = o["gender"] == "woman"
    g = " 30 00 10 0 F" if woman else " 30 00 00 0 M"
    hands = (" 29 00 10 0 N" if woman else " 29 00 00 0 N") if o["hands"] == "simple" \
        else " 31 00 01 0 N"
    shoes = ([" 30 00 10 0 N", " 30 00 11 1 F", " 30 00 12 2 F"] if woman else
             [" 30 00 00 0 N", " 30 00 01 1 M", " 30 00 02 2 M"])[o["shoes"]]
    gender_line = {"man": " Mann  ", "woman": " Frau  ", "child": " Kind  "}[o["gender"]]
    lines = ["KMASZGES 2.2    " + ("SD  " if o["sd"] else "    "), "m0597 ",
             " 1 1 1 1 1 1 1 1 1 1 1 1 1", " 00 00 00    ", g, g,
             " 30 00 10 0 N" if woman else " 29 00 00 0 N", g, hands, g, hands,
             " 30 01 10 1 N" if woman else " 30 01 00 1 N", g, shoes, g, shoes,
             "%3d" % o["age"], "%3d" % o["nation"], o["line19"] or gender_line]
    lines += [str(v) for v in o["values"]] + [str(o["year"]), "frei", "frei", " Sitz 1"]
    if o["sd"] and o["sd_line"]:
        lines.append(" Sitzdaten")
    if o["extra_line"] is not None:
        lines.append(o["extra_line"])
    end = "\r\n" if o["crlf"] else "\n"
    with open(out, "w", newline="") as f:
        f.write("".join(line + end for line in lines))


# ------------------------------------------------------------------ length

def length(out, options):
    """values: one per length parameter in compound order (59 or 77);
    missing ones are 1.0; strings are written as they stand."""
    o = take(options, {"hands": "detailed", "values": {}, "drop_last": False, "extra": False})
    detailed = o["hands"] == "detailed"
    lines = []
    index = 0
    for name, parts in zip(COMPOUNDS, compound_parts(detailed)):
        lines.append(name + "  ")
        for part in parts:
            for _ in range(lengths(part)):
                lines.append(str(o["values"].get(str(index), "1.0")))
                index += 1
    if o["drop_last"]:
        lines.pop()
    if o["extra"]:
        lines.append("1.0")
    with open(out, "w") as f:
        f.write("".join(line + "\n" for line in lines))


def length_count(detailed):
    return sum(lengths(p) for p in body_parts(detailed))


# ----------------------------------------------------------- circumference

def circumference(out, options):
    """One record per slice of the legacy model: four doubles for a planar
    slice, six for a non-planar one.  values: "<part>/<k>" -> the record's
    doubles; the default record is 1.0 everywhere."""
    o = take(options, {"gender": "man", "hands": "detailed", "shoes": False, "values": {},
                       "extra": False, "compound_number": {}})
    woman = o["gender"] == "woman"
    detailed = o["hands"] == "detailed"
    data = b""
    for c, parts in enumerate(compound_parts(detailed), 1):
        data += record(struct.pack(">i", o["compound_number"].get(str(c), c)))
        for part in parts:
            for k in range(1, num_slices(part, woman, o["shoes"]) + 1):
                n = 6 if non_planar(part, k, woman, detailed, o["shoes"]) else 4
                values = o["values"].get("%s/%d" % (part, k), [1.0] * n)
                data += record(struct.pack(">%dd" % n, *values))
    if o["extra"]:
        data += record(struct.pack(">4d", 1.0, 1.0, 1.0, 1.0))
    with open(out, "wb") as f:
        f.write(data)


# ----------------------------------------------------------------- posture

def posture_count(detailed):
    return sum(dofs(p) for p in body_parts(detailed)) + 4


def posture(out, options):
    """values: index -> stored value (degrees; the first three the GHZ
    position); the others 0.0."""
    o = take(options, {"gender": "man", "hands": "detailed", "shoes": 0, "values": {},
                       "count": None, "stray": 0, "header": "POSITION V 2.0  12  10",
                       "flags": [1] * 13, "codes": None})
    woman = o["gender"] == "woman"
    detailed = o["hands"] == "detailed"
    plain = "300010" if woman else "300000"
    hand = "310001" if detailed else ("290010" if woman else "290000")
    shoes = ("30001" if woman else "30000") + str(o["shoes"])
    codes = o["codes"] or ["000000", plain, plain, "300010" if woman else "290000", plain, hand,
                           plain, hand, "300110" if woman else "300100", plain, shoes, plain,
                           shoes]
    data = record(text(o["header"], 80)) + record(text("Haltung", 80))
    data += record(struct.pack(">13i", *o["flags"]))
    for code in codes:
        data += record(code.encode("ascii"))
    n = o["count"] if o["count"] is not None else posture_count(detailed)
    data += record(struct.pack(">i", n))
    values = [float(o["values"].get(str(i), 0.0)) for i in range(n)]
    values += [0.0] * (10 * (n // 10 + 1) - n)
    for r in range(n // 10 + 1):
        data += record(struct.pack(">10d", *values[10 * r:10 * r + 10]))
    data += b"\x00" * o["stray"]
    with open(out, "wb") as f:
        f.write(data)


# -------------------------------------------------------------------- task

def task(out, options):
    """entries: records {type, active, ...}; see the field names below.  An
    entry {"raw": hex} is written as it stands."""
    o = take(options, {"version": "2.5", "header": "256", "point": "PHPT", "entries": []})
    long_names = o["header"] == "256"
    geom, point, part, obj, grasp = (256, 20, 6, 8, 8) if long_names else (20, 20, 6, 20, 20)
    head = "Restriktion %s " % o["version"]
    head += " 256  20   6  NO YES   8   8" if long_names else "  20  20   6  NO YES"
    data = record(text(head, 80)) + record(struct.pack(">4d", 0.0, 0.0, 0.0, 0.0))
    if o["version"] != "2.2":
        data += record(text(o["point"], 20))
    for e in o["entries"]:
        if "raw" in e:
            data += bytes.fromhex(e["raw"])
            continue
        t = e["type"]
        data += record(struct.pack(">ii", t, e.get("active", 1)))
        if t in (1, 8, 25):
            width = {1: point, 8: obj, 25: part}[t]
            data += record(text(e["object"], width) + text(e["geometry"], geom))
        elif t in (2, 9):
            data += record(struct.pack(">i", e["number"]))
        elif t in (3, 10, 26):
            width = {3: point, 10: obj, 26: part}[t]
            data += record(text(e["object"], width) + text(e["geometry"], geom) +
                           struct.pack(">i3dd", 0, *e["direction"], e["distance"]))
        elif t == 4:
            data += record(text(e["keyword"], grasp) + struct.pack(">i", e["hand"]))
        elif t == 5:
            data += record(text(e["joint"], 20) + struct.pack(">3i3d", *e["flags"], *e["values"]))
        elif t == 6:
            data += record(text(e["point"], 20) + struct.pack(">3d", *e["position"]))
        elif t == 18:
            pass
        elif t == 20:
            data += record(struct.pack(">i4d", e["axis"], 0.0, *e["direction"]) +
                           text(e["part"], 6))
        elif t == 21:
            ints, doubles, names = e["ints"], e.get("doubles", []), e.get("names", [])
            width = e.get("width", 20)
            dims = e.get("dims", [len(ints), len(doubles), len(names), width])
            data += record(struct.pack(">4i", *dims))
            payload = struct.pack(">%di" % len(ints), *ints)
            payload += struct.pack(">%dd" % len(doubles), *doubles)
            payload += b"".join(text(n, width) for n in names)
            data += record(payload)
        elif t == 24:
            data += record(struct.pack(">d", e["angle"]))
        else:
            data += record(bytes.fromhex(e.get("payload", "")))
    with open(out, "wb") as f:
        f.write(data)


# ------------------------------------------------------------------ VORDAX

VORDAX_CODES = ["be", "wi", "br", "ra", "rh", "la", "lh", "ko", "rb", None, "lb", None]


def vordax(out, options):
    """A VORDAX data set for a manikin of the gender with detailed hands:
    info file, length and circumference files of every compound.
    lengths: "<part>/<i>" -> value text; circumferences "<part>/<k>" -> the
    slice's numbers text; names: "<part>" -> the name written for it."""
    o = take(options, {"number": 7, "upper": False, "gender": "man", "shoes": "", "info": {},
                       "lengths": {}, "circumferences": {}, "names": {}, "flags": {},
                       "hand_lengths": ["0", "0", "100.0", "0", "0", "100.0"],
                       "hand_circumferences": True, "end": "END\n", "upper_files": []})
    woman = o["gender"] == "woman"
    shoes = o["shoes"] != ""
    foot = "f" if not shoes else ("g" if o["shoes"] == "Pelko" else "d")
    info = {"KPH": "1755.0", "TU": "940.2", "STL": "917.8", "BZJ": "2012", "BSH": "0",
            "GSL": {"man": "Mann", "woman": "Frau", "child": "Kind"}[o["gender"]],
            "AG": "1870", "GEW": "75", "HPKT": "0"}
    info.update(o["info"])

    def name(code, upper):
        n = "%s%03d.%s" % (code, o["number"], "ant")
        return n.upper() if upper else n

    def write(code, lines):
        upper = o["upper"] or code in o["upper_files"]
        with open(out + "/" + name(code, upper), "w") as f:
            f.write("* VORDAX\n" + "".join(l + "\n" for l in lines) + o["end"])

    write("info", [x for k in ["KPH", "TU", "STL", "BZJ", "BSH", "GSL", "AG", "GEW", "HPKT"]
                   for x in (k, info[k])])
    parts = compound_parts(True)
    for c, compound in enumerate(COMPOUNDS):
        code = VORDAX_CODES[c] or (("r" if c == 9 else "l") + foot)
        if code in ("rh", "lh"):
            write("i" + code, o["hand_lengths"])
            if o["hand_circumferences"]:
                write("h" + code, ["0"] * 14)
            continue
        write("i" + code, length_block(parts[c], o["lengths"], o["names"]))
        write("h" + code, circumference_block(parts[c], woman, shoes, o["circumferences"],
                                              o["names"], o["flags"]))


def length_block(parts, values, names):
    lines = []
    for part in parts:
        lines.append(names.get(part, part) + " ")
        for i in range(lengths(part)):
            lines += ["Laenge %d" % (i + 1), values.get("%s/%d" % (part, i), "10.0")]
    return lines


def circumference_block(parts, woman, shoes, values, names, flags):
    lines = []
    for part in parts:
        lines.append(names.get(part, part))
        special = first_slice(part, shoes) == 0 and part in ("UAR", "UAL", "USR", "USL")
        k = 1
        while k <= num_slices(part, woman, shoes):
            planar = not non_planar(part, k, woman, True, shoes)
            lines.append(flags.get("%s/%d" % (part, k), "1" if planar else "0"))
            default = "10.0 20.0 30.0 40.0" if planar else "10.0 20.0 30.0 40.0 50.0 60.0"
            lines.append(values.get("%s/%d" % (part, k), default))
            k += 2 if (k == 1 and special) else 1
    return lines


def reference(out, options):
    """The hand reference files of the installation (RightHand_Length.refer
    and so on): the number R, then the hand's body-part blocks."""
    o = take(options, {"r": "200.0", "lengths": {}, "circumferences": {}, "hands": None})
    parts = compound_parts(True)
    for hand, c in (("RightHand", 4), ("LeftHand", 6)):
        with open("%s/%s_Length.refer" % (out, hand), "w") as f:
            f.write("".join(l + "\n" for l in [o["r"]] + length_block(parts[c], o["lengths"], {}))
                    + "END\n")
        with open("%s/%s_Circumference.refer" % (out, hand), "w") as f:
            f.write("".join(l + "\n" for l in circumference_block(
                parts[c], False, False, o["circumferences"], {}, {})) + "END\n")


def main():
    kind, out = sys.argv[1], sys.argv[2]
    options = json.loads(sys.argv[3]) if len(sys.argv) > 3 else {}
    {"summary": summary, "length": length, "circumference": circumference, "posture": posture,
     "task": task, "vordax": vordax, "reference": reference}[kind](out, options)


if __name__ == "__main__":
    main()
