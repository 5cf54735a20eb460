"""Supersampled flat-vector drawing.

Every picture of the data set is drawn with the few primitives below at a multiple of its size and reduced with
a box filter, so that edges between shapes are smooth. Pictures that the game or the launcher cut out by the
colour key get hard outer edges instead: a pixel is either fully opaque (its colour taken from the shapes
alone, never blended with the key) or exactly magenta.
"""
import math

import numpy as np
from PIL import Image, ImageDraw, ImageFont

KEY = (255, 0, 255)

FONT_DIR = "/usr/share/fonts/truetype"
FONTS = {
    "sans": f"{FONT_DIR}/dejavu/DejaVuSans.ttf",
    "sans-bold": f"{FONT_DIR}/dejavu/DejaVuSans-Bold.ttf",
    "condensed-bold": f"{FONT_DIR}/dejavu/DejaVuSansCondensed-Bold.ttf",
    "serif-bold": f"{FONT_DIR}/dejavu/DejaVuSerif-Bold.ttf",
    "serif-cond-bold": f"{FONT_DIR}/dejavu/DejaVuSerifCondensed-Bold.ttf",
    "liberation-bold": f"{FONT_DIR}/liberation/LiberationSans-Bold.ttf",
    "liberation-narrow-bold": f"{FONT_DIR}/liberation/LiberationSansNarrow-Bold.ttf",
    "mono-bold": f"{FONT_DIR}/dejavu/DejaVuSansMono-Bold.ttf",
}
_font_cache = {}


def font(name, size):
    key = (name, size)
    if key not in _font_cache:
        _font_cache[key] = ImageFont.truetype(FONTS[name], size)
    return _font_cache[key]


def text_size_to_fit(s, face, width):
    """The font size at which a text is width units long."""
    probe = 100
    return width * probe / font(face, probe).getlength(s)


def rgb(c):
    """'#rrggbb' or a tuple to an (r, g, b, a) tuple."""
    if isinstance(c, str):
        c = c.lstrip("#")
        if len(c) == 3:
            c = "".join(ch * 2 for ch in c)
        return (int(c[0:2], 16), int(c[2:4], 16), int(c[4:6], 16), 255)
    if len(c) == 3:
        return (c[0], c[1], c[2], 255)
    return tuple(c)


def mix(a, b, t):
    a, b = rgb(a), rgb(b)
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3)) + (255,)


def shade(c, k):
    """k < 1 darkens, k > 1 lightens towards white."""
    c = rgb(c)
    if k <= 1:
        return tuple(int(round(v * k)) for v in c[:3]) + (255,)
    return mix(c, (255, 255, 255), min(1.0, k - 1))


def bezier(p0, p1, p2, p3, n=16):
    pts = []
    for i in range(n + 1):
        t = i / n
        u = 1 - t
        x = u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t * t * t * p3[0]
        y = u * u * u * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t * t * t * p3[1]
        pts.append((x, y))
    return pts


def arc_points(cx, cy, rx, ry, a0, a1, n=24):
    """Points on an ellipse from angle a0 to a1 (degrees, 0 = right, 90 = down)."""
    pts = []
    for i in range(n + 1):
        a = math.radians(a0 + (a1 - a0) * i / n)
        pts.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    return pts


def transform(pts, dx=0.0, dy=0.0, sx=1.0, sy=1.0, angle=0.0, ox=0.0, oy=0.0):
    """Scales and turns points about (ox, oy) (degrees, clockwise on screen), then moves them."""
    c, s = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    out = []
    for x, y in pts:
        x, y = (x - ox) * sx, (y - oy) * sy
        out.append((ox + x * c - y * s + dx, oy + x * s + y * c + dy))
    return out


class Canvas:
    """An RGBA drawing surface of w x h pixels, drawn at ss times that size."""

    def __init__(self, w, h, ss=4, background=(0, 0, 0, 0)):
        self.w, self.h, self.ss = w, h, ss
        self.img = Image.new("RGBA", (w * ss, h * ss), rgb(background) if background else (0, 0, 0, 0))
        self.draw = ImageDraw.Draw(self.img)

    def col(self, c):
        return rgb(c)

    def _pts(self, pts):
        s = self.ss
        return [(x * s, y * s) for x, y in pts]

    def poly(self, pts, fill=None, outline=None, width=0.0):
        pts = self._pts(pts)
        if fill is not None:
            self.draw.polygon(pts, fill=self.col(fill))
        if outline is not None and width > 0:
            self.draw.line(pts + [pts[0]], fill=self.col(outline), width=max(1, int(round(width * self.ss))),
                           joint="curve")
            self._caps(pts, outline, width)

    def _caps(self, pts, color, width):
        # Round joins at every corner so that thick outlines have no notches.
        r = width * self.ss / 2
        if r < 1.5:
            return
        for x, y in pts:
            self.draw.ellipse((x - r, y - r, x + r, y + r), fill=self.col(color))

    def line(self, pts, color, width, round_caps=True):
        p = self._pts(pts)
        self.draw.line(p, fill=self.col(color), width=max(1, int(round(width * self.ss))), joint="curve")
        if round_caps:
            r = width * self.ss / 2
            for x, y in (p[0], p[-1]):
                self.draw.ellipse((x - r, y - r, x + r, y + r), fill=self.col(color))

    def ellipse(self, box, fill=None, outline=None, width=0.0):
        x0, y0, x1, y1 = box
        s = self.ss
        b = (x0 * s, y0 * s, x1 * s, y1 * s)
        if outline is not None and width > 0:
            w = width * s
            grown = (b[0] - w / 2, b[1] - w / 2, b[2] + w / 2, b[3] + w / 2)
            if fill is None:
                self.draw.ellipse(grown, outline=self.col(outline), width=max(1, int(round(w))))
                return
            self.draw.ellipse(grown, fill=self.col(outline))
            if fill is not None:
                self.draw.ellipse((b[0] + w / 2, b[1] + w / 2, b[2] - w / 2, b[3] - w / 2), fill=self.col(fill))
        elif fill is not None:
            self.draw.ellipse(b, fill=self.col(fill))

    def circle(self, cx, cy, r, fill=None, outline=None, width=0.0):
        self.ellipse((cx - r, cy - r, cx + r, cy + r), fill, outline, width)

    def rect(self, box, fill=None, outline=None, width=0.0):
        x0, y0, x1, y1 = box
        self.poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], fill, outline, width)

    def rrect(self, box, r, fill=None, outline=None, width=0.0):
        x0, y0, x1, y1 = box
        s = self.ss
        b = [x0 * s, y0 * s, x1 * s, y1 * s]
        if outline is not None and width > 0:
            w = width * s
            grown = (b[0] - w / 2, b[1] - w / 2, b[2] + w / 2, b[3] + w / 2)
            if fill is None:
                self.draw.rounded_rectangle(grown, radius=r * s + w / 2, outline=self.col(outline),
                                            width=max(1, int(round(w))))
                return
            self.draw.rounded_rectangle(grown, radius=r * s + w / 2, fill=self.col(outline))
            if fill is not None:
                self.draw.rounded_rectangle((b[0] + w / 2, b[1] + w / 2, b[2] - w / 2, b[3] - w / 2),
                                            radius=max(0, r * s - w / 2), fill=self.col(fill))
        elif fill is not None:
            self.draw.rounded_rectangle(b, radius=r * s, fill=self.col(fill))

    def text(self, xy, s, face, size, fill, anchor="mm", stroke=0, stroke_fill=None):
        f = font(face, int(round(size * self.ss)))
        self.draw.text((xy[0] * self.ss, xy[1] * self.ss), s, font=f, fill=self.col(fill), anchor=anchor,
                       stroke_width=int(round(stroke * self.ss)),
                       stroke_fill=self.col(stroke_fill) if stroke_fill is not None else None)

    def paste(self, other, x, y):
        """Draws another canvas of the same supersampling over this one at (x, y)."""
        assert other.ss == self.ss
        self.img.alpha_composite(other.img, (int(round(x * self.ss)), int(round(y * self.ss))))

    # Results.

    def rgba(self):
        """The picture at its final size with smooth (premultiplied) box filtering."""
        a = np.asarray(self.img, dtype=np.float32)
        s = self.ss
        h, w = self.h, self.w
        alpha = a[..., 3:4] / 255.0
        pre = np.concatenate([a[..., :3] * alpha, alpha], axis=2)
        pre = pre.reshape(h, s, w, s, 4).mean(axis=(1, 3))
        out_a = pre[..., 3:4]
        color = np.where(out_a > 1e-6, pre[..., :3] / np.maximum(out_a, 1e-6), 0.0)
        out = np.concatenate([color, out_a * 255.0], axis=2)
        return np.clip(np.rint(out), 0, 255).astype(np.uint8)

    def keyed(self, threshold=128):
        """RGB with magenta wherever less than half of a pixel is covered."""
        return keyed_from_rgba(self.rgba(), threshold)

    def opaque(self, background=(0, 0, 0)):
        """RGB composed over a plain colour."""
        a = self.rgba().astype(np.float32)
        bg = np.array(rgb(background)[:3], dtype=np.float32)
        alpha = a[..., 3:4] / 255.0
        out = a[..., :3] * alpha + bg * (1 - alpha)
        return Image.fromarray(np.clip(np.rint(out), 0, 255).astype(np.uint8), "RGB")


def keyed_from_rgba(arr, threshold=128):
    rgb_part = arr[..., :3].copy()
    opaque = arr[..., 3] >= threshold
    # An opaque pixel that happens to be the key colour would turn transparent; nudge it.
    clash = opaque & (rgb_part[..., 0] == 255) & (rgb_part[..., 1] == 0) & (rgb_part[..., 2] == 255)
    rgb_part[clash] = (254, 0, 254)
    rgb_part[~opaque] = KEY
    return Image.fromarray(rgb_part, "RGB")


def key_mask(img):
    """True where a keyed RGB picture is opaque."""
    a = np.asarray(img.convert("RGB"))
    return ~((a[..., 0] == 255) & (a[..., 1] == 0) & (a[..., 2] == 255))


def gradient(w, h, stops, vertical=True):
    """An RGB picture with a linear gradient through (position 0..1, colour) stops."""
    n = h if vertical else w
    t = np.linspace(0.0, 1.0, n)
    cols = np.zeros((n, 3), dtype=np.float32)
    positions = [p for p, _ in stops]
    for ch in range(3):
        cols[:, ch] = np.interp(t, positions, [rgb(c)[ch] for _, c in stops])
    if vertical:
        arr = np.broadcast_to(cols[:, None, :], (h, w, 3))
    else:
        arr = np.broadcast_to(cols[None, :, :], (h, w, 3))
    return Image.fromarray(np.clip(np.rint(arr), 0, 255).astype(np.uint8), "RGB")


class Pen:
    """Draws on a canvas in local coordinates: (x, y) lands at (ox + x * k * sx * (-1 if flip), oy + y * k).
    sx stretches shapes sideways only; line widths and radii follow k alone."""

    def __init__(self, canvas, ox, oy, k=1.0, flip=False, sx=1.0):
        self.c, self.ox, self.oy, self.k, self.flip, self.sx = canvas, ox, oy, k, flip, sx

    def widened(self, sx):
        return Pen(self.c, self.ox, self.oy, self.k, self.flip, self.sx * sx)

    def mirrored(self):
        return Pen(self.c, self.ox, self.oy, self.k, not self.flip, self.sx)

    def p(self, x, y):
        return (self.ox + (-x if self.flip else x) * self.sx * self.k, self.oy + y * self.k)

    def pts(self, pts):
        return [self.p(x, y) for x, y in pts]

    def poly(self, pts, fill=None, outline=None, width=0.0):
        self.c.poly(self.pts(pts), fill, outline, width * self.k)

    def line(self, pts, color, width, round_caps=True):
        self.c.line(self.pts(pts), color, width * self.k, round_caps)

    def circle(self, x, y, r, fill=None, outline=None, width=0.0):
        cx, cy = self.p(x, y)
        self.c.circle(cx, cy, r * self.k, fill, outline, width * self.k)

    def ellipse(self, box, fill=None, outline=None, width=0.0):
        x0, y0 = self.p(box[0], box[1])
        x1, y1 = self.p(box[2], box[3])
        self.c.ellipse((min(x0, x1), min(y0, y1), max(x0, x1), max(y0, y1)), fill, outline, width * self.k)

    def rect(self, box, fill=None, outline=None, width=0.0):
        x0, y0, x1, y1 = box
        self.poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], fill, outline, width)

    def rrect(self, box, r, fill=None, outline=None, width=0.0):
        x0, y0 = self.p(box[0], box[1])
        x1, y1 = self.p(box[2], box[3])
        self.c.rrect((min(x0, x1), min(y0, y1), max(x0, x1), max(y0, y1)), r * self.k, fill, outline,
                     width * self.k)

    def text(self, xy, s, face, size, fill, anchor="mm", stroke=0, stroke_fill=None):
        self.c.text(self.p(*xy), s, face, size * self.k, fill, anchor, stroke * self.k, stroke_fill)


def sticker(canvas, width, color, edge=None):
    """Puts a border of the given width (final pixels) around everything drawn so far, under it; edge (width,
    colour) puts a second, outer border around that one. Both come from one blur of the shape: a point at distance
    d outside a straight edge blurs to the value 1 - Phi(d / sigma), so thresholds for two distances give both."""
    from PIL import ImageFilter
    img = canvas.img
    alpha = img.getchannel("A")
    outer = (width + (edge[0] if edge else 0)) * canvas.ss
    sigma = outer * 0.55
    grown = alpha.filter(ImageFilter.GaussianBlur(sigma))
    border = Image.new("RGBA", img.size, rgb(edge[1] if edge else color))
    border.putalpha(grown.point(lambda v: 255 if v >= 10 else 0))
    if edge:
        inner = 255 * 0.5 * math.erfc(width * canvas.ss / sigma / math.sqrt(2))
        band = Image.new("RGBA", img.size, rgb(color))
        band.putalpha(grown.point(lambda v: 255 if v >= inner else 0))
        border.alpha_composite(band)
    border.alpha_composite(img)
    canvas.img = border
    canvas.draw = ImageDraw.Draw(canvas.img)


def haze(canvas, draw, blur, reduce=4):
    """Soft see-through shapes (mist, glowing gas) over a canvas: draw(pen) draws them with a pen in the canvas's
    units on a layer reduce times smaller, which is blurred by blur units and stretched back. Blurred shapes need
    no detail, so this costs a fraction of blurring at full size."""
    from PIL import ImageFilter
    small = Canvas(-(-canvas.w // reduce), -(-canvas.h // reduce), 1)
    draw(Pen(small, 0, 0, 1.0 / reduce))
    layer = small.img.filter(ImageFilter.GaussianBlur(blur / reduce))
    s = reduce * canvas.ss
    layer = layer.resize((small.w * s, small.h * s), Image.BILINEAR).crop((0, 0, canvas.w * canvas.ss,
                                                                            canvas.h * canvas.ss))
    canvas.img.alpha_composite(layer)


def over(base, canvas):
    """An RGB picture with the canvas composed over it."""
    a = canvas.rgba().astype(np.float32)
    b = np.asarray(base.convert("RGB")).astype(np.float32)
    alpha = a[..., 3:4] / 255.0
    out = a[..., :3] * alpha + b * (1 - alpha)
    return Image.fromarray(np.clip(np.rint(out), 0, 255).astype(np.uint8), "RGB")
