"""When a regeneration check has to regenerate.

A regeneration check reruns a generator into a scratch folder and compares
what it writes with the committed files; some take minutes.  The check's
manifest, scripts/data/manifests/<check>.sha256, holds the SHA-256 of every
input the generator depends on (its scripts, the data sets it reads, the
sources of the programs it runs, the committed files it starts from) and of
every committed output.  While all of them match, the committed outputs are
what the last passing regeneration compared them with, and the check passes
without regenerating.  Otherwise:
  - an output changed while no input did: it was edited by hand, and the
    check fails at once, naming it;
  - an input changed (or a file came or went): the check regenerates and
    compares as before; when that passes it passes too and asks on standard
    error for the manifest to be refreshed (scripts/data/refresh-manifest
    <check>), so that the next run is quick again.

KORVEL_REGENERATE=1 regenerates whatever the manifest says; =refresh
regenerates and, when the comparison passes, writes the manifest (what
scripts/data/refresh-manifest sets).

Inputs and outputs are glob patterns: relative to the repository,
"data:<pattern>" within the public data sets (../shared/data), or absolute
(a file of a Debian package); a leading "!" removes what the pattern
matches.  "**" matches across folders.
"""

import fnmatch
import functools
import glob
import hashlib
import os
import sys

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MANIFESTS = os.path.join(REPO, "scripts", "data", "manifests")
REFRESH = "scripts/data/refresh-manifest"

# The body generator (make_manikins) with every module it may load.
BODY_GENERATOR = ["scripts/data/make_manikins", "scripts/data/manikins/**", "scripts/data/typology_from_surveys.py"]

# The sources of the korvel libraries a generator's C++ tool links, without
# their tests; the tool's own folder is named by each check.
LIBRARY_SOURCES = ["base/**", "ngkernel/**", "!*/tests/*", "!*/README.md"]


def _data_dir():
    d = REPO
    while True:
        candidate = os.path.join(os.path.dirname(d), "shared", "data")
        if os.path.isdir(candidate):
            return candidate
        parent = os.path.dirname(d)
        if parent == d:
            return None
        d = parent


def _root_and_pattern(pattern):
    if pattern.startswith("data:"):
        return "data:", _data_dir(), pattern[5:]
    if os.path.isabs(pattern):
        return "", "/", pattern[1:]
    return "", REPO, pattern


def files(patterns):
    """The files the patterns name, as manifest keys, sorted."""
    chosen = set()
    for pattern in patterns:
        drop = pattern.startswith("!")
        prefix, root, rel = _root_and_pattern(pattern[1:] if drop else pattern)
        if root is None:
            continue
        if drop:
            chosen = {k for k in chosen if not (k.startswith(prefix) and fnmatch.fnmatchcase(
                _relative(k, prefix), rel))}
            continue
        for path in glob.glob(os.path.join(root, rel), recursive=True):
            if os.path.isfile(path) and "__pycache__" not in path and not path.endswith(".pyc"):
                chosen.add(_key(prefix, root, path))
    return sorted(chosen)


def _relative(key, prefix):
    if prefix:
        return key[len(prefix):]
    return key[1:] if key.startswith("/") else key


def _key(prefix, root, path):
    if root == "/":
        return path
    return prefix + os.path.relpath(path, root)


def _path(key):
    if key.startswith("data:"):
        data = _data_dir()
        return os.path.join(data, key[5:]) if data else None
    return key if os.path.isabs(key) else os.path.join(REPO, key)


def digest(key):
    path = _path(key)
    h = hashlib.sha256()
    try:
        with open(path, "rb") as f:
            for block in iter(lambda: f.read(1 << 20), b""):
                h.update(block)
    except (OSError, TypeError):
        return None
    return h.hexdigest()


def current(inputs, outputs):
    """{"inputs": {key: hash}, "outputs": {key: hash}} of the files now."""
    return {part: {k: digest(k) for k in files(patterns)}
            for part, patterns in (("inputs", inputs), ("outputs", outputs))}


def manifest_path(name):
    return os.path.join(MANIFESTS, name + ".sha256")


def read_manifest(name):
    """The manifest's hashes in the form of current(), or None without one.
    A line is "<hash>  <file>" (sha256sum's form); "# inputs" and
    "# outputs" head the two parts."""
    try:
        with open(manifest_path(name), encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError:
        return None
    result, part = {"inputs": {}, "outputs": {}}, None
    for line in lines:
        if line.startswith("# "):
            part = line[2:].strip()
            if part not in result:
                raise ValueError("%s: an unknown part %r" % (manifest_path(name), part))
        elif line.strip():
            hash_, sep, key = line.partition("  ")
            if part is None or not sep or len(hash_) != 64:
                raise ValueError("%s: a line that is no '<sha256>  <file>': %r" % (manifest_path(name), line))
            result[part][key] = hash_
    return result


def write_manifest(name, hashes):
    os.makedirs(MANIFESTS, exist_ok=True)
    lines = []
    for part in ("inputs", "outputs"):
        lines.append("# " + part)
        lines += ["%s  %s" % (h, k) for k, h in sorted(hashes[part].items()) if h]
    path = manifest_path(name)
    with open(path + ".tmp", "w", encoding="utf-8", newline="") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(path + ".tmp", path)


def differences(old, new):
    """The files whose hash differs between two {key: hash} tables, or that
    only one of them has."""
    return sorted(k for k in set(old) | set(new) if old.get(k) != new.get(k))


def _listing(keys, limit=8):
    shown = ", ".join(keys[:limit])
    return shown + (" and %d more" % (len(keys) - limit) if len(keys) > limit else "")


def gated(name, inputs, outputs):
    """Decorates a unittest method that regenerates and compares: the method
    runs only when the manifest `name` (the check's ctest name) says so."""
    def decorate(method):
        @functools.wraps(method)
        def run(testcase, *args, **kwargs):
            mode = os.environ.get("KORVEL_REGENERATE", "")
            now = current(inputs, outputs)
            if not now["outputs"]:
                testcase.fail("%s: none of the outputs %s is there" % (name, outputs))
            old = read_manifest(name)
            changed_inputs = differences(old["inputs"], now["inputs"]) if old else []
            changed_outputs = differences(old["outputs"], now["outputs"]) if old else []
            if not mode and old and not changed_inputs:
                if changed_outputs:
                    testcase.fail("%s: %s changed since the last regeneration while none of the inputs did "
                                  "(edited by hand?): regenerate or restore it" % (name, _listing(changed_outputs)))
                return None
            result = method(testcase, *args, **kwargs)
            if mode == "refresh":
                write_manifest(name, now)
            elif not mode:
                why = ("there is no manifest" if old is None else
                       "inputs changed since the manifest: " + _listing(changed_inputs))
                # The committed files are still what the generators make: the
                # check passes, and says how to spare the next run the work.
                sys.stderr.write("%s regenerated and matches the committed files, but %s; refresh it with "
                                 "%s %s\n" % (name, why, REFRESH, name))
            return result
        return run
    return decorate
