#!/usr/bin/python3
"""Every walk of this folder (walk_*.py), or those named, in one desktop and one Orca.

    run_walks.py PATH/TO/peld [NAME ...]

NAME is a walk's name without "walk_" and ".py" (first_password); PELD_WALKS (names
separated by commas) chooses them too. Each walk runs over PELD started afresh in a new
PELD_HOME; the desktop, the session bus, the accessibility bus, the voice and Orca are
started once. A walk's module may give the desktop it wants in DESKTOP (pace, env, args).
Exit code: 0 all walked, 1 a walk failed, 77 skipped (1 under CI=true), 2 wrong use.
"""
import importlib.util
import os
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
from orca_desktop import run_walks  # noqa: E402


def load(path):
    spec = importlib.util.spec_from_file_location(path.stem, path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    chosen = argv[2:] or [n for n in os.environ.get("PELD_WALKS", "").split(",") if n]
    paths = sorted(HERE.glob("walk_*.py"))
    names = [p.stem[len("walk_"):] for p in paths]
    unknown = [n for n in chosen if n not in names]
    if unknown:
        print("no such walk: %s (there are: %s)" % (", ".join(unknown), ", ".join(names)))
        return 2
    walks = []
    for path, name in zip(paths, names):
        if chosen and name not in chosen:
            continue
        module = load(path)
        walks.append((name, module.walk, dict(getattr(module, "DESKTOP", {}))))
    return run_walks(walks, argv[1])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
