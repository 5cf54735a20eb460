"""The weapons, drawn side on with the muzzle to the left, in a local box of 256 x 128.

The same drawings serve the heads-up display (bottom right of the screen, pointing at the middle) and the
flying bonus objects that give the weapon.
"""
from .canvas import arc_points, bezier, shade
from .figures import INK

STEEL = "#8d949c"
DARK = "#3b3f45"
WOOD = "#8a4f26"
BRASS = "#d6a740"


def _revolver(p, barrel_from, metal, grip, trim=None):
    p.poly([(barrel_from, 40), (140, 40), (140, 58), (barrel_from, 58)], metal, INK, 4)
    p.rect((barrel_from - 4, 36, barrel_from + 8, 42), metal, INK, 3)
    p.poly([(136, 36), (196, 36), (204, 48), (200, 70), (136, 70)], shade(metal, 0.85), INK, 4)
    p.rrect((142, 30, 190, 74), 10, metal, INK, 4)
    for y in (41, 52, 63):
        p.line([(148, y), (184, y)], shade(metal, 0.6), 3)
    p.poly([(196, 34), (214, 22), (220, 28), (204, 44)], shade(metal, 0.7), INK, 3)
    p.poly([(188, 66), (222, 60), (240, 114), (206, 122), (196, 96)], grip, INK, 4)
    for i in range(3):
        p.line([(206 + i * 6, 74), (218 + i * 6, 110)], shade(grip, 0.7), 2)
    p.line(arc_points(176, 84, 16, 14, 0, 180, 10), INK, 4, False)
    p.line([(170, 70), (174, 86)], INK, 4)
    if trim:
        p.line([(barrel_from + 4, 46), (136, 46)], trim, 3)
        p.circle(166, 52, 5, trim, INK, 2)


def small_colt(p):
    _revolver(p, 50, STEEL, WOOD)


def big_colt(p):
    _revolver(p, 14, "#b8bec6", "#efe6cf", BRASS)


def magnum(p):
    _revolver(p, 30, "#dfe4ea", "#2a2a2e")
    p.rect((30, 34, 140, 40), "#c4cad2", INK, 3)
    for x in range(40, 130, 14):
        p.rect((x, 35, x + 8, 39), "#50565e")


def shotgun(p):
    p.poly([(0, 38), (168, 38), (168, 50), (0, 50)], DARK, INK, 4)
    p.poly([(0, 50), (168, 50), (168, 62), (0, 62)], shade(DARK, 1.2), INK, 4)
    p.poly([(150, 36), (190, 36), (196, 68), (150, 70)], STEEL, INK, 4)
    p.poly([(190, 40), (256, 58), (256, 104), (214, 98), (188, 68)], WOOD, INK, 4)
    p.poly([(60, 62), (136, 62), (132, 80), (64, 80)], WOOD, INK, 4)
    p.line(arc_points(178, 78, 12, 12, 0, 180, 8), INK, 4, False)
    p.line([(200, 30), (210, 36)], INK, 4)


def gatling(p):
    for i, y in enumerate((30, 42, 54, 66)):
        p.poly([(4, y), (150, y), (150, y + 10), (4, y + 10)], shade(STEEL, 1.0 - i * 0.08), INK, 3)
    for x in (20, 80):
        p.rect((x, 24, x + 10, 82), BRASS, INK, 3)
    p.rrect((140, 18, 214, 90), 12, BRASS, INK, 4)
    p.circle(177, 54, 16, shade(BRASS, 0.8), INK, 3)
    p.line([(214, 54), (240, 54), (240, 90)], INK, 8)
    p.line([(214, 54), (240, 54), (240, 90)], STEEL, 4)
    p.circle(240, 96, 8, WOOD, INK, 3)
    p.poly([(170, 90), (200, 90), (214, 124), (160, 124)], WOOD, INK, 4)
    p.rect((150, 6, 190, 20), DARK, INK, 3)


def rifle(p):
    p.poly([(0, 40), (150, 40), (150, 50), (0, 50)], DARK, INK, 4)
    p.rrect((80, 18, 160, 32), 6, "#2a2c30", INK, 3)
    for x in (84, 156):
        p.ellipse((x - 6, 14, x + 6, 36), "#9fe8ff", INK, 2)
    p.line([(110, 32), (110, 40)], INK, 4)
    p.line([(130, 32), (130, 40)], INK, 4)
    p.poly([(140, 36), (184, 36), (190, 66), (140, 66)], STEEL, INK, 4)
    p.poly([(184, 40), (256, 56), (256, 100), (220, 96), (200, 72), (180, 66)], "#6b3a1e", INK, 4)
    p.poly([(40, 50), (140, 50), (136, 66), (50, 66)], "#6b3a1e", INK, 4)
    p.line(arc_points(170, 74, 12, 12, 0, 180, 8), INK, 4, False)


def machinegun(p):
    p.poly([(0, 42), (120, 42), (120, 54), (0, 54)], DARK, INK, 4)
    for x in range(10, 110, 12):
        p.line([(x, 40), (x, 56)], "#6a6e74", 3)
    p.poly([(110, 34), (210, 34), (214, 62), (110, 64)], DARK, INK, 4)
    p.circle(150, 84, 30, "#2e3136", INK, 4)
    p.circle(150, 84, 10, STEEL, INK, 3)
    p.poly([(60, 54), (96, 54), (100, 92), (74, 96)], WOOD, INK, 4)
    p.poly([(206, 40), (256, 56), (256, 96), (228, 96), (208, 66)], WOOD, INK, 4)
    p.line(arc_points(196, 74, 12, 12, 0, 180, 8), INK, 4, False)


def laser_gun(p):
    p.poly(bezier((20, 54), (40, 30), (120, 24), (196, 30), 10) + [(206, 44), (198, 64), (40, 66)],
           "#eef2f8", INK, 4)
    p.rect((60, 38, 170, 44), "#d83a4a")
    p.circle(26, 52, 12, "#ff5a6a", INK, 3)
    p.circle(26, 52, 5, "#fff0f0")
    p.poly([(168, 60), (204, 58), (226, 118), (190, 124)], "#3a3e4a", INK, 4)
    p.rect((196, 76, 214, 100), "#5af0ff", INK, 2)
    p.line(arc_points(168, 74, 12, 12, 0, 180, 8), INK, 4, False)


def double_gun(p):
    for y, col in ((30, "#5ad8ff"), (58, "#5ad8ff")):
        p.rrect((10, y, 150, y + 18), 8, "#2c3440", INK, 4)
        p.rect((24, y + 6, 140, y + 12), col)
        p.circle(14, y + 9, 7, "#d8fbff", INK, 2)
    p.rrect((130, 22, 210, 86), 14, "#4a5262", INK, 4)
    p.circle(170, 54, 12, "#5ad8ff", INK, 3)
    p.poly([(176, 80), (208, 80), (226, 124), (186, 124)], "#2c3440", INK, 4)


def futmach_gun(p):
    p.rrect((6, 32, 120, 72), 16, "#3a3250", INK, 4)
    for i in range(4):
        p.circle(20 + i * 28, 52, 9, "#b05aff", INK, 3)
    p.rrect((100, 18, 220, 90), 14, "#6a6280", INK, 4)
    for i in range(3):
        p.rect((116 + i * 30, 30, 134 + i * 30, 52), "#7aff9a", INK, 2)
    p.poly([(170, 88), (204, 88), (220, 124), (176, 124)], "#3a3250", INK, 4)
    p.line([(220, 40), (252, 40), (252, 80)], INK, 6)


DRAW = {
    "Small_Colt": small_colt,
    "Big_Colt": big_colt,
    "Shotgun": shotgun,
    "Gatling": gatling,
    "Magnum": magnum,
    "Rifle": rifle,
    "Machinegun": machinegun,
    "laser_gun": laser_gun,
    "double_gun": double_gun,
    "futmach_gun": futmach_gun,
}


def draw(name, pen, flying=False):
    DRAW[name](pen)
