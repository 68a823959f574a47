"""The three sounds, synthesised: notes are rendered by sox (pluck and sine voices), mixed here,
given room by sox's reverb and encoded by lame.

  snd/btn.mp3  a short soft wooden click
  snd/c3.mp3   a two-note bell chime for a matched pair
  snd/bgm.mp3  a calm pentatonic piece of 20 bars (about 63 s) that loops seamlessly

The music is made exactly periodic: the score is rendered twice in a row through the reverb and
the second pass is kept, so the reverb tail of the last bar is already sounding at the start, and
the last sample leads into the first one with the same level and phase. The seam also falls where
the pad has breathed out, just before a downbeat, so a player that does not trim the MP3 encoder
padding only hears a moment of near silence rather than a click.
"""

import os
import subprocess
import tempfile
import wave
from functools import lru_cache

import numpy as np

from common import RES, ensure_dir

RATE = 44100
TMP = None          # the working folder of one build(), removed when it ends


def sox(*args):
    # -R: sox's noise sources (pluck excitation) start from the same seed on every run
    subprocess.run(["sox", "-R", *map(str, args)], check=True)


def read_wav(path):
    with wave.open(path, "rb") as w:
        n, ch = w.getnframes(), w.getnchannels()
        data = np.frombuffer(w.readframes(n), np.int16).astype(np.float32) / 32768.0
    return data.reshape(-1, ch) if ch > 1 else data


def write_wav(path, samples):
    s = np.asarray(samples, np.float32)
    if s.ndim == 1:
        s = s[:, None]
    pcm = np.clip(np.round(s * 32767.0), -32768, 32767).astype(np.int16)
    with wave.open(path, "wb") as w:
        w.setnchannels(s.shape[1])
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def note_hz(midi):
    return 440.0 * 2 ** ((midi - 69) / 12.0)


@lru_cache(maxsize=None)
def pluck(midi, length):
    """A plucked string from sox, `length` seconds, decaying to silence."""
    path = os.path.join(TMP, "pluck_%d_%.3f.wav" % (midi, length))
    sox("-n", "-r", RATE, "-b", 16, "-c", 1, path, "synth", "%.3f" % length, "pluck", "%.3f" % note_hz(midi),
        "lowpass", 3800, "fade", "q", 0.003, "%.3f" % length, "%.3f" % (length * 0.7), "gain", -6)
    return read_wav(path)


@lru_cache(maxsize=None)
def sine_tone(freq, length, amp=0.5):
    path = os.path.join(TMP, "sine_%.3f_%.3f.wav" % (freq, length))
    sox("-n", "-r", RATE, "-b", 16, "-c", 1, path, "synth", "%.3f" % length, "sine", "%.3f" % freq,
        "vol", amp)
    return read_wav(path)


def place(track, sound, t, gain=1.0, pan=0.0, wrap=False):
    """Adds a mono sound to a stereo track at time t; with `wrap` the part past the end comes
    back at the start (the music is a loop)."""
    start = int(round(t * RATE))
    n = len(sound)
    left = gain * np.sqrt(0.5 * (1 - pan))
    right = gain * np.sqrt(0.5 * (1 + pan))
    total = track.shape[0]
    idx = start + np.arange(n)
    if wrap:
        idx %= total
    else:
        keep = idx < total
        idx, sound = idx[keep], sound[keep]
    np.add.at(track[:, 0], idx, sound * left)
    np.add.at(track[:, 1], idx, sound * right)


def encode(wav, mp3, kbps, mono=False):
    ensure_dir(os.path.dirname(mp3))
    args = ["lame", "--quiet", "--noreplaygain", "-q", "2", "--cbr", "-b", str(kbps), "--resample", "44.1"]
    args += ["-m", "m"] if mono else ["-m", "j"]
    subprocess.run(args + [wav, mp3], check=True)


# ---------------------------------------------------------------- effects

def make_click(res):
    """A soft 'tock': a falling sine with a quick decay and a breath of filtered noise."""
    n = int(0.09 * RATE)
    t = np.arange(n) / RATE
    f = 620 + 420 * np.exp(-t / 0.012)
    phase = 2 * np.pi * np.cumsum(f) / RATE
    body = np.sin(phase) * np.exp(-t / 0.018)
    body += 0.25 * np.sin(2.01 * phase) * np.exp(-t / 0.008)
    noise_path = os.path.join(TMP, "click_noise.wav")
    sox("-n", "-r", RATE, "-b", 16, "-c", 1, noise_path, "synth", 0.09, "pinknoise", "bandpass", 2400, "1.2q",
        "vol", 0.5)
    noise = read_wav(noise_path)[:n] * np.exp(-t / 0.004)
    s = body + 0.5 * noise
    s *= np.minimum(1.0, t / 0.0015)         # no step at the very first sample
    s[-64:] *= np.linspace(1, 0, 64)
    s = 0.5 * s / np.max(np.abs(s))
    wav = os.path.join(TMP, "btn.wav")
    write_wav(wav, s)
    encode(wav, os.path.join(res, "snd", "btn.mp3"), 64, mono=True)


def bell(freq, length):
    t = np.arange(int(length * RATE)) / RATE
    partials = [(1.0, 1.0, 0.9), (2.0, 0.45, 0.5), (2.76, 0.22, 0.3), (4.07, 0.12, 0.18), (5.4, 0.05, 0.1)]
    s = np.zeros_like(t)
    for ratio, amp, decay in partials:
        s += amp * np.sin(2 * np.pi * freq * ratio * t) * np.exp(-t / decay)
    attack = np.minimum(1.0, t / 0.004)
    return s * attack


def make_chime(res):
    """Two bell notes a fifth apart, the second a touch later, with a little room."""
    length = 1.3
    track = np.zeros((int(length * RATE), 2), np.float32)
    place(track, bell(note_hz(84), 1.2), 0.0, 0.55, -0.15)     # C6
    place(track, bell(note_hz(91), 1.1), 0.075, 0.45, 0.15)    # G6
    dry = os.path.join(TMP, "c3_dry.wav")
    wet = os.path.join(TMP, "c3.wav")
    write_wav(dry, track / np.max(np.abs(track)) * 0.6)
    sox(dry, wet, "reverb", 30, 50, 60, 100, 10, "gain", "-n", -3, "fade", "q", 0.002, length, 0.35,
        "trim", 0, length)
    encode(wet, os.path.join(res, "snd", "c3.mp3"), 96)


# ---------------------------------------------------------------- music

BPM = 76
BEAT = 60.0 / BPM
BAR = 4 * BEAT
BARS = 20
# C major pentatonic; chords as MIDI notes (root in the bass)
PENTA = [60, 62, 64, 67, 69]
CHORDS = {
    "C": (48, [60, 64, 67, 71]), "Am": (45, [57, 60, 64, 67]), "F": (41, [57, 60, 65, 67]),
    "G": (43, [55, 59, 62, 67]), "Em": (40, [55, 59, 64, 67]), "Dm": (38, [57, 62, 65, 69]),
}
PROGRESSION = ["C", "Am", "F", "G", "C", "Em", "F", "G",
               "Am", "Em", "F", "C", "Dm", "Am", "F", "G",
               "C", "Am", "F", "G"]


def melody_line(rng):
    """(bar, beat, midi, length in beats) for a gentle pentatonic melody in phrases of two bars,
    resting in the first and the last bar so the loop seam stays quiet."""
    scale = [m + 12 for m in PENTA] + [m + 24 for m in PENTA[:3]]
    notes = []
    rhythms = [[0, 1.5, 2, 3], [0, 1, 2.5], [0, 2, 3, 3.5], [0.5, 1, 2, 3], [0, 1.5, 3]]
    pos = 4
    for bar in range(1, BARS - 1):
        if bar % 4 == 3:       # a breath at the end of each four-bar phrase: one long note
            chord = CHORDS[PROGRESSION[bar]][1]
            target = min(scale, key=lambda m: min(abs(m - (c + 12)) for c in chord) + abs(m - scale[pos]) * 0.1)
            notes.append((bar, 0, target, 3.5))
            pos = scale.index(target)
            continue
        rhythm = rhythms[int(rng.integers(0, len(rhythms)))]
        for i, beat in enumerate(rhythm):
            step = int(rng.choice([-2, -1, -1, 0, 1, 1, 2]))
            pos = int(np.clip(pos + step, 1, len(scale) - 2))
            nxt = rhythm[i + 1] if i + 1 < len(rhythm) else 4
            notes.append((bar, beat, scale[pos], nxt - beat))
    return notes


def pad_voice(chord, length):
    """A soft pad: slightly detuned sine pairs with a slow swell in and out."""
    n = int(length * RATE)
    t = np.arange(n) / RATE
    s = np.zeros(n, np.float32)
    for m in chord:
        f = note_hz(m)
        for det in (-0.0016, 0.0016):
            s += np.sin(2 * np.pi * f * (1 + det) * t) + 0.18 * np.sin(4 * np.pi * f * (1 + det) * t)
    env = np.minimum(1.0, t / 1.1) * np.minimum(1.0, (length - t) / 1.3)
    return s * np.clip(env, 0, 1) ** 1.5 / len(chord)


def compose():
    rng = np.random.default_rng(7)
    total = int(round(BARS * BAR * RATE))
    track = np.zeros((total, 2), np.float32)
    for bar, name in enumerate(PROGRESSION):
        root, chord = CHORDS[name]
        t0 = bar * BAR
        # the pad rests in the last bar and swells back in the first, so the seam is quiet
        if 0 < bar < BARS - 1:
            place(track, pad_voice(chord, BAR + 1.2), t0 - 0.3, 0.05, 0.0, wrap=True)
        elif bar == 0:
            place(track, pad_voice(chord, BAR + 0.6), t0 + 0.6, 0.035, 0.0, wrap=True)
        # bass on beats 1 and 3
        place(track, pluck(root, 3.0), t0, 0.55, -0.05, wrap=True)
        if bar < BARS - 1:
            place(track, pluck(root + 7, 2.0), t0 + 2 * BEAT, 0.3, -0.05, wrap=True)
        # a quiet arpeggio in eighths, thinning out at the ends of the loop
        pattern = [0, 1, 2, 3, 2, 1, 2, 3] if bar % 2 == 0 else [0, 2, 1, 3, 2, 3, 1, 2]
        if bar == BARS - 1:
            pattern = pattern[:3]
        for i, k in enumerate(pattern):
            m = chord[k] + (12 if k == 3 and bar % 4 == 1 else 0)
            gain = 0.16 if i % 2 == 0 else 0.11
            place(track, pluck(m, 1.6), t0 + i * BEAT / 2, gain, -0.45 + 0.1 * (i % 3), wrap=True)
    for bar, beat, m, beats in melody_line(rng):
        length = min(3.0, beats * BEAT + 0.9)
        place(track, pluck(m, length), bar * BAR + beat * BEAT, 0.34, 0.35, wrap=True)
        # a soft sine an octave up doubles the melody like a flute breath
        breath = sine_tone(round(note_hz(m + 12), 3), round(min(length, 1.2), 3))
        breath = breath * np.exp(-np.arange(len(breath)) / RATE / 0.35) * np.minimum(1, np.arange(len(breath)) / 300.0)
        place(track, breath, bar * BAR + beat * BEAT, 0.05, 0.35, wrap=True)
    return track


def make_music(res):
    loop = compose()
    n = loop.shape[0]
    two = np.concatenate([loop, loop])
    dry = os.path.join(TMP, "bgm_dry.wav")
    wet = os.path.join(TMP, "bgm_wet.wav")
    write_wav(dry, two / np.max(np.abs(two)) * 0.5)
    sox(dry, wet, "reverb", 55, 50, 85, 100, 20, -2)
    wet_s = read_wav(wet)
    # the second pass already carries the reverb of the first: a seamless period
    period = wet_s[n:2 * n]
    period = period / np.max(np.abs(period)) * 0.7
    # start the file 60 ms before the first downbeat, in the quiet tail of the last bar
    period = np.roll(period, int(0.06 * RATE), axis=0)
    out = os.path.join(TMP, "bgm.wav")
    write_wav(out, period)
    encode(out, os.path.join(res, "snd", "bgm.mp3"), 80)


def build(res=RES):
    global TMP
    with tempfile.TemporaryDirectory(prefix="art-snd-") as tmp:
        TMP = tmp
        try:
            make_click(res)
            make_chime(res)
            make_music(res)
        finally:
            TMP = None
            pluck.cache_clear()
            sine_tone.cache_clear()
