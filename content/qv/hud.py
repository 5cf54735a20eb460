"""Pictures of the heads-up display: weapons and their rounds, the clock, the crosshair cursors, the circle and
the gun bag of the duel."""
import math

from PIL import Image

from .canvas import Canvas, Pen, arc_points, shade, sticker
from .figures import INK
from . import weapons

# Weapon pictures (bottom right of the screen) and the round pictures repeated once per round.
WEAPON_PICTURES = ["Small_Colt", "Big_Colt", "Shotgun", "Gatling", "Magnum", "Rifle", "Machinegun",
                   "laser_gun", "double_gun", "futmach_gun"]


def weapon_picture(name):
    c = Canvas(256, 128)
    weapons.draw(name, Pen(c, 0, 0, 1.0))
    sticker(c, 2, "#f4ead2")
    return c.keyed()


def _cartridge(w, h, case, tip, rim=None):
    c = Canvas(w, h)
    p = Pen(c, 0, 0, 1.0)
    cx = w / 2
    bw = w * 0.34
    p.poly(arc_points(cx, h * 0.3, bw, h * 0.22, 180, 360, 10) + [(cx + bw, h * 0.42), (cx - bw, h * 0.42)],
           tip, INK, 1.2)
    p.rect((cx - bw, h * 0.4, cx + bw, h * 0.9), case, INK, 1.2)
    p.rect((cx - bw - 1, h * 0.86, cx + bw + 1, h * 0.95), rim or shade(case, 0.8), INK, 1)
    p.line([(cx - bw * 0.4, h * 0.45), (cx - bw * 0.4, h * 0.85)], shade(case, 1.4), 1)
    return c.keyed()


def _shell(w, h):
    c = Canvas(w, h)
    p = Pen(c, 0, 0, 1.0)
    cx, bw = w / 2, w * 0.38
    p.rrect((cx - bw, h * 0.1, cx + bw, h * 0.72), 1.5, "#c8282a", INK, 1.2)
    p.rect((cx - bw - 0.5, h * 0.7, cx + bw + 0.5, h * 0.94), "#d6a740", INK, 1.2)
    p.line([(cx - bw * 0.4, h * 0.16), (cx - bw * 0.4, h * 0.66)], "#f06060", 1)
    return c.keyed()


BULLETS = {
    "B_Small_colt.png": lambda: _cartridge(16, 32, "#d6a740", "#9a9ea4"),
    "B_Big_colt.png": lambda: _cartridge(16, 32, "#e8c050", "#c07a40"),
    "B_Shotgun.png": lambda: _shell(16, 32),
    "B_Gatling.png": lambda: _cartridge(8, 32, "#d6a740", "#7a7e84"),
    "B_Rifle_bullet.png": lambda: _cartridge(16, 64, "#d6a740", "#b06a3a"),
}


def clock_face(slow=False):
    """Clock_02 (and Clock_03 while slow motion runs): the dial under the red time sector."""
    c = Canvas(128, 128)
    p = Pen(c, 0, 0, 1.0)
    cx, cy = 43, 61
    p.circle(cx, cy, 34, "#2c4a7a" if slow else "#f6efdc")
    for i in range(12):
        a = math.radians(i * 30 - 90)
        r0 = 26 if i % 3 else 23
        p.line([(cx + r0 * math.cos(a), cy + r0 * math.sin(a)), (cx + 31 * math.cos(a), cy + 31 * math.sin(a))],
               "#bcd6ff" if slow else "#6a5a40", 2.5 if i % 3 == 0 else 1.5)
    if slow:
        # A small turtle on the dial tells that time runs slowly.
        p.ellipse((cx - 10, cy + 8, cx + 10, cy + 20), "#7ac050", INK, 1.5)
        p.circle(cx + 12, cy + 14, 3, "#7ac050", INK, 1)
    return c.keyed()


def clock_rim():
    """Clock_01, drawn over the sector: the case, the crown and the hands' hub, with the dial left open."""
    c = Canvas(128, 128)
    p = Pen(c, 0, 0, 1.0)
    cx, cy = 43, 61
    p.rrect((cx - 7, 12, cx + 7, 24), 3, "#d6a740", INK, 2.5)
    p.rect((cx - 3, 22, cx + 3, 28), "#b0842a", INK, 2)
    p.circle(cx, 16, 9, None, "#d6a740", 3)
    p.circle(cx, cy, 40, "#d6a740", INK, 2.5)
    p.circle(cx, cy, 36, None, "#f2cf6a", 1.5)
    p.circle(cx, cy, 33, None, INK, 2)
    # The dial inside the ring stays transparent so that the face and the sector show.
    p.circle(cx, cy, 32, (0, 0, 0, 0))
    p.circle(cx, cy, 4, "#b0842a", INK, 1.5)
    return c.keyed()


def crosshair(standard, big, empty):
    c = Canvas(32, 32)
    p = Pen(c, 0, 0, 1.0)
    colour = "#3aff5a" if standard else "#ffb020"
    if empty:
        colour = "#ff3a3a"
    gap = 7 if big else 3
    arm = 15 if big else 11
    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        a = (16 + dx * gap, 16 + dy * gap)
        b = (16 + dx * arm, 16 + dy * arm)
        p.line([a, b], "#101010", 4)
    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        a = (16 + dx * gap, 16 + dy * gap)
        b = (16 + dx * arm, 16 + dy * arm)
        p.line([a, b], colour, 2)
    if not standard:
        p.circle(16, 16, 9 if big else 6, None, colour, 1.5)
    if empty:
        p.line([(11, 11), (21, 21)], colour, 2)
        p.line([(21, 11), (11, 21)], colour, 2)
    else:
        p.circle(16, 16, 1.4, colour)
    return c.keyed()


CROSSHAIRS = {}
for _std in (True, False):
    for _big in (False, True):
        for _empty in (False, True):
            # "kreuz" or "kreuz_ext", then "big", then "empty"; the standard cursor puts an underscore after
            # "kreuz" when anything follows.
            _tail = ("big" if _big else "") + ("empty" if _empty else "")
            _name = ("kreuz" + ("_" + _tail if _tail else "") if _std else "kreuz_ext" + _tail) + ".tga"
            CROSSHAIRS[_name] = (_std, _big, _empty)


def circle_picture():
    c = Canvas(64, 64)
    p = Pen(c, 0, 0, 1.0)
    p.circle(32, 32, 28, None, "#ffffff", 4)
    p.circle(32, 32, 28, None, "#20202a", 1)
    p.circle(32, 32, 3, "#ffffff")
    return c.keyed()


def colt_bag():
    c = Canvas(128, 128)
    p = Pen(c, 0, 0, 1.0)
    p.poly([(20, 30), (92, 30), (100, 120), (12, 120)], "#8a4f26", INK, 3.5)
    p.poly([(20, 30), (92, 30), (88, 54), (24, 54)], "#6e3c1c", INK, 3)
    for x in range(24, 92, 10):
        p.circle(x, 48, 1.6, "#e8c070")
    p.poly([(60, 28), (70, 4), (96, 2), (104, 12), (88, 34)], "#6b3b1e", INK, 3)
    p.circle(94, 8, 2, "#d6a740")
    p.text((56, 88), "COLT", "condensed-bold", 16, "#f2cf6a", stroke=1, stroke_fill=INK)
    sticker(c, 2, "#f4ead2")
    return c.keyed()


def save_tga(img, path):
    # Uncompressed true-colour TGA, rows stored top first.
    img.convert("RGB").save(path, format="TGA", compression=None)
