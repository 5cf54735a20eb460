"""Placing billboards where the scenery hides them: in windows and doors, behind roofs and props, on the street.

Depth values shared by every level (the depth picture) and the layers that go with them:
  2    far ground            layer 0 billboards stay behind the whole level picture (sky flyers)
  10   dark interiors        layer 20: in windows and doors, covered by the walls around them
  40   walls and facades     layer 30: behind roofs and wall tops, seen against the sky
  70   balconies, porches    layer 60: behind railings, in front of the walls
  120  middle props          layer 100: behind troughs and fences
  200  foreground props      layer 150: on the street; layer 180: behind the foreground props
  240  nearest scenery
"""
FAR, INTERIOR, WALL, PORCH, MIDDLE, FRONT, NEAREST = 2, 10, 40, 70, 120, 200, 240
IN_WINDOW, BEHIND_ROOF, ON_BALCONY, BEHIND_MIDDLE, STREET, BEHIND_FRONT = 20, 30, 60, 100, 150, 180


class Rect:
    def __init__(self, x0, y0, x1, y1):
        self.x0, self.y0, self.x1, self.y1 = x0, y0, x1, y1

    @property
    def cx(self):
        return (self.x0 + self.x1) / 2

    @property
    def w(self):
        return self.x1 - self.x0

    @property
    def h(self):
        return self.y1 - self.y0


def in_window(level, win, image, type_name, name, scale, move="FlapBottom", **kw):
    """The figure's head is just under the window's top edge; the wall below the sill hides the rest."""
    left, top, right, bottom = level.content_box(image)
    feet = win.y0 + 4 + (bottom - top) * scale
    return level.stand(image, type_name, name, win.cx, feet, scale, move, IN_WINDOW, **kw)


def in_door(level, door, image, type_name, name, scale, move="SlideLeft", **kw):
    return level.stand(image, type_name, name, door.cx, door.y1 - 2, scale, move, IN_WINDOW, **kw)


def behind(level, cover_top, cx, image, type_name, name, scale, layer, rise, move="SlideBottom", **kw):
    """Stands behind something whose top edge is at cover_top, rising rise pixels above it."""
    left, top, right, bottom = level.content_box(image)
    feet = cover_top + (bottom - top) * scale - rise
    return level.stand(image, type_name, name, cx, feet, scale, move, layer, **kw)
