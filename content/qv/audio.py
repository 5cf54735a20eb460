"""Sound synthesis on numpy arrays (floats in -1..1) and WAV writing."""
import struct

import numpy as np

RATE = 22050


def t_axis(seconds, rate=RATE):
    return np.arange(int(round(seconds * rate))) / rate


def noise(seconds, seed, rate=RATE):
    return np.random.default_rng(seed).uniform(-1.0, 1.0, int(round(seconds * rate)))


def env_exp(n, decay, attack=0.002, rate=RATE):
    """An envelope rising in attack seconds and falling by e every decay seconds."""
    t = np.arange(n) / rate
    e = np.exp(-np.maximum(0.0, t - attack) / decay)
    if attack > 0:
        e *= np.minimum(1.0, t / attack)
    return e


def adsr(n, a, d, s, r, rate=RATE):
    t = np.arange(n) / rate
    total = n / rate
    e = np.where(t < a, t / max(a, 1e-6), np.where(t < a + d, 1 - (1 - s) * (t - a) / max(d, 1e-6), s))
    rel = np.clip((total - t) / max(r, 1e-6), 0.0, 1.0)
    return e * rel


def band(x, lo=None, hi=None, rate=RATE):
    """Keeps frequencies between lo and hi (Hz) with soft edges, by FFT."""
    n = len(x)
    f = np.fft.rfftfreq(n, 1.0 / rate)
    spectrum = np.fft.rfft(x)
    gain = np.ones_like(f)
    if hi is not None:
        gain *= 1.0 / (1.0 + (f / hi) ** 4)
    if lo is not None:
        gain *= (f / lo) ** 4 / (1.0 + (f / lo) ** 4)
    return np.fft.irfft(spectrum * gain, n)


def sweep(f0, f1, seconds, rate=RATE, shape="sine", curve="exp"):
    n = int(round(seconds * rate))
    t = np.arange(n) / rate
    if curve == "exp":
        f = f0 * (f1 / f0) ** (t / seconds)
    else:
        f = f0 + (f1 - f0) * t / seconds
    phase = 2 * np.pi * np.cumsum(f) / rate
    if shape == "square":
        return np.sign(np.sin(phase)) * 0.6
    if shape == "saw":
        return (((phase / (2 * np.pi)) % 1.0) * 2 - 1) * 0.7
    return np.sin(phase)


def tone(freq, seconds, harmonics=(1.0,), rate=RATE, vibrato=0.0, vib_rate=5.5):
    t = t_axis(seconds, rate)
    phase = 2 * np.pi * freq * t
    if vibrato:
        phase += vibrato * np.sin(2 * np.pi * vib_rate * t) / vib_rate * freq * 0.01
    out = np.zeros_like(t)
    for k, a in enumerate(harmonics, start=1):
        if a and freq * k < rate / 2:
            out += a * np.sin(k * phase)
    return out


def place(buf, sound, at, rate=RATE, wrap=False):
    """Adds sound into buf starting at 'at' seconds (wrapping around the end for loops)."""
    i = int(round(at * rate))
    end = i + len(sound)
    if end <= len(buf):
        buf[i:end] += sound
    elif wrap:
        k = len(buf) - i
        buf[i:] += sound[:k]
        rest = sound[k:]
        while len(rest):
            m = min(len(rest), len(buf))
            buf[:m] += rest[:m]
            rest = rest[m:]
    else:
        buf[i:] += sound[: len(buf) - i]


def cat(*parts):
    return np.concatenate(parts)


def silence(seconds, rate=RATE):
    return np.zeros(int(round(seconds * rate)))


def normalize(x, peak=0.89):
    m = np.max(np.abs(x))
    return x if m == 0 else x * (peak / m)


def fade_edges(x, seconds=0.004, rate=RATE):
    n = min(len(x) // 2, int(seconds * rate))
    if n:
        x = x.copy()
        ramp = np.linspace(0.0, 1.0, n)
        x[:n] *= ramp
        x[-n:] *= ramp[::-1]
    return x


def write_wav(path, x, rate=RATE, bits=16, channels=1):
    """PCM WAV: 16-bit signed or 8-bit unsigned; x is mono or (n, 2) for stereo."""
    x = np.clip(x, -1.0, 1.0)
    if bits == 16:
        data = np.rint(x * 32767).astype("<i2").tobytes()
    else:
        data = np.rint(x * 127 + 128).astype(np.uint8).tobytes()
    block = channels * bits // 8
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, channels, rate, rate * block, block, bits)
    header += b"data" + struct.pack("<I", len(data))
    with open(path, "wb") as f:
        f.write(header + data)


def read_wav(path):
    """(samples as floats, rate) of a 16-bit PCM mono WAV such as espeak-ng and sox write."""
    with open(path, "rb") as f:
        raw = f.read()
    pos = 12
    rate, bits, channels, data = RATE, 16, 1, b""
    while pos + 8 <= len(raw):
        cid, size = raw[pos:pos + 4], struct.unpack("<I", raw[pos + 4:pos + 8])[0]
        body = raw[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            _, channels, rate, _, _, bits = struct.unpack("<HHIIHH", body[:16])
        elif cid == b"data":
            data = body
        pos += 8 + size + (size & 1)
    x = np.frombuffer(data[: len(data) // 2 * 2], dtype="<i2").astype(np.float64) / 32768.0
    if channels == 2:
        x = x.reshape(-1, 2).mean(axis=1)
    return x, rate
