"""The haunted graveyard: tombstones, crypts, dead trees and a crooked chapel under a big moon."""
import math
import random

from .canvas import Canvas, Pen, arc_points, bezier, gradient, haze, over, shade
from .figures import INK
from .spots import FAR, FRONT, INTERIOR, MIDDLE, PORCH, WALL, Rect

STONE = "#8d98b0"
GRASS = "#2f4a3a"


def background(w, seed=0):
    sky = gradient(w, 600, [(0.0, "#0d0a24"), (0.5, "#2c1f5a"), (0.8, "#5a3a7a"), (1.0, "#3a2a4a")])
    c = Canvas(w, 600, 2)
    pen = Pen(c, 0, 0, 1.0)
    rng = random.Random(104729 + seed)  # random() gives the same sequence on every Python 3
    for i in range(int(w / 9)):
        x, y = rng.random() * w, rng.random() * 380
        pen.circle(x, y, 0.8 + (i % 3) * 0.5, "#fff8e0" if i % 5 else "#c0d8ff")
    mx = w * (0.62 if seed == 0 else 0.3)
    pen.circle(mx, 150, 96, "#fff1b8")
    pen.circle(mx, 150, 84, "#fff8d8")
    for dx, dy, r in ((-30, -20, 14), (20, 30, 10), (40, -34, 8)):
        pen.circle(mx + dx, 150 + dy, r, "#f0e0a8")
    # Thin veils of mist across the sky and the moon, then distant hills with tree silhouettes.
    mist(c, [(cx, 110 + (i * 53) % 140, 240 + (i * 67) % 100, 12) for i, cx in enumerate(range(80, w, 430))],
         (122, 106, 170, 150), 5)
    x = -40
    k = 0
    while x < w:
        wd = 300 + (k * 97) % 260
        top = 360 + (k * 41) % 50
        pen.poly(bezier((x, 470), (x + wd * 0.25, top), (x + wd * 0.75, top), (x + wd, 470), 16), "#1c1633")
        for t in range(3):
            tx = x + wd * (0.25 + 0.25 * t)
            ty = top + 18
            pen.line([(tx, ty + 30), (tx, ty - 40)], "#1c1633", 6)
            pen.line([(tx, ty - 10), (tx - 22, ty - 36)], "#1c1633", 3)
            pen.line([(tx, ty - 20), (tx + 18, ty - 44)], "#1c1633", 3)
        x += wd - 60
        k += 1
    pen.rect((0, 460, w, 600), "#161226")
    # Ground mist along the foot of the hills.
    mist(c, [(x, 446 + (k * 5) % 12, 260, 12) for k, x in enumerate(range(-120 + seed * 70, w, 210))],
         (96, 84, 140, 120), 6)
    return over(sky, c)


def mist(canvas, veils, colour, blur):
    """Soft veils of mist: each (x, y, length, thickness) a row of overlapping puffs, blurred and see-through."""
    def draw(pen):
        for x, y, length, thick in veils:
            n = 6
            for k in range(n):
                px = x + length * k / (n - 1)
                # Puffs are fuller in the middle of a veil and thin out towards its ends.
                t = thick * (0.55 + 0.45 * math.sin(math.pi * (k + 0.5) / n))
                t *= 1.0 + 0.25 * ((k * 7 + int(x)) % 3 - 1)
                pen.ellipse((px - length * 0.16, y - t - (k % 2) * 3, px + length * 0.16, y + t - (k % 2) * 3), colour)
    haze(canvas, draw, blur)


def ground(pen, w, y):
    pen.at(FAR).rect((0, y, w, 600), GRASS)
    pen.at(None).rect((0, y, w, y + 8), "#3a5a48")
    for i in range(0, w, 37):
        gy = y + 20 + (i * 29) % 150
        pen.at(None).line([(i, gy), (i + 6, gy - 8), (i + 12, gy)], "#24382c", 2, False)


def tombstone(pen, cx, bottom, wd, ht, kind=0, depth=FRONT, colour=STONE, text="R.I.P."):
    p = pen.at(depth)
    if kind == 0:  # rounded slab
        pts = arc_points(cx, bottom - ht + wd / 2, wd / 2, wd / 2, 180, 360, 14) + [(cx + wd / 2, bottom),
                                                                                    (cx - wd / 2, bottom)]
    elif kind == 1:  # cross
        a = wd * 0.18
        pts = [(cx - a, bottom), (cx - a, bottom - ht * 0.62), (cx - wd / 2, bottom - ht * 0.62),
               (cx - wd / 2, bottom - ht * 0.78), (cx - a, bottom - ht * 0.78), (cx - a, bottom - ht),
               (cx + a, bottom - ht), (cx + a, bottom - ht * 0.78), (cx + wd / 2, bottom - ht * 0.78),
               (cx + wd / 2, bottom - ht * 0.62), (cx + a, bottom - ht * 0.62), (cx + a, bottom)]
    else:  # pointed, slightly tilted
        pts = [(cx - wd / 2, bottom), (cx - wd / 2 + 4, bottom - ht * 0.8), (cx + 3, bottom - ht),
               (cx + wd / 2 + 4, bottom - ht * 0.78), (cx + wd / 2, bottom)]
    p.poly(pts, colour, INK, 3)
    if kind != 1 and text:
        pen.at(None).text((cx, bottom - ht * 0.5), text, "serif-bold", max(8, wd * 0.2), shade(colour, 0.6))
    crack(pen, cx, bottom, wd, ht, kind, shade(colour, 0.68))
    pen.at(depth).rect((cx - wd / 2 - 8, bottom - 8, cx + wd / 2 + 8, bottom + 4), "#5a4a3a", INK, 2)
    return Rect(cx - wd / 2, bottom - ht, cx + wd / 2, bottom)


# Cracks as (across the width, up the height) from the foot's middle: the first point lies on the stone's edge.
CRACKS = {
    0: [None,
        [(0.5, 0.3), (0.39, 0.24), (0.42, 0.16), (0.31, 0.11)],
        [(-0.03, 1.0), (0.04, 0.9), (-0.05, 0.82), (0.01, 0.74)],
        [(-0.5, 0.4), (-0.39, 0.35), (-0.36, 0.27), (-0.25, 0.22)]],
    1: [None,
        [(0.5, 0.73), (0.41, 0.69), (0.36, 0.72), (0.28, 0.67)],
        [(-0.18, 0.4), (-0.08, 0.36), (-0.04, 0.29), (0.06, 0.25)],
        [(0.18, 0.18), (0.1, 0.14), (0.07, 0.07)]],
    2: [None,
        [(0.5, 0.3), (0.39, 0.25), (0.42, 0.16), (0.31, 0.12)],
        [(0.06, 0.99), (0.1, 0.88), (0.02, 0.8), (0.07, 0.72)],
        [(-0.5, 0.4), (-0.38, 0.34), (-0.35, 0.26), (-0.24, 0.21)]],
}


def crack(pen, cx, bottom, wd, ht, kind, colour):
    """One of a few cracks (or none), chosen by where the stone stands so that neighbours differ."""
    pts = CRACKS[kind][(int(cx) // 10 + int(ht) // 3) % len(CRACKS[kind])]
    if pts:
        pen.at(None).line([(cx + u * wd, bottom - v * ht) for u, v in pts], colour, 2)


def dead_tree(pen, cx, bottom, ht, depth=MIDDLE, colour="#2a2030"):
    p = pen.at(depth)
    p.poly([(cx - 18, bottom), (cx - 8, bottom - ht * 0.6), (cx - 4, bottom - ht), (cx + 6, bottom - ht * 0.6),
            (cx + 18, bottom)], colour, INK, 2)
    for i, (a, l) in enumerate(((-40, 0.45), (35, 0.4), (-70, 0.3), (60, 0.32), (-20, 0.25))):
        y = bottom - ht * (0.45 + i * 0.1)
        r = math.radians(a - 90)
        x2, y2 = cx + math.cos(r) * ht * l, y + math.sin(r) * ht * l
        p.line([(cx, y), (x2, y2)], colour, 9 - i)
        p.line([(x2, y2), (x2 + (12 if a > 0 else -12), y2 - 18)], colour, 4)


def fence(pen, x0, x1, bottom, ht=80, depth=MIDDLE):
    p = pen.at(depth)
    p.rect((x0, bottom - ht * 0.8, x1, bottom - ht * 0.72), "#1e1e26")
    p.rect((x0, bottom - ht * 0.25, x1, bottom - ht * 0.17), "#1e1e26")
    for x in range(int(x0), int(x1) + 1, 16):
        p.line([(x, bottom), (x, bottom - ht)], "#1e1e26", 4, False)
        p.poly([(x - 5, bottom - ht), (x, bottom - ht - 12), (x + 5, bottom - ht)], "#1e1e26")


def crypt(pen, x0, x1, top, bottom, colour="#7a8098", text="CRYPT"):
    """A mausoleum with a dark door (interior depth) between two columns."""
    w = x1 - x0
    cx = (x0 + x1) / 2
    p = pen.at(WALL)
    p.poly([(x0 - 14, top + 40), (cx, top - 30), (x1 + 14, top + 40)], shade(colour, 0.8), INK, 3)
    p.rect((x0, top + 40, x1, bottom), colour, INK, 3)
    p.rect((x0 - 10, top + 36, x1 + 10, top + 52), shade(colour, 1.15), INK, 2.5)
    pen.at(None).text((cx, top + 12), text, "serif-bold", 14, shade(colour, 0.5))
    door = Rect(cx - w * 0.22, top + 90, cx + w * 0.22, bottom)
    pen.at(INTERIOR).poly(arc_points(door.cx, door.y0 + door.w / 2, door.w / 2, door.w / 2, 180, 360, 12)
                          + [(door.x1, door.y1), (door.x0, door.y1)], "#0e0a14", INK, 3)
    for x in (x0 + w * 0.1, x1 - w * 0.1):
        p.rect((x - 10, top + 52, x + 10, bottom), shade(colour, 1.1), INK, 2.5)
    for i in range(3):
        pen.at(WALL).rect((x0 - 6 - i * 6, bottom + i * 6 - 6, x1 + 6 + i * 6, bottom + i * 6), shade(colour, 0.9),
                          INK, 2)
    return Rect(door.x0, door.y0 + door.w * 0.25, door.x1, door.y1)


def gothic_window(pen, r, frame="#5a5066", glow=False):
    pen.at(WALL).poly(arc_points(r.cx, r.y0 + r.w / 2, r.w / 2 + 6, r.w / 2 + 6, 180, 360, 12)
                      + [(r.x1 + 6, r.y1 + 6), (r.x0 - 6, r.y1 + 6)], frame, INK, 3)
    pen.at(INTERIOR).poly(arc_points(r.cx, r.y0 + r.w / 2, r.w / 2, r.w / 2, 180, 360, 12) + [(r.x1, r.y1), (r.x0, r.y1)],
                          "#e8c860" if glow else "#141020", INK, 2)


def chapel(pen, x0, x1, top, bottom, colour="#5c5470"):
    """A chapel front with a steep roof and a bell tower; returns the tower and the bell, window and door
    openings."""
    w = x1 - x0
    cx = (x0 + x1) / 2
    p = pen.at(WALL)
    # Bell tower: its spire and cross stay below the picture's top edge for a front top of 200 or more.
    tower = Rect(cx - 40, top - 100, cx + 40, top + 40)
    p.rect((tower.x0, tower.y0, tower.x1, tower.y1), shade(colour, 0.9), INK, 3)
    p.poly([(cx - 50, tower.y0), (cx, tower.y0 - 66), (cx + 50, tower.y0)], "#3a2a3a", INK, 3)
    p.line([(cx, tower.y0 - 66), (cx, tower.y0 - 88)], INK, 4)
    p.line([(cx - 11, tower.y0 - 80), (cx + 11, tower.y0 - 80)], INK, 4)
    bell = Rect(cx - 22, top - 84, cx + 22, top - 30)
    gothic_window(pen, bell)
    p.poly([(x0 - 20, top + 60), (cx, top - 40), (x1 + 20, top + 60)], "#3a2a3a", INK, 3)
    p.rect((x0, top + 50, x1, bottom), colour, INK, 3)
    # Brick courses on the wall only: the joints stop at its foot.
    mortar = shade(colour, 0.85)
    for row, y in enumerate(range(int(top) + 80, int(bottom) - 8, 26)):
        pen.at(None).line([(x0 + 4, y), (x1 - 4, y)], mortar, 1.5, False)
        y1 = min(y + 26, bottom - 3)
        for x in range(int(x0) + (20 if row % 2 else 40), int(x1) - 8, 40):
            pen.at(None).line([(x, y), (x, y1)], mortar, 1.5, False)
    wins = [Rect(x0 + w * 0.12, top + 100, x0 + w * 0.26, top + 200), Rect(x1 - w * 0.26, top + 100, x1 - w * 0.12, top + 200)]
    for r in wins:
        gothic_window(pen, r, glow=False)
    door = Rect(cx - 40, bottom - 130, cx + 40, bottom)
    pen.at(INTERIOR).poly(arc_points(cx, door.y0 + 40, 40, 40, 180, 360, 12) + [(door.x1, door.y1), (door.x0, door.y1)],
                          "#120c18", INK, 3)
    return tower, bell, wins, Rect(door.x0 + 4, door.y0 + 20, door.x1 - 4, door.y1)


def grave_mound(pen, cx, bottom, wd=120, depth=FRONT):
    pen.at(depth).poly(arc_points(cx, bottom, wd / 2, 26, 180, 360, 14), "#4a3a2c", INK, 3)
    for i in range(4):
        pen.at(None).circle(cx - wd * 0.3 + i * wd * 0.2, bottom - 10 - (i % 2) * 6, 3, "#5e4a38")
    return Rect(cx - wd / 2, bottom - 26, cx + wd / 2, bottom)


def lamp(pen, x, bottom, depth=MIDDLE):
    p = pen.at(depth)
    p.rect((x - 4, bottom - 190, x + 4, bottom), "#1e1e26")
    p.rect((x - 10, bottom - 8, x + 10, bottom), "#1e1e26")
    p.poly([(x - 14, bottom - 190), (x + 14, bottom - 190), (x + 10, bottom - 226), (x - 10, bottom - 226)],
           "#ffd95a", INK, 2.5)
    p.poly([(x - 16, bottom - 226), (x + 16, bottom - 226), (x, bottom - 242)], "#1e1e26")


def hedge(pen, x0, x1, bottom, ht, depth=FRONT):
    p = pen.at(depth)
    p.rrect((x0, bottom - ht, x1, bottom), 18, "#1f3a2a", INK, 3)
    for x in range(int(x0) + 14, int(x1) - 10, 26):
        pen.at(None).circle(x, bottom - ht + 14 + (x % 3) * 6, 9, "#2a4a36")
    return Rect(x0, bottom - ht, x1, bottom)


def pumpkin_pile(pen, cx, bottom, depth=FRONT):
    for dx, r in ((-22, 18), (20, 16), (0, 22)):
        pen.at(depth).ellipse((cx + dx - r * 1.2, bottom - 2 * r, cx + dx + r * 1.2, bottom), "#f08a24", INK, 2.5)
        pen.at(None).rect((cx + dx - 2, bottom - 2 * r - 6, cx + dx + 2, bottom - 2 * r + 2), "#3a5a2a")
