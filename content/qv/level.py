"""Level files: the templates, billboards and groups of a level, written in the exact printed forms that the
level reader needs (whole numbers plainly, floats as "%f" prints them)."""
from .canvas import key_mask

TYPES = ["EnemyEasy", "EnemyNormal", "EnemyHard", "EnemyPath", "FriendHard", "FriendPath", "Gag", "GagPath",
         "BonusHard", "BonusPath"]
MOVES = ["FlapLeft", "FlapRight", "FlapBottom", "SlideLeft", "SlideRight", "SlideBottom", "None", "FlapTop",
         "SlideTop"]
MODES = ["Armageddon", "HitEmAll", "HitEmHard", "Duel", "SniperTime", "Normal"]
SCENARIOS = ["Western", "Horror", "ScienceFiction"]
PATH_TYPES = {"EnemyPath", "FriendPath", "GagPath", "BonusPath"}
VERSION = 7

# Scores of the templates by type; a friend's score is what a hit on it costs.
SCORES = {"EnemyEasy": 100, "EnemyNormal": 150, "EnemyHard": 250, "EnemyPath": 200, "FriendHard": 300,
          "FriendPath": 300, "Gag": 500, "GagPath": 750, "BonusHard": 100, "BonusPath": 200}


def f(v):
    return "%f" % v


class Billboard:
    def __init__(self, level, template, name, x, y, scale, move, layer, borders=(0.0, 1.0), bonus=0,
                 flip=(0, 0), twist=0.0, path=(), fade=0, rotate=0):
        assert move in MOVES, move
        assert 0 <= layer <= 255
        self.template, self.name = template, name
        self.x, self.y, self.scale, self.move, self.layer = int(round(x)), int(round(y)), scale, move, layer
        self.borders, self.bonus, self.flip, self.twist = borders, bonus, flip, twist
        self.path = [(int(round(px)), int(round(py))) for px, py in path]
        self.fade, self.rotate = fade, rotate
        self.type = level.templates[template][2]


class Level:
    def __init__(self, name, title, scenario, width, music, pictures):
        assert scenario in SCENARIOS
        self.name, self.title, self.scenario, self.width, self.music = name, title, scenario, width, music
        self.pictures = pictures  # file name -> keyed RGB picture, for sizes and placement
        self.templates = []       # (image, score, type, folder)
        self.billboards = []
        self.groups = []          # (name, ids, focus)

    # Files of the level.
    @property
    def image(self):
        return self.name + ".png"

    @property
    def background(self):
        return self.name + "_bg.jpg"

    @property
    def depth(self):
        return self.name + "_depth.png"

    @property
    def preview(self):
        return self.name + ".jpg"

    def template(self, image, type_name, score=None):
        assert type_name in TYPES, type_name
        for i, t in enumerate(self.templates):
            if t[0] == image and t[2] == type_name:
                return i
        self.templates.append((image, SCORES[type_name] if score is None else score, type_name))
        return len(self.templates) - 1

    def content_box(self, image):
        """(left, top, right, bottom) of the opaque part of a picture."""
        m = key_mask(self.pictures[image])
        ys, xs = m.nonzero()
        return xs.min(), ys.min(), xs.max() + 1, ys.max() + 1

    def add(self, image, type_name, name, x, y, scale=1.0, move="FlapBottom", layer=0, **kw):
        """A billboard whose picture's top-left corner lies at (x, y)."""
        t = self.template(image, type_name)
        self.billboards.append(Billboard(self, t, name, x, y, scale, move, layer, **kw))
        return len(self.billboards) - 1

    def stand(self, image, type_name, name, cx, feet, scale=1.0, move="FlapBottom", layer=0, **kw):
        """A billboard centred on x = cx whose drawn part ends at y = feet."""
        pic = self.pictures[image]
        left, top, right, bottom = self.content_box(image)
        x = cx - (left + right) / 2 * scale
        flip = kw.get("flip", (0, 0))
        if flip[0]:
            x = cx - (pic.width - (left + right) / 2) * scale
        y = feet - bottom * scale
        return self.add(image, type_name, name, x, y, scale, move, layer, **kw)

    def group(self, name, ids, focus=("Normal",)):
        for m in focus:
            assert m in MODES, m
        for i in ids:
            assert self.billboards[i].type not in ("Gag", "GagPath", "BonusHard", "BonusPath"), name
        self.groups.append((name, list(ids), list(focus)))

    def text(self):
        out = []

        def section(name, pairs):
            out.append("[%s]" % name)
            out.extend("%s=%s" % kv for kv in pairs)
            out.append("")

        section("LevelSettings", [
            ("Version", str(VERSION)),
            ("Scenario", self.scenario),
            ("LevelImage", self.image),
            ("BackgroundImage", self.background),
            ("DepthImage", self.depth),
            ("Music", self.music),
            ("PreviewImage", self.preview),
        ])
        for i, (image, score, type_name) in enumerate(self.templates):
            section("Template%u" % i, [("Image", image), ("Score", str(score)), ("Type", type_name)])
        for i, b in enumerate(self.billboards):
            pairs = [
                ("TemplateID", str(b.template)),
                ("Name", b.name),
                ("Position", "%d %d" % (b.x, b.y)),
                ("Scale", f(b.scale)),
                ("MoveType", b.move),
                ("Layer", str(b.layer)),
                ("MoveBorders", "%s %s" % (f(b.borders[0]), f(b.borders[1]))),
                ("Bonus", str(b.bonus)),
                ("FlipXY", "%d %d" % b.flip),
                ("Twist", f(b.twist)),
                ("Fade", str(b.fade)),
                ("Rotate", str(b.rotate)),
            ]
            if b.type in PATH_TYPES:
                pairs.append(("PathKeyCnt", str(len(b.path))))
                pairs.append(("PathKeys", " ".join("%d %d" % k for k in b.path)))
            section("Billboard%u" % i, pairs)
        for i, (name, ids, focus) in enumerate(self.groups):
            pairs = [("Name", name), ("IDCnt", str(len(ids))), ("BillboardIDs", " ".join(str(n) for n in ids)),
                     ("FocusCnt", str(len(focus)))]
            pairs += [("Focus%u" % k, m) for k, m in enumerate(focus)]
            section("BillboardGroup%u" % i, pairs)
        return "\r\n".join(out)

    def placed(self):
        """Every billboard as the compositor takes it, fully out."""
        res = []
        for b in self.billboards:
            image = self.templates[b.template][0]
            res.append((self.pictures[image], b.x, b.y, b.scale, b.flip[0], b.flip[1], b.layer))
        return res
