"""Regenerates the cognitive settings file into a temporary folder and
compares it with the committed runtime/cognitive/KVLCognitiveSettings.dat."""
import filecmp
import os
import subprocess
import sys
import tempfile

root = sys.argv[1]
with tempfile.TemporaryDirectory() as tmp:
    out = os.path.join(tmp, "KVLCognitiveSettings.dat")
    subprocess.run([sys.executable, os.path.join(root, "scripts", "data", "make_cognitive_settings"), out],
                   check=True)
    committed = os.path.join(root, "runtime", "cognitive", "KVLCognitiveSettings.dat")
    if not filecmp.cmp(out, committed, shallow=False):
        print("runtime/cognitive/KVLCognitiveSettings.dat differs from its generator's output")
        sys.exit(1)
