#!/usr/bin/python3
"""The stand-in solver's result files, read with struct and xml.etree.

Fills the shipped PAM template by plain text replacement, runs the stand-in
with an argument vector and checks the mesh (magic, version, topology, 25
frames, the last frame's pedal turned by the travel angle about the axis)
and the muscle results (25 postures, both muscles, forces from the curve);
then the refusals: a value left as its placeholder, no arguments.
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

standin, templates = sys.argv[1], sys.argv[2]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def read_mesh(path):
    data = open(path, 'rb').read()
    at = [0]

    def take(n):
        if at[0] + n > len(data):
            raise ValueError('short file')
        b = data[at[0]:at[0] + n]
        at[0] += n
        return b

    def u32():
        return struct.unpack('<I', take(4))[0]

    magic = take(10)
    version = u32()
    bones = {}
    for _ in range(u32()):
        name = take(u32()).decode()
        bones[name] = [struct.unpack('<4I', take(16)) for _ in range(u32())]
    muscles = {}
    for _ in range(u32()):
        name = take(u32()).decode()
        muscles[name] = [[u32() for _ in range(u32())] for _ in range(u32())]
    nv, nf = u32(), u32()
    frames = [[struct.unpack('<3f', take(12)) for _ in range(nv)] for _ in range(nf)]
    return magic, version, bones, muscles, frames, at[0] == len(data)


with tempfile.TemporaryDirectory() as d:
    graphics = os.path.join(d, 'graphics')
    os.mkdir(graphics)
    # A pedal plate of a quad and a triangle, 60 mm below a left-right axis.
    with open(os.path.join(graphics, 'pedal up.obj'), 'w') as f:
        f.write('# pedal\nv 0 -30 -60\nv 0 30 -60\nv 10 30 -120\nv 10 -30 -120\nv 20 0 -140\n'
                'f 1 2 3 4\nf 4/1 3/2 5/3\n')
    with open(os.path.join(d, 'curve.csv'), 'w') as f:
        f.write('displacement [mm];force [kN]\n0;0\n50;0.1\n120;0.08\n')
    values = {
        '[GRAPHICS_PATH]': graphics, '[INITIAL_CLUTCH_PEDAL_FILE]': 'pedal up.obj',
        '[CLUTCH_PEDAL_TRAVEL_ANGLE]': '18', '[CLUTCH_PEDAL_TRAVEL_LENGTH]': '120',
        '[LEFT_VERTEX_PEDAL_ROTATION_AXIS]': '[0; -100; 0]',
        '[RIGHT_VERTEX_PEDAL_ROTATION_AXIS]': '[0; 100; 0]',
        '[STIFFNESS_FILE_PATH]': d, '[STIFFNESS_FILENAME]': 'curve.csv',
        '[KS_MOTION_FILE]': 'clutch.msh', '[KS_MOTION_FILE_PATH]': os.path.join(d, 'none'),
    }
    text = open(os.path.join(templates, 'MotSimInterface_PAM_Template.xml')).read()
    for k, v in values.items():
        text = text.replace(k, v)
    with open(os.path.join(d, 'input.xml'), 'w') as f:
        f.write(text)
    out = os.path.join(d, 'out dir; $(x)')
    os.mkdir(out)
    r = subprocess.run([standin, os.path.join(d, 'input.xml'), out], capture_output=True, text=True)
    check(r.returncode == 0, 'stand-in failed: %d %s' % (r.returncode, r.stderr))
    if r.returncode == 0:
        magic, version, bones, muscles, frames, whole = read_mesh(os.path.join(out, 'clutch.msh'))
        check(magic == b'TAVRIN-MSH' and version == 2 and whole, 'header or length')
        check(bones == {'CLUTCH_PEDAL': [(0, 1, 2, 3), (3, 2, 4, 4)]}, 'bones %r' % bones)
        check(muscles == {'QUADRICEPS': [[5, 6]], 'TRICEPS_SURAE': [[7, 8]]}, 'muscles %r' % muscles)
        check(len(frames) == 25 and all(len(f) == 9 for f in frames), 'frame count')
        # The angle each pedal vertex turned about the y axis through the origin.
        for k in range(5):
            (x0, _, z0), (x1, y1, z1) = frames[0][k], frames[24][k]
            turned = math.atan2(z0 * x1 - x0 * z1, x0 * x1 + z0 * z1)
            check(abs(turned - math.radians(18)) < 1e-4, 'vertex %d turned %g' % (k, turned))
            check(abs(y1 - frames[0][k][1]) < 1e-4, 'vertex %d left its plane' % k)
        root = ET.parse(os.path.join(out, 'clutch.xml')).getroot()
        system = root.find('System')
        network = [m.get('Name') for m in system.find('PAMModelTopology/MuscularNetwork')]
        check(network == ['QUADRICEPS', 'TRICEPS_SURAE'], 'network %r' % network)
        postures = system.findall('Posture')
        check(len(postures) == 25, 'postures %d' % len(postures))
        # Frame 10: displacement 50 mm, force 0.1 kN; frame 24: 120 mm, 0.08 kN.
        for k, force in ((10, 100.0), (24, 80.0), (0, 0.0)):
            m = {e.get('Name'): (float(e.get('Force')), float(e.get('Activation')))
                 for e in postures[k].findall('Muscle')}
            check(abs(float(postures[k].get('Time')) - k / 24) < 1e-9, 'time %d' % k)
            check(abs(m['QUADRICEPS'][0] - 0.6 * force) < 1e-6 and
                  abs(m['TRICEPS_SURAE'][0] - 0.4 * force) < 1e-6, 'forces %d %r' % (k, m))
            check(abs(m['QUADRICEPS'][1] - force / 100.0) < 1e-9, 'activation %d' % k)
    # A value left as its placeholder, and no arguments.
    with open(os.path.join(d, 'open.xml'), 'w') as f:
        f.write(text.replace('TravelAngle="18"', 'TravelAngle="[CLUTCH_PEDAL_TRAVEL_ANGLE]"'))
    r = subprocess.run([standin, os.path.join(d, 'open.xml'), out], capture_output=True, text=True)
    check(r.returncode == 2 and 'TravelAngle' in r.stderr, 'placeholder: %d' % r.returncode)
    check(subprocess.run([standin], capture_output=True).returncode == 1, 'usage')
    r = subprocess.run([standin, os.path.join(d, 'nothing.xml')], capture_output=True)
    check(r.returncode == 2, 'missing input: %d' % r.returncode)

for f in failures:
    print('FAIL:', f)
sys.exit(1 if failures else 0)
