"""The western town: a sunny main street of false-front buildings under red mesas."""
import math

from .canvas import Canvas, Pen, arc_points, bezier, gradient, over, shade, text_size_to_fit
from .figures import INK
from .spots import FAR, FRONT, INTERIOR, MIDDLE, NEAREST, PORCH, WALL, Rect

SAND = "#e2b77a"
STREET = "#d9a86a"


def background(w, dusk=False):
    if dusk:
        sky = gradient(w, 600, [(0.0, "#3a3a8a"), (0.35, "#b05a7a"), (0.62, "#ff9a50"), (1.0, "#f4b070")])
    else:
        sky = gradient(w, 600, [(0.0, "#3f8fd8"), (0.45, "#8fc8ee"), (0.72, "#ffe3b0"), (1.0, "#f4c98a")])
    c = Canvas(w, 600, 2)
    pen = Pen(c, 0, 0, 1.0)
    if dusk:
        pen.circle(w * 0.3, 330, 70, "#ffd27a")
        pen.circle(w * 0.3, 330, 56, "#ffe9a8")
    else:
        pen.circle(w * 0.72, 150, 46, "#fff2b8")
        pen.circle(w * 0.72, 150, 36, "#fffbe0")
    for i, cx in enumerate(range(120, w, 520)):
        cloud(c, cx, 70 + (i * 37) % 60, "#ffd8c8" if dusk else "#ffffff")
    # Two rows of mesas, the far row paler.
    rows = (("#9a5a7a", 430, 110), ("#7a3a4a", 440, 70)) if dusk else (("#d98f6a", 430, 90), ("#c4613e", 440, 60))
    for row, (colour, base, hmin) in enumerate(rows):
        x = -60 + row * 170
        k = 0
        while x < w + 100:
            width = 180 + (k * 71 + row * 53) % 200
            height = hmin + (k * 43 + row * 29) % 80
            top = base - height
            pen.poly([(x, base), (x + 24, top + 10), (x + 34, top), (x + width - 34, top), (x + width - 20, top + 12),
                      (x + width, base)], colour)
            pen.line([(x + 30, top + 18), (x + width - 26, top + 18)], shade(colour, 0.88), 3)
            x += width + 120 + (k * 37) % 140
            k += 1
    pen.rect((0, 430, w, 600), "#d89a6a" if dusk else "#ecc892")
    for i in range(0, w, 90):
        pen.ellipse((i + 20, 470 + (i * 7) % 60, i + 44, 476 + (i * 7) % 60), "#d8b07a")
    return over(sky, c)


def cloud(canvas, cx, cy, colour):
    """A cartoon cloud: round puffs on top, cut flat along a line where the puffs still overlap."""
    x0, y0 = int(cx) - 64, int(cy) - 32
    puffs = Canvas(136, 48, canvas.ss)
    pen = Pen(puffs, -x0, -y0, 1.0)
    for dx, r in ((-40, 22), (-10, 30), (26, 24), (50, 16)):
        pen.circle(cx + dx, cy, r, colour)
    s = canvas.ss
    puffs.draw.rectangle((0, (cy + 14 - y0) * s, puffs.w * s, puffs.h * s), fill=(0, 0, 0, 0))
    canvas.paste(puffs, x0, y0)


def planks(pen, x0, y0, x1, y1, colour, step=14):
    d = pen.at(None)
    for y in range(int(y0) + step, int(y1), step):
        d.line([(x0 + 2, y), (x1 - 2, y)], shade(colour, 0.82), 2, False)


def window(pen, r, trim="#f4ead2", shutters=None):
    """A window opening: frame at wall depth, dark interior behind."""
    pen.at(WALL).rect((r.x0 - 6, r.y0 - 6, r.x1 + 6, r.y1 + 6), trim, INK, 3)
    pen.at(INTERIOR).rect((r.x0, r.y0, r.x1, r.y1), "#3a2a22", INK, 2)
    pen.at(None).poly([(r.x0, r.y0), (r.x1, r.y0), (r.x0 + r.w * 0.3, r.y0 + r.h * 0.5), (r.x0, r.y0 + r.h * 0.7)],
                      "#4a362a")
    pen.at(WALL).rect((r.x0 - 10, r.y1 + 2, r.x1 + 10, r.y1 + 10), shade(trim, 0.85), INK, 2.5)
    if shutters:
        for s, x in ((-1, r.x0 - 6), (1, r.x1 + 6)):
            pen.at(WALL).rect((x + (s - 1) * 11 if s < 0 else x, r.y0 - 6, x + (s + 1) * 11 if s > 0 else x,
                               r.y1 + 6), shutters, INK, 2.5)


def door(pen, r, trim="#f4ead2", swing=None):
    pen.at(WALL).rect((r.x0 - 7, r.y0 - 7, r.x1 + 7, r.y1), trim, INK, 3)
    pen.at(INTERIOR).rect((r.x0, r.y0, r.x1, r.y1), "#2e2019", INK, 2)
    if swing:
        # Saloon doors: two half doors that hide the legs of whoever stands in the door.
        mid = r.cx
        for x0, x1 in ((r.x0 + 2, mid - 1), (mid + 1, r.x1 - 2)):
            pen.at(WALL).rect((x0, r.y0 + r.h * 0.38, x1, r.y0 + r.h * 0.8), swing, INK, 2.5)
            for i in range(3):
                y = r.y0 + r.h * (0.45 + i * 0.1)
                pen.at(None).line([(x0 + 4, y), (x1 - 4, y)], shade(swing, 0.75), 2, False)


def building(pen, x0, x1, top, base, wall, trim, sign=None, sign_colour="#7a2a1a", step=True):
    """A false-front building from x0 to x1, its front's top at y = top, standing on y = base."""
    w = x1 - x0
    if step:
        outline = [(x0, base), (x0, top + 40), (x0 + 18, top + 40), (x0 + 18, top + 16), (x0 + w * 0.3, top + 16),
                   (x0 + w * 0.3, top), (x1 - w * 0.3, top), (x1 - w * 0.3, top + 16), (x1 - 18, top + 16),
                   (x1 - 18, top + 40), (x1, top + 40), (x1, base)]
    else:
        outline = [(x0, base), (x0, top), (x1, top), (x1, base)]
    pen.at(WALL).poly(outline, wall, INK, 3)
    # Planks only where the front is full width (below its steps).
    planks(pen, x0, top + 40 if step else top + 20, x1, base, wall)
    pen.at(WALL).line([(x0 + 8, top + 46), (x1 - 8, top + 46)], trim, 5)
    if sign:
        sy = top + 26 if step else top + 22
        pen.at(WALL).rrect((x0 + w * 0.18, sy - 18, x1 - w * 0.18, sy + 18), 4, "#f6e7c0", INK, 3)
        size = min(24, text_size_to_fit(sign, "serif-cond-bold", w * 0.64 - 16))
        pen.at(None).text(((x0 + x1) / 2, sy + 1), sign, "serif-cond-bold", size, sign_colour)


def awning(pen, x0, x1, y, base, colour="#8a5a32"):
    """A porch roof over the boardwalk on posts, nearer than the walls."""
    pen.at(PORCH).poly([(x0 - 12, y), (x1 + 12, y), (x1 + 20, y + 18), (x0 - 20, y + 18)], colour, INK, 3)
    for x in (x0 - 6, x1 + 6):
        pen.at(PORCH).rect((x - 5, y + 18, x + 5, base), shade(colour, 1.15), INK, 2.5)


def balcony(pen, x0, x1, y, colour="#9a6a3a"):
    """A railing along an upper floor: covers the lower part of whoever stands behind it."""
    pen.at(PORCH).rect((x0 - 10, y - 8, x1 + 10, y), shade(colour, 1.1), INK, 2.5)
    pen.at(PORCH).rect((x0 - 10, y + 34, x1 + 10, y + 44), shade(colour, 0.85), INK, 2.5)
    for x in range(int(x0) - 6, int(x1) + 8, 16):
        pen.at(PORCH).rect((x, y, x + 6, y + 34), colour, INK, 1.5)


def boardwalk(pen, x0, x1, base):
    pen.at(PORCH).rect((x0 - 20, base, x1 + 20, base + 22), "#a8764a", INK, 3)
    for x in range(int(x0) - 10, int(x1) + 20, 26):
        pen.at(None).line([(x, base + 3), (x, base + 19)], "#7e5430", 2, False)


def barrel(pen, cx, bottom, s=1.0, depth=FRONT):
    w, h = 46 * s, 62 * s
    p = pen.at(depth)
    p.poly(bezier((cx - w / 2, bottom), (cx - w * 0.62, bottom - h * 0.5), (cx - w * 0.62, bottom - h * 0.5),
                  (cx - w / 2, bottom - h), 8) + bezier((cx + w / 2, bottom - h), (cx + w * 0.62, bottom - h * 0.5),
                                                       (cx + w * 0.62, bottom - h * 0.5), (cx + w / 2, bottom), 8),
           "#9a5a2c", INK, 3)
    for t in (0.18, 0.82):
        pen.at(None).line([(cx - w * 0.56, bottom - h * t), (cx + w * 0.56, bottom - h * t)], "#4a4a4a", 4 * s, False)
    pen.at(None).ellipse((cx - w / 2, bottom - h - 6 * s, cx + w / 2, bottom - h + 6 * s), "#b8743a", INK, 2)
    return Rect(cx - w * 0.6, bottom - h - 6 * s, cx + w * 0.6, bottom)


def crate(pen, x0, bottom, size, depth=FRONT):
    p = pen.at(depth)
    p.rect((x0, bottom - size, x0 + size, bottom), "#b07a42", INK, 3)
    pen.at(None).line([(x0 + 4, bottom - size + 4), (x0 + size - 4, bottom - 4)], "#7a5028", 4, False)
    pen.at(None).line([(x0 + size - 4, bottom - size + 4), (x0 + 4, bottom - 4)], "#7a5028", 4, False)
    return Rect(x0, bottom - size, x0 + size, bottom)


def wagon(pen, x0, bottom, depth=FRONT):
    p = pen.at(depth)
    p.poly([(x0, bottom - 110), (x0 + 200, bottom - 110), (x0 + 190, bottom - 50), (x0 + 10, bottom - 50)],
           "#8a5a32", INK, 3)
    for i in range(4):
        pen.at(None).line([(x0 + 10, bottom - 96 + i * 12), (x0 + 190, bottom - 96 + i * 12)], "#6e4424", 2, False)
    p.poly(arc_points(x0 + 100, bottom - 110, 104, 80, 180, 360, 20), "#f4ecd6", INK, 3)
    for x in (x0 + 40, x0 + 100, x0 + 160):
        pen.at(None).line(arc_points(x0 + 100, bottom - 110, abs(x - x0 - 100) + 6, 78, 200, 340, 8), "#d8ccb0", 2, False)
    for x in (x0 + 40, x0 + 165):
        p.circle(x, bottom - 36, 34, "#c8912e", INK, 3)
        p.circle(x, bottom - 36, 8, "#5a3a1a", INK, 2)
        for a in range(0, 180, 30):
            r = math.radians(a)
            pen.at(None).line([(x - 30 * math.cos(r), bottom - 36 - 30 * math.sin(r)),
                               (x + 30 * math.cos(r), bottom - 36 + 30 * math.sin(r))], "#5a3a1a", 3)
    return Rect(x0 - 4, bottom - 190, x0 + 204, bottom)


def trough(pen, x0, bottom, w=120, depth=MIDDLE):
    p = pen.at(depth)
    p.poly([(x0, bottom - 40), (x0 + w, bottom - 40), (x0 + w - 8, bottom), (x0 + 8, bottom)], "#7a5030", INK, 3)
    pen.at(None).rect((x0 + 6, bottom - 38, x0 + w - 6, bottom - 30), "#6ab0e0")
    return Rect(x0, bottom - 40, x0 + w, bottom)


def hitching_rail(pen, x0, x1, bottom, depth=MIDDLE):
    p = pen.at(depth)
    for x in (x0, x1):
        p.rect((x - 5, bottom - 56, x + 5, bottom), "#8a5a32", INK, 2.5)
    p.rect((x0 - 8, bottom - 56, x1 + 8, bottom - 46), "#9a6a3a", INK, 2.5)


def cactus(pen, cx, bottom, s=1.0, depth=FRONT):
    p = pen.at(depth)
    g = "#4f9a3a"
    p.rrect((cx - 12 * s, bottom - 120 * s, cx + 12 * s, bottom), 12 * s, g, INK, 3)
    p.rrect((cx - 40 * s, bottom - 90 * s, cx - 22 * s, bottom - 40 * s), 9 * s, g, INK, 3)
    p.rect((cx - 36 * s, bottom - 52 * s, cx, bottom - 40 * s), g)
    p.rrect((cx + 22 * s, bottom - 104 * s, cx + 40 * s, bottom - 56 * s), 9 * s, g, INK, 3)
    p.rect((cx, bottom - 68 * s, cx + 36 * s, bottom - 56 * s), g)
    return Rect(cx - 40 * s, bottom - 120 * s, cx + 40 * s, bottom)


def water_tower(pen, x0, x1, top, base):
    p = pen.at(WALL)
    for x in (x0 + 10, x1 - 10):
        p.line([(x, top + 100), (x + (x0 + x1 - 2 * x) * 0.1, base)], "#6e4424", 10)
    p.line([(x0 + 14, top + 140), (x1 - 14, base - 20)], "#6e4424", 5)
    p.line([(x1 - 14, top + 140), (x0 + 14, base - 20)], "#6e4424", 5)
    p.poly([(x0, top + 30), (x1, top + 30), (x1 - 6, top + 110), (x0 + 6, top + 110)], "#9a6a3a", INK, 3)
    p.poly([(x0 - 10, top + 34), ((x0 + x1) / 2, top - 10), (x1 + 10, top + 34)], "#7a4a2a", INK, 3)
    for y in (top + 50, top + 90):
        pen.at(None).line([(x0 + 2, y), (x1 - 2, y)], "#4a4a4a", 4, False)
    return Rect(x0, top - 10, x1, top + 110)


def street(pen, w, y):
    pen.at(FAR).rect((0, y, w, 600), STREET)
    for i in range(0, w, 160):
        pen.at(None).line([(i, y + 40 + (i * 13) % 30), (i + 100, y + 44 + (i * 13) % 30)], shade(STREET, 0.9), 3)
    pen.at(None).line([(0, y + 90), (w, y + 90)], shade(STREET, 0.92), 5)
    pen.at(None).line([(0, y + 112), (w, y + 112)], shade(STREET, 0.92), 5)


def rock(pen, cx, bottom, wd, ht, depth, colour="#b8704a", seed=0):
    """A boulder with a flat-shaded lit side."""
    k = seed % 5
    pts = [(cx - wd / 2, bottom), (cx - wd / 2 + wd * 0.05, bottom - ht * (0.55 + 0.05 * k)),
           (cx - wd * 0.3, bottom - ht * 0.92), (cx - wd * 0.02 - k * 3, bottom - ht),
           (cx + wd * 0.28, bottom - ht * (0.9 - 0.03 * k)), (cx + wd / 2, bottom - ht * 0.5), (cx + wd / 2, bottom)]
    pen.at(depth).poly(pts, colour, INK, 3)
    pen.at(None).poly([(cx + wd * 0.05, bottom - ht * 0.96), (cx + wd * 0.28, bottom - ht * (0.9 - 0.03 * k)),
                       (cx + wd / 2, bottom - ht * 0.5), (cx + wd / 2 - 3, bottom - 3), (cx + wd * 0.15, bottom - 3)],
                      shade(colour, 0.85))
    pen.at(None).line([(cx - wd * 0.3, bottom - ht * 0.6), (cx - wd * 0.1, bottom - ht * 0.45)], shade(colour, 0.7), 3)
    return Rect(cx - wd / 2, bottom - ht, cx + wd / 2, bottom)


def cliff(pen, x0, x1, top, bottom, depth=WALL, colour="#c4613e"):
    """A canyon wall with horizontal ledges."""
    w = x1 - x0
    pts = [(x0, bottom), (x0, top + 60), (x0 + w * 0.1, top + 20), (x0 + w * 0.3, top + 30), (x0 + w * 0.45, top),
           (x0 + w * 0.7, top + 10), (x0 + w * 0.85, top + 40), (x1, top + 30), (x1, bottom)]
    pen.at(depth).poly(pts, colour, INK, 3)
    for i, y in enumerate(range(int(top) + 70, int(bottom) - 20, 60)):
        pen.at(None).line([(x0 + 10 + (i * 37) % 40, y), (x1 - 10 - (i * 23) % 50, y + 6)], shade(colour, 0.8), 4, False)
    return pts


def edge_y(outline, x):
    """The top edge of an outline (its points from left to right after the first) at x."""
    pts = outline[1:-1]
    for (xa, ya), (xb, yb) in zip(pts, pts[1:]):
        if xa <= x <= xb and xb > xa:
            return ya + (yb - ya) * (x - xa) / (xb - xa)
    return min(y for _, y in pts)


def mine(pen, cx, bottom, wd=150, ht=130):
    r = Rect(cx - wd / 2, bottom - ht, cx + wd / 2, bottom)
    # The dark tunnel's flat arch starts under the header (which spans y0 + 4 to y0 + 22) and so never shows above it.
    pen.at(INTERIOR).poly(arc_points(cx, r.y0 + 58, wd / 2, 46, 180, 360, 16) + [(r.x1, bottom), (r.x0, bottom)],
                          "#1e1410", INK, 3)
    p = pen.at(WALL)
    p.rect((r.x0 - 14, r.y0 + 10, r.x0 + 2, bottom), "#8a5a32", INK, 3)
    p.rect((r.x1 - 2, r.y0 + 10, r.x1 + 14, bottom), "#8a5a32", INK, 3)
    p.rect((r.x0 - 24, r.y0 + 4, r.x1 + 24, r.y0 + 22), "#9a6a3a", INK, 3)
    pen.at(None).text((cx, r.y0 + 13), "MINE", "serif-cond-bold", 14, "#f6e7c0")
    return Rect(r.x0 + 4, r.y0 + 24, r.x1 - 4, bottom)


def rails(pen, x0, x1, y, depth=FAR):
    pen.at(depth).rect((x0, y - 6, x1, y + 8), "#b08a60")
    for x in range(int(x0), int(x1), 22):
        pen.at(None).rect((x, y - 4, x + 12, y + 8), "#7a5030")
    for dy in (-4, 4):
        pen.at(None).line([(x0, y + dy), (x1, y + dy)], "#5a5a62", 3, False)


def railcar(pen, x0, bottom, w=260, colour="#7a3a2a", depth=MIDDLE):
    """A passenger car with windows (openings at interior depth)."""
    p = pen.at(depth)
    p.rect((x0, bottom - 150, x0 + w, bottom - 36), colour, INK, 3)
    p.poly([(x0 - 8, bottom - 150), (x0 + w + 8, bottom - 150), (x0 + w - 10, bottom - 170), (x0 + 10, bottom - 170)],
           shade(colour, 0.7), INK, 3)
    wins = []
    for i in range(4):
        wx = x0 + 18 + i * (w - 36) / 4
        r = Rect(wx + 6, bottom - 130, wx + (w - 36) / 4 - 6, bottom - 84)
        pen.at(INTERIOR).rect((r.x0, r.y0, r.x1, r.y1), "#2e2019", INK, 2.5)
        wins.append(r)
    for x in (x0 + 40, x0 + w - 40):
        p.circle(x, bottom - 24, 22, "#3a3a42", INK, 3)
        p.circle(x, bottom - 24, 6, "#8a8a92", INK, 2)
    p.rect((x0 - 14, bottom - 50, x0 + w + 14, bottom - 40), "#3a3a42", INK, 2)
    return wins


def locomotive(pen, x0, bottom, depth=MIDDLE):
    p = pen.at(depth)
    p.rect((x0 + 150, bottom - 170, x0 + 250, bottom - 40), "#2e3a4a", INK, 3)
    win = Rect(x0 + 172, bottom - 150, x0 + 228, bottom - 104)
    p.rrect((x0 + 10, bottom - 120, x0 + 160, bottom - 40), 30, "#3a4a5e", INK, 3)
    p.rect((x0 + 40, bottom - 170, x0 + 70, bottom - 118), "#2a2a30", INK, 3)
    p.poly([(x0 + 30, bottom - 190), (x0 + 80, bottom - 190), (x0 + 70, bottom - 168), (x0 + 40, bottom - 168)],
           "#2a2a30", INK, 3)
    p.poly([(x0 + 10, bottom - 40), (x0 - 30, bottom - 8), (x0 + 14, bottom - 8)], "#b03a2a", INK, 3)
    for x in (x0 + 50, x0 + 110, x0 + 200):
        p.circle(x, bottom - 26, 26, "#b03a2a", INK, 3)
        p.circle(x, bottom - 26, 7, "#f2d27a", INK, 2)
    p.circle(x0 + 20, bottom - 96, 12, "#f2d27a", INK, 2.5)
    pen.at(INTERIOR).rect((win.x0, win.y0, win.x1, win.y1), "#2e2019", INK, 2.5)
    return win
