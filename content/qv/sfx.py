"""Sound effects: weapons, targets, the clock's ticks and the launcher's click, all synthesised."""
import os

import numpy as np

from .audio import (RATE, band, cat, env_exp, fade_edges, noise, normalize, place, silence, sweep, t_axis, tone,
                    write_wav)


def _click(seed, length=0.012, lo=1500, hi=9000, level=1.0):
    x = noise(length, seed)
    return band(x, lo, hi) * env_exp(len(x), length / 4, 0.0005) * level


def _shot(seed, length, hi, thump, boom=1.0):
    n = noise(length, seed)
    crack = band(n, 150, hi) * env_exp(len(n), length / 6, 0.001)
    t = t_axis(length)
    body = np.sin(2 * np.pi * thump * t * (1 - 0.4 * t / length)) * env_exp(len(t), length / 5, 0.002)
    tail = band(noise(length, seed + 1), 80, 900) * env_exp(len(n), length / 2.5, 0.01) * 0.4
    return normalize(crack + boom * body * 0.9 + tail)


def _ratchet(seed, clicks, spacing, rising=True):
    out = silence(clicks * spacing + 0.05)
    for i in range(clicks):
        lo = 1200 + (i * 250 if rising else 0)
        place(out, _click(seed + i, 0.01, lo, 8000, 0.5 + 0.5 * i / max(1, clicks - 1)), i * spacing)
    return out


def _slide(seed, length=0.12):
    n = noise(length, seed)
    return band(n, 600, 3000) * np.sin(np.linspace(0, np.pi, len(n))) * 0.5


def _laser(f0, f1, length, shape="square"):
    x = sweep(f0, f1, length, shape=shape) * env_exp(int(round(length * RATE)), length / 2.2, 0.002)
    return band(x, 120, 7000)


def _buzz(freq, length):
    t = t_axis(length)
    return np.sign(np.sin(2 * np.pi * freq * t)) * 0.5 * env_exp(len(t), length / 2, 0.003)


def weapon_sounds():
    s = {}
    s["small_colt-shoot.wav"] = _shot(1, 0.32, 5000, 110)
    s["small_colt-reload.wav"] = cat(_click(2, 0.012, 2500), silence(0.05), _click(3, 0.015, 1800))
    s["small_colt-empty.wav"] = _click(4, 0.02, 3000, 9000)
    s["change_small_colt.wav"] = cat(_ratchet(5, 6, 0.035), _click(6, 0.02, 1500))
    s["big_colt-shoot.wav"] = _shot(11, 0.42, 4200, 80, 1.3)
    s["big_colt-reload.wav"] = cat(_click(12, 0.015, 2000), silence(0.06), _click(13, 0.02, 1400))
    s["big_colt-empty.wav"] = _click(14, 0.024, 2200, 8000)
    s["change_big_colt.wav"] = cat(_ratchet(15, 6, 0.04), _click(16, 0.025, 1200))
    s["shotgun-shoot.wav"] = _shot(21, 0.6, 2600, 60, 1.6)
    s["shotgun-reload.wav"] = cat(_slide(22), _click(23, 0.02, 900, 5000), silence(0.04), _slide(24, 0.1),
                                  _click(25, 0.025, 700, 4000))
    s["shotgun-empty.wav"] = _click(26, 0.03, 1500, 6000)
    s["change_shotgun.wav"] = cat(_slide(27, 0.15), _click(28, 0.03, 800, 4000))
    s["gatling-shoot.wav"] = _shot(31, 0.09, 5000, 140, 0.8)
    s["gatling-reload.wav"] = _ratchet(32, 10, 0.022, rising=False)
    s["gatling-empty.wav"] = normalize(band(sweep(400, 140, 0.35, shape="saw"), 80, 3000)
                                       * env_exp(int(round(0.35 * RATE)), 0.15)) * 0.7
    s["change_gatling.wav"] = cat(_ratchet(33, 8, 0.03), _slide(34, 0.15))
    s["laser-shoot.wav"] = _laser(1900, 260, 0.2)
    s["laser-reload.wav"] = _laser(300, 1400, 0.24, "sine")
    s["laser-empty.wav"] = _buzz(90, 0.16)
    s["change-laser.wav"] = cat(_laser(600, 900, 0.07, "sine"), _laser(900, 1500, 0.09, "sine"))
    double = _laser(1500, 200, 0.26)
    place(double, _laser(1100, 150, 0.2) * 0.8, 0.03)
    place(double, _shot(41, 0.2, 900, 70) * 0.5, 0.0)
    s["double-shoot.wav"] = normalize(double)
    s["double-reload.wav"] = cat(_laser(250, 1000, 0.2, "sine"), _click(42, 0.02, 2000))
    s["double-empty.wav"] = _buzz(70, 0.2)
    s["change-double.wav"] = cat(_laser(800, 500, 0.08, "sine"), _laser(500, 1200, 0.1, "sine"))
    s["futmach-shoot.wav"] = normalize(_laser(2400, 700, 0.07) + band(noise(0.07, 51), 2000, 9000)
                                       * env_exp(int(round(0.07 * RATE)), 0.015) * 0.6)
    s["futmach-reload.wav"] = _laser(200, 700, 0.3, "saw")
    s["futmach-empty.wav"] = _laser(500, 90, 0.22, "saw")
    s["change-futmach.wav"] = cat(_ratchet(52, 5, 0.03), _laser(300, 900, 0.15, "saw"))
    return s


def target_sounds():
    s = {}
    knock = tone(190, 0.18, (1.0, 0.5, 0.25)) * env_exp(int(round(0.18 * RATE)), 0.04)
    s["hitsmal.wav"] = normalize(knock + band(noise(0.18, 61), 500, 6000) * env_exp(int(round(0.18 * RATE)), 0.02))
    s["disappearing.wav"] = normalize(band(noise(0.32, 62), 300, 2500) * np.sin(np.linspace(0, np.pi, int(round(0.32 * RATE))))
                                      * np.linspace(1.0, 0.3, int(round(0.32 * RATE)))) * 0.7
    t = t_axis(0.35)
    boing = np.sin(2 * np.pi * (230 * t + 18 * np.sin(2 * np.pi * 9 * t) / (2 * np.pi * 9)))
    s["vibrating.wav"] = normalize(boing * env_exp(len(t), 0.12, 0.003)) * 0.8
    return s


def moving_loop():
    """One second of trotting steps that loops without a seam (8-bit, as it is loaded for looping)."""
    length = 1.0
    buf = silence(length)
    for i in range(4):
        step = band(noise(0.06, 70 + i), 80, 1200) * env_exp(int(round(0.06 * RATE)), 0.015, 0.002)
        step += tone(90 + 12 * (i % 2), 0.06) * env_exp(int(round(0.06 * RATE)), 0.02) * 0.6
        place(buf, step * (0.9 if i % 2 else 0.7), i * 0.25, wrap=True)
    return normalize(buf) * 0.8


def clock_ticks():
    """0.wav to 9.wav: a tick and a beep that rises as the seconds run out."""
    s = {}
    for d in range(10):
        tick = _click(80 + d, 0.01, 2500, 9000, 0.8)
        beep = tone(660 * 2 ** ((9 - d) / 12), 0.12, (1.0, 0.3)) * env_exp(int(round(0.12 * RATE)), 0.05, 0.004) * 0.6
        out = silence(0.16)
        place(out, tick, 0.0)
        place(out, beep, 0.012)
        s["%d.wav" % d] = normalize(out) * 0.8
    return s


def click():
    """The launcher's button click: a short tick with a little tone in it."""
    out = silence(0.03)
    place(out, _click(90, 0.008, 2000, 10000), 0.0)
    place(out, tone(1400, 0.018) * env_exp(int(round(0.018 * RATE)), 0.004) * 0.4, 0.0)
    return normalize(out) * 0.7


def write(out):
    sfx = os.path.join(out, "Data", "SoundFX")
    for folder, sounds in (("Weapon", weapon_sounds()), ("Target", target_sounds()), ("Clock", clock_ticks())):
        os.makedirs(os.path.join(sfx, folder), exist_ok=True)
        for name, x in sounds.items():
            write_wav(os.path.join(sfx, folder, name), fade_edges(x))
    write_wav(os.path.join(sfx, "Target", "moving.wav"), moving_loop(), bits=8)
    write_wav(os.path.join(sfx, "click.wav"), fade_edges(click()))
