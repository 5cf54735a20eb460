"""The music: the menu theme (a looping WAV) and one looping Ogg Vorbis track per scenario, composed here as
note lists and rendered with a few additive instruments. Note tails that run past the end wrap round to the
start, so every track loops without a seam."""
import os
import subprocess
import tempfile

import numpy as np

from .audio import RATE, band, env_exp, noise, place, write_wav


def midi(n):
    return 440.0 * 2 ** ((n - 69) / 12)


NOTE = {"C": 0, "C#": 1, "Db": 1, "D": 2, "D#": 3, "Eb": 3, "E": 4, "F": 5, "F#": 6, "Gb": 6, "G": 7, "G#": 8,
        "Ab": 8, "A": 9, "A#": 10, "Bb": 10, "B": 11}


def n(name):
    """"A3" -> midi number."""
    return NOTE[name[:-1]] + 12 * (int(name[-1]) + 1)


def chord(root, kind="min"):
    r = n(root)
    return [r, r + (3 if kind == "min" else 4), r + 7]


# Instruments: (midi, seconds) -> samples.

def _partials(freq, seconds, amps, decays, attack=0.004, vibrato=0.0):
    length = int(round(seconds * RATE))
    t = np.arange(length) / RATE
    out = np.zeros(length)
    phase = 2 * np.pi * freq * t
    if vibrato:
        phase += vibrato * np.sin(2 * np.pi * 5.5 * t) * np.minimum(1.0, t / 0.3)
    for k, (a, d) in enumerate(zip(amps, decays), start=1):
        if freq * k < RATE / 2 - 500:
            out += a * np.sin(k * phase) * np.exp(-t / d)
    out *= np.minimum(1.0, t / attack)
    return out


def pluck(m, seconds):
    f = midi(m)
    return _partials(f, seconds + 0.6, (1.0, 0.6, 0.45, 0.3, 0.2, 0.12), (0.6, 0.4, 0.3, 0.2, 0.15, 0.1)) * 0.5


def whistle(m, seconds):
    f = midi(m)
    x = _partials(f, seconds + 0.08, (1.0, 0.08), (30, 30), 0.04, vibrato=2.0)
    rel = np.ones(len(x))
    r = int(0.08 * RATE)
    rel[-r:] = np.linspace(1, 0, r)
    return x * rel * 0.45


def organ(m, seconds):
    f = midi(m)
    x = _partials(f, seconds + 0.15, (1.0, 0.0, 0.5, 0.0, 0.3, 0.0, 0.18, 0.25), (50,) * 8, 0.03, vibrato=0.6)
    rel = np.ones(len(x))
    r = int(0.15 * RATE)
    rel[-r:] = np.linspace(1, 0, r)
    return x * rel * 0.3


def bass(m, seconds):
    f = midi(m)
    return _partials(f, seconds + 0.1, (1.0, 0.5, 0.2), (0.5, 0.3, 0.2), 0.006) * 0.7


def saw(m, seconds):
    f = midi(m)
    amps = [1.0 / k for k in range(1, 12)]
    x = _partials(f, seconds + 0.05, amps, [0.25 + 0.3 / k for k in range(1, 12)], 0.003)
    return x * 0.3


def pad(m, seconds):
    f = midi(m)
    x = (_partials(f, seconds + 0.4, (1, 0.5, 0.33, 0.25), (40,) * 4, 0.5)
         + _partials(f * 1.006, seconds + 0.4, (1, 0.5, 0.33, 0.25), (40,) * 4, 0.5))
    rel = np.ones(len(x))
    r = int(0.4 * RATE)
    rel[-r:] = np.linspace(1, 0, r)
    return x * rel * 0.12


def bell(m, seconds):
    f = midi(m)
    length = int(round((seconds + 1.5) * RATE))
    t = np.arange(length) / RATE
    out = np.zeros(length)
    for ratio, a, d in ((1.0, 1.0, 1.2), (2.76, 0.5, 0.6), (5.4, 0.3, 0.3), (8.9, 0.2, 0.15)):
        out += a * np.sin(2 * np.pi * f * ratio * t) * np.exp(-t / d)
    return out * 0.25


def kick(seed):
    length = int(0.25 * RATE)
    t = np.arange(length) / RATE
    f = 50 + 90 * np.exp(-t / 0.03)
    return np.sin(2 * np.pi * np.cumsum(f) / RATE) * np.exp(-t / 0.08) * 0.9


def snare(seed):
    x = band(noise(0.18, seed), 800, 8000) * env_exp(int(round(0.18 * RATE)), 0.05, 0.001)
    t = np.arange(len(x)) / RATE
    return (x * 0.6 + np.sin(2 * np.pi * 190 * t) * np.exp(-t / 0.04) * 0.4) * 0.7


def hat(seed):
    return band(noise(0.05, seed), 6000, None) * env_exp(int(round(0.05 * RATE)), 0.012, 0.0005) * 0.35


def woodblock(seed):
    t = np.arange(int(0.08 * RATE)) / RATE
    return np.sin(2 * np.pi * 900 * t) * np.exp(-t / 0.02) * 0.4


class Track:
    def __init__(self, bpm, bars, beats_per_bar=4):
        self.beat = 60.0 / bpm
        self.length = bars * beats_per_bar * self.beat
        self.buf = np.zeros(int(round(self.length * RATE)))

    def note(self, instrument, m, beat, beats, level=1.0):
        place(self.buf, instrument(m, beats * self.beat) * level, beat * self.beat, wrap=True)

    def hit(self, drum, beat, level=1.0, seed=0):
        place(self.buf, drum(seed) * level, beat * self.beat, wrap=True)

    def result(self, peak=0.85):
        x = self.buf
        return x * (peak / max(1e-9, np.max(np.abs(x))))


def western():
    tr = Track(116, 16)
    prog = [("A2", "min"), ("A2", "min"), ("G2", "maj"), ("G2", "maj"), ("F2", "maj"), ("F2", "maj"),
            ("E2", "maj"), ("E2", "maj")] * 2
    for bar, (root, kind) in enumerate(prog):
        r = n(root)
        b0 = bar * 4
        # Galloping bass: root and fifth on a shuffle.
        for i, (off, step) in enumerate(((0, 0), (1.5, 7), (2, 0), (3.5, 7))):
            tr.note(bass, r + step - 12 + 12, b0 + off, 0.5, 0.9)
        # Strummed chords on the off-beats.
        for off in (1, 3):
            for k, m in enumerate(chord(root, kind)):
                tr.note(pluck, m + 12, b0 + off + k * 0.03, 0.9, 0.5)
        tr.hit(woodblock, b0 + 1, 0.6)
        tr.hit(woodblock, b0 + 3, 0.6)
    melody = ["A4:2", "C5:1", "E5:1", "D5:2", "C5:1", "B4:1", "G4:3", "B4:1", "D5:2", "C5:1", "B4:1", "A4:2",
              "C5:1", "A4:1", "F4:3", "A4:1", "C5:2", "B4:1", "A4:1", "G#4:4", "E4:4",
              "A4:1", "B4:1", "C5:1", "E5:1", "A5:3", "G5:1", "F5:2", "E5:1", "D5:1", "E5:4", "D5:2", "C5:1",
              "B4:1", "C5:2", "B4:1", "A4:1", "G#4:2", "B4:2"]
    _melody(tr, whistle, melody, 0.8)
    return tr.result()


def horror():
    tr = Track(76, 12, 4)
    prog = [("D3", "min"), ("D3", "min"), ("A#2", "maj"), ("A#2", "maj"), ("G2", "min"), ("A2", "maj")] * 2
    for bar, (root, kind) in enumerate(prog):
        b0 = bar * 4
        for m in chord(root, kind):
            tr.note(organ, m, b0, 4, 0.7)
        tr.note(organ, n(root) - 12, b0, 4, 0.8)
        tr.note(bell, n("D5") if bar % 2 == 0 else n("A4"), b0, 1, 0.5)
        tr.hit(kick, b0, 0.5)
        tr.hit(kick, b0 + 2.5, 0.35)
    melody = ["D5:1.5", "E5:0.5", "F5:2", "E5:1", "D5:1", "C#5:2", "D5:1", "A4:3", "R:1",
              "F5:1.5", "G5:0.5", "A5:2", "G5:1", "F5:1", "E5:4", "D5:2", "C#5:2",
              "D5:1", "F5:1", "A5:2", "G5:1", "F5:1", "E5:2", "D5:2", "F5:2", "E5:2", "D5:4", "R:3"]
    _melody(tr, organ, melody, 0.9)
    return tr.result()


def scifi():
    tr = Track(126, 16)
    prog = [("E2", "min"), ("C2", "maj"), ("D2", "maj"), ("B1", "min")] * 4
    for bar, (root, kind) in enumerate(prog):
        b0 = bar * 4
        notes = chord(root, kind)
        arp = [notes[0] + 24, notes[1] + 24, notes[2] + 24, notes[0] + 36]
        for i in range(16):
            tr.note(saw, arp[i % 4] if (i // 4) % 2 == 0 else arp[3 - i % 4], b0 + i * 0.25, 0.22, 0.45)
        for i in range(8):
            tr.note(bass, notes[0] + 12 * (i % 2), b0 + i * 0.5, 0.45, 0.8)
        for m in notes:
            tr.note(pad, m + 24, b0, 4, 0.8)
        for beat in range(4):
            tr.hit(kick, b0 + beat, 0.9 if beat % 2 == 0 else 0.6)
            tr.hit(hat, b0 + beat + 0.5, 0.8, seed=bar * 4 + beat)
        tr.hit(snare, b0 + 1, 0.7, seed=bar)
        tr.hit(snare, b0 + 3, 0.7, seed=bar + 100)
    return tr.result()


def menu():
    tr = Track(132, 8)
    prog = [("C3", "maj"), ("G2", "maj"), ("A2", "min"), ("F2", "maj"), ("C3", "maj"), ("F2", "maj"),
            ("G2", "maj"), ("C3", "maj")]
    for bar, (root, kind) in enumerate(prog):
        b0 = bar * 4
        notes = chord(root, kind)
        for beat in range(4):
            if beat % 2 == 0:
                tr.note(bass, notes[0] - 12 + (7 if beat == 2 else 0), b0 + beat, 0.9, 0.9)
            else:
                for m in notes:
                    tr.note(organ, m + 12, b0 + beat, 0.5, 0.55)
        tr.hit(woodblock, b0 + 1, 0.5)
        tr.hit(woodblock, b0 + 3, 0.5)
    melody = ["E5:1", "G5:1", "C6:2", "B5:1", "G5:1", "D5:2", "C5:1", "E5:1", "A5:2", "G5:1", "F5:1", "C5:2",
              "E5:1", "G5:1", "C6:1", "E6:1", "D6:1", "C6:1", "A5:2", "G5:1", "F5:1", "D5:1", "B4:1", "C5:4"]
    _melody(tr, pluck, melody, 0.9)
    return tr.result()


def _melody(tr, instrument, notes, level):
    beat = 0.0
    for item in notes:
        name, beats = item.split(":")
        beats = float(beats)
        if name != "R":
            tr.note(instrument, n(name), beat, beats * 0.95, level)
        beat += beats
    assert beat * tr.beat <= tr.length + 1e-6


def write_ogg(path, x):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "track.wav")
        write_wav(wav, x)
        # A fixed stream serial number keeps the file the same on every build.
        subprocess.run(["oggenc", "-Q", "-q", "3", "-s", "20260101", "-o", path, wav], check=True)


def write(out):
    folder = os.path.join(out, "Data", "Music")
    os.makedirs(folder, exist_ok=True)
    write_wav(os.path.join(folder, "Menu.wav"), menu())
    for name, make in (("western.ogg", western), ("horror.ogg", horror), ("scifi.ogg", scifi)):
        write_ogg(os.path.join(folder, name), make())
