#!/usr/bin/python3
"""Contact sheets of the generated data set, for looking at it as a player would.

    contact_sheets.py [DATA [OUT]]

DATA is the archive tree the generator wrote (default build/content/parts/pictures/Data), OUT the folder for the
sheets (default build/contact_sheets). Run it by hand after a build; the build does not need it. It reads the
level files and pictures back from DATA, so that it shows what the game reads, and writes:

  LEVEL.png     the level as the game composes it: background, the level picture over it with the colour key
                transparent, then every billboard at its position and scale, hidden where the depth picture says
                the scenery is nearer than its layer. Path targets are drawn at their position and at every path
                key. Below it the same scene with every billboard drawn over the scenery, so that each whole
                picture is seen on the level's colours.
  targets.png   every target picture at three times its size on a grey checkerboard, with its name, size and
                role (the type its levels give it).
"""
import os
import sys

import numpy as np
from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from qv.canvas import font, key_mask  # noqa: E402
from qv.scene import composite  # noqa: E402

PATH_TYPES = {"EnemyPath", "FriendPath", "GagPath", "BonusPath"}
ROLE_COLOURS = {"Enemy": (200, 40, 40), "Friend": (40, 120, 220), "Gag": (110, 110, 110), "Bonus": (210, 160, 0),
                "Flying": (210, 160, 0)}


def read_level(path):
    """Sections of a level file: name -> {key: value}; the first value of a key wins, as in the game."""
    sections, current = {}, None
    with open(path, "rb") as f:
        text = f.read().decode("cp1252")
    for line in text.replace("\r", "\n").split("\n"):
        if not line:
            continue
        if line[0] == "[" and line[-1] == "]":
            current = sections.setdefault(line[1:-1], {})
        elif current is not None and "=" in line[1:]:
            key, value = line.split("=", 1)
            current.setdefault(key, value)
    return sections


def numbered(sections, prefix):
    out, n = [], 0
    while "%s%u" % (prefix, n) in sections:
        out.append(sections["%s%u" % (prefix, n)])
        n += 1
    return out


class Data:
    def __init__(self, root):
        self.root = root
        self._pictures = {}

    def target(self, name):
        """A billboard picture, from its folder or from NoExchange, as the game's two-name read does."""
        if name not in self._pictures:
            gfx = os.path.join(self.root, "BillboardGfx")
            path = os.path.join(gfx, name)
            if not os.path.exists(path):
                path = os.path.join(gfx, "NoExchange", name)
            self._pictures[name] = Image.open(path).convert("RGB")
        return self._pictures[name]

    def level(self, name):
        s = read_level(os.path.join(self.root, "Level", name + ".lvl"))
        settings = s["LevelSettings"]
        images = os.path.join(self.root, "LevelImage")
        picture = Image.open(os.path.join(images, settings["LevelImage"])).convert("RGB")
        background = Image.open(os.path.join(images, "LevelBackground", settings["BackgroundImage"])).convert("RGB")
        depth = np.asarray(Image.open(os.path.join(images, "DepthBuffer", settings["DepthImage"])))
        templates = [(t["Image"], t["Type"]) for t in numbered(s, "Template")]
        placed = []
        for b in numbered(s, "Billboard"):
            image, type_name = templates[int(b["TemplateID"])]
            x, y = (int(v) for v in b["Position"].split())
            fx, fy = (int(v) != 0 for v in b["FlipXY"].split())
            spots = [(x, y)]
            if type_name in PATH_TYPES:
                keys = [int(v) for v in b["PathKeys"].split()]
                spots += list(zip(keys[0::2], keys[1::2]))
            for px, py in spots:
                placed.append((self.target(image), px, py, float(b["Scale"]), fx, fy, int(b["Layer"])))
        return settings, picture, background, depth, placed, templates


def label_bar(width, text, height=28):
    bar = Image.new("RGB", (width, height), (24, 24, 28))
    ImageDraw.Draw(bar).text((8, height // 2), text, font=font("sans-bold", 16), fill=(240, 240, 240), anchor="lm")
    return bar


def level_sheet(data, name):
    settings, picture, background, depth, placed, _ = data.level(name)
    in_game = composite(background, picture, depth, placed)
    on_top = composite(background, picture, depth, [p[:6] + (255,) for p in placed])
    w = picture.width
    parts = [label_bar(w, "%s (%s): as the game shows it, every billboard out" % (name, settings["Scenario"])),
             in_game, label_bar(w, "%s: every billboard drawn over the scenery" % name), on_top]
    sheet = Image.new("RGB", (w, sum(p.height for p in parts)))
    y = 0
    for p in parts:
        sheet.paste(p, (0, y))
        y += p.height
    return sheet


def checker(w, h, cell=8):
    ys, xs = np.mgrid[0:h, 0:w]
    on = ((xs // cell + ys // cell) % 2).astype(bool)
    arr = np.where(on[..., None], np.array([150, 150, 150], np.uint8), np.array([120, 120, 120], np.uint8))
    return Image.fromarray(arr.astype(np.uint8), "RGB")


def targets_sheet(data, roles, zoom=3, width=2400):
    """The pictures in rows, each at zoom times its size on a checkerboard; the flying bonus objects last."""
    gfx = os.path.join(data.root, "BillboardGfx")
    names = sorted(n for n in os.listdir(gfx) if n.endswith(".png"))
    names += sorted(n for n in os.listdir(os.path.join(gfx, "NoExchange")) if n.endswith(".png"))
    names.sort(key=lambda n: n.startswith("FLYING_"))
    cells, x, y, row_h = [], 8, 8, 0
    for n in names:
        img = data.target(n)
        label = font("sans-bold", 15).getlength("%s %dx%d" % (n, img.width, img.height))
        w, h = max(img.width * zoom, int(label) + 4), img.height * zoom + 44
        if x + w > width:
            x, y, row_h = 8, y + row_h + 12, 0
        cells.append((n, img, x, y))
        x, row_h = x + w + 12, max(row_h, h)
    sheet = Image.new("RGB", (width, y + row_h + 8), (40, 40, 46))
    draw = ImageDraw.Draw(sheet)
    for n, img, x0, y0 in cells:
        big = img.resize((img.width * zoom, img.height * zoom), Image.NEAREST)
        sheet.paste(checker(big.width, big.height), (x0, y0))
        sheet.paste(big, (x0, y0), Image.fromarray((key_mask(big) * 255).astype(np.uint8), "L"))
        role = roles.get(n, "Flying" if n.startswith("FLYING_") else "?")
        colour = next((c for k, c in ROLE_COLOURS.items() if role.startswith(k)), (200, 200, 200))
        draw.text((x0, y0 + big.height + 6), "%s %dx%d" % (n, img.width, img.height), font=font("sans-bold", 15),
                  fill=(235, 235, 235))
        draw.text((x0, y0 + big.height + 24), role, font=font("sans-bold", 14), fill=colour)
    return sheet


def main(argv):
    root = os.path.join(os.path.dirname(HERE), "build")
    data_dir = argv[1] if len(argv) > 1 else os.path.join(root, "content", "parts", "pictures", "Data")
    out = argv[2] if len(argv) > 2 else os.path.join(root, "contact_sheets")
    os.makedirs(out, exist_ok=True)
    data = Data(data_dir)
    roles = {}
    levels = sorted(n[:-4] for n in os.listdir(os.path.join(data_dir, "Level")) if n.endswith(".lvl"))
    for name in levels:
        level_sheet(data, name).save(os.path.join(out, name + ".png"))
        for image, type_name in data.level(name)[5]:
            roles.setdefault(image, type_name)
    targets_sheet(data, roles).save(os.path.join(out, "targets.png"))
    print("wrote %d level sheets and targets.png to %s" % (len(levels), out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
