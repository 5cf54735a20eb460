"""The pictures of the archive: targets, bonus objects, the heads-up display, and the levels with their files."""
import os

import numpy as np
from PIL import Image

from . import hud, scene, targets
from .canvas import key_mask
from .levels_horror import horror1, horror2
from .levels_scifi import scifi1, scifi2
from .levels_western import western1, western2

LEVELS = [western1, western2, horror1, horror2, scifi1, scifi2]
CAMPAIGN = ["Western", "Horror", "ScienceFiction"]


def _save_png(img, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, format="PNG", optimize=False, compress_level=9)


def _save_jpg(img, path, quality=88):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.convert("RGB").save(path, format="JPEG", quality=quality, optimize=False, progressive=False,
                            subsampling="4:2:0")


def _pow2(n):
    return n >= 8 and n <= 256 and (n & (n - 1)) == 0


def target_pictures():
    """file name -> picture, and file name -> folder below BillboardGfx."""
    pictures, folders = {}, {}
    for folder, name, draw, _, _ in targets.TARGETS:
        pictures[name] = draw()
        folders[name] = folder
    for name, draw in targets.FLYING:
        pictures[name] = draw()
        folders[name] = ""
    for name, img in pictures.items():
        assert _pow2(img.width) and _pow2(img.height), (name, img.size)
        assert not touches_edge(img, name), (name, "drawn up to the picture's edge")
    return pictures, folders


# Shapes that may run on past the picture's edge: the spider's thread comes down from above.
OPEN_EDGES = {"spider.png": "top"}


def touches_edge(img, name):
    """Whether the shape reaches an edge of its picture (and so is cut off there, rim and all)."""
    m = key_mask(img)
    edges = {"top": m[0], "bottom": m[-1], "left": m[:, 0], "right": m[:, -1]}
    return any(row.any() for edge, row in edges.items() if OPEN_EDGES.get(name) != edge)


def covered_share(lv, depth, b):
    """How much of a sliding billboard's hidden position the scenery covers (1.0: fully hidden)."""
    offsets = {"SlideLeft": (-1, 0), "SlideRight": (1, 0), "SlideBottom": (0, 1), "SlideTop": (0, -1)}
    if b.move not in offsets or b.layer == 0:
        return 1.0
    img = lv.pictures[lv.templates[b.template][0]]
    sw, sh = int(img.width * b.scale), int(img.height * b.scale)
    m = key_mask(img.resize((sw, sh), Image.NEAREST))
    if b.flip[0]:
        m = m[:, ::-1]
    dx, dy = offsets[b.move]
    x0, y0 = b.x + dx * sw, b.y + dy * sh
    ys, xs = np.nonzero(m)
    px, py = xs + x0, ys + y0
    inside = (px >= 0) & (px < depth.shape[1]) & (py >= 0) & (py < depth.shape[0])
    hidden = np.ones(len(px), dtype=bool)
    hidden[inside] = depth[py[inside], px[inside]] > b.layer
    # Outside the picture counts as hidden only below its bottom edge (off the screen there).
    hidden[~inside] = py[~inside] >= depth.shape[0]
    return float(hidden.mean()) if len(px) else 1.0


FLAP_FOR_SLIDE = {"SlideLeft": "FlapLeft", "SlideRight": "FlapRight", "SlideBottom": "FlapBottom",
                  "SlideTop": "FlapTop"}


def settle(lv, depth):
    """A slide whose hidden position the scenery does not cover would be seen waiting; it flaps instead (a flap
    is edge-on, and so invisible, when hidden). Returns the names of the billboards changed."""
    changed = []
    for b in lv.billboards:
        if covered_share(lv, depth, b) < 0.9:
            b.move = FLAP_FOR_SLIDE[b.move]
            changed.append(b.name)
    return changed


def check_level(lv, picture, depth):
    assert picture.height == 600 and 800 <= picture.width <= 2400, picture.size
    assert depth.shape == (600, picture.width)
    for i, b in enumerate(lv.billboards):
        assert covered_share(lv, depth, b) >= 0.9, (lv.name, b.name)


def preview(lv, picture, depth, background):
    """200 x 113 from a 16:9 window in the middle of the level with a few of its targets out."""
    placed = [p for i, p in enumerate(lv.placed()) if i % 3 == 0]
    full = scene.composite(background, picture, depth, placed)
    cw = 1067
    x0 = max(0, min(full.width - cw, full.width // 2 - cw // 2))
    crop = full.crop((x0, 0, x0 + min(cw, full.width), 600))
    return crop.resize((200, 113), Image.LANCZOS)


def write(out):
    data = os.path.join(out, "Data")
    pictures, folders = target_pictures()
    for name, img in pictures.items():
        _save_png(img, os.path.join(data, "BillboardGfx", folders[name], name))
    # Heads-up display.
    ui = os.path.join(data, "Interfacegfx")
    for name in hud.WEAPON_PICTURES:
        _save_png(hud.weapon_picture(name), os.path.join(ui, "Weapon", name + ".png"))
    for name, draw in hud.BULLETS.items():
        _save_png(draw(), os.path.join(ui, "Weapon", name))
    _save_png(hud.clock_rim(), os.path.join(ui, "Clock_01.png"))
    _save_png(hud.clock_face(), os.path.join(ui, "Clock_02.png"))
    _save_png(hud.clock_face(slow=True), os.path.join(ui, "Clock_03.png"))
    _save_png(hud.circle_picture(), os.path.join(ui, "circle.png"))
    _save_png(hud.colt_bag(), os.path.join(ui, "colt_bag.png"))
    for name, flags in hud.CROSSHAIRS.items():
        hud.save_tga(hud.crosshair(*flags), os.path.join(ui, name))
    # Levels.
    moves = {}
    for make in LEVELS:
        lv, picture, depth, background = make(pictures)
        settle(lv, depth)
        check_level(lv, picture, depth)
        for b in lv.billboards:
            moves[b.move] = moves.get(b.move, 0) + 1
        for i, b in enumerate(lv.billboards):
            image = lv.templates[b.template][0]
            assert image in pictures, image
        with open(os.path.join(_mk(data, "Level"), lv.name + ".lvl"), "wb") as f:
            f.write(lv.text().encode("cp1252"))
        images = os.path.join(data, "LevelImage")
        _save_png(picture, os.path.join(images, lv.image))
        _save_jpg(background, os.path.join(images, "LevelBackground", lv.background))
        _save_png(scene.depth_png(depth), os.path.join(images, "DepthBuffer", lv.depth))
        _save_jpg(preview(lv, picture, depth, background), os.path.join(images, "Preview", lv.preview), 90)
    with open(os.path.join(data, "campaign.dat"), "wb") as f:
        f.write(("1\r\n" + "\r\n".join(CAMPAIGN)).encode("cp1252"))
    print("move types:", ", ".join("%s %d" % kv for kv in sorted(moves.items())))


def _mk(*parts):
    path = os.path.join(*parts)
    os.makedirs(path, exist_ok=True)
    return path
