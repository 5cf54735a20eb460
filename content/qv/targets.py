"""The target pictures of the three scenarios and the flying bonus objects.

Every picture has power-of-two sides (the texture loader would otherwise stretch it) and the colour key outside
its shape, with at least one key pixel between the shape and each edge. Enemies get a red rim, friends a white one,
bonus carriers and bonus objects a golden one, each edged with a thin dark line so that the rim stands out on light
scenery as well as on dark; the hidden gags get a thin dark rim alone. So a player tells them apart at a glance on
every scenario's colours, from the western's sand and sky to the graveyard's night and the station's dark hull.
"""
import math

from .canvas import Canvas, Pen, arc_points, bezier, shade, sticker
from .figures import INK, person, raygun, revolver
from . import weapons

ENEMY_BORDER = "#ec2a1e"
FRIEND_BORDER = "#ffffff"
BONUS_BORDER = "#ffd21f"
GAG_BORDER = "#2a2a2a"
RIM_EDGE = "#140c0a"


def _finish(c, border, width=3):
    """The role's rim of the given width around the shape and, for all but the gags, a dark edge around the rim."""
    sticker(c, width, border, None if border == GAG_BORDER else (1.2, RIM_EDGE))
    return c.keyed()


def _inset(c, k, cx=None, cy=None):
    """A pen that draws a picture laid out for the whole canvas k times as large about (cx, cy) (default: the
    middle), so that its rim fits inside."""
    cx = c.w / 2 if cx is None else cx
    cy = c.h / 2 if cy is None else cy
    return Pen(c, cx - cx * k, cy - cy * k, k)


def star(pen, cx, cy, r, fill="#ffd21f", ink=INK, width=2.5, points=5):
    pts = []
    for i in range(points * 2):
        a = math.radians(-90 + i * 180 / points)
        rr = r if i % 2 == 0 else r * 0.45
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    pen.poly(pts, fill, ink, width)


# Western.

def outlaw_big():
    """The easy outlaw: a broad bruiser, a bigger target than the others."""
    c = Canvas(256, 256)
    person(Pen(c, 104, 10, 1.0), shirt="#a8322a", vest="#4a3524", bandana="#d23a2c", hat_color="#4a3020",
           pants="#5a4636", mood="angry", pose="gun", build=1.45, gun_angle=-40)
    return _finish(c, ENEMY_BORDER)


def outlaw():
    c = Canvas(128, 256)
    person(Pen(c, 64, 20, 0.86), shirt="#2b2b31", vest="#121214", hat_color="#18181a", pants="#3a3430",
           beard="#3a2618", mood="angry", pose="two_guns", gun_angle=-62)
    return _finish(c, ENEMY_BORDER)


def gunslinger_small():
    c = Canvas(64, 128)
    person(Pen(c, 27, 8, 0.47), shirt="#7c1f1a", vest="#1a1a1a", hat_color="#111111", pants="#2a2420",
           mood="angry", pose="gun", coat="#3a2a20", gun_angle=-62)
    return _finish(c, ENEMY_BORDER, 2)


def _horse(p, horse, ink=INK, lw=1.0):
    """A horse facing right whose back lies at about y = 120; lw scales its outlines (for small horses)."""
    dark = shade(horse, 0.78)
    # Far legs first, then the body, the near legs, neck, head and tail.
    p.poly([(168, 160), (184, 200), (180, 224), (170, 224), (170, 200), (156, 170)], dark, ink, 3 * lw)
    p.poly([(78, 160), (70, 198), (76, 224), (66, 224), (58, 198), (64, 160)], dark, ink, 3 * lw)
    p.poly(bezier((40, 150), (34, 120), (66, 112), (112, 118), 10) + bezier((112, 118), (150, 112), (186, 110), (194, 136), 10)
           + bezier((194, 136), (200, 168), (168, 178), (120, 176), 10) + bezier((120, 176), (74, 178), (44, 174), (40, 150), 10),
           horse, ink, 3 * lw)
    p.poly([(180, 150), (198, 192), (200, 224), (188, 224), (186, 196), (166, 164)], horse, ink, 3 * lw)
    p.poly([(94, 160), (84, 196), (92, 224), (80, 224), (70, 196), (76, 160)], horse, ink, 3 * lw)
    for x in (194, 86, 176, 71):
        p.rect((x - 7, 220, x + 7, 228), "#2a1a10", ink, 2 * lw)
    p.poly([(172, 132), (200, 86), (222, 76), (244, 92), (242, 106), (220, 110), (196, 148)], horse, ink, 3 * lw)
    p.poly([(204, 84), (212, 66), (218, 80)], horse, ink, 2.5 * lw)
    p.poly([(196, 90), (178, 112), (174, 128), (186, 118), (200, 100)], "#3a2414", ink, 2 * lw)
    p.circle(224, 88, 2.5, ink)
    p.poly([(44, 136), (22, 150), (16, 188), (28, 178), (38, 160)], "#3a2414", ink, 2.5 * lw)


def rider():
    c = Canvas(256, 256)
    p = Pen(c, 0, 0, 1.0)
    # The rider sits with the hips on the horse's back; the horse is drawn over the lower half.
    person(Pen(c, 126, 36, 0.62), shirt="#9a3a22", vest="#3a2a1e", bandana="#c83228", hat_color="#3a2416",
           mood="angry", pose="gun", pants="#4a3a2c")
    _horse(p, "#7a4a2a")
    p.poly([(100, 118), (150, 114), (152, 134), (102, 138)], "#8b2a1a", INK, 2.5)
    p.poly([(114, 112), (134, 112), (138, 160), (124, 162)], "#4a3a2c", INK, 2.5)
    p.rect((116, 158, 140, 168), "#2a1a10", INK, 2)
    p.line([(200, 92), (150, 108)], "#2a1a10", 2)
    return _finish(c, ENEMY_BORDER)


def vulture():
    c = Canvas(128, 64)
    p = Pen(c, 0, 0, 1.0)
    body = "#3a2c2a"
    p.poly([(10, 30), (40, 14), (64, 26), (88, 14), (118, 30), (96, 30), (80, 40), (48, 40), (32, 30)], body, INK, 2.5)
    for i in range(4):
        p.line([(16 + i * 6, 30), (12 + i * 6, 38)], body, 3)
        p.line([(112 - i * 6, 30), (116 - i * 6, 38)], body, 3)
    p.poly([(54, 34), (74, 34), (70, 50), (58, 50)], body, INK, 2.5)
    p.circle(64, 22, 7, "#d8a08a", INK, 2)
    p.poly([(68, 22), (78, 26), (68, 28)], "#e8c040", INK, 1.5)
    p.circle(62, 20, 1.6, "#c01010")
    return _finish(c, ENEMY_BORDER, 2)


def sheriff():
    c = Canvas(128, 256)
    person(Pen(c, 62, 20, 0.9), shirt="#5d9fe0", pants="#35507a", vest="#c7a574", hat_color="#e3d3a8",
           mood="smile", pose="wave", badge=True, beard=None)
    return _finish(c, FRIEND_BORDER)


def lady():
    c = Canvas(128, 256)
    person(Pen(c, 64, 20, 0.9), shirt="#f6ecd2", skirt="#4f8fdb", mood="smile", pose="hands_up",
           hat_kind="bonnet", hat_color="#fbf5e6", hair="#a45a2a", boots="#5a3a2a")
    return _finish(c, FRIEND_BORDER)


def stagecoach():
    """The mail coach drawn by a horse, both standing on the picture's bottom line."""
    c = Canvas(256, 128)
    p = Pen(c, 0, 0, 1.0)
    p.poly([(16, 28), (136, 28), (144, 92), (8, 92)], "#3f78c2", INK, 3)
    p.rect((10, 20, 142, 30), "#2e5a94", INK, 2.5)
    for x in (34, 76, 118):
        p.rrect((x - 15, 40, x + 15, 64), 4, "#fff3d0", INK, 2.5)
    p.circle(76, 50, 7, "#e2ad7e", INK, 2)
    p.circle(76, 48, 1.3, INK)
    p.line(arc_points(76, 52, 3.5, 2.5, 20, 160, 6), INK, 1.2)
    # A letter for the mail, not lettering: the coach also travels mirrored.
    p.rect((66, 73, 86, 87), "#ffe9a8", INK, 1.5)
    p.line([(66, 73), (76, 81), (86, 73)], INK, 1.5)
    for x in (34, 118):
        p.circle(x, 100, 21, "#c8912e", INK, 3)
        p.circle(x, 100, 6, "#5a3a1a", INK, 2)
        for a in range(0, 180, 30):
            r = math.radians(a)
            p.line([(x - 17 * math.cos(r), 100 - 17 * math.sin(r)), (x + 17 * math.cos(r), 100 + 17 * math.sin(r))],
                   "#5a3a1a", 2.5)
    _horse(Pen(c, 126, 7.5, 0.49), "#8a5430", lw=1.9)
    # The near shaft, from the coach's front along the horse's flank to its shoulder.
    p.line([(142, 84), (214, 80)], INK, 5)
    p.line([(142, 84), (214, 80)], "#c8912e", 2.5)
    return _finish(c, FRIEND_BORDER)


def cat():
    c = Canvas(64, 64)
    p = _inset(c, 0.86, 32, 34)
    p.poly([(14, 58), (18, 30), (46, 30), (52, 58)], "#f0a040", INK, 2.5)
    p.poly([(50, 52), (62, 40), (60, 30)], "#f0a040", INK, 2)
    p.circle(32, 24, 14, "#f0a040", INK, 2.5)
    p.poly([(20, 16), (20, 2), (30, 12)], "#f0a040", INK, 2)
    p.poly([(44, 16), (44, 2), (34, 12)], "#f0a040", INK, 2)
    for s in (-1, 1):
        p.ellipse((32 + s * 6 - 3, 19, 32 + s * 6 + 3, 27), "#6cd05a", INK, 1.2)
        p.line([(32 + s * 4, 30), (32 + s * 16, 28)], INK, 1)
    p.poly([(30, 28), (34, 28), (32, 31)], "#e05a70")
    return _finish(c, GAG_BORDER, 2)


def tumbleweed():
    c = Canvas(64, 64)
    p = Pen(c, 0, 0, 1.0)
    p.circle(32, 32, 26, "#b48a4e", INK, 2.5)
    for i in range(14):
        a = i * 0.9
        p.line(arc_points(32 + 6 * math.cos(a), 32 + 6 * math.sin(a), 18, 14, i * 40, i * 40 + 200, 12),
               "#6e5228", 1.6, False)
    return _finish(c, GAG_BORDER, 2)


def bonus_crate():
    c = Canvas(64, 64)
    p = Pen(c, 0, -3, 1.0)
    p.rect((8, 14, 56, 58), "#a06a32", INK, 3)
    for y in (28, 44):
        p.line([(8, y), (56, y)], "#6e4420", 2)
    p.line([(10, 16), (54, 56)], "#6e4420", 3)
    star(p, 32, 34, 17)
    return _finish(c, BONUS_BORDER)


def bonus_balloon():
    c = Canvas(64, 128)
    p = _inset(c, 0.92)
    p.poly(arc_points(32, 34, 26, 30, 180, 360, 18) + bezier((58, 34), (58, 56), (40, 66), (36, 74), 8)
           + [(28, 74)] + bezier((28, 74), (24, 66), (6, 56), (6, 34), 8), "#e8463a", INK, 3)
    for x in (20, 32, 44):
        p.line(bezier((x, 6), (x - (32 - x) * 0.6, 30), (x - (32 - x) * 0.4, 50), (32 + (x - 32) * 0.2, 72), 10),
               "#ffd9a0", 2, False)
    for s in (-1, 1):
        p.line([(32 + s * 4, 74), (32 + s * 12, 96)], INK, 1.5)
    p.rect((18, 96, 46, 120), "#a06a32", INK, 2.5)
    star(p, 32, 108, 10)
    return _finish(c, BONUS_BORDER)


# Horror.

def zombie():
    c = Canvas(128, 256)
    p = Pen(c, 56, 20, 0.92)
    skin, sleeve = "#8fbf6a", "#6a5a8a"
    person(p, skin=skin, shirt=sleeve, pants="#3c3a4c", mood="angry", hat_kind=None, pose="none",
           boots="#2a2a2a", hair="#2f3a24")
    # Torn hem, stitches, a blind eye.
    p.poly([(-22, 136), (-10, 128), (0, 138), (10, 128), (22, 136)], "#3c3a4c")
    p.line([(-12, 106), (2, 124)], INK, 2)
    for i in range(4):
        p.line([(-10 + i * 4, 112 + i * 4), (-6 + i * 4, 109 + i * 4)], INK, 1.5)
    p.circle(8, 40, 5, "#e8e8a0", INK, 1.5)
    # Both arms reach out to one side: the far one across the chest, the near one from its shoulder, one hand
    # above the other.
    for arm, hand in (([(-22, 90), (8, 100), (44, 100)], (48, 100)), ([(22, 88), (36, 82), (52, 76)], (56, 76))):
        p.line(arm, INK, 18)
        p.line(arm, sleeve, 12)
        p.circle(*hand, 7, skin, INK, 2.5)
    return _finish(c, ENEMY_BORDER)


def skeleton():
    c = Canvas(128, 256)
    p = Pen(c, 60, 22, 0.88)
    bone, ink = "#f2efe2", INK
    for s in (-1, 1):
        p.line([(s * 10, 136), (s * 12, 176), (s * 12, 214)], ink, 12)
        p.line([(s * 10, 136), (s * 12, 176), (s * 12, 214)], bone, 6)
        p.ellipse((s * 12 - 10, 210, s * 12 + 10, 224), bone, ink, 2.5)
    p.poly([(-20, 124), (20, 124), (26, 140), (-26, 140)], bone, ink, 2.5)
    p.line([(0, 70), (0, 128)], ink, 10)
    p.line([(0, 70), (0, 128)], bone, 5)
    for i in range(4):
        y = 84 + i * 10
        p.line(arc_points(0, y - 8, 22 - i * 2, 12, 20, 160, 8), ink, 6, False)
        p.line(arc_points(0, y - 8, 22 - i * 2, 12, 20, 160, 8), bone, 3, False)
    p.line([(-24, 78), (24, 78)], ink, 9)
    p.line([(-24, 78), (24, 78)], bone, 4)
    # One arm swings a bone club, the other reaches out.
    p.line([(24, 80), (40, 104), (52, 86)], ink, 11)
    p.line([(24, 80), (40, 104), (52, 86)], bone, 5)
    p.line([(52, 86), (60, 40)], ink, 12)
    p.line([(52, 86), (60, 40)], "#d9d0b0", 7)
    p.circle(60, 38, 7, "#d9d0b0", ink, 2)
    p.line([(-24, 80), (-40, 104), (-54, 106)], ink, 11)
    p.line([(-24, 80), (-40, 104), (-54, 106)], bone, 5)
    # Skull.
    p.circle(0, 40, 21, bone, ink, 3)
    p.rect((-11, 54, 11, 66), bone, ink, 2.5)
    for s in (-1, 1):
        p.ellipse((s * 8 - 6, 32, s * 8 + 6, 46), "#1a1010")
        p.circle(s * 8, 40, 2, "#ff3b2a")
    p.poly([(-3, 50), (3, 50), (0, 44)], "#1a1010")
    for i in range(5):
        p.line([(-8 + i * 4, 56), (-8 + i * 4, 64)], ink, 1.2)
    return _finish(c, ENEMY_BORDER)


def vampire():
    c = Canvas(64, 128)
    p = Pen(c, 32, 6, 0.46)
    p.poly([(-30, 76), (30, 76), (56, 226), (0, 210), (-56, 226)], "#1c1420", INK, 3)
    p.poly([(-26, 76), (26, 76), (44, 214), (0, 200), (-44, 214)], "#b01c2a", INK, 2)
    person(p, skin="#dfe0ea", shirt="#16121a", pants="#16121a", mood="grin", hat_kind=None, pose="down",
           hair="#0c0c10", boots="#0c0c0c")
    p.poly([(-30, 76), (-40, 50), (-14, 70)], "#1c1420", INK, 2.5)
    p.poly([(30, 76), (40, 50), (14, 70)], "#1c1420", INK, 2.5)
    for s in (-1, 1):
        p.poly([(s * 5, 56), (s * 8, 56), (s * 6.5, 64)], "#ffffff", INK, 1)
    return _finish(c, ENEMY_BORDER, 2)


def bat():
    c = Canvas(64, 32)
    p = _inset(c, 0.86, 32, 14)
    wing = "#2c2238"
    p.poly([(32, 10), (20, 6), (8, 4), (2, 12), (8, 14), (12, 20), (18, 16), (22, 22), (30, 18)], wing, INK, 2)
    p.poly([(32, 10), (44, 6), (56, 4), (62, 12), (56, 14), (52, 20), (46, 16), (42, 22), (34, 18)], wing, INK, 2)
    p.ellipse((26, 8, 38, 24), "#3c3048", INK, 2)
    p.poly([(27, 10), (28, 3), (31, 9)], "#3c3048", INK, 1.5)
    p.poly([(37, 10), (36, 3), (33, 9)], "#3c3048", INK, 1.5)
    p.circle(29.5, 14, 1.6, "#ff3030")
    p.circle(34.5, 14, 1.6, "#ff3030")
    return _finish(c, ENEMY_BORDER, 2)


def ghost():
    c = Canvas(128, 128)
    p = Pen(c, 0, 0, 1.0)
    body = arc_points(64, 50, 40, 40, 180, 360, 20) + [(104, 50)]
    for i in range(5):
        x0 = 104 - i * 16
        body += bezier((x0, 100 + (i % 2) * 4), (x0 - 4, 120), (x0 - 12, 112), (x0 - 16, 104 + ((i + 1) % 2) * 4), 5)
    body += [(24, 50)]
    p.poly([(24, 50), (104, 50)] + body[::-1], "#e9f1ff", INK, 3)
    p.poly(body, "#e9f1ff", INK, 3)
    for arm in ([(26, 70), (12, 56)], [(102, 70), (116, 55)]):
        p.line(arm, INK, 10)
        p.line(arm, "#e9f1ff", 5)
    for s in (-1, 1):
        p.ellipse((64 + s * 16 - 8, 34, 64 + s * 16 + 8, 56), "#1b1430")
        p.line([(64 + s * 28, 28), (64 + s * 8, 36)], INK, 3)
    p.ellipse((54, 62, 74, 84), "#1b1430")
    return _finish(c, ENEMY_BORDER)


def gravedigger():
    c = Canvas(128, 256)
    person(Pen(c, 66, 20, 0.9), skin="#e8b88c", shirt="#7fb3e8", pants="#5a6e8a", vest="#d8cba8",
           mood="smile", pose="wave", hat_kind="bowler", hat_color="#6c7f9a", beard="#d8d8d8", shovel=True)
    return _finish(c, FRIEND_BORDER)


def girl_lantern():
    c = Canvas(128, 256)
    person(Pen(c, 64, 30, 0.86), skin="#f0c8a0", shirt="#ffe46e", skirt="#ff8fb8", mood="smile", pose="hold",
           hat_kind=None, hair="#e0a040", lantern=True, boots="#7a4a3a")
    return _finish(c, FRIEND_BORDER)


def priest():
    c = Canvas(128, 256)
    p = Pen(c, 64, 20, 0.9)
    person(p, skin="#e8b88c", shirt="#f4f4ff", pants="#c9d6f0", mood="smile", pose="hands_up", hat_kind=None,
           hair="#c0c0c0", coat="#dfe8ff", boots="#4a4a5a")
    p.rect((-3, 92, 3, 118), "#e8c040", INK, 1.5)
    p.rect((-10, 98, 10, 104), "#e8c040", INK, 1.5)
    return _finish(c, FRIEND_BORDER)


def pumpkin():
    c = Canvas(64, 64)
    p = Pen(c, 0, 0, 1.0)
    for dx, w in ((-11, 15), (11, 15), (0, 17)):
        p.ellipse((32 + dx - w, 20, 32 + dx + w, 58), "#f08a24", INK, 2.5)
    p.rect((29, 9, 35, 22), "#4a7a2a", INK, 2)
    for s in (-1, 1):
        p.poly([(32 + s * 5, 35), (32 + s * 14, 35), (32 + s * 9.5, 27)], "#ffe45a", INK, 1.5)
    p.poly([(19, 44), (45, 44), (39, 50), (35, 46), (32, 50), (29, 46), (25, 50)], "#ffe45a", INK, 1.5)
    return _finish(c, GAG_BORDER, 2)


def owl():
    c = Canvas(64, 64)
    p = _inset(c, 0.92, 32, 30)
    p.ellipse((14, 14, 50, 60), "#8a6a4a", INK, 2.5)
    p.poly([(16, 18), (20, 4), (28, 14)], "#8a6a4a", INK, 2)
    p.poly([(48, 18), (44, 4), (36, 14)], "#8a6a4a", INK, 2)
    for s in (-1, 1):
        p.circle(32 + s * 8, 26, 7, "#ffe27a", INK, 2)
        p.circle(32 + s * 8, 26, 3, INK)
    p.poly([(29, 32), (35, 32), (32, 38)], "#e8a020", INK, 1.5)
    p.ellipse((22, 38, 42, 56), "#c8a884")
    return _finish(c, GAG_BORDER, 2)


def spider():
    """A spider on its thread; the thread alone runs on to the picture's top edge."""
    c = Canvas(32, 64)
    p = Pen(c, 0, 0, 1.0)
    p.line([(16, 0), (16, 36)], "#dddddd", 1)
    for s in (-1, 1):
        for i in range(4):
            y = 38 + i * 4
            p.line([(16, y), (16 + s * 8, y - 6 + i * 2), (16 + s * 12, y + 2 + i * 2)], INK, 1.8, False)
    p.circle(16, 44, 7, "#2a1a2a", INK, 1.5)
    p.circle(16, 36, 4.5, "#2a1a2a", INK, 1.5)
    p.circle(14.5, 35, 1, "#ff4040")
    p.circle(17.5, 35, 1, "#ff4040")
    return _finish(c, GAG_BORDER, 1)


def bonus_chest():
    c = Canvas(64, 64)
    p = Pen(c, 0, -3, 1.0)
    p.rect((8, 30, 56, 58), "#5a4a6a", INK, 3)
    p.poly(arc_points(32, 30, 24, 16, 180, 360, 12), "#6c5a80", INK, 3)
    p.rect((8, 28, 56, 34), "#c8a040", INK, 2)
    star(p, 32, 44, 12)
    return _finish(c, BONUS_BORDER)


def wisp():
    c = Canvas(64, 64)
    p = _inset(c, 0.86, 32, 31)
    p.poly(bezier((32, 4), (52, 20), (56, 40), (32, 58), 10) + bezier((32, 58), (8, 40), (12, 20), (32, 4), 10),
           "#7cf0e0", INK, 2.5)
    p.circle(32, 38, 12, "#d8fff8")
    star(p, 32, 38, 11)
    return _finish(c, BONUS_BORDER)


# Science fiction.

def blob():
    c = Canvas(128, 128)
    p = Pen(c, 0, 0, 1.0)
    body = bezier((10, 120), (0, 60), (30, 16), (64, 16), 12) + bezier((64, 16), (98, 16), (128, 60), (118, 120), 12)
    p.poly(body, "#b04ad8", INK, 3)
    for x, y, r in ((40, 60, 14), (88, 60, 14), (64, 44, 10)):
        p.circle(x, y, r, "#fff6c8", INK, 2.5)
        p.circle(x + 2, y + 2, r * 0.45, INK)
    p.poly(arc_points(64, 86, 30, 18, 0, 180, 12), "#3a0a3a", INK, 2.5)
    for i in range(5):
        x = 42 + i * 11
        p.poly([(x, 88), (x + 8, 88), (x + 4, 98)], "#ffffff")
    for x in (24, 56, 90):
        p.circle(x, 112, 5, "#8a2ab0")
    return _finish(c, ENEMY_BORDER)


def alien():
    c = Canvas(128, 256)
    p = Pen(c, 56, 20, 0.9)
    person(p, skin="#a8b4a8", shirt="#3a3a46", pants="#2a2a34", mood="calm", hat_kind=None, pose="gun",
           weapon="raygun", boots="#1a1a22", belt="#c23b2f", gun_angle=-58)
    # A big head with black eyes over the rig's head.
    p.poly(bezier((0, 70), (-34, 60), (-40, 20), (0, 6), 10) + bezier((0, 6), (40, 20), (34, 60), (0, 70), 10),
           "#a8b4a8", INK, 3)
    for s in (-1, 1):
        p.poly(bezier((s * 4, 40), (s * 10, 26), (s * 26, 26), (s * 24, 36), 8)
               + bezier((s * 24, 36), (s * 22, 44), (s * 10, 48), (s * 4, 40), 8), "#0c0c14")
        p.circle(s * 17, 34, 2, "#ff3030")
    p.line([(-5, 58), (5, 58)], INK, 2)
    return _finish(c, ENEMY_BORDER)


def droid():
    c = Canvas(64, 128)
    p = Pen(c, 28, 12, 0.45)
    metal, dark = "#8a8f99", "#3a3e46"
    for s in (-1, 1):
        p.rect((s * 4, 136, s * 20, 214), dark, INK, 3)
        p.rect((s * 2 + s * 2, 206, s * 26, 228), metal, INK, 3)
    p.rrect((-30, 74, 30, 140), 8, metal, INK, 3)
    p.rect((-18, 90, 18, 120), dark, INK, 2)
    p.circle(0, 105, 8, "#ff3030", INK, 2)
    p.line([(30, 86), (46, 110), (56, 92)], INK, 16)
    p.line([(30, 86), (46, 110), (56, 92)], dark, 10)
    raygun(p, 56, 94, -60, 1.1, body="#3a3e46", glow="#ff4a30")
    p.line([(-30, 86), (-42, 116), (-36, 136)], INK, 16)
    p.line([(-30, 86), (-42, 116), (-36, 136)], dark, 10)
    p.rrect((-24, 20, 24, 66), 10, metal, INK, 3)
    p.rect((-18, 34, 18, 48), "#1a0a0a", INK, 2)
    p.circle(-8, 41, 4, "#ff3030")
    p.circle(8, 41, 4, "#ff3030")
    p.line([(0, 20), (0, 4)], INK, 3)
    p.circle(0, 4, 4, "#ff3030", INK, 2)
    return _finish(c, ENEMY_BORDER, 2)


def saucer():
    c = Canvas(128, 64)
    p = Pen(c, 0, 0, 1.0)
    p.ellipse((40, 6, 88, 40), "#9fe8ff", INK, 2.5)
    p.circle(64, 26, 8, "#7ac050", INK, 2)
    p.circle(61, 25, 1.8, INK)
    p.circle(67, 25, 1.8, INK)
    p.ellipse((6, 26, 122, 48), "#8a94a6", INK, 3)
    for i in range(6):
        p.circle(20 + i * 18, 37, 3.5, "#ff5a3a" if i % 2 else "#ffd24a", INK, 1.2)
    p.poly([(44, 46), (84, 46), (76, 58), (52, 58)], "#5a6272", INK, 2.5)
    return _finish(c, ENEMY_BORDER, 2)


def astronaut():
    c = Canvas(128, 256)
    p = Pen(c, 64, 20, 0.9)
    person(p, skin="#f0f4f8", shirt="#f0f4f8", pants="#e4eaf0", mood="smile", hat_kind=None, pose="wave",
           boots="#8a9ab0", belt="#4a8ae8")
    p.rrect((-14, 92, 14, 114), 4, "#4a8ae8", INK, 2)
    p.circle(-6, 103, 2.5, "#ffd24a")
    p.circle(6, 103, 2.5, "#7aff7a")
    # Helmet with a visor around the face.
    p.circle(0, 44, 30, "#f4f8ff", INK, 3)
    p.ellipse((-22, 26, 22, 62), "#bfe4ff", INK, 2.5)
    p.circle(0, 46, 15, "#e8b88c", INK, 2)
    for s in (-1, 1):
        p.circle(s * 5, 43, 1.8, INK)
    p.poly(arc_points(0, 50, 6, 4, 0, 180, 8), "#8c2b22", INK, 1)
    p.line(arc_points(0, 44, 18, 14, 200, 250, 6), "#ffffff", 3)
    return _finish(c, FRIEND_BORDER)


def scientist():
    c = Canvas(128, 256)
    p = Pen(c, 64, 20, 0.9)
    person(p, skin="#c8906a", shirt="#4ad0a0", pants="#3a4a6a", mood="smile", hat_kind=None, pose="hands_up",
           coat="#f8fbff", hair="#2a1a10", boots="#3a3a4a")
    for s in (-1, 1):
        p.circle(s * 8, 43, 6, None, INK, 2)
    p.line([(-2, 43), (2, 43)], INK, 2)
    p.rect((10, 100, 20, 116), "#4a8ae8", INK, 1.5)
    return _finish(c, FRIEND_BORDER)


def repairbot():
    c = Canvas(64, 64)
    p = _inset(c, 0.86, 32, 33)
    p.circle(32, 36, 22, "#4a9ae8", INK, 2.5)
    p.ellipse((16, 22, 48, 40), "#dff2ff", INK, 2)
    for s in (-1, 1):
        p.circle(32 + s * 7, 31, 3, INK)
    p.poly(arc_points(32, 44, 8, 5, 0, 180, 8), "#1a3a6a", INK, 1.2)
    p.line([(32, 14), (32, 4)], INK, 2)
    p.circle(32, 4, 3, "#7aff7a", INK, 1.2)
    p.rect((12, 54, 52, 62), "#3a3e46", INK, 2)
    return _finish(c, FRIEND_BORDER, 2)


def duck():
    c = Canvas(32, 32)
    p = _inset(c, 0.86, 16, 17)
    p.ellipse((4, 14, 28, 30), "#ffd42a", INK, 1.5)
    p.circle(12, 12, 7, "#ffd42a", INK, 1.5)
    p.poly([(4, 12), (0, 15), (6, 16)], "#ff8a2a", INK, 1)
    p.circle(11, 10, 1.3, INK)
    return _finish(c, GAG_BORDER, 1)


def mug():
    c = Canvas(32, 32)
    p = Pen(c, 0, 0, 1.0)
    p.rrect((5, 12, 20, 28), 2, "#e8e8f0", INK, 1.5)
    p.ellipse((17, 15, 27, 25), None, INK, 2)
    p.rect((7, 14, 18, 17), "#5a3a1a")
    for x in (9, 15):
        p.line(bezier((x, 10), (x - 2, 8), (x + 2, 6), (x, 3), 5), "#ffffff", 1, False)
    return _finish(c, GAG_BORDER, 1)


def bonus_capsule():
    c = Canvas(64, 64)
    p = _inset(c, 0.9)
    p.rrect((6, 16, 58, 54), 10, "#d8dde6", INK, 3)
    p.rect((6, 30, 58, 40), "#2ac0a0", INK, 2)
    star(p, 32, 35, 13)
    return _finish(c, BONUS_BORDER)


def bonus_drone():
    c = Canvas(64, 64)
    p = _inset(c, 0.88, 32, 30)
    for s in (-1, 1):
        p.line([(32, 26), (32 + s * 18, 14)], INK, 3)
        p.line([(32 + s * 18, 14), (32 + s * 18, 10)], INK, 2)
        p.ellipse((32 + s * 18 - 8, 7, 32 + s * 18 + 8, 12), "#c0c8d8", INK, 1.5)
    p.circle(32, 30, 12, "#6a7282", INK, 2.5)
    p.circle(32, 30, 5, "#7aff7a")
    p.line([(32, 42), (32, 46)], INK, 2)
    p.rect((20, 46, 44, 62), "#d8dde6", INK, 2)
    star(p, 32, 54, 7)
    return _finish(c, BONUS_BORDER)


# The flying bonus objects: items on a golden medallion so that they read as rewards.

def _medallion(w=64, h=64):
    c = Canvas(w, h)
    p = _inset(c, 0.88)
    p.circle(w / 2, h / 2, min(w, h) / 2 - 3, "#fff1b0", "#c89a1a", 3)
    return c, p


def flying_weapon(name):
    def draw():
        c = Canvas(128, 64)
        p = Pen(c, 0, 0, 1.0)
        p.rrect((6, 8, 122, 56), 22, "#fff1b0", "#c89a1a", 3)
        weapons.draw(name, Pen(c, 16, 9, 96 / 256), flying=True)
        return _finish(c, BONUS_BORDER, 2)
    return draw


def flying_watch():
    c, p = _medallion()
    p.circle(32, 34, 18, "#f4f4f4", INK, 3)
    p.rect((28, 10, 36, 16), "#c89a1a", INK, 2)
    for i in range(12):
        a = math.radians(i * 30)
        p.line([(32 + 14 * math.cos(a), 34 + 14 * math.sin(a)), (32 + 16 * math.cos(a), 34 + 16 * math.sin(a))], INK, 1.5)
    p.line([(32, 34), (32, 22)], INK, 2.5)
    p.line([(32, 34), (41, 38)], INK, 2.5)
    p.text((32, 58), "+", "sans-bold", 12, "#2a9a2a")
    return _finish(c, BONUS_BORDER, 2)


def flying_turtle():
    c, p = _medallion()
    p.ellipse((10, 30, 20, 40), "#7ac050", INK, 2)
    for x in (22, 40):
        p.ellipse((x - 4, 40, x + 4, 50), "#7ac050", INK, 1.5)
    p.poly(arc_points(32, 42, 18, 16, 180, 360, 14), "#4a8a3a", INK, 2.5)
    for x in (26, 38):
        p.circle(x, 34, 4, "#6aa84a", INK, 1)
    p.circle(12, 33, 1.2, INK)
    return _finish(c, BONUS_BORDER, 2)


def flying_abacus():
    c, p = _medallion()
    p.rect((14, 14, 50, 50), None, "#6a3a1a", 3)
    for i, y in enumerate((22, 32, 42)):
        p.line([(14, y), (50, y)], INK, 1.2)
        for j in range(3):
            x = 20 + j * 6 + (i * 7) % 10
            p.circle(x, y, 3, ("#e04040", "#4080e0", "#40a040")[i], INK, 1)
    p.text((44, 50), "x2", "sans-bold", 11, "#c02020")
    return _finish(c, BONUS_BORDER, 2)


def flying_dynamite():
    c, p = _medallion()
    for dx in (-9, 0, 9):
        p.rrect((32 + dx - 5, 22, 32 + dx + 5, 52), 2, "#d8322a", INK, 2)
    p.rect((20, 30, 44, 34), "#2a1a10")
    p.line(bezier((32, 22), (32, 14), (40, 16), (44, 10), 6), INK, 2, False)
    star(p, 45, 9, 5, "#ffe04a", INK, 1)
    return _finish(c, BONUS_BORDER, 2)


def flying_gold_chest():
    c, p = _medallion()
    p.rect((14, 30, 50, 50), "#8a5a2a", INK, 2.5)
    p.poly(arc_points(32, 30, 18, 12, 180, 360, 12), "#a06a32", INK, 2.5)
    for x in (20, 28, 36, 44):
        p.circle(x, 24, 3.5, "#ffd21f", INK, 1)
    p.rect((28, 34, 36, 42), "#ffd21f", INK, 1.5)
    return _finish(c, BONUS_BORDER, 2)


def flying_long_view():
    c, p = _medallion()
    p.poly([(10, 38), (42, 20), (48, 30), (16, 48)], "#8a5a2a", INK, 2.5)
    p.poly([(40, 18), (54, 10), (58, 20), (46, 30)], "#c89a1a", INK, 2.5)
    p.ellipse((8, 36, 18, 50), "#9fe8ff", INK, 2)
    return _finish(c, BONUS_BORDER, 2)


# Registry: (folder below BillboardGfx, file name, drawing function, scenario, role).
TARGETS = [
    ("", "outlaw_big.png", outlaw_big, 0, "EnemyEasy"),
    ("", "outlaw.png", outlaw, 0, "EnemyNormal"),
    ("", "gunslinger.png", gunslinger_small, 0, "EnemyHard"),
    ("", "rider.png", rider, 0, "EnemyPath"),
    ("", "vulture.png", vulture, 0, "EnemyPath"),
    ("", "sheriff.png", sheriff, 0, "FriendHard"),
    ("", "lady.png", lady, 0, "FriendHard"),
    ("", "stagecoach.png", stagecoach, 0, "FriendPath"),
    ("NoExchange", "cat.png", cat, 0, "Gag"),
    ("NoExchange", "tumbleweed.png", tumbleweed, 0, "GagPath"),
    ("", "bonus_crate.png", bonus_crate, 0, "BonusHard"),
    ("", "bonus_balloon.png", bonus_balloon, 0, "BonusPath"),
    ("", "zombie.png", zombie, 1, "EnemyEasy"),
    ("", "skeleton.png", skeleton, 1, "EnemyNormal"),
    ("", "ghost.png", ghost, 1, "EnemyNormal"),
    ("", "vampire.png", vampire, 1, "EnemyHard"),
    ("", "bat.png", bat, 1, "EnemyPath"),
    ("", "gravedigger.png", gravedigger, 1, "FriendHard"),
    ("", "girl_lantern.png", girl_lantern, 1, "FriendHard"),
    ("", "priest.png", priest, 1, "FriendPath"),
    ("NoExchange", "pumpkin.png", pumpkin, 1, "Gag"),
    ("NoExchange", "owl.png", owl, 1, "Gag"),
    ("NoExchange", "spider.png", spider, 1, "GagPath"),
    ("", "bonus_chest.png", bonus_chest, 1, "BonusHard"),
    ("", "wisp.png", wisp, 1, "BonusPath"),
    ("", "blob.png", blob, 2, "EnemyEasy"),
    ("", "alien.png", alien, 2, "EnemyNormal"),
    ("", "droid.png", droid, 2, "EnemyHard"),
    ("", "saucer.png", saucer, 2, "EnemyPath"),
    ("", "astronaut.png", astronaut, 2, "FriendHard"),
    ("", "scientist.png", scientist, 2, "FriendHard"),
    ("", "repairbot.png", repairbot, 2, "FriendPath"),
    ("NoExchange", "duck.png", duck, 2, "Gag"),
    ("NoExchange", "mug.png", mug, 2, "GagPath"),
    ("", "bonus_capsule.png", bonus_capsule, 2, "BonusHard"),
    ("", "bonus_drone.png", bonus_drone, 2, "BonusPath"),
]

FLYING = [
    ("FLYING_BigColt.png", flying_weapon("Big_Colt")),
    ("FLYING_Shotgun.png", flying_weapon("Shotgun")),
    ("FLYING_Gatling.png", flying_weapon("Gatling")),
    ("FLYING_Magnum.png", flying_weapon("Magnum")),
    ("FLYING_Rifle.png", flying_weapon("Rifle")),
    ("FLYING_MachineGun.png", flying_weapon("Machinegun")),
    ("FLYING_LaserGun.png", flying_weapon("laser_gun")),
    ("FLYING_double_barrelled_gun.png", flying_weapon("double_gun")),
    ("FLYING_FuturistMachine.png", flying_weapon("futmach_gun")),
    ("FLYING_Watch.png", flying_watch),
    ("FLYING_Turtle.png", flying_turtle),
    ("FLYING_Abacus.png", flying_abacus),
    ("FLYING_Dynamite.png", flying_dynamite),
    ("FLYING_Gold_chest.png", flying_gold_chest),
    ("FLYING_Long-view.png", flying_long_view),
]
