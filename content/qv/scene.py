"""A level's scenery: the level picture (colour key where the background shows) drawn together with its depth
picture (one value per pixel: how near the scenery is; a billboard on layer L is covered where the value is
greater than L), and the compositing used for previews and contact sheets."""
import numpy as np
from PIL import Image, ImageDraw

from .canvas import Canvas, Pen, key_mask


class DepthCanvas(Canvas):
    """Draws the current depth value wherever a shape would be drawn; colours are ignored."""

    def __init__(self, w, h, ss):
        self.w, self.h, self.ss = w, h, ss
        self.img = Image.new("L", (w * ss, h * ss), 0)
        self.draw = ImageDraw.Draw(self.img)
        self.value = 0

    def col(self, c):
        if isinstance(c, tuple) and len(c) == 4 and c[3] == 0:
            return 0
        return self.value

    def result(self):
        s = self.ss
        a = np.asarray(self.img)
        return a[s // 2::s, s // 2::s][: self.h, : self.w].copy()


class ScenePen:
    """A Pen that draws colour and, when a depth is set, the same shape into the depth picture."""

    def __init__(self, scene, ox=0.0, oy=0.0, k=1.0, flip=False, depth=None):
        self.scene = scene
        self.colour = Pen(scene.colour, ox, oy, k, flip)
        self.depthpen = Pen(scene.depth, ox, oy, k, flip)
        self.d = depth

    def at(self, depth):
        """The same pen with another depth (None: colour only, e.g. details painted on a wall)."""
        return ScenePen(self.scene, self.colour.ox, self.colour.oy, self.colour.k, self.colour.flip, depth)

    def moved(self, ox, oy, k=None, flip=None):
        return ScenePen(self.scene, ox, oy, self.colour.k if k is None else k,
                        self.colour.flip if flip is None else flip, self.d)

    def __getattr__(self, name):
        colour_fn = getattr(self.colour, name)
        depth_fn = getattr(self.depthpen, name)

        def both(*args, **kwargs):
            colour_fn(*args, **kwargs)
            if self.d is not None and name != "text":
                self.scene.depth.value = self.d
                depth_fn(*args, **kwargs)
        return both


class Scene:
    def __init__(self, width, height=600, ss=2):
        self.w, self.h = width, height
        self.colour = Canvas(width, height, ss)
        self.depth = DepthCanvas(width, height, ss)

    def pen(self, depth=None, ox=0.0, oy=0.0, k=1.0, flip=False):
        return ScenePen(self, ox, oy, k, flip, depth)

    def results(self):
        """(level picture with the colour key, depth values as a uint8 array)."""
        picture = self.colour.keyed()
        depth = self.depth.result()
        # Where the background shows there is no scenery: nothing can cover a billboard there.
        depth[~key_mask(picture)] = 0
        return picture, depth


def depth_png(depth):
    """An 8-bit palettized picture whose indices are the depth values (grey palette for viewing)."""
    img = Image.fromarray(depth, "L").convert("P")
    img.putpalette([v for i in range(256) for v in (i, i, i)])
    return img


def composite(background, picture, depth, placed):
    """The scene as the game shows it with every billboard fully out: background, layer-0 billboards, the level
    picture, then the other billboards in layer order, each hidden where the scenery is nearer than its layer.
    placed: list of (picture RGB with key, x, y, scale, flip x, flip y, layer)."""
    out = np.asarray(background.convert("RGB")).copy()
    h, w = out.shape[:2]
    level = np.asarray(picture.convert("RGB"))
    level_mask = key_mask(picture)

    def paste(img, x, y, scale, fx, fy, layer):
        sw = max(1, int(img.width * scale))
        sh = max(1, int(img.height * scale))
        im = img.convert("RGB").resize((sw, sh), Image.NEAREST)
        if fx:
            im = im.transpose(Image.FLIP_LEFT_RIGHT)
        if fy:
            im = im.transpose(Image.FLIP_TOP_BOTTOM)
        a = np.asarray(im)
        m = key_mask(im)
        x0, y0 = int(round(x)), int(round(y))
        xs0, ys0 = max(0, -x0), max(0, -y0)
        xs1, ys1 = min(sw, w - x0), min(sh, h - y0)
        if xs1 <= xs0 or ys1 <= ys0:
            return
        region = (slice(y0 + ys0, y0 + ys1), slice(x0 + xs0, x0 + xs1))
        mm = m[ys0:ys1, xs0:xs1].copy()
        if layer >= 1:
            mm &= depth[region] <= layer
        out[region][mm] = a[ys0:ys1, xs0:xs1][mm]

    for p in placed:
        if p[6] == 0:
            paste(*p)
    out[level_mask] = level[level_mask]
    for p in sorted((p for p in placed if p[6] != 0), key=lambda p: p[6]):
        paste(*p)
    return Image.fromarray(out, "RGB")
