"""The announcer's voice for the heads-up messages: spoken by espeak-ng and shaped with sox (repeatable mode,
no dither, so the bytes are the same on every run)."""
import os
import subprocess
import tempfile

PHRASES = {
    "armageddon.wav": "Armageddon!",
    "duell.wav": "Duel!",
    "hitemhard.wav": "Hit 'em hard!",
    "snipertime.wav": "Sniper time!",
    "hitallfoes.wav": "Hit all foes!",
    "bonustime.wav": "Extra time!",
    "dynamite.wav": "Dynamite!",
    "slowdown.wav": "Slow... down!",
    "bonusscore.wav": "Bonus score!",
    "multiplier.wav": "Multiplier!",
    "excellent.wav": "Excellent!",
    "perfect.wav": "Perfect!",
    "brilliant.wav": "Brilliant!",
    "awesome.wav": "Awesome!",
    "marvelous.wav": "Marvelous!",
    "fantastic.wav": "Fantastic!",
    "insane.wav": "Insane!",
    "gun.wav": "Locked and loaded!",
    "hiddentarget.wav": "Hidden target!",
    "timeover.wav": "Time over!",
}

ESPEAK = ["espeak-ng", "-v", "en-us+m3", "-s", "150", "-p", "32", "-a", "160"]
# Trim the silence at both ends, lower the voice a little, add grit and a small hall, then level it.
SOX_EFFECTS = ["silence", "1", "0.01", "0.4%", "reverse", "silence", "1", "0.01", "0.4%", "reverse",
               "pitch", "-150", "gain", "-8", "overdrive", "4", "reverb", "18", "50", "55", "pad", "0", "0.15",
               "gain", "-n", "-1"]


def speak(phrase, out_path):
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "raw.wav")
        subprocess.run(ESPEAK + ["-w", raw, phrase], check=True)
        subprocess.run(["sox", "-R", "-D", raw, "-r", "22050", "-b", "16", "-c", "1", out_path] + SOX_EFFECTS,
                       check=True)


def write(out):
    folder = os.path.join(out, "Data", "SoundFX")
    os.makedirs(folder, exist_ok=True)
    for name, phrase in sorted(PHRASES.items()):
        speak(phrase, os.path.join(folder, name))
