"""The two western levels."""
from . import western as w
from .level import Level
from .scene import Scene
from .spots import (BEHIND_FRONT, BEHIND_MIDDLE, BEHIND_ROOF, FAR, IN_WINDOW, ON_BALCONY, PORCH, STREET, Rect,
                    behind, in_door, in_window)

E0, E1, E2, E3 = "EnemyEasy", "EnemyNormal", "EnemyHard", "EnemyPath"
F0, F1, GAG, GAGP, B0, B1 = "FriendHard", "FriendPath", "Gag", "GagPath", "BonusHard", "BonusPath"


def western1(pictures):
    W, base = 2000, 440
    lv = Level("western1", "Dusty Gulch", "Western", W, "western.ogg", pictures)
    sc = Scene(W)
    pen = sc.pen()

    # Ground between and in front of the buildings.
    pen.at(FAR).rect((0, 418, W, 470), "#e8c088")
    w.street(pen, W, 462)

    # General store.
    w.building(pen, 40, 330, 160, base, "#c98b4e", "#7a4a2a", "GENERAL STORE")
    gs_up = [Rect(80, 230, 140, 300), Rect(230, 230, 290, 300)]
    gs_low = [Rect(62, 350, 132, 410), Rect(240, 350, 310, 410)]
    gs_door = Rect(158, 336, 212, base)
    for r in gs_up:
        w.window(pen, r, shutters="#5a8a4a")
    for r in gs_low:
        w.window(pen, r)
    w.door(pen, gs_door)
    w.awning(pen, 40, 330, 312, base)
    # Saloon.
    w.building(pen, 380, 760, 110, base, "#b5573a", "#f2d27a", "SALOON", "#6a1a10")
    sa_up = [Rect(420, 172, 476, 246), Rect(542, 172, 598, 246), Rect(664, 172, 720, 246)]
    sa_low = [Rect(410, 350, 480, 410), Rect(660, 350, 730, 410)]
    sa_door = Rect(540, 334, 600, base)
    for r in sa_up:
        w.window(pen, r, "#f2d27a")
    for r in sa_low:
        w.window(pen, r, "#f2d27a")
    w.door(pen, sa_door, "#f2d27a", swing="#8a4a2a")
    w.balcony(pen, 380, 760, 262)
    for x in (372, 768):
        pen.at(PORCH).rect((x - 5, 306, x + 5, base), "#a8764a", "#1d1410", 2.5)
    # Bank.
    w.building(pen, 810, 1060, 190, base, "#d8d0bc", "#5a6a7a", "BANK", "#2a3a5a", step=False)
    bk_win = [Rect(840, 270, 890, 370), Rect(980, 270, 1030, 370)]
    bk_door = Rect(908, 336, 962, base)
    for r in bk_win:
        w.window(pen, r, "#5a6a7a")
    w.door(pen, bk_door, "#5a6a7a")
    # Water tower.
    w.water_tower(pen, 1100, 1240, 170, base)
    # Sheriff's office.
    w.building(pen, 1280, 1540, 200, base, "#9a8a6a", "#3a4a6a", "SHERIFF", "#2a3a6a")
    sh_win = Rect(1310, 300, 1380, 380)
    sh_door = Rect(1440, 336, 1494, base)
    w.window(pen, sh_win, "#3a4a6a")
    for x in range(1318, 1380, 14):
        pen.at(40).line([(x, 300), (x, 380)], "#3a3a3a", 4)
    w.door(pen, sh_door, "#3a4a6a")
    w.awning(pen, 1280, 1540, 288, base, "#6a5a4a")
    # Hotel.
    w.building(pen, 1590, 1960, 140, base, "#7a9ab8", "#f4ead2", "HOTEL", "#1a3a5a")
    ho_up = [Rect(1625, 200, 1681, 270), Rect(1747, 200, 1803, 270), Rect(1869, 200, 1925, 270)]
    ho_low = [Rect(1630, 350, 1700, 410), Rect(1856, 350, 1926, 410)]
    ho_door = Rect(1750, 336, 1806, base)
    for r in ho_up:
        w.window(pen, r, shutters="#c0504a")
    for r in ho_low:
        w.window(pen, r)
    w.door(pen, ho_door)
    w.awning(pen, 1590, 1960, 300, base, "#5a6a8a")
    for x0, x1 in ((40, 330), (380, 760), (810, 1060), (1280, 1540), (1590, 1960)):
        w.boardwalk(pen, x0, x1, base)

    # Props on the street, nearest last.
    w.hitching_rail(pen, 420, 520, 520)
    tr = w.trough(pen, 640, 530)
    b1 = w.barrel(pen, 282, 560)
    w.barrel(pen, 330, 566)
    wg = w.wagon(pen, 1000, 592)
    c1 = w.crate(pen, 1390, 576, 70)
    w.crate(pen, 1405, 506, 56)
    w.cactus(pen, 1560, 596, 0.9)
    b2 = w.barrel(pen, 1880, 574)
    w.barrel(pen, 1930, 580, 0.9)
    pic, depth = sc.results()

    # Billboards, scene by scene.
    store = [
        in_window(lv, gs_up[0], "outlaw_big.png", E0, "store window left", 0.42),
        in_window(lv, gs_up[1], "lady.png", F0, "store window right", 0.42, "FlapTop"),
        in_door(lv, gs_door, "outlaw.png", E1, "store door", 0.4, "SlideLeft"),
        in_window(lv, gs_low[0], "gunslinger.png", E2, "shop window left", 0.8, "SlideTop"),
        in_window(lv, gs_low[1], "sheriff.png", F0, "shop window right", 0.38, "SlideRight"),
        behind(lv, 160, 110, "gunslinger.png", E2, "store roof", 0.7, BEHIND_ROOF, 60),
        behind(lv, b1.y0, 300, "outlaw_big.png", E0, "behind the barrels", 0.55, BEHIND_FRONT, 70,
               borders=(0.0, 0.8)),
        lv.stand("outlaw.png", E1, "store street", 120, 560, 0.9, "FlapLeft", STREET, twist=0.2),
    ]
    saloon = [
        in_window(lv, sa_up[0], "outlaw.png", E1, "saloon window 1", 0.42),
        in_window(lv, sa_up[1], "lady.png", F0, "saloon window 2", 0.42),
        in_window(lv, sa_up[2], "outlaw_big.png", E0, "saloon window 3", 0.42, "FlapRight"),
        behind(lv, 254, 500, "outlaw_big.png", E0, "balcony left", 0.5, ON_BALCONY, 80, "SlideBottom"),
        behind(lv, 254, 640, "gunslinger.png", E2, "balcony right", 0.9, ON_BALCONY, 70, "FlapBottom",
               twist=-0.25),
        in_door(lv, sa_door, "outlaw.png", E1, "swing door", 0.44, "SlideRight"),
        in_window(lv, sa_low[0], "outlaw_big.png", E0, "saloon low left", 0.38, "SlideTop"),
        in_window(lv, sa_low[1], "sheriff.png", F0, "saloon low right", 0.38, "FlapBottom", flip=(1, 0)),
        behind(lv, 464, 470, "outlaw.png", E1, "behind the rail", 0.7, BEHIND_MIDDLE, 120, bonus=20),
        behind(lv, tr.y0, 700, "outlaw_big.png", E0, "behind the trough", 0.6, BEHIND_MIDDLE, 90,
               borders=(0.0, 0.7)),
        lv.stand("outlaw.png", E1, "saloon street", 590, 585, 0.95, "FlapRight", STREET, flip=(1, 0)),
        lv.stand("lady.png", F0, "lady on the street", 760, 580, 0.9, "SlideLeft", STREET),
    ]
    bank = [
        in_window(lv, bk_win[0], "outlaw.png", E1, "bank window left", 0.4, "SlideBottom"),
        in_window(lv, bk_win[1], "outlaw_big.png", E0, "bank window right", 0.4, "FlapLeft"),
        in_door(lv, bk_door, "outlaw.png", E1, "bank door", 0.42, "SlideRight", flip=(1, 0)),
        behind(lv, 190, 935, "gunslinger.png", E2, "bank roof", 0.7, BEHIND_ROOF, 60, bonus=50),
        behind(lv, wg.y0 + 30, 1060, "outlaw_big.png", E0, "behind the wagon", 0.6, BEHIND_FRONT, 60),
        behind(lv, wg.y0 + 30, 1150, "sheriff.png", F0, "sheriff at the wagon", 0.55, BEHIND_FRONT, 60),
        lv.stand("outlaw.png", E1, "bank street", 900, 570, 0.9, "FlapBottom", STREET, borders=(0.5, 1.0)),
    ]
    jail = [
        in_window(lv, sh_win, "outlaw_big.png", E0, "jail window", 0.42, "SlideLeft"),
        in_door(lv, sh_door, "sheriff.png", F0, "sheriff's door", 0.42, "SlideLeft"),
        behind(lv, 200, 1410, "gunslinger.png", E2, "jail roof", 0.7, BEHIND_ROOF, 60),
        behind(lv, 450, 1425, "outlaw.png", E1, "behind the crates", 0.6, BEHIND_FRONT, 60),
        lv.stand("outlaw_big.png", E0, "jail street", 1300, 575, 0.95, "FlapLeft", STREET),
        lv.stand("outlaw.png", E1, "under the tower", 1170, 540, 0.8, "FlapBottom", STREET,
                 borders=(0.0, 0.85), twist=0.15),
    ]
    hotel = [
        in_window(lv, ho_up[0], "outlaw.png", E1, "hotel window 1", 0.42),
        in_window(lv, ho_up[1], "outlaw_big.png", E0, "hotel window 2", 0.42, "FlapTop"),
        in_window(lv, ho_up[2], "lady.png", F0, "hotel window 3", 0.42),
        in_door(lv, ho_door, "outlaw.png", E1, "hotel door", 0.42, "SlideLeft"),
        in_window(lv, ho_low[0], "gunslinger.png", E2, "hotel low left", 0.8, "SlideRight"),
        in_window(lv, ho_low[1], "outlaw_big.png", E0, "hotel low right", 0.38, "SlideTop"),
        behind(lv, 140, 1680, "gunslinger.png", E2, "hotel roof", 0.7, BEHIND_ROOF, 62),
        behind(lv, b2.y0, 1900, "outlaw.png", E1, "behind the hotel barrels", 0.55, BEHIND_FRONT, 70),
        lv.stand("outlaw_big.png", E0, "hotel street", 1700, 585, 1.0, "FlapRight", STREET, twist=-0.2),
    ]

    # Riders, the mail coach and the vultures travel.
    rider = lv.add("rider.png", E3, "rider", -220, 372, 0.8, "None", STREET + 10, path=[(640, 372)])
    coach = lv.add("stagecoach.png", F1, "mail coach", 2010, 462, 1.0, "None", STREET + 5, flip=(1, 0),
                   path=[(1300, 462)])
    vult1 = lv.add("vulture.png", E3, "vulture east", 2020, 60, 0.9, "None", 0, path=[(1500, 110), (1200, 70)])
    vult2 = lv.add("vulture.png", E3, "vulture west", -140, 90, 0.9, "None", 0, flip=(1, 0),
                   path=[(300, 60), (560, 120)])
    saloon.append(rider)
    jail.append(coach)
    hotel.append(vult1)
    store.append(vult2)

    # Hidden gags and the bonus carriers (never in groups; the game finds them itself).
    lv.stand("cat.png", GAG, "cat on the porch roof", 1640, 300, 0.6, "None", PORCH + 10)
    lv.add("tumbleweed.png", GAGP, "tumbleweed", 1240, 520, 0.9, "None", STREET + 20, rotate=900,
           path=[(1960, 530)])
    behind(lv, b1.y0, 340, "bonus_crate.png", B0, "crate behind the barrels", 0.8, BEHIND_FRONT, 40, "FlapBottom")
    behind(lv, 254, 570, "bonus_crate.png", B0, "crate on the balcony", 0.7, ON_BALCONY, 40, "SlideBottom")
    behind(lv, c1.y0 - 56, 1460, "bonus_crate.png", B0, "crate on the crates", 0.7, BEHIND_FRONT, 40, "FlapLeft")
    lv.add("bonus_balloon.png", B1, "balloon", 1000, 430, 0.9, "None", 0, path=[(1080, 200), (1300, -130)])
    lv.add("bonus_balloon.png", B1, "balloon east", 1760, 430, 0.9, "None", 0, path=[(1700, 150), (1600, -130)])

    lv.group("General store", store)
    lv.group("Saloon", saloon)
    lv.group("Bank", bank)
    lv.group("Sheriff", jail)
    lv.group("Hotel", hotel)
    # Challenge scenes.
    lv.group("Saloon shootout", saloon, ("HitEmAll", "HitEmHard"))
    lv.group("Hotel shootout", hotel, ("HitEmAll",))
    lv.group("Bank robbery", bank + jail, ("HitEmHard",))
    duel1 = lv.stand("outlaw.png", E1, "duel at noon", 700, 590, 1.05, "FlapBottom", STREET + 20)
    duel2 = lv.stand("gunslinger.png", E2, "duel at the tower", 1250, 590, 1.9, "FlapBottom", STREET + 20)
    lv.group("Duel at noon", [duel1], ("Duel",))
    lv.group("Duel at the tower", [duel2], ("Duel",))
    lv.group("Rooftop snipers", [store[5], bank[3], jail[2], hotel[6], store[1], hotel[2], saloon[1]],
             ("SniperTime",))
    enemies = [i for g in (store, saloon, bank, jail, hotel) for i in g
               if lv.billboards[i].type in (E0, E1, E2)]
    lv.group("Armageddon", enemies, ("Armageddon",))
    return lv, pic, depth, w.background(W)


def western2(pictures):
    W, base = 2400, 452
    lv = Level("western2", "Rattlesnake Pass", "Western", W, "western.ogg", pictures)
    sc = Scene(W)
    pen = sc.pen()
    pen.at(FAR).rect((0, 430, W, 600), "#d8a070")
    for i in range(0, W, 140):
        pen.at(None).ellipse((i + 30, 520 + (i * 11) % 50, i + 70, 528 + (i * 11) % 50), "#c48a5a")
    w.rails(pen, 0, W, base + 8)

    # The left canyon wall with the mine.
    left_cliff = w.cliff(pen, -20, 380, 110, base + 10)
    mine = w.mine(pen, 230, base + 2)
    # The depot.
    w.building(pen, 430, 760, 200, base, "#c9a06a", "#6a3a2a", "RATTLESNAKE", "#6a1a10")
    dp_win = [Rect(470, 300, 530, 380), Rect(660, 300, 720, 380)]
    dp_door = Rect(568, 336, 622, base)
    for r in dp_win:
        w.window(pen, r, shutters="#5a7a9a")
    w.door(pen, dp_door)
    w.awning(pen, 430, 760, 264, base, "#7a5a3a")
    w.boardwalk(pen, 430, 760, base)
    # The train: locomotive and two cars.
    cab = w.locomotive(pen, 880, base + 6)
    car1 = w.railcar(pen, 1150, base + 6)
    car2 = w.railcar(pen, 1430, base + 6, colour="#3a5a3a")
    # Water tower and the right canyon wall.
    w.water_tower(pen, 1760, 1880, 190, base)
    right_cliff = w.cliff(pen, 1960, W + 20, 150, base + 10, colour="#b4553a")
    # Foreground rocks and cacti.
    r1 = w.rock(pen, 120, 588, 200, 110, 200, seed=1)
    r2 = w.rock(pen, 640, 596, 170, 96, 200, seed=2)
    r3 = w.rock(pen, 1300, 592, 230, 120, 200, seed=3)
    r4 = w.rock(pen, 1720, 590, 180, 90, 200, "#a8603e", seed=4)
    r5 = w.rock(pen, 2200, 592, 240, 130, 200, seed=5)
    w.cactus(pen, 880, 590, 1.0)
    w.cactus(pen, 2020, 596, 0.8)
    pic, depth = sc.results()

    mine_grp = [
        in_door(lv, mine, "outlaw.png", E1, "mine entrance", 0.5, "SlideRight"),
        in_door(lv, Rect(mine.x0 + 60, mine.y0, mine.x1, mine.y1), "outlaw_big.png", E0, "deep in the mine", 0.42,
                "FlapBottom"),
        behind(lv, w.edge_y(left_cliff, 190), 190, "gunslinger.png", E2, "on the cliff", 0.6, BEHIND_ROOF, 56),
        behind(lv, r1.y0, 90, "outlaw_big.png", E0, "behind the big rock", 0.6, BEHIND_FRONT, 80),
        behind(lv, r1.y0 + 10, 180, "sheriff.png", F0, "sheriff at the rock", 0.5, BEHIND_FRONT, 70, "SlideRight"),
        lv.stand("outlaw.png", E1, "canyon floor", 330, 540, 0.75, "FlapRight", STREET),
    ]
    depot = [
        in_window(lv, dp_win[0], "lady.png", F0, "depot window left", 0.42),
        in_window(lv, dp_win[1], "outlaw.png", E1, "depot window right", 0.42, "SlideLeft"),
        in_door(lv, dp_door, "outlaw_big.png", E0, "depot door", 0.42, "FlapLeft"),
        behind(lv, 200, 540, "gunslinger.png", E2, "depot roof", 0.7, BEHIND_ROOF, 60),
        behind(lv, r2.y0, 640, "outlaw.png", E1, "behind the depot rock", 0.55, BEHIND_FRONT, 70, bonus=30),
        lv.stand("outlaw_big.png", E0, "platform", 790, 560, 0.85, "FlapBottom", STREET, twist=0.3),
    ]
    engine = [
        lv.stand("outlaw_big.png", E0, "engine cab", cab.cx, cab.y0 + 4 + 230 * 0.36, 0.36, "SlideRight",
                 BEHIND_MIDDLE),
        behind(lv, base - 170 + 6, 1020, "outlaw.png", E1, "behind the boiler", 0.55, BEHIND_MIDDLE, 60),
        lv.stand("gunslinger.png", E2, "on the tender", 1115, base - 164, 0.75, "FlapBottom", STREET),
        behind(lv, r3.y0 + 10, 1240, "outlaw.png", E1, "behind the long rock", 0.6, BEHIND_FRONT, 70),
        behind(lv, r3.y0 + 10, 1360, "lady.png", F0, "lady at the rock", 0.55, BEHIND_FRONT, 60, "SlideLeft"),
    ]
    cars = []
    for i, r in enumerate(car1 + car2):
        image, kind = (("outlaw.png", E1), ("outlaw_big.png", E0), ("lady.png", F0), ("outlaw.png", E1),
                       ("outlaw_big.png", E0), ("sheriff.png", F0), ("outlaw.png", E1), ("outlaw_big.png", E0))[i]
        move = ("SlideLeft", "SlideBottom", "FlapBottom", "SlideRight")[i % 4]
        cars.append(lv.stand(image, kind, "car window %d" % (i + 1), r.cx, r.y0 + 4 + 230 * 0.3, 0.3, move,
                             BEHIND_MIDDLE))
    cars.append(lv.stand("outlaw.png", E1, "on the car roof", 1300, base - 164, 0.6, "FlapBottom", STREET))
    cars.append(lv.stand("outlaw_big.png", E0, "on the green car", 1560, base - 164, 0.6, "FlapRight", STREET,
                         flip=(1, 0)))
    tower = [
        lv.stand("outlaw.png", E1, "under the tower", 1820, 470, 0.6, "FlapBottom", STREET),
        behind(lv, r4.y0, 1700, "outlaw_big.png", E0, "behind the tower rock", 0.55, BEHIND_FRONT, 70),
        behind(lv, r4.y0, 1760, "gunslinger.png", E2, "tower rock right", 0.7, BEHIND_FRONT, 60, "SlideRight"),
        lv.stand("sheriff.png", F0, "sheriff at the tower", 1900, 560, 0.8, "SlideLeft", STREET),
    ]
    canyon = [
        behind(lv, w.edge_y(right_cliff, 2100), 2100, "gunslinger.png", E2, "right cliff", 0.6, BEHIND_ROOF, 56),
        behind(lv, w.edge_y(right_cliff, 2300), 2300, "gunslinger.png", E2, "far cliff", 0.6, BEHIND_ROOF, 56,
               bonus=50),
        behind(lv, r5.y0, 2150, "outlaw.png", E1, "behind the last rock", 0.6, BEHIND_FRONT, 80),
        behind(lv, r5.y0, 2260, "outlaw_big.png", E0, "last rock right", 0.6, BEHIND_FRONT, 70, "SlideRight"),
        lv.stand("lady.png", F0, "lady in the canyon", 2040, 550, 0.7, "FlapBottom", STREET),
        lv.stand("outlaw.png", E1, "canyon exit", 1990, 560, 0.8, "FlapTop", STREET, borders=(0.0, 0.9)),
    ]
    rider1 = lv.add("rider.png", E3, "rider on the tracks", -230, 300, 0.7, "None", STREET + 10,
                    path=[(760, 300)])
    rider2 = lv.add("rider.png", E3, "rider at the canyon", 2420, 310, 0.7, "None", STREET + 10, flip=(1, 0),
                    path=[(1700, 310)])
    coach = lv.add("stagecoach.png", F1, "coach in the canyon", -260, 470, 0.9, "None", STREET + 20,
                   path=[(500, 470)])
    vult = lv.add("vulture.png", E3, "vulture", 900, -70, 1.0, "None", 0, path=[(1100, 60), (1500, 40), (1700, -70)])
    mine_grp.append(coach)
    depot.append(rider1)
    canyon.append(rider2)
    engine.append(vult)

    lv.stand("cat.png", GAG, "cat on the depot roof", 720, 200, 0.5, "None", BEHIND_ROOF)
    lv.add("tumbleweed.png", GAGP, "tumbleweed", -80, 530, 1.0, "None", STREET + 30, rotate=-1, path=[(800, 540)])
    behind(lv, r2.y0, 690, "bonus_crate.png", B0, "crate at the depot rock", 0.8, BEHIND_FRONT, 40)
    lv.stand("bonus_crate.png", B0, "crate on the car", 1450, base - 164, 0.7, "SlideTop", STREET)
    behind(lv, r5.y0, 2200, "bonus_crate.png", B0, "crate in the canyon", 0.8, BEHIND_FRONT, 40, "FlapRight")
    lv.add("bonus_balloon.png", B1, "balloon", 300, 440, 1.0, "None", 0, path=[(400, 100), (600, -140)])
    lv.add("bonus_balloon.png", B1, "balloon east", 1900, 440, 1.0, "None", 0, path=[(2000, 150), (2200, -140)])

    for name, g in (("Mine", mine_grp), ("Depot", depot), ("Engine", engine), ("Cars", cars), ("Tower", tower),
                    ("Canyon", canyon)):
        lv.group(name, g)
    lv.group("Train robbery", engine + cars, ("HitEmAll", "HitEmHard"))
    lv.group("Depot shootout", mine_grp + depot, ("HitEmAll",))
    duel1 = lv.stand("outlaw_big.png", E0, "duel on the tracks", 1100, 590, 1.0, "FlapBottom", STREET + 40)
    duel2 = lv.stand("outlaw.png", E1, "duel at the canyon", 2000, 590, 1.0, "FlapBottom", STREET + 40)
    lv.group("Duel on the tracks", [duel1], ("Duel",))
    lv.group("Duel at the canyon", [duel2], ("Duel",))
    lv.group("Cliff snipers", [mine_grp[2], canyon[0], canyon[1], depot[3], canyon[4], depot[0]], ("SniperTime",))
    lv.group("Canyon snipers", [canyon[0], canyon[1], canyon[4], tower[3]], ("SniperTime", "Normal"))
    enemies = [i for g in (mine_grp, depot, engine, cars, tower, canyon) for i in g
               if lv.billboards[i].type in (E0, E1, E2)]
    lv.group("Armageddon", enemies, ("Armageddon",))
    return lv, pic, depth, w.background(W, dusk=True)
