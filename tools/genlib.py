"""What the asset generators share: rounding, scene objects, JSON text, and writing
or checking the generated files."""

import argparse
import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
WORLD = os.path.join(ROOT, "tools", "worldgen", "world.json")
ASSETS = os.path.join(ROOT, "assets")


def r3(v):
    """Rounds a number (or the numbers of a list) to 3 decimals, with no -0."""
    if isinstance(v, (list, tuple)):
        return [r3(x) for x in v]
    x = round(float(v), 3)
    if x == 0:
        x = 0
    if x == int(x):
        return int(x)
    return x


def obj(name, oid=None, tag=None, active=True, pos=None, rot=None, scale=None, comps=None, children=None):
    o = {}
    if oid:
        o["id"] = oid
    o["name"] = name
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    t = {}
    if pos is not None:
        t["position"] = r3(pos)
    if rot is not None:
        t["rotation"] = r3(rot)
    if scale is not None:
        t["scale"] = r3(scale)
    if t:
        o["transform"] = t
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def dump(data):
    return json.dumps(data, indent=1, ensure_ascii=False) + "\n"


def write_or_check(files, check, root, command):
    """Writes each {path: text} that differs from the file on disk, or with `check`
    only lists them; returns the exit status (1 when a checked file is stale)."""
    stale = []
    for path, text in files.items():
        try:
            with open(path, encoding="utf-8") as f:
                current = f.read()
        except OSError:
            current = None
        if current != text:
            stale.append(path)
            if not check:
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
    if check:
        for p in stale:
            print("not current: %s (run %s)" % (os.path.relpath(p, root), command))
        return 1 if stale else 0
    for p in stale:
        print("wrote %s" % os.path.relpath(p, root))
    return 0


def merged_manifest(ours):
    """The assets manifest with a generator's entries; entries that others added are kept as they are."""
    path = os.path.join(ASSETS, "manifest.json")
    try:
        with open(path, encoding="utf-8") as f:
            current = json.load(f)
    except (OSError, ValueError):
        current = {"version": 1}
    for key in ("scenes", "prefabs"):
        if key in ours:
            current.setdefault(key, {}).update(ours[key])
    for kind, entries in ours["assets"].items():
        current.setdefault("assets", {}).setdefault(kind, {}).update(entries)
    return current


def main(argv, description, outputs, command):
    """A generator's command line: reads the world description, then writes or checks `outputs(world)`."""
    ap = argparse.ArgumentParser(description=description)
    ap.add_argument("--check", action="store_true", help="only tell whether the generated files are current")
    ap.add_argument("--world", default=WORLD, help="the world description (default: tools/worldgen/world.json)")
    args = ap.parse_args(argv)
    with open(args.world, encoding="utf-8") as f:
        world = json.load(f)
    return write_or_check(outputs(world), args.check, ROOT, command)
