"""The two science-fiction levels."""
from . import scifi as s
from .level import Level
from .scene import Scene
from .spots import (BEHIND_FRONT, BEHIND_MIDDLE, BEHIND_ROOF, FAR, IN_WINDOW, MIDDLE, ON_BALCONY, PORCH, STREET,
                    WALL, Rect, behind, in_door, in_window)

E0, E1, E2, E3 = "EnemyEasy", "EnemyNormal", "EnemyHard", "EnemyPath"
F0, F1, GAG, GAGP, B0, B1 = "FriendHard", "FriendPath", "Gag", "GagPath", "BonusHard", "BonusPath"


def scifi1(pictures):
    W, deck = 1800, 470
    lv = Level("scifi1", "Orbital Hangar", "ScienceFiction", W, "scifi.ogg", pictures)
    sc = Scene(W)
    pen = sc.pen()
    s.wall(pen, 0, W, 0, deck)
    windows = [Rect(60, 40, 380, 170), Rect(700, 40, 1100, 170), Rect(1400, 40, 1740, 170)]
    for r in windows:
        s.space_window(pen, r)
    s.pipes(pen, 0, W, 200)
    hatches = [Rect(120, 330, 200, deck), Rect(560, 330, 640, deck), Rect(1220, 330, 1300, deck),
               Rect(1620, 330, 1700, deck)]
    for r in hatches:
        s.hatch(pen, r)
    vents = [Rect(300, 280, 360, 330), Rect(1000, 280, 1060, 330), Rect(1480, 280, 1540, 330)]
    for r in vents:
        s.hatch(pen, r, stripe=False, colour="#4a5262")
    s.catwalk(pen, 420, 1180, 150)
    s.floor(pen, W, deck)
    cockpit = s.shuttle(pen, 700, deck + 70)
    consoles = [s.console(pen, 240, deck + 40), s.console(pen, 1320, deck + 46, 160)]
    crates = [s.crate(pen, 40, 590, 130, 110, label="CARGO"), s.crate(pen, 480, 596, 110, 90),
              s.crate(pen, 1140, 592, 150, 120, "#7a6a56", label="FRAGILE"), s.crate(pen, 1560, 596, 120, 100),
              s.crate(pen, 1590, 496, 80, 70, "#56707a")]
    pic, depth = sc.results()

    west = [
        in_door(lv, hatches[0], "alien.png", E1, "west hatch", 0.42, "SlideRight"),
        in_door(lv, vents[0], "droid.png", E2, "west vent", 0.42, "SlideTop"),
        behind(lv, crates[0].y0, 100, "blob.png", E0, "blob behind cargo", 0.7, BEHIND_FRONT, 60),
        behind(lv, consoles[0].y0, 310, "alien.png", E1, "at the console", 0.5, BEHIND_MIDDLE, 80),
        lv.add("saucer.png", E3, "saucer outside", -140, 60, 1.0, "None", 0, path=[(420, 100)]),
        in_door(lv, hatches[1], "scientist.png", F0, "scientist in the hatch", 0.42, "SlideLeft"),
        lv.stand("alien.png", E1, "alien on the deck", 420, 560, 0.8, "FlapBottom", STREET),
    ]
    shuttle = [
        lv.stand("droid.png", E2, "in the cockpit", cockpit.cx, cockpit.y0 + 4 + 120 * 0.4, 0.4, "SlideLeft",
                 BEHIND_MIDDLE),
        behind(lv, 150, 560, "alien.png", E1, "catwalk left", 0.42, ON_BALCONY, 70),
        behind(lv, 150, 760, "astronaut.png", F0, "astronaut on the catwalk", 0.42, ON_BALCONY, 70, "FlapBottom"),
        behind(lv, 150, 960, "blob.png", E0, "catwalk blob", 0.55, ON_BALCONY, 60, "FlapTop"),
        behind(lv, 150, 1120, "droid.png", E2, "catwalk right", 0.7, ON_BALCONY, 64, "SlideLeft", bonus=30),
        behind(lv, crates[1].y0, 535, "alien.png", E1, "behind the small crate", 0.5, BEHIND_FRONT, 80),
        lv.stand("blob.png", E0, "blob under the wing", 880, 530, 0.7, "SlideRight", BEHIND_MIDDLE + 30),
        lv.add("saucer.png", E3, "saucer at the big window", 1120, 60, 1.0, "None", 0, path=[(680, 110)]),
        lv.add("repairbot.png", F1, "repair bot", 420, 500, 1.0, "None", STREET, rotate=1500, path=[(1000, 500)]),
    ]
    east = [
        in_door(lv, hatches[2], "alien.png", E1, "east hatch", 0.42, "SlideLeft"),
        in_door(lv, vents[1], "droid.png", E2, "middle vent", 0.42, "SlideBottom"),
        in_door(lv, vents[2], "droid.png", E2, "east vent", 0.42, "FlapBottom"),
        behind(lv, crates[2].y0, 1215, "blob.png", E0, "blob behind fragile", 0.7, BEHIND_FRONT, 60),
        behind(lv, consoles[1].y0, 1400, "scientist.png", F0, "scientist at the console", 0.5, BEHIND_MIDDLE, 90),
        in_door(lv, hatches[3], "astronaut.png", F0, "astronaut in the far hatch", 0.42, "SlideRight"),
        behind(lv, crates[4].y0, 1630, "alien.png", E1, "on the crate stack", 0.5, BEHIND_FRONT, 80, "FlapRight"),
        lv.stand("alien.png", E1, "alien by the hatch", 1500, 570, 0.85, "FlapLeft", STREET, twist=0.25),
        lv.add("saucer.png", E3, "saucer east", 1820, 80, 1.0, "None", 0, flip=(1, 0), path=[(1380, 60)]),
    ]
    lv.stand("duck.png", GAG, "rubber duck on the console", 1360, consoles[1].y0 + 2, 0.9, "None", MIDDLE + 10)
    lv.stand("duck.png", GAG, "duck on the cargo", 160, crates[0].y0 + 2, 0.8, "None", 210)
    lv.add("mug.png", GAGP, "floating mug", 820, 300, 1.0, "None", STREET, rotate=2500, path=[(1020, 260), (1200, 320)])
    behind(lv, crates[3].y0, 1620, "bonus_capsule.png", B0, "capsule behind the crate", 0.8, BEHIND_FRONT, 40)
    behind(lv, crates[0].y0, 60, "bonus_capsule.png", B0, "capsule at the cargo", 0.7, BEHIND_FRONT, 36, "FlapLeft")
    behind(lv, 150, 660, "bonus_capsule.png", B0, "capsule on the catwalk", 0.7, ON_BALCONY, 36, "SlideBottom")
    lv.add("bonus_drone.png", B1, "drone", -60, 260, 1.0, "None", STREET, path=[(500, 230), (900, 300)])
    lv.add("bonus_drone.png", B1, "drone east", 1860, 250, 1.0, "None", STREET, path=[(1300, 230), (1000, 300)])

    lv.group("West deck", west)
    lv.group("Shuttle", shuttle)
    lv.group("East deck", east)
    lv.group("Boarding party", shuttle + east[:4], ("HitEmAll", "HitEmHard"))
    lv.group("Hangar breach", west + shuttle[:5], ("HitEmAll", "Normal"))
    duel1 = lv.stand("alien.png", E1, "duel on the deck", 600, 596, 1.0, "FlapBottom", STREET + 40)
    duel2 = lv.stand("droid.png", E2, "duel by the crates", 1360, 596, 1.9, "FlapBottom", STREET + 40)
    lv.group("Duel on the deck", [duel1], ("Duel",))
    lv.group("Duel by the crates", [duel2], ("Duel",))
    lv.group("Catwalk snipers", [shuttle[4], shuttle[1], shuttle[2], west[1], east[2], east[4]], ("SniperTime",))
    enemies = [i for g in (west, shuttle, east) for i in g if lv.billboards[i].type in (E0, E1, E2)]
    lv.group("Armageddon", enemies, ("Armageddon",))
    return lv, pic, depth, s.background(W, (0.5, 120, 100))


def scifi2(pictures):
    W, deck = 800, 480
    lv = Level("scifi2", "Reactor Core", "ScienceFiction", W, "scifi.ogg", pictures)
    sc = Scene(W)
    pen = sc.pen()
    s.wall(pen, 0, W, 0, deck, "#4e5a6e")
    windows = [Rect(40, 40, 220, 150), Rect(580, 40, 760, 150)]
    for r in windows:
        s.space_window(pen, r)
    s.reactor(pen, 400, 20, deck)
    s.catwalk(pen, 20, 290, 230)
    s.catwalk(pen, 510, 780, 230)
    hatches = [Rect(60, 360, 140, deck), Rect(660, 360, 740, deck)]
    for r in hatches:
        s.hatch(pen, r)
    s.floor(pen, W, deck)
    consoles = [s.console(pen, 170, deck + 40, 150), s.console(pen, 480, deck + 40, 150)]
    crates = [s.crate(pen, 10, 594, 120, 100, label="FUEL"), s.crate(pen, 680, 596, 110, 110, "#7a5a5a", label="CORE")]
    pic, depth = sc.results()

    core = [
        behind(lv, 230, 90, "alien.png", E1, "upper left", 0.42, ON_BALCONY, 70),
        behind(lv, 230, 220, "droid.png", E2, "upper left droid", 0.7, ON_BALCONY, 64, "SlideRight"),
        behind(lv, 230, 580, "scientist.png", F0, "scientist upstairs", 0.42, ON_BALCONY, 70, "FlapBottom"),
        behind(lv, 230, 710, "blob.png", E0, "upper right blob", 0.55, ON_BALCONY, 60),
        in_door(lv, hatches[0], "alien.png", E1, "left hatch", 0.42, "SlideRight"),
        in_door(lv, hatches[1], "droid.png", E2, "right hatch", 0.42, "SlideLeft", flip=(1, 0)),
        behind(lv, consoles[0].y0, 245, "alien.png", E1, "left console", 0.5, BEHIND_MIDDLE, 86),
        behind(lv, consoles[1].y0, 555, "astronaut.png", F0, "astronaut at the console", 0.5, BEHIND_MIDDLE, 86,
               "SlideLeft"),
        behind(lv, crates[0].y0, 70, "blob.png", E0, "blob behind the fuel", 0.7, BEHIND_FRONT, 60),
        behind(lv, crates[1].y0, 735, "alien.png", E1, "behind the core crate", 0.5, BEHIND_FRONT, 80, "FlapLeft"),
        lv.stand("alien.png", E1, "alien at the reactor", 330, 590, 0.9, "FlapRight", STREET),
        lv.stand("blob.png", E0, "blob at the reactor", 470, 590, 0.9, "None", STREET, fade=1),
        lv.add("saucer.png", E3, "saucer at the left window", -140, 70, 1.0, "None", 0, path=[(60, 90)]),
        lv.add("saucer.png", E3, "saucer at the right window", 820, 70, 1.0, "None", 0, flip=(1, 0),
               path=[(600, 90)]),
        lv.add("repairbot.png", F1, "repair bot", -70, 520, 1.0, "None", STREET + 30, rotate=1800,
               path=[(820, 520)]),
    ]
    lv.stand("duck.png", GAG, "duck on the fuel", 100, crates[0].y0 + 2, 0.8, "None", 210)
    lv.add("mug.png", GAGP, "mug drifting past", 820, 330, 1.0, "None", STREET, rotate=2200,
           path=[(500, 280), (-40, 340)])
    behind(lv, crates[1].y0, 700, "bonus_capsule.png", B0, "capsule at the core crate", 0.8, BEHIND_FRONT, 40)
    behind(lv, 230, 150, "bonus_capsule.png", B0, "capsule upstairs", 0.7, ON_BALCONY, 36, "FlapRight")
    lv.add("bonus_drone.png", B1, "drone", -60, 320, 1.0, "None", STREET, path=[(300, 300), (860, 340)])

    lv.group("Reactor", core)
    lv.group("Upper decks", core[:4] + core[12:14], ("Normal", "SniperTime"))
    lv.group("Lower deck", core[4:12] + core[14:], ("Normal", "HitEmAll", "HitEmHard"))
    lv.group("Meltdown", core[:12], ("HitEmAll", "HitEmHard", "Armageddon"))
    duel = lv.stand("droid.png", E2, "duel at the core", 400, 596, 1.9, "FlapBottom", STREET + 40)
    lv.group("Duel at the core", [duel], ("Duel",))
    return lv, pic, depth, s.background(W, (0.16, 110, 60), 1)
