"""The space station: metal decks, hatches and catwalks with windows onto a ringed planet."""
import random

from .canvas import Canvas, Pen, arc_points, bezier, gradient, haze, over, rgb, shade
from .figures import INK
from .spots import FAR, FRONT, INTERIOR, MIDDLE, PORCH, WALL, Rect

PANEL = "#5e6a7e"
DARK = "#2a303c"
NEON = "#3af0e0"


def background(w, planet=(0.5, 150, 110), seed=0):
    """Space behind the windows: nebulae, stars, a ringed planet at (planet x as a share of w, y, radius) and a
    small moon."""
    sky = gradient(w, 600, [(0.0, "#050818"), (0.6, "#0c1436"), (1.0, "#1c1038")])
    # Nebulae: soft clouds of glowing gas, blurred and see-through so that they never read as solid bodies.
    c = Canvas(w, 600, 2)

    def nebulae(pen):
        for i, cx in enumerate(range(100 + seed * 90, w + 200, 520)):
            col = rgb(("#6a3aa8", "#2a6aa8", "#9a3a70")[i % 3])
            cy = 90 + (i * 71) % 200
            for k in range(5):
                r = 120 * (1 - k * 0.15)
                pen.ellipse((cx + k * 40 - 90 - r * 1.3, cy + (k % 2) * 30 - 20 - r * 0.7,
                             cx + k * 40 - 90 + r * 1.3, cy + (k % 2) * 30 - 20 + r * 0.7), col[:3] + (70 + k * 12,))
    haze(c, nebulae, 36, 8)
    base = over(sky, c)
    # Stars are sprinkled everywhere but on the planet, its ring and the moon, which stand in front of them.
    px, py, r = w * planet[0], planet[1], planet[2]
    mx, my, mr = (px + w * 0.45) % w, 80, 26
    c2 = Canvas(w, 600, 2)
    pen = Pen(c2, 0, 0, 1.0)
    rng = random.Random(7919 + seed)  # random() gives the same sequence on every Python 3
    for i in range(int(w / 4)):
        x, y = rng.random() * w, rng.random() * 600
        on_planet = ((x - px) / (r * 2.05)) ** 2 + ((y - py) / (r * 1.05)) ** 2 <= 1.0
        on_moon = (x - mx) ** 2 + (y - my) ** 2 <= (mr + 4) ** 2
        if not on_planet and not on_moon:
            pen.circle(x, y, 0.8 + (i % 4) * 0.45, "#ffffff" if i % 7 else "#ffd0a0")
    pen.poly(arc_points(px, py, r * 1.95, r * 0.36, 180, 360, 30) + arc_points(px, py, r * 1.8, r * 0.27, 360, 180, 30),
             "#e0c8f0")
    # The planet's bands and shadow are drawn on their own layer and cut to its disc.
    x0, y0, size = int(px - r) - 2, int(py - r) - 2, int(2 * r) + 5
    disc = Canvas(size, size, 2)
    dpen = Pen(disc, -x0, -y0, 1.0)
    dpen.circle(px, py, r, "#d8905a")
    for k, col in enumerate(("#e8a86a", "#c87a4a", "#f0c08a", "#b86a3a")):
        y = py - r * 0.75 + k * r * 0.38
        dpen.rect((px - r, y, px + r, y + r * 0.15), col)
    dpen.poly(arc_points(px, py, r, r, -90, 90, 24) + arc_points(px, py, r * 0.72, r, 90, -90, 24), "#8a4a30")
    mask = Canvas(size, size, 2)
    Pen(mask, -x0, -y0, 1.0).circle(px, py, r, "#ffffff")
    disc.img.putalpha(mask.img.getchannel("A"))
    c2.paste(disc, x0, y0)
    pen.poly(arc_points(px, py, r * 1.95, r * 0.36, 0, 180, 30) + arc_points(px, py, r * 1.8, r * 0.27, 180, 0, 30),
             "#e0c8f0")
    pen.circle(mx, my, mr, "#9ab0c8")
    pen.circle(mx - 7, my - 6, mr - 4, "#b8cce0")
    return over(base, c2)


def wall(pen, x0, x1, top, bottom, colour=PANEL, depth=WALL):
    pen.at(depth).rect((x0, top, x1, bottom), colour, INK, 3)
    for x in range(int(x0) + 60, int(x1), 120):
        pen.at(None).line([(x, top + 4), (x, bottom - 4)], shade(colour, 0.8), 3, False)
    for y in range(int(top) + 50, int(bottom), 100):
        pen.at(None).line([(x0 + 4, y), (x1 - 4, y)], shade(colour, 0.85), 2, False)
    for x in range(int(x0) + 12, int(x1), 60):
        for y in (top + 10, bottom - 10):
            pen.at(None).circle(x, y, 2.5, shade(colour, 1.25))


def space_window(pen, r, frame="#8a96aa"):
    """A window onto space: its pane is left open (colour key), so the background and layer 0 show."""
    pen.at(WALL).rrect((r.x0 - 12, r.y0 - 12, r.x1 + 12, r.y1 + 12), 18, frame, INK, 3)
    pen.at(0).rrect((r.x0, r.y0, r.x1, r.y1), 10, (0, 0, 0, 0))
    pen.at(None).rrect((r.x0, r.y0, r.x1, r.y1), 10, None, INK, 2.5)
    for x in (r.x0 + r.w / 3, r.x0 + 2 * r.w / 3):
        pen.at(WALL).rect((x - 4, r.y0, x + 4, r.y1), frame, INK, 2)


def hatch(pen, r, stripe=True, colour="#3a4250"):
    """A door opening with a dark corridor behind it."""
    pen.at(WALL).rrect((r.x0 - 14, r.y0 - 14, r.x1 + 14, r.y1), 10, colour, INK, 3)
    if stripe:
        for i, x in enumerate(range(int(r.x0) - 12, int(r.x1) + 12, 14)):
            pen.at(None).poly([(x, r.y0 - 12), (x + 7, r.y0 - 12), (x + 3, r.y0 - 2), (x - 4, r.y0 - 2)],
                              "#f0c030" if i % 2 else "#1a1a1a")
    pen.at(INTERIOR).rect((r.x0, r.y0, r.x1, r.y1), "#10141c", INK, 2.5)
    pen.at(None).rect((r.x0 + 4, r.y0 + 4, r.x1 - 4, r.y0 + 10), NEON)


def catwalk(pen, x0, x1, y, depth=PORCH):
    """A deck with a railing: covers the legs of whoever stands behind it."""
    p = pen.at(depth)
    p.rect((x0, y + 40, x1, y + 54), "#7a8496", INK, 3)
    p.rect((x0, y - 6, x1, y + 2), "#aab4c4", INK, 2.5)
    for x in range(int(x0) + 10, int(x1), 40):
        p.rect((x, y, x + 6, y + 40), "#8a94a6", INK, 1.5)
    p.line([(x0 + 4, y + 20), (x1 - 4, y + 20)], "#8a94a6", 3)
    # Triangular brackets under the deck: a plate bolted on the wall and a strut from its foot up to the deck.
    for x in range(int(x0) + 20, int(x1) - 30, 160):
        p.line([(x, y + 100), (x + 34, y + 56)], INK, 10)
        p.line([(x, y + 100), (x + 34, y + 56)], "#4a5262", 5)
        p.rect((x - 6, y + 54, x + 6, y + 108), "#6a7486", INK, 2)
        for by in (y + 64, y + 98):
            pen.at(None).circle(x, by, 2, shade("#6a7486", 1.3))


def crate(pen, x0, bottom, wd, ht, colour="#6a7486", depth=FRONT, label=None):
    pen.at(depth).rect((x0, bottom - ht, x0 + wd, bottom), colour, INK, 3)
    pen.at(None).rect((x0 + 6, bottom - ht + 6, x0 + wd - 6, bottom - 6), None, shade(colour, 0.8), 2)
    for y in (bottom - ht + 14, bottom - 14):
        pen.at(None).rect((x0 + 10, y - 3, x0 + wd - 10, y + 3), "#f0c030")
    if label:
        pen.at(None).text((x0 + wd / 2, bottom - ht / 2), label, "condensed-bold", min(18, wd * 0.22), "#1a1e26")
    return Rect(x0, bottom - ht, x0 + wd, bottom)


def console(pen, x0, bottom, wd=140, depth=MIDDLE):
    p = pen.at(depth)
    p.poly([(x0, bottom), (x0 + 10, bottom - 70), (x0 + wd - 10, bottom - 70), (x0 + wd, bottom)], "#4a5262", INK, 3)
    p.poly([(x0 + 6, bottom - 70), (x0 + 20, bottom - 96), (x0 + wd - 20, bottom - 96), (x0 + wd - 6, bottom - 70)],
           "#2a303c", INK, 2.5)
    for i in range(5):
        pen.at(None).circle(x0 + 24 + i * (wd - 48) / 4, bottom - 82, 4,
                            ("#ff4a4a", "#4aff6a", "#ffd24a", NEON, "#4aa0ff")[i])
    pen.at(None).rect((x0 + 24, bottom - 54, x0 + wd - 24, bottom - 30), "#0e3a4a", INK, 1.5)
    return Rect(x0, bottom - 96, x0 + wd, bottom)


def pipes(pen, x0, x1, y, depth=WALL, colour="#9a7a5a"):
    for k in range(3):
        pen.at(depth).rect((x0, y + k * 18, x1, y + k * 18 + 12), shade(colour, 1 - k * 0.1), INK, 2)
    for x in range(int(x0) + 30, int(x1), 140):
        pen.at(depth).rect((x, y - 4, x + 12, y + 52), "#5a626e", INK, 2)


def floor(pen, w, y):
    pen.at(FAR).rect((0, y, w, 600), "#3a4250")
    for x in range(0, w, 80):
        pen.at(None).line([(x, y + 2), (x - 60, 600)], "#2e3440", 2, False)
    for yy in (y + 40, y + 100):
        pen.at(None).line([(0, yy), (w, yy)], "#2e3440", 2, False)
    pen.at(None).rect((0, y, w, y + 6), "#f0c030")


def shuttle(pen, x0, bottom, depth=MIDDLE):
    """A parked shuttle; returns its cockpit window (interior depth)."""
    p = pen.at(depth)
    body = bezier((x0, bottom - 80), (x0 + 40, bottom - 170), (x0 + 260, bottom - 190), (x0 + 380, bottom - 150), 16) \
        + [(x0 + 400, bottom - 90), (x0 + 380, bottom - 50), (x0 + 20, bottom - 50)]
    p.poly(body, "#e8ecf2", INK, 3)
    p.poly([(x0 + 120, bottom - 170), (x0 + 200, bottom - 250), (x0 + 250, bottom - 250), (x0 + 230, bottom - 178)],
           "#c8d0dc", INK, 3)
    p.rect((x0 + 40, bottom - 100, x0 + 360, bottom - 88), "#d83a4a")
    cockpit = Rect(x0 + 290, bottom - 160, x0 + 360, bottom - 118)
    pen.at(INTERIOR).poly([(cockpit.x0, cockpit.y1), (cockpit.x0 + 10, cockpit.y0), (cockpit.x1 - 10, cockpit.y0),
                           (cockpit.x1, cockpit.y1)], "#10202c", INK, 2.5)
    for x in (x0 + 80, x0 + 300):
        p.rect((x - 6, bottom - 50, x + 6, bottom - 10), "#4a5262", INK, 2)
        p.ellipse((x - 24, bottom - 14, x + 24, bottom), "#2a303c", INK, 2)
    pen.at(None).text((x0 + 200, bottom - 124), "QV-7", "condensed-bold", 22, "#3a4a6a")
    return cockpit


def reactor(pen, cx, top, bottom, depth=WALL):
    p = pen.at(depth)
    p.rect((cx - 90, top, cx + 90, bottom), "#3a4250", INK, 3)
    p.rrect((cx - 60, top + 30, cx + 60, bottom - 30), 40, "#0e2a3a", INK, 3)
    for k in range(6):
        y = top + 50 + k * (bottom - top - 100) / 5
        pen.at(None).ellipse((cx - 50, y - 10, cx + 50, y + 10), shade(NEON, 0.7 + (k % 2) * 0.3))
    pen.at(None).rrect((cx - 24, top + 40, cx + 24, bottom - 40), 20, "#b8fff8")
    for y in (top, bottom - 24):
        p.rect((cx - 110, y, cx + 110, y + 24), "#5a6272", INK, 3)
