"""Standing figures built from one rig: the people, monsters and robots of the three scenarios.

Local coordinates: the figure stands on y = 228 with its middle at x = 0; a head is about 40 units across.
Enemies carry weapons, scowl and wear dark or red colours; friends are bright, smile and keep their hands open.
The caller draws them through a Pen (position, scale, mirroring) and then gives them their border.
"""
import math

from .canvas import arc_points, bezier, shade

INK = "#1d1410"


def _limb(pen, a, b, width, color, ink=INK, ow=3):
    pen.line([a, b], ink, width + 2 * ow)
    pen.line([a, b], color, width)


def _limb2(pen, a, b, c, width, color, ink=INK, ow=3):
    pen.line([a, b, c], ink, width + 2 * ow)
    pen.line([a, b, c], color, width)


def face(pen, cx, cy, r, mood, ink=INK, eye="#1d1410", skin=None):
    """Eyes, brows and mouth for a head of radius r centred at (cx, cy)."""
    ex = r * 0.38
    ey = cy - r * 0.05
    er = max(1.6, r * 0.11)
    for s in (-1, 1):
        pen.circle(cx + s * ex, ey, er, eye)
    if mood == "angry":
        for s in (-1, 1):
            pen.line([(cx + s * r * 0.62, ey - r * 0.42), (cx + s * r * 0.12, ey - r * 0.2)], ink, r * 0.13)
        pen.line(arc_points(cx, cy + r * 0.72, r * 0.32, r * 0.18, 200, 340, 10), ink, r * 0.1)
    elif mood == "grin":
        for s in (-1, 1):
            pen.line([(cx + s * r * 0.62, ey - r * 0.38), (cx + s * r * 0.12, ey - r * 0.22)], ink, r * 0.13)
        pen.poly(arc_points(cx, cy + r * 0.3, r * 0.42, r * 0.34, 10, 170, 12), "#fff8e8", ink, r * 0.08)
    elif mood == "smile":
        for s in (-1, 1):
            pen.line(arc_points(cx + s * ex, ey - r * 0.3, r * 0.16, r * 0.08, 200, 340, 6), ink, r * 0.08)
        pen.poly(arc_points(cx, cy + r * 0.32, r * 0.38, r * 0.3, 0, 180, 12), "#8c2b22", ink, r * 0.08)
        pen.poly(arc_points(cx, cy + r * 0.34, r * 0.26, r * 0.12, 0, 180, 8), "#fff8e8")
    elif mood == "scared":
        pen.ellipse((cx - r * 0.16, cy + r * 0.35, cx + r * 0.16, cy + r * 0.72), "#5a1a14", ink, r * 0.07)
    else:  # calm
        pen.line([(cx - r * 0.25, cy + r * 0.5), (cx + r * 0.25, cy + r * 0.5)], ink, r * 0.1)


def revolver(pen, x, y, angle, k=1.0, metal="#5b6066", grip="#6b3b1e", ink=INK):
    """A six-shooter whose grip sits at (x, y), pointing along angle (degrees, 0 = right)."""
    c, s = math.cos(math.radians(angle)), math.sin(math.radians(angle))

    def t(px, py):
        px, py = px * k, py * k
        return (x + px * c - py * s, y + px * s + py * c)

    pen.poly([t(-4, -6), t(6, -6), t(2, 12), t(-8, 12)], grip, ink, 2)
    pen.poly([t(-4, -10), t(30, -10), t(30, -4), t(8, -4), t(6, 0), t(-4, 0)], metal, ink, 2)
    pen.circle(*t(8, -6), 4.5 * k, shade(metal, 0.8), ink, 1.5)


def rifle(pen, x, y, angle, k=1.0, metal="#4a4f55", wood="#7a4420", ink=INK):
    c, s = math.cos(math.radians(angle)), math.sin(math.radians(angle))

    def t(px, py):
        px, py = px * k, py * k
        return (x + px * c - py * s, y + px * s + py * c)

    pen.poly([t(-26, -3), t(0, -5), t(4, 3), t(-22, 8), t(-30, 8)], wood, ink, 2)
    pen.poly([t(0, -6), t(60, -6), t(60, -2), t(0, 0)], metal, ink, 2)


def raygun(pen, x, y, angle, k=1.0, body="#c23b2f", glow="#7dff6a", ink=INK):
    c, s = math.cos(math.radians(angle)), math.sin(math.radians(angle))

    def t(px, py):
        px, py = px * k, py * k
        return (x + px * c - py * s, y + px * s + py * c)

    pen.poly([t(-4, -4), t(5, -4), t(2, 12), t(-7, 12)], shade(body, 0.6), ink, 2)
    pen.poly([t(-6, -14), t(18, -14), t(26, -10), t(26, -4), t(18, 0), t(-6, 0)], body, ink, 2)
    for i in range(3):
        pen.line([t(2 + i * 6, -14), t(2 + i * 6, 0)], shade(body, 0.7), 1.5)
    pen.circle(*t(30, -7), 4 * k, glow, ink, 1.5)


def hat(pen, kind, color, cx=0.0, top=20.0, ink=INK):
    """A hat whose brim sits at y = top + 12 over a head centred at x = cx."""
    if kind == "cowboy":
        pen.poly(bezier((cx - 38, top + 14), (cx - 30, top + 4), (cx + 30, top + 4), (cx + 38, top + 14), 12)
                 + bezier((cx + 38, top + 14), (cx + 20, top + 22), (cx - 20, top + 22), (cx - 38, top + 14), 12),
                 color, ink, 3)
        pen.poly([(cx - 20, top + 10), (cx - 17, top - 12), (cx - 4, top - 8), (cx, top - 14), (cx + 4, top - 8),
                  (cx + 17, top - 12), (cx + 20, top + 10)], color, ink, 3)
        pen.line([(cx - 19, top + 6), (cx + 19, top + 6)], shade(color, 0.55), 4)
    elif kind == "bowler":
        pen.ellipse((cx - 28, top + 6, cx + 28, top + 16), color, ink, 3)
        pen.poly(arc_points(cx, top + 10, 19, 22, 180, 360, 14), color, ink, 3)
    elif kind == "tophat":
        pen.ellipse((cx - 28, top + 6, cx + 28, top + 16), color, ink, 3)
        pen.rect((cx - 16, top - 26, cx + 16, top + 10), color, ink, 3)
        pen.line([(cx - 15, top + 2), (cx + 15, top + 2)], "#8b1a1a", 4)
    elif kind == "bonnet":
        pen.poly(arc_points(cx, top + 20, 30, 30, 180, 360, 16), color, ink, 3)
        pen.line([(cx - 26, top + 24), (cx - 18, top + 44)], shade(color, 0.8), 3)
        pen.line([(cx + 26, top + 24), (cx + 18, top + 44)], shade(color, 0.8), 3)
    elif kind == "cap":
        pen.poly(arc_points(cx, top + 14, 21, 16, 180, 360, 12), color, ink, 3)
        pen.poly([(cx, top + 10), (cx + 32, top + 12), (cx + 30, top + 17), (cx, top + 16)], shade(color, 0.8), ink, 2)


def person(pen, skin="#e2ad7e", shirt="#b23a2a", pants="#4a3b2e", mood="angry", hat_kind="cowboy",
           hat_color="#5a3a22", pose="gun", weapon="revolver", vest=None, bandana=None, boots="#3a2414",
           skirt=None, hair=None, beard=None, badge=False, ink=INK, lantern=False, shovel=False, coat=None,
           belt="#2a1a10", build=1.0, gun_angle=-25):
    """A standing person; pose is "gun", "two_guns", "rifle", "wave", "hands_up", "down", "hold" or "none".
    build > 1 makes the body and limbs broader (the head keeps its size); gun_angle is the aim of the right hand's
    gun (degrees, 0 = right, negative = up), mirrored for the left one."""
    body = pen.widened(build) if build != 1.0 else pen
    arm = 12 * math.sqrt(build)
    # Legs or skirt.
    if skirt:
        body.poly([(-22, 132), (22, 132), (40, 214), (-40, 214)], skirt, ink, 3)
        body.line([(-36, 200), (36, 200)], shade(skirt, 0.75), 3)
        for s in (-1, 1):
            body.rrect((s * 12 - 8, 212, s * 12 + 8, 226), 3, boots, ink, 2.5)
    else:
        for s in (-1, 1):
            body.poly([(s * 2, 134), (s * 22, 134), (s * 20, 214), (s * 6, 214)], pants, ink, 3)
            body.poly([(s * 4, 206), (s * 21, 206), (s * 24 + s * 8, 228), (s * 4, 228)], boots, ink, 3)
    # Long coat behind the body.
    if coat:
        body.poly([(-26, 84), (26, 84), (34, 196), (8, 190), (0, 150), (-8, 190), (-34, 196)], coat, ink, 3)
    # Torso.
    body.poly([(-25, 80), (25, 80), (22, 138), (-22, 138)], shirt, ink, 3)
    if vest:
        for s in (-1, 1):
            body.poly([(s * 25, 80), (s * 7, 84), (s * 5, 136), (s * 22, 138)], vest, ink, 2.5)
    body.rect((-22, 128, 22, 138), belt, ink, 2.5)
    body.rect((-5, 128, 5, 138), "#d8b34a", ink, 1.5)
    if badge:
        star = []
        for i in range(10):
            a = math.radians(-90 + i * 36)
            r = 8 if i % 2 == 0 else 3.5
            star.append((-13 + r * math.cos(a), 98 + r * math.sin(a)))
        body.poly(star, "#f2cf3c", ink, 1.5)
    # Arms by pose; the hands are circles.
    sh_l, sh_r = (-23, 88), (23, 88)
    if pose in ("gun", "two_guns"):
        _limb2(body, sh_r, (40, 112), (52, 96), arm, shirt, ink)
        body.circle(52, 96, 6.5, skin, ink, 2.5)
        if weapon == "raygun":
            raygun(pen, 52 * build, 96, gun_angle, 1.1)
        else:
            revolver(pen, 52 * build, 96, gun_angle, 1.1)
        if pose == "two_guns":
            _limb2(body, sh_l, (-40, 112), (-52, 96), arm, shirt, ink)
            body.circle(-52, 96, 6.5, skin, ink, 2.5)
            revolver(pen.mirrored(), 52 * build, 96, gun_angle, 1.1)
        else:
            _limb2(body, sh_l, (-30, 112), (-24, 132), arm, shirt, ink)
            body.circle(-24, 132, 6.5, skin, ink, 2.5)
    elif pose == "rifle":
        _limb2(body, sh_r, (30, 112), (14, 110), arm, shirt, ink)
        _limb2(body, sh_l, (-28, 108), (-34, 96), arm, shirt, ink)
        rifle(pen, 10 * build, 112, -35, 1.0)
        body.circle(14, 110, 6.5, skin, ink, 2.5)
        body.circle(-34, 96, 6.5, skin, ink, 2.5)
    elif pose == "wave":
        _limb2(body, sh_r, (42, 74), (46, 48), arm, shirt, ink)
        body.circle(46, 46, 8, skin, ink, 2.5)
        for i in range(4):
            body.line([(40 + i * 4, 40), (38 + i * 5, 32)], skin, 3)
        if lantern:
            _limb2(body, sh_l, (-32, 110), (-34, 126), arm, shirt, ink)
            body.circle(-34, 126, 6.5, skin, ink, 2.5)
            _lantern(body, -34, 130)
        elif shovel:
            _limb2(body, sh_l, (-32, 110), (-34, 126), arm, shirt, ink)
            body.line([(-34, 60), (-34, 200)], "#7a5230", 5)
            body.poly([(-44, 196), (-24, 196), (-26, 222), (-42, 222)], "#9aa3a8", ink, 2.5)
            body.circle(-34, 126, 6.5, skin, ink, 2.5)
        else:
            _limb2(body, sh_l, (-30, 112), (-26, 134), arm, shirt, ink)
            body.circle(-26, 134, 6.5, skin, ink, 2.5)
    elif pose == "hands_up":
        for s in (-1, 1):
            _limb2(body, (s * 23, 88), (s * 42, 70), (s * 40, 42), arm, shirt, ink)
            body.circle(s * 40, 40, 8, skin, ink, 2.5)
    elif pose == "hold":
        for s in (-1, 1):
            _limb2(body, (s * 23, 88), (s * 30, 112), (s * 10, 114), arm, shirt, ink)
        if lantern:
            _lantern(body, 0, 118)
        body.circle(-10, 114, 6.5, skin, ink, 2.5)
        body.circle(10, 114, 6.5, skin, ink, 2.5)
    elif pose == "down":
        for s in (-1, 1):
            _limb2(body, (s * 23, 88), (s * 31, 112), (s * 28, 134), arm, shirt, ink)
            body.circle(s * 28, 134, 6.5, skin, ink, 2.5)
    # (pose "none": the caller draws the arms.)
    # Neck and head.
    body.rect((-7, 60, 7, 82), skin, ink, 3)
    if hair:
        pen.poly(arc_points(0, 44, 25, 30, 180, 360, 16) + [(25, 70), (-25, 70)], hair, ink, 3)
    pen.circle(0, 44, 21, skin, ink, 3)
    if beard:
        pen.poly(arc_points(0, 48, 20, 18, 10, 170, 12), beard, ink, 2)
    if bandana:
        pen.poly([(-21, 48), (21, 48), (16, 64), (0, 72), (-16, 64)], bandana, ink, 2.5)
        for i in range(3):
            pen.circle(-8 + i * 8, 58, 1.8, shade(bandana, 1.6))
        face(pen, 0, 40, 21, mood if mood != "grin" else "angry", ink)
        # The mouth hides under the cloth: redraw the cloth's upper edge over it.
        pen.poly([(-21, 48), (21, 48), (16, 64), (0, 72), (-16, 64)], bandana, ink, 2.5)
    else:
        face(pen, 0, 44, 21, mood, ink)
    if hair and hat_kind in (None, "none"):
        pen.poly(arc_points(0, 40, 22, 20, 190, 350, 12) + [(16, 30), (0, 34), (-16, 30)], hair, ink, 2)
    if hat_kind and hat_kind != "none":
        hat(pen, hat_kind, hat_color, 0, 12, ink)


def _lantern(pen, x, y, ink=INK):
    pen.line([(x, y - 4), (x, y + 2)], ink, 2)
    pen.rrect((x - 7, y + 2, x + 7, y + 22), 3, "#ffd95a", ink, 2.5)
    pen.circle(x, y + 12, 4, "#fff4c0")
    pen.rect((x - 8, y + 20, x + 8, y + 24), "#4a3a2a", ink, 1.5)
