"""The launcher's pictures in the resource library: the page skins, every button picture, the icon, the text
resources and the manifest that packs them.

Layout (the launcher places its controls at fixed points; the pictures are drawn so that those points land on the
places meant for them). The frame is 580 x 560; every page skin has the same outline, because the frame takes its
shape from the last skin assigned to it.
  main menu:  difficulty row at y 144 (buttons 98 x 36 at x 83, 185, 287, 389); preview slots 200 x 113 at (83, 184)
              and (286, 184) inside frames 204 x 117 at (81, 182) and (284, 182); previous/next 32 x 72 at (48, 205)
              and (490, 204); title panel for the level's name and best score around (275, 305..335); start 130 x 60
              at (412, 301); quit 110 x 44 at (31, 354); digits: arrows 24 x 12 at (216 + 27k, 427) and (.., 482),
              fields 26 x 42 at (215 + 27k, 440); dice 48 x 56 at (252, 488) whose top 8 rows are transparent so that
              it never covers the down arrows; buttons 150 x 32 at (64, 432), (64, 466), (364, 432), (364, 466).
  pages:      back 110 x 44 at (31, 354); text buttons 150 x 32; picture buttons 84 x 84 at (101, 179) and
              (376, 179); chooser preview 268 x 262 at (83, 128), its bottom-left corner left out where the back
              button sits; name field 211 x 25 at (179, 282) with arrows 24 x 15 at (392, 280) and (392, 295) and a
              delete button 28 x 30 at (420, 280); the credits scroll in a slot from x 179 to 395.
"""
import math
import os
import struct

import numpy as np
from PIL import Image

from .canvas import KEY, Canvas, Pen, arc_points, gradient, mix, over, shade, sticker
from .figures import INK
from .texts import titles144

W, H = 580, 560
MAROON = "#6a1420"
GOLD = "#e8b84a"
CREAM = "#fff3d6"
PANEL = "#f6e2b4"


def frame_outline():
    """The frame's shape: a rounded board with a crest on top."""
    pts = []
    r = 34
    top = 36
    pts += arc_points(r + 6, top + r, r, r, 180, 270, 8)
    pts += [(200, top), (226, 10), (354, 10), (380, top)]
    pts += arc_points(W - r - 6, top + r, r, r, 270, 360, 8)
    pts += arc_points(W - r - 6, H - r - 6, r, r, 0, 90, 8)
    pts += arc_points(r + 6, H - r - 6, r, r, 90, 180, 8)
    return pts


def board(with_logo=True, logo_size=44):
    """The common page: maroon board with diagonal stripes, a gold rim with light bulbs, the crest with the name."""
    c = Canvas(W, H, 3)
    p = Pen(c, 0, 0, 1.0)
    outline = frame_outline()
    inner = [(x * 0.972 + W * 0.014, y * 0.966 + H * 0.018) for x, y in outline]
    p.poly(outline, GOLD, INK, 3)
    p.poly(inner, MAROON)
    stripes = Canvas(W, H, 3)
    sp = Pen(stripes, 0, 0, 1.0)
    for x in range(-H, W, 46):
        sp.poly([(x, H), (x + 20, H), (x + 20 + H, 0), (x + H, 0)], "#761a28")
    cut = Canvas(W, H, 3)
    Pen(cut, 0, 0, 1.0).poly(inner, "#ffffff")
    stripes.img.putalpha(Image.fromarray(np.minimum(np.asarray(stripes.img.getchannel("A")),
                                                    np.asarray(cut.img.getchannel("A")))))
    c.img.alpha_composite(stripes.img)
    p.poly(inner, None, INK, 2)
    for i, (x, y) in enumerate(_resample(outline, 40)):
        cx, cy = W / 2 + (x - W / 2) * 0.986, H / 2 + (y - H / 2) * 0.982
        p.circle(cx, cy, 4.2, "#fff6c0" if i % 2 else "#ffd24a", INK, 1.2)
    if with_logo:
        p.text((W / 2, 48), "QUELVAR", "serif-bold", logo_size, "#ffd24a", stroke=3, stroke_fill=INK)
    return c, p


def _resample(pts, n):
    segs = list(zip(pts, pts[1:] + pts[:1]))
    lengths = [math.dist(a, b) for a, b in segs]
    total = sum(lengths)
    out = []
    for i in range(n):
        d = total * i / n
        for (a, b), l in zip(segs, lengths):
            if d <= l:
                t = d / l if l else 0
                out.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
                break
            d -= l
    return out


def panel(p, box, r=14, fill=PANEL, outline=INK, width=2.5):
    p.rrect(box, r, fill, outline, width)


def main_skin():
    c, p = board()
    p.text((W / 2, 92), "SHOOTING GALLERY", "condensed-bold", 15, CREAM)
    # Difficulty row.
    panel(p, (74, 134, 496, 188), 12, "#4a0e16", GOLD, 2)
    # Preview slots.
    panel(p, (40, 194, 540, 288), 14, "#4a0e16", GOLD, 2)
    panel(p, (70, 172, 500, 310), 10, "#2a0a10", GOLD, 2.5)
    for x in (83, 286):
        p.rect((x - 2, 182, x + 202, 299), "#120408")
    # Title panel for the level's name and best score (black text).
    panel(p, (96, 300, 402, 354), 12, PANEL, INK, 2.5)
    # Game number.
    panel(p, (196, 398, 368, 500), 12, "#2a0a10", GOLD, 2)
    p.text((282, 412), "GAME NUMBER", "condensed-bold", 13, GOLD)
    return c.keyed()


def page_skin():
    c, p = board()
    panel(p, (40, 110, 540, 500), 16)
    return c.keyed()


def highscore_skin():
    c, p = board()
    panel(p, (46, 112, 534, 344), 16, "#fff6e0")
    p.text((W / 2, 96), "HIGH SCORES", "condensed-bold", 16, CREAM)
    for i in range(7):
        y = 193 + i * 20
        if i % 2 == 0:
            p.rect((62, y - 9, 518, y + 10), "#f6e6c0")
    p.line([(62, 180), (518, 180)], "#733030", 2)
    return c.keyed()


def splash_skin():
    c, p = board(with_logo=False)
    p.text((W / 2, 230), "QUELVAR", "serif-bold", 86, "#ffd24a", stroke=5, stroke_fill=INK)
    p.text((W / 2, 300), "SHOOTING GALLERY", "condensed-bold", 24, CREAM)
    # A target under the name.
    for r, col in ((70, "#ffffff"), (56, "#d8283a"), (42, "#ffffff"), (28, "#d8283a"), (14, "#ffffff")):
        p.circle(W / 2, 420, r * 0.9, col, INK, 2)
    p.line([(W / 2 - 80, 420), (W / 2 + 80, 420)], INK, 2)
    p.line([(W / 2, 340), (W / 2, 500)], INK, 2)
    return c.keyed()


def congratulations_skin():
    c, p = board()
    panel(p, (46, 112, 534, 344), 16, "#fff6e0")
    p.text((W / 2, 150), "NEW HIGH SCORE!", "serif-bold", 30, "#c0282a", stroke=2, stroke_fill=INK)
    # The name field's frame: the field itself paints its own background.
    p.rrect((173, 276, 396, 313), 6, "#c8a060", INK, 2)
    p.rect((179, 282, 390, 307), "#fff5c3")
    return c.keyed()


def credits_viewport():
    """Picture 202, the credits page's picture control at (0, 0): the board with a slot from top to bottom at
    x 179 to 395 left out (colour key), where the page draws the scrolling credits; so the picture never
    covers the scroll, whether the page's drawing is clipped by its children or not."""
    c, p = board(with_logo=False)
    p.rect((171, 0, 403, H), GOLD)
    p.rect((175, 0, 399, H), INK)
    for x, text in ((92, "CREDITS"), (488, "CREDITS")):
        for i, ch in enumerate(text):
            p.text((x, 150 + i * 34), ch, "serif-bold", 28, "#ffd24a", stroke=2, stroke_fill=INK)
    img = c.keyed()
    a = np.asarray(img).copy()
    a[:, 179:395] = KEY
    return Image.fromarray(a, "RGB")


def _button(w, h, face, state, text=None, r=None, text_size=None, icon=None, face_text="#1d1410"):
    """A rounded button: 0 normal, 1 hover (lighter, gold rim), 2 pressed (darker, sunk), 3 disabled (grey)."""
    c = Canvas(w, h, 4)
    p = Pen(c, 0, 0, 1.0)
    r = min(w, h) / 2.6 if r is None else r
    colour = {0: face, 1: shade(face, 1.22), 2: shade(face, 0.78), 3: "#a8a6a0"}[state]
    rim = {0: INK, 1: "#8a4a00", 2: INK, 3: "#6a6864"}[state]
    p.rrect((1.5, 1.5, w - 1.5, h - 1.5), r, shade(colour, 0.7), rim, 2.5)
    dy = 1 if state == 2 else 0
    p.rrect((3.5, 3.5 + dy, w - 3.5, h - 5.5 + dy), max(1, r - 2), colour)
    if state != 2:
        p.rrect((6, 5, w - 6, h * 0.42), max(1, r - 4), shade(colour, 1.12))
    if icon:
        icon(p, w, h, dy, state)
    if text:
        size = text_size or h * 0.46
        shift = 16 if icon else 0
        p.text((w / 2 + dy + shift, h / 2 + dy), text, "condensed-bold", size,
               face_text if state != 3 else "#6a6864")
    return c.keyed()


def _arrow(direction):
    def draw(p, w, h, dy, state):
        col = INK if state != 3 else "#6a6864"
        cx, cy = w / 2 + dy, h / 2 + dy
        s = min(w, h) * 0.28
        if direction == "left":
            pts = [(cx + s * 0.6, cy - s * 1.3), (cx - s * 0.8, cy), (cx + s * 0.6, cy + s * 1.3)]
        elif direction == "right":
            pts = [(cx - s * 0.6, cy - s * 1.3), (cx + s * 0.8, cy), (cx - s * 0.6, cy + s * 1.3)]
        elif direction == "up":
            pts = [(cx - s * 1.3, cy + s * 0.6), (cx, cy - s * 0.8), (cx + s * 1.3, cy + s * 0.6)]
        else:
            pts = [(cx - s * 1.3, cy - s * 0.6), (cx, cy + s * 0.8), (cx + s * 1.3, cy - s * 0.6)]
        p.poly(pts, col)
    return draw


def _cross(p, w, h, dy, state):
    col = "#b0101a" if state != 3 else "#6a6864"
    m = 8
    p.line([(m + dy, m + dy), (w - m + dy, h - m + dy)], col, 3.5)
    p.line([(w - m + dy, m + dy), (m + dy, h - m + dy)], col, 3.5)


def _sight(p, w, h, dy, state):
    cx, cy = 22 + dy, h / 2 + dy
    p.circle(cx, cy, 13, None, "#b0101a", 3)
    p.line([(cx - 18, cy), (cx + 18, cy)], "#b0101a", 2.5)
    p.line([(cx, cy - 18), (cx, cy + 18)], "#b0101a", 2.5)


def dice(state):
    c = Canvas(48, 56, 4)
    p = Pen(c, 0, 0, 1.0)
    colour = {0: "#fff8ea", 1: "#ffffff", 2: "#e4d8c0"}[state]
    dy = 1 if state == 2 else 0
    p.rrect((4 + dy, 12 + dy, 44 + dy, 52 + dy), 8, colour, INK if state != 1 else "#8a4a00", 3)
    for x, y in ((14, 22), (24, 32), (34, 42), (34, 22), (14, 42)):
        p.circle(x + dy, y + dy, 3.4, "#c0202a")
    img = c.keyed()
    # The top 8 rows stay out of the shape: the digit-down arrows sit there.
    a = np.asarray(img).copy()
    a[:8] = KEY
    return Image.fromarray(a, "RGB")


def slot_frame(available):
    c = Canvas(204, 117, 4)
    p = Pen(c, 0, 0, 1.0)
    col = "#3aff6a" if available else "#ff3a3a"
    p.rect((0, 0, 204, 117), col)
    p.rect((3, 3, 201, 114), (0, 0, 0, 0))
    for x, y in ((0, 0), (204, 0), (0, 117), (204, 117)):
        sx = 1 if x == 0 else -1
        sy = 1 if y == 0 else -1
        p.poly([(x, y), (x + sx * 22, y), (x, y + sy * 22)], col)
    return c.keyed()


def digit_field(disabled):
    c = Canvas(26, 42, 4)
    p = Pen(c, 0, 0, 1.0)
    p.rrect((1, 1, 25, 41), 4, "#5a5660" if disabled else "#1a0a10", GOLD if not disabled else "#8a8680", 2)
    return c.keyed()


def picture_button(state):
    """The two target picture buttons: a frame around the picture that the button draws in it."""
    c = Canvas(84, 84, 4)
    p = Pen(c, 0, 0, 1.0)
    rim = {0: GOLD, 1: "#fff07a", 2: "#b8862a"}[state]
    p.rrect((1, 1, 83, 83), 8, rim, INK, 2)
    p.rrect((6, 6, 78, 78), 4, "#fffaf0" if state != 2 else "#f0e6d0")
    return c.keyed()


def chooser_preview(state):
    c = Canvas(268, 262, 3)
    p = Pen(c, 0, 0, 1.0)
    rim = {0: GOLD, 1: "#fff07a", 2: "#b8862a"}[state]
    p.rrect((1, 1, 267, 261), 10, rim, INK, 2.5)
    p.rrect((3, 3, 265, 259), 6, "#fffaf0" if state != 2 else "#f0e6d0")
    img = c.keyed()
    a = np.asarray(img).copy()
    # Leave out the corner where the back button lies (x 31..141, y 354..398 on the page).
    a[354 - 128:, : 141 - 83 + 2] = KEY
    return Image.fromarray(a, "RGB")


def icon_images():
    out = []
    for size in (48, 32, 16):
        c = Canvas(size, size, 8)
        p = Pen(c, 0, 0, size / 32)
        for r, col in ((15, "#ffffff"), (12, "#d8283a"), (9, "#ffffff"), (6, "#d8283a"), (3, "#ffffff")):
            p.circle(16, 16, r, col, INK if r == 15 else None, 1.2 if r == 15 else 0)
        p.line([(16, 0.5), (16, 31.5)], INK, 1.4, False)
        p.line([(0.5, 16), (31.5, 16)], INK, 1.4, False)
        out.append(c.rgba())
    return out


def save_ico(images, path):
    """An icon file with 32-bit images (a colour DIB with alpha, then the AND mask)."""
    entries, blobs = [], []
    offset = 6 + 16 * len(images)
    for rgba in images:
        h, w = rgba.shape[:2]
        bgra = rgba[::-1, :, [2, 1, 0, 3]].tobytes()
        mask_row = ((w + 31) // 32) * 4
        mask = bytearray()
        for y in range(h - 1, -1, -1):
            row = bytearray(mask_row)
            for x in range(w):
                if rgba[y, x, 3] < 128:
                    row[x // 8] |= 0x80 >> (x % 8)
            mask += row
        header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(bgra) + len(mask), 0, 0, 0, 0)
        blob = header + bgra + bytes(mask)
        entries.append(struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(blob), offset))
        blobs.append(blob)
        offset += len(blob)
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(images)) + b"".join(entries) + b"".join(blobs))


def bitmaps():
    """Resource number -> picture."""
    b = {131: main_skin(), 256: page_skin(), 178: highscore_skin(), 163: splash_skin(), 219: congratulations_skin(),
         202: credits_viewport()}
    gold, green, yellow, orange, red = "#f2c24a", "#6ad05a", "#f6dc4a", "#f6963a", "#f0504a"
    for ids, make in (((106, 107, 108), lambda s: _button(110, 44, "#f0504a", s, "QUIT", text_size=20)),
                      ((139, 140, 141), lambda s: _button(110, 44, gold, s, "BACK", text_size=20)),
                      ((115, 116, 117), lambda s: _button(130, 60, "#6ad05a", s, "START", text_size=24,
                                                          icon=_sight)),
                      ((220, 221, 222), lambda s: _button(150, 32, "#fbe2a0", s, r=10)),
                      ((223, 224, 225), lambda s: _button(150, 32, "#a8d8f0", s, r=10)),
                      ((237, 238, 239), lambda s: _button(98, 36, green, s, r=10)),
                      ((243, 244, 245), lambda s: _button(98, 36, yellow, s, r=10)),
                      ((240, 241, 242), lambda s: _button(98, 36, orange, s, r=10)),
                      ((234, 235, 236), lambda s: _button(98, 36, red, s, r=10)),
                      ((227, 228, 229), lambda s: _button(32, 72, gold, s, r=10, icon=_arrow("right"))),
                      ((230, 231, 226), lambda s: _button(32, 72, gold, s, r=10, icon=_arrow("left"))),
                      ((254, 255, 246), lambda s: _button(24, 12, gold, s, r=4, icon=_arrow("up"))),
                      ((248, 249, 250), lambda s: _button(24, 12, gold, s, r=4, icon=_arrow("down"))),
                      ((149, 150, 151), lambda s: _button(24, 15, gold, s, r=4, icon=_arrow("up"))),
                      ((146, 147, 148), lambda s: _button(24, 15, gold, s, r=4, icon=_arrow("down"))),
                      ((152, 153, 154), lambda s: _button(28, 30, "#fbe2a0", s, r=6, icon=_cross)),
                      ((200, 204, 205), picture_button),
                      ((215, 216, 217), chooser_preview),
                      ((136, 137, 138), dice)):
        for state, n in enumerate(ids):
            b[n] = make(state)
    b[247] = _button(24, 12, gold, 3, r=4, icon=_arrow("up"))
    b[251] = _button(24, 12, gold, 3, r=4, icon=_arrow("down"))
    b[232] = slot_frame(True)
    b[233] = slot_frame(False)
    b[253] = digit_field(False)
    b[252] = digit_field(True)
    return b


def write(out):
    os.makedirs(out, exist_ok=True)
    lines = ["# Resources of Quelvar.dll: TYPE NAME FILE LANGUAGE", "TXT_FILE 141 texts141.txt 0x409",
             "TXT_FILE 144 titles144.txt 0x409", "ICON 101 icon101.ico 0x409"]
    save_ico(icon_images(), os.path.join(out, "icon101.ico"))
    for n, img in sorted(bitmaps().items()):
        name = "bitmap%d.bmp" % n
        img.convert("RGB").save(os.path.join(out, name), format="BMP")
        lines.append("BITMAP %d %s 0x409" % (n, name))
    with open(os.path.join(out, "manifest.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")
