#!/usr/bin/python3
"""Writes a motion solver result for the tests: the binary mesh (struct,
little-endian) and, when asked, the muscle results XML (xml.etree).

Usage: pam_result_writer.py DESCRIPTION.json MESH [XML]

The description: magic, version, bones [[name, faces, count?]], muscles
[[name, strands, count?]], vertices, frames (lists of [x, y, z]),
vertex_count and frame_count (to state other counts than the lists have),
cut (bytes taken off the end); network (muscle names) and postures
([time, [[name, force, activation]]]) for the XML; top (its top element,
"Results" unless given)."""
import json
import struct
import sys
import xml.etree.ElementTree as ET


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def mesh(d):
    out = bytearray(d.get("magic", "TAVRIN-MSH").encode())
    out += u32(d.get("version", 2))
    bones = d.get("bones", [])
    out += u32(d.get("bone_count", len(bones)))
    for b in bones:
        name = b[0].encode()
        out += u32(len(name)) + name + u32(b[2] if len(b) > 2 else len(b[1]))
        for f in b[1]:
            out += b"".join(u32(i) for i in f)
    muscles = d.get("muscles", [])
    out += u32(len(muscles))
    for m in muscles:
        name = m[0].encode()
        out += u32(len(name)) + name + u32(m[2] if len(m) > 2 else len(m[1]))
        for s in m[1]:
            out += u32(len(s)) + b"".join(u32(i) for i in s)
    frames = d.get("frames", [])
    out += u32(d.get("vertex_count", d.get("vertices", 0)))
    out += u32(d.get("frame_count", len(frames)))
    for f in frames:
        for p in f:
            out += struct.pack("<3f", *p)
    cut = d.get("cut", 0)
    return bytes(out[: len(out) - cut] if cut else out)


def results(d):
    top = ET.Element(d.get("top", "Results"))
    system = top if d.get("top") == "System" else ET.SubElement(top, "System")
    if d.get("network") is not None:
        net = ET.SubElement(ET.SubElement(system, "PAMModelTopology"), "MuscularNetwork")
        for n in d["network"]:
            ET.SubElement(net, "Muscle", Name=n)
    for time, entries in d.get("postures", []):
        p = ET.SubElement(system, "Posture", Time=repr(time))
        for name, force, activation in entries:
            ET.SubElement(p, "Muscle", Name=name, Force=repr(force), Activation=repr(activation))
    return ET.tostring(top, encoding="utf-8", xml_declaration=True)


def main():
    d = json.loads(open(sys.argv[1]).read())
    with open(sys.argv[2], "wb") as f:
        f.write(mesh(d))
    if len(sys.argv) > 3:
        with open(sys.argv[3], "wb") as f:
            f.write(results(d))


main()
