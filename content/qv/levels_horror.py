"""The two horror levels."""
from . import horror as h
from .level import Level
from .scene import Scene
from .spots import (BEHIND_FRONT, BEHIND_MIDDLE, BEHIND_ROOF, FAR, IN_WINDOW, MIDDLE, ON_BALCONY, PORCH, STREET,
                    WALL, Rect, behind, in_door, in_window)

E0, E1, E2, E3 = "EnemyEasy", "EnemyNormal", "EnemyHard", "EnemyPath"
F0, F1, GAG, GAGP, B0, B1 = "FriendHard", "FriendPath", "Gag", "GagPath", "BonusHard", "BonusPath"
BACK_ROW = 80       # depth of the back row of graves
BEHIND_BACK = 64    # layer of whoever rises behind them


def horror1(pictures):
    W, base = 1600, 440
    lv = Level("horror1", "Moonlit Graveyard", "Horror", W, "horror.ogg", pictures)
    sc = Scene(W)
    pen = sc.pen()
    h.ground(pen, W, base)
    h.fence(pen, 0, W, base, 90, depth=WALL)
    crypt1 = h.crypt(pen, 170, 410, 210, base)
    crypt2 = h.crypt(pen, 1130, 1330, 240, base, "#6a7088", "REST")
    h.dead_tree(pen, 640, base + 20, 300)
    h.dead_tree(pen, 1480, base + 30, 260)
    h.lamp(pen, 520, base + 30)
    h.lamp(pen, 1000, base + 30)
    back = [h.tombstone(pen, x, base + 36, 64, 86, k, BACK_ROW) for x, k in
            ((80, 0), (480, 2), (760, 0), (900, 1), (1060, 2), (1420, 0))]
    front = [h.tombstone(pen, x, 560, wd, ht, k) for x, wd, ht, k in
             ((130, 110, 130, 0), (390, 90, 150, 1), (700, 120, 120, 2), (980, 110, 136, 0), (1250, 96, 160, 1),
              (1530, 110, 120, 0))]
    mounds = [h.grave_mound(pen, x, 590, 150) for x in (250, 840, 1380)]
    h.pumpkin_pile(pen, 560, 598)
    pic, depth = sc.results()

    def rise(stone, image, kind, name, scale, rise, layer, move="SlideBottom", **kw):
        return behind(lv, stone.y0, stone.cx, image, kind, name, scale, layer, rise, move, **kw)

    west = [
        in_door(lv, crypt1, "vampire.png", E2, "crypt door", 0.8, "SlideLeft"),
        behind(lv, 180, 290, "vampire.png", E2, "crypt roof", 0.7, BEHIND_ROOF, 60),
        rise(back[0], "zombie.png", E0, "back grave west", 0.5, 90, BEHIND_BACK),
        rise(front[0], "zombie.png", E0, "front grave west", 0.62, 110, BEHIND_FRONT),
        rise(front[1], "skeleton.png", E1, "cross west", 0.55, 100, BEHIND_FRONT, "SlideRight"),
        rise(mounds[0], "zombie.png", E0, "open grave west", 0.7, 150, BEHIND_FRONT, borders=(0.0, 0.9)),
        lv.stand("gravedigger.png", F0, "gravedigger", 460, 548, 0.85, "FlapLeft", STREET),
    ]
    middle = [
        rise(back[1], "skeleton.png", E1, "back grave 2", 0.5, 96, BEHIND_BACK, "FlapBottom"),
        rise(back[2], "zombie.png", E0, "back grave 3", 0.5, 90, BEHIND_BACK),
        lv.stand("ghost.png", E1, "ghost by the tree", 640, 400, 0.8, "None", STREET, fade=1, borders=(0.0, 1.0)),
        rise(front[2], "skeleton.png", E1, "leaning stone", 0.58, 110, BEHIND_FRONT, "FlapRight", twist=0.2),
        rise(mounds[1], "zombie.png", E0, "open grave", 0.7, 150, BEHIND_FRONT),
        lv.stand("girl_lantern.png", F0, "girl with lantern", 760, 520, 0.75, "SlideLeft", STREET),
        lv.stand("skeleton.png", E1, "skeleton on the path", 880, 540, 0.8, "FlapBottom", STREET),
    ]
    east = [
        rise(back[3], "vampire.png", E2, "cross east", 0.75, 70, BEHIND_BACK),
        rise(back[4], "skeleton.png", E1, "back grave east", 0.5, 96, BEHIND_BACK, "SlideLeft"),
        in_door(lv, crypt2, "skeleton.png", E1, "rest door", 0.5, "FlapBottom"),
        behind(lv, 210, 1230, "vampire.png", E2, "rest roof", 0.7, BEHIND_ROOF, 60, bonus=40),
        rise(front[3], "zombie.png", E0, "front grave east", 0.62, 110, BEHIND_FRONT),
        rise(front[4], "gravedigger.png", F0, "digger at the cross", 0.55, 120, BEHIND_FRONT, "SlideLeft"),
        lv.stand("ghost.png", E1, "ghost over the graves", 1100, 330, 0.7, "None", STREET, fade=1, rotate=4000),
    ]
    far_east = [
        rise(back[5], "zombie.png", E0, "last back grave", 0.5, 90, BEHIND_BACK),
        rise(front[5], "skeleton.png", E1, "last front grave", 0.6, 110, BEHIND_FRONT, "FlapTop"),
        rise(mounds[2], "zombie.png", E0, "last open grave", 0.7, 150, BEHIND_FRONT, "FlapBottom"),
        lv.stand("ghost.png", E1, "ghost by the old tree", 1480, 360, 0.8, "None", STREET, fade=1, flip=(1, 0)),
        lv.stand("girl_lantern.png", F0, "girl at the tree", 1560, 540, 0.75, "FlapRight", STREET, flip=(1, 0)),
    ]
    bats = lv.add("bat.png", E3, "bat swarm", -80, 120, 1.2, "None", 0, rotate=-1,
                  path=[(300, 200), (700, 90), (1000, 180), (1680, 80)])
    bat2 = lv.add("bat.png", E3, "bat", 1680, 200, 1.0, "None", 0, rotate=-1, flip=(1, 0),
                  path=[(1200, 140), (800, 220), (-80, 100)])
    priest = lv.add("priest.png", F1, "priest on his round", -120, 346, 0.85, "None", STREET - 10,
                    path=[(700, 346)])
    west.append(bats)
    east.append(bat2)
    middle.append(priest)

    lv.stand("pumpkin.png", GAG, "pumpkin on a stone", back[2].cx, back[2].y0 + 6, 0.5, "None", BACK_ROW + 4)
    lv.stand("owl.png", GAG, "owl in the tree", 700, 250, 0.6, "None", MIDDLE + 10)
    lv.add("spider.png", GAGP, "spider", 1450, 200, 1.0, "None", MIDDLE + 10, path=[(1450, 330)])
    rise(front[0], "bonus_chest.png", B0, "chest at the first grave", 0.8, 40, BEHIND_FRONT)
    rise(back[3], "bonus_chest.png", B0, "chest at the cross", 0.6, 30, BEHIND_BACK, "FlapBottom")
    rise(front[5], "bonus_chest.png", B0, "chest at the last grave", 0.8, 40, BEHIND_FRONT, "SlideLeft")
    lv.add("wisp.png", B1, "wisp", 300, 460, 0.9, "None", STREET, fade=1, path=[(420, 300), (600, 360), (760, 200)])
    lv.add("wisp.png", B1, "wisp east", 1300, 470, 0.9, "None", STREET, path=[(1200, 320), (1000, 380)])

    for name, g in (("Crypt", west), ("Old tree", middle), ("Rest", east), ("East graves", far_east)):
        lv.group(name, g)
    lv.group("Night of the dead", west + middle, ("HitEmAll", "HitEmHard"))
    lv.group("Graves east", east + far_east, ("HitEmAll",))
    duel1 = lv.stand("skeleton.png", E1, "duel at the gate", 560, 596, 1.0, "FlapBottom", STREET + 40)
    duel2 = lv.stand("vampire.png", E2, "duel by moonlight", 1180, 596, 1.8, "FlapBottom", STREET + 40)
    lv.group("Duel at the gate", [duel1], ("Duel",))
    lv.group("Duel by moonlight", [duel2], ("Duel",))
    lv.group("Roof watch", [west[1], east[3], east[0], east[5], middle[5]], ("SniperTime",))
    enemies = [i for g in (west, middle, east, far_east) for i in g if lv.billboards[i].type in (E0, E1, E2)]
    lv.group("Armageddon", enemies, ("Armageddon",))
    return lv, pic, depth, h.background(W)


def horror2(pictures):
    W, base = 1300, 450
    lv = Level("horror2", "Crooked Chapel", "Horror", W, "horror.ogg", pictures)
    sc = Scene(W)
    pen = sc.pen()
    h.ground(pen, W, base)
    h.fence(pen, 0, 420, base, 80, depth=WALL)
    h.fence(pen, 880, W, base, 80, depth=WALL)
    tower, bell, wins, door = h.chapel(pen, 450, 850, 200, base)
    h.dead_tree(pen, 200, base + 40, 320)
    h.dead_tree(pen, 1130, base + 20, 280)
    h.lamp(pen, 400, base + 40)
    h.lamp(pen, 900, base + 40)
    back = [h.tombstone(pen, x, base + 30, 60, 80, k, BACK_ROW) for x, k in ((60, 2), (330, 0), (960, 1), (1240, 0))]
    hedges = [h.hedge(pen, 20, 300, 590, 110), h.hedge(pen, 1000, 1280, 590, 100)]
    front = [h.tombstone(pen, x, 580, wd, ht, k) for x, wd, ht, k in ((400, 100, 140, 0), (650, 120, 110, 2),
                                                                     (900, 96, 150, 1))]
    h.pumpkin_pile(pen, 560, 598)
    h.pumpkin_pile(pen, 760, 600)
    pic, depth = sc.results()

    def rise(stone, image, kind, name, scale, rise, layer, move="SlideBottom", **kw):
        return behind(lv, stone.y0, stone.cx, image, kind, name, scale, layer, rise, move, **kw)

    left = [
        rise(back[0], "zombie.png", E0, "stone by the fence", 0.5, 90, BEHIND_BACK),
        rise(back[1], "skeleton.png", E1, "stone by the lamp", 0.5, 96, BEHIND_BACK, "FlapLeft"),
        behind(lv, hedges[0].y0, 90, "zombie.png", E0, "hedge left", 0.6, BEHIND_FRONT, 110),
        behind(lv, hedges[0].y0, 230, "skeleton.png", E1, "hedge right", 0.6, BEHIND_FRONT, 110, "SlideRight"),
        lv.stand("ghost.png", E1, "ghost in the branches", 200, 300, 0.7, "None", BEHIND_MIDDLE + 30, fade=1),
        lv.stand("gravedigger.png", F0, "digger by the tree", 330, 560, 0.8, "FlapRight", STREET),
    ]
    church = [
        in_window(lv, bell, "vampire.png", E2, "bell tower", 0.9, "SlideBottom"),
        in_window(lv, wins[0], "skeleton.png", E1, "window left", 0.4),
        in_window(lv, wins[1], "girl_lantern.png", F0, "window right", 0.4, "FlapTop"),
        in_door(lv, door, "priest.png", F0, "chapel door", 0.5, "SlideRight"),
        in_door(lv, Rect(door.x0 - 10, door.y0, door.x1 + 10, door.y1), "zombie.png", E0, "in the door", 0.48,
                "FlapBottom"),
        rise(front[0], "zombie.png", E0, "stone at the gate", 0.62, 110, BEHIND_FRONT),
        rise(front[1], "skeleton.png", E1, "leaning stone", 0.6, 100, BEHIND_FRONT, "FlapLeft", twist=-0.2),
        behind(lv, 260, 560, "vampire.png", E2, "on the roof", 0.6, BEHIND_ROOF, 50),
    ]
    right = [
        rise(back[2], "vampire.png", E2, "cross by the fence", 0.7, 70, BEHIND_BACK),
        rise(back[3], "zombie.png", E0, "last stone", 0.5, 90, BEHIND_BACK, "SlideLeft"),
        rise(front[2], "skeleton.png", E1, "front cross", 0.6, 110, BEHIND_FRONT, "FlapBottom"),
        behind(lv, hedges[1].y0, 1060, "zombie.png", E0, "hedge east", 0.6, BEHIND_FRONT, 110),
        behind(lv, hedges[1].y0, 1200, "girl_lantern.png", F0, "girl behind the hedge", 0.6, BEHIND_FRONT, 100,
               "SlideLeft"),
        lv.stand("ghost.png", E1, "ghost by the fence", 1040, 380, 0.75, "None", STREET, fade=1, borders=(0.0, 1.0)),
        lv.stand("skeleton.png", E1, "skeleton on the path", 880, 580, 0.85, "FlapRight", STREET, flip=(1, 0)),
    ]
    bats = lv.add("bat.png", E3, "bats over the chapel", 650, -40, 1.2, "None", 0, rotate=-1,
                  path=[(500, 120), (760, 160), (900, -40)])
    priest = lv.add("priest.png", F1, "priest leaving", 1320, 350, 0.85, "None", STREET - 10, flip=(1, 0),
                    path=[(700, 350)])
    church.append(bats)
    right.append(priest)
    lv.stand("owl.png", GAG, "owl on the bell tower", tower.cx, tower.y0 + 2, 0.5, "None", WALL + 4)
    lv.stand("pumpkin.png", GAG, "pumpkin by the hedge", 300, 480, 0.5, "None", BEHIND_FRONT + 30)
    lv.add("spider.png", GAGP, "spider from the tree", 1120, 190, 1.0, "None", MIDDLE + 10, path=[(1120, 320)])
    rise(front[1], "bonus_chest.png", B0, "chest at the stone", 0.8, 40, BEHIND_FRONT)
    behind(lv, hedges[0].y0, 160, "bonus_chest.png", B0, "chest behind the hedge", 0.7, BEHIND_FRONT, 36, "FlapTop")
    behind(lv, hedges[1].y0, 1130, "bonus_chest.png", B0, "chest behind the east hedge", 0.7, BEHIND_FRONT, 36)
    lv.add("wisp.png", B1, "wisp over the graves", 100, 440, 0.9, "None", STREET, fade=1,
           path=[(300, 300), (500, 360), (700, 240)])
    lv.add("wisp.png", B1, "wisp east", 1250, 450, 0.9, "None", STREET, path=[(1000, 300), (800, 380)])

    lv.group("Tree", left)
    lv.group("Chapel", church)
    lv.group("East graves", right)
    lv.group("Chapel siege", church + right, ("HitEmAll", "HitEmHard", "Normal"))
    lv.group("West siege", left + church[:3], ("HitEmAll",))
    duel1 = lv.stand("skeleton.png", E1, "duel at the door", 650, 596, 1.0, "FlapBottom", STREET + 40)
    duel2 = lv.stand("zombie.png", E0, "duel at the hedge", 1100, 600, 1.0, "FlapBottom", STREET + 60)
    lv.group("Duel at the door", [duel1], ("Duel",))
    lv.group("Duel at the hedge", [duel2], ("Duel",))
    lv.group("Bell snipers", [church[0], church[7], right[0], church[2], church[3]], ("SniperTime",))
    enemies = [i for g in (left, church, right) for i in g if lv.billboards[i].type in (E0, E1, E2)]
    lv.group("Armageddon", enemies, ("Armageddon",))
    return lv, pic, depth, h.background(W, 1)
