#!/usr/bin/python3
"""Builds the demo data set of Quelvar from the sources in this folder.

    generate.py STEP OUT

Each step writes its files below OUT/parts/STEP/ (a tree of the archive's paths, or the resource library's
files under dll/) and touches OUT/stamps/STEP. Steps: texts, pictures, skins, sounds, voices, music.
Everything is deterministic: the same sources give the same bytes on every run.
"""
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)


def step_texts(out):
    from qv import texts
    texts.write(os.path.join(HERE, "texts"), os.path.join(out, "dll"))


def step_pictures(out):
    from qv import pictures
    pictures.write(out)


def step_skins(out):
    from qv import skins
    skins.write(os.path.join(out, "dll"))


def step_sounds(out):
    from qv import sfx
    sfx.write(out)


def step_voices(out):
    from qv import voices
    voices.write(out)


def step_music(out):
    from qv import music
    music.write(out)


STEPS = {
    "texts": step_texts,
    "pictures": step_pictures,
    "skins": step_skins,
    "sounds": step_sounds,
    "voices": step_voices,
    "music": step_music,
}


def main(argv):
    if len(argv) != 3 or argv[1] not in STEPS:
        sys.stderr.write("usage: generate.py {%s} OUT\n" % "|".join(STEPS))
        return 2
    step, out = argv[1], os.path.abspath(argv[2])
    part = os.path.join(out, "parts", step)
    shutil.rmtree(part, ignore_errors=True)
    os.makedirs(part)
    STEPS[step](part)
    stamps = os.path.join(out, "stamps")
    os.makedirs(stamps, exist_ok=True)
    with open(os.path.join(stamps, step), "w") as f:
        f.write("done\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
