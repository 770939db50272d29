"""Every sound: synthesised effects, three music loops, the jingle and the welcome voice.

Notes and effects are computed here (numpy, fixed seeds); sox does filtering, reverb and
resampling; oggenc encodes with a serial fixed by the file name. Loudness is matched by RMS
and every peak kept under -1 dBFS. Music is rendered three periods long and the middle one
kept, so the loop point has the same notes, tails and reverb on both sides.
"""
import hashlib
import os
import struct
import subprocess
import zlib

import numpy as np

SR = 44100
TARGET_RMS = {"effect": -17.0, "jingle": -18.0, "voice": -17.0, "music": -21.0}
PEAK = 10 ** (-1.0 / 20)


# ---------------------------------------------------------------- files and tools

def write_wav(path, x, bits=32):
    """x: float array, shape (n,) or (n, ch). 32 = float, 16 = PCM with plain rounding."""
    x = np.asarray(x, dtype=np.float64)
    if x.ndim == 1:
        x = x[:, None]
    n, ch = x.shape
    if bits == 32:
        data = x.astype("<f4").tobytes()
        fmt, bps = 3, 32
    else:
        data = np.clip(np.round(x * 32767.0), -32768, 32767).astype("<i2").tobytes()
        fmt, bps = 1, 16
    block = ch * bps // 8
    hdr = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    hdr += b"fmt " + struct.pack("<IHHIIHH", 16, fmt, ch, SR, SR * block, block, bps)
    hdr += b"data" + struct.pack("<I", len(data))
    with open(path, "wb") as f:
        f.write(hdr + data)


def read_wav(path):
    with open(path, "rb") as f:
        b = f.read()
    pos, fmt, ch, bps, data = 12, None, 1, 16, None
    while pos < len(b) - 8:
        cid, size = b[pos:pos + 4], struct.unpack("<I", b[pos + 4:pos + 8])[0]
        body = b[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            fmt, ch, rate, _, _, bps = struct.unpack("<HHIIHH", body[:16])
            if fmt == 0xFFFE:
                fmt = struct.unpack("<H", body[24:26])[0]
        elif cid == b"data":
            data = body
        pos += 8 + size + (size & 1)
    if fmt == 3:
        x = np.frombuffer(data, dtype="<f4").astype(np.float64)
    else:
        x = np.frombuffer(data, dtype="<i2").astype(np.float64) / 32768.0
    return x.reshape(-1, ch)


def sox(src, dst, *effects):
    # -R: repeatable; -D: no dither, so the output depends on the input alone
    subprocess.run(["sox", "-R", "-D", "-V1", src, "-r", str(SR), "-e", "floating-point", "-b", "32", dst]
                   + [str(e) for e in effects], check=True)


def sox_fx(x, work, name, *effects, channels=None):
    a, b = os.path.join(work, name + "-a.wav"), os.path.join(work, name + "-b.wav")
    write_wav(a, x)
    if channels:
        effects = list(effects) + ["channels", channels]
    sox(a, b, *effects)
    y = read_wav(b)
    os.remove(a)
    os.remove(b)
    return y if (np.asarray(x).ndim == 2 or channels == 2) else y[:, 0]


def encode(x, out, name):
    serial = zlib.crc32(name.encode()) & 0x7FFFFFFF
    tmp = out + ".wav"
    write_wav(tmp, x, bits=16)
    subprocess.run(["oggenc", "-Q", "-q", "4", "-s", str(serial), "-o", out, tmp], check=True)
    os.remove(tmp)


def rng(name):
    return np.random.RandomState(int(hashlib.sha256(name.encode()).hexdigest()[:8], 16))


# ---------------------------------------------------------------- building blocks

def ns(dur):
    return int(round(dur * SR))


def t_axis(dur):
    return np.arange(int(round(dur * SR))) / SR


def env(n, a=0.005, d=0.1, s=0.0, r=0.05, hold=0.0):
    """Attack-decay-sustain-release over n samples (times in seconds)."""
    t = np.arange(n) / SR
    e = np.zeros(n)
    e = np.where(t < a, t / max(a, 1e-6), e)
    td = t - a
    dec = s + (1 - s) * np.exp(-td / max(d, 1e-6) * 3)
    e = np.where(t >= a, dec, e)
    end = n / SR
    rel = np.clip((end - t) / max(r, 1e-6), 0, 1)
    return e * rel


def tone(freq, dur, partials=((1, 1.0, 1.0),), decay=1.0, phase_rng=None):
    """Additive tone; partial = (ratio, amplitude, decay scale); freq may be an array (sweep)."""
    t = t_axis(dur)
    f = np.broadcast_to(np.asarray(freq, dtype=np.float64), t.shape)
    ph = 2 * np.pi * np.cumsum(f) / SR
    out = np.zeros_like(t)
    for ratio, amp, dk in partials:
        out += amp * np.sin(ph * ratio) * np.exp(-t * dk / max(decay, 1e-6))
    return out


def noise(dur, name):
    return rng(name).uniform(-1, 1, int(round(dur * SR)))


def at(buf, start, x, gain=1.0):
    i = int(round(start * SR))
    if i >= len(buf):
        return
    x = x[: len(buf) - i]
    buf[i:i + len(x)] += gain * (x if buf.ndim == 1 else x[:, None] if x.ndim == 1 else x)


def fade_edges(x, fin=0.002, fout=0.01):
    n = len(x)
    a, b = int(fin * SR), int(fout * SR)
    e = np.ones(n)
    if a:
        e[:a] = np.linspace(0, 1, a)
    if b:
        e[-b:] = np.minimum(e[-b:], np.linspace(1, 0, b))
    return x * (e if x.ndim == 1 else e[:, None])


def loudness(x, kind):
    """Scale to the kind's RMS target, measured where the sound is actually sounding."""
    m = x if x.ndim == 1 else x.mean(axis=1)
    win = int(0.01 * SR)
    k = len(m) // win
    if k == 0:
        return x
    frames = np.sqrt((m[: k * win].reshape(k, win) ** 2).mean(axis=1) + 1e-12)
    active = frames[frames > frames.max() * 0.03]
    rms = np.sqrt((active ** 2).mean())
    g = 10 ** (TARGET_RMS[kind] / 20) / rms
    y = x * g
    peak = np.abs(y).max()
    if peak > PEAK:
        # soft knee above -6 dBFS instead of plain scaling keeps effects equally loud
        knee = 0.5
        s = np.sign(y)
        a = np.abs(y)
        over = a > knee
        top = PEAK - knee
        a[over] = knee + top * np.tanh((a[over] - knee) / top)
        y = s * a
    return y


# ---------------------------------------------------------------- effects

def se_balloon(work):
    d = 0.32
    t = t_axis(d)
    f = 420 + 520 * (1 - np.exp(-t * 30))
    x = tone(f, d, ((1, 1, 8), (2, 0.25, 14)), decay=1) * env(len(t), 0.004, 0.2, 0, 0.08)
    x2 = tone(1180 + 300 * t, d, ((1, 0.5, 20),)) * env(len(t), 0.002, 0.08, 0, 0.05)
    y = np.zeros(len(t))
    y += x
    at(y, 0.09, x2[: len(t) - int(0.09 * SR)])
    return sox_fx(y, work, "balloon", "reverb", 20, 50, 40)


def se_talk(work):
    d = 0.26
    t = t_axis(d)
    f = 700 * np.exp(t * 4.0)
    x = tone(f, d, ((1, 1, 10), (3, 0.15, 20))) * env(len(t), 0.002, 0.15, 0, 0.06)
    click = noise(0.01, "talk") * np.linspace(1, 0, int(0.01 * SR)) * 0.3
    at(x, 0, click)
    return sox_fx(x, work, "talk", "highpass", 200, "reverb", 15, 50, 30)


def bell(freq, dur, bright=1.0):
    return tone(freq, dur, ((1, 1, 3), (2.76, 0.5 * bright, 6), (5.4, 0.25 * bright, 10), (8.93, 0.12 * bright, 16)),
                decay=1)


def se_coin(work):
    d = 0.6
    y = np.zeros(int(d * SR))
    for k, (st, f) in enumerate(((0, 1976), (0.08, 2637))):
        b = bell(f, d - st, 1.2) * env(ns((d - st)), 0.001, 0.3, 0, 0.1)
        at(y, st, b, 0.8 if k else 0.6)
    return sox_fx(y, work, "coin", "highpass", 400, "reverb", 25, 50, 50)


def se_register(work):
    d = 0.85
    y = np.zeros(int(d * SR))
    clack = noise(0.06, "register-clack") * env(ns(0.06), 0.001, 0.02, 0, 0.02)
    clack = sox_fx(clack, work, "clack", "bandpass", 1800, "1.2q")
    at(y, 0.0, clack, 1.0)
    at(y, 0.07, sox_fx(noise(0.05, "register-clack2") * env(ns(0.05), 0.001, 0.02, 0, 0.02), work, "clack2",
                       "bandpass", 1200, "1.5q"), 0.8)
    b = bell(2349, 0.7, 1.0) * env(ns(0.7), 0.001, 0.45, 0, 0.15)
    at(y, 0.14, b, 0.7)
    b2 = bell(3136, 0.62, 0.8) * env(ns(0.62), 0.001, 0.4, 0, 0.15)
    at(y, 0.2, b2, 0.45)
    return sox_fx(y, work, "register", "reverb", 25, 50, 50)


def se_fix(work):
    d = 0.14
    t = t_axis(d)
    x = tone(1320, d, ((1, 1, 30), (1.5, 0.4, 40), (3.0, 0.15, 60))) * env(len(t), 0.001, 0.05, 0, 0.04)
    return sox_fx(x, work, "fix", "reverb", 10, 50, 20)


def se_return(work):
    d = 0.16
    t = t_axis(d)
    f = 880 * np.exp(-t * 3.2)
    x = tone(f, d, ((1, 1, 26), (2, 0.3, 40))) * env(len(t), 0.001, 0.06, 0, 0.04)
    return sox_fx(x, work, "return", "reverb", 10, 50, 20)


def se_error(work):
    d = 0.34
    y = np.zeros(int(d * SR))
    for st in (0.0, 0.16):
        n = 0.13
        t = t_axis(n)
        sq = sum(np.sin(2 * np.pi * 196 * k * t) / k for k in (1, 3, 5, 7)) * env(len(t), 0.003, 0.3, 0.6, 0.03)
        at(y, st, sq, 0.6)
    return sox_fx(y, work, "error", "lowpass", 2200)


def se_page(work):
    d = 0.28
    n = noise(d, "page") * env(ns(d), 0.06, 0.12, 0.0, 0.08)
    return sox_fx(n, work, "page", "bandpass", 2600, "0.7q", "reverb", 10, 50, 20)


def se_crossing(work):
    # the level-crossing bell: two strikes, left and right bell
    d = 0.95
    y = np.zeros(int(d * SR))
    for k, st in enumerate((0.0, 0.42)):
        f = 740 if k == 0 else 700
        b = tone(f, d - st, ((1, 1, 4), (2.0, 0.45, 6), (2.9, 0.35, 9), (4.1, 0.2, 12))) \
            * env(ns((d - st)), 0.001, 0.5, 0, 0.12)
        at(y, st, b, 0.7)
    return sox_fx(y, work, "crossing", "reverb", 30, 50, 60)


def se_horn(work):
    d = 0.9
    t = t_axis(d)
    vib = 1 + 0.004 * np.sin(2 * np.pi * 5.5 * t)
    x = np.zeros(len(t))
    for f in (370.0, 466.2, 554.4):
        x += sum(np.sin(2 * np.pi * f * k * np.cumsum(vib) / SR) / k ** 1.2 for k in range(1, 9))
    x *= env(len(t), 0.05, 0.5, 0.7, 0.18)
    return sox_fx(x, work, "horn", "lowpass", 2400, "reverb", 30, 50, 60)


# ---------------------------------------------------------------- instruments and music

def midi(n):
    return 440.0 * 2 ** ((n - 69) / 12.0)


def inst(kind, note, dur, vel=1.0):
    f = midi(note)
    tail = {"pad": 1.2, "bass": 0.3, "epiano": 1.2, "box": 1.6, "marimba": 0.6, "bell": 2.0, "flute": 0.3}[kind]
    n = int((dur + tail) * SR)
    t = np.arange(n) / SR
    if kind == "epiano":
        x = (np.sin(2 * np.pi * f * t) * np.exp(-t * 1.6) + 0.35 * np.sin(2 * np.pi * 2 * f * t) * np.exp(-t * 3)
             + 0.12 * np.sin(2 * np.pi * 3.01 * f * t) * np.exp(-t * 6) + 0.05 * np.sin(2 * np.pi * 7.1 * f * t) * np.exp(-t * 18))
        e = env(n, 0.004, 2.0, 0.0, 0.3)
    elif kind == "box":
        x = (np.sin(2 * np.pi * f * t) + 0.3 * np.sin(2 * np.pi * 3.0 * f * t) * np.exp(-t * 3)
             + 0.15 * np.sin(2 * np.pi * 5.4 * f * t) * np.exp(-t * 6)) * np.exp(-t * 1.3)
        e = env(n, 0.002, 3.0, 0.0, 0.3)
    elif kind == "marimba":
        x = np.sin(2 * np.pi * f * t) * np.exp(-t * 6) + 0.25 * np.sin(2 * np.pi * 4 * f * t) * np.exp(-t * 20)
        e = env(n, 0.002, 1.0, 0.0, 0.1)
    elif kind == "bell":
        x = sum(a * np.sin(2 * np.pi * f * r * t) * np.exp(-t * dk) for r, a, dk in
                ((1, 1, 1.2), (2.0, 0.4, 2), (3.0, 0.2, 3), (4.2, 0.1, 5)))
        e = env(n, 0.002, 3.0, 0.0, 0.5)
    elif kind == "pad":
        x = np.zeros(n)
        for det in (-0.12, 0.0, 0.11):
            fd = f * 2 ** (det / 12)
            for k in range(1, 7):
                x += np.sin(2 * np.pi * fd * k * t + k * 0.7 + det * 9) / k ** 1.6
        x /= 3
        # swell in, hold, then fade over the tail; continuous at the note's end
        e = np.minimum(1.0, t / 0.6) * np.clip((dur + tail - t) / tail, 0, 1)
    elif kind == "bass":
        x = np.sin(2 * np.pi * f * t) + 0.3 * np.sin(2 * np.pi * 2 * f * t) * np.exp(-t * 4)
        e = env(n, 0.006, 0.6, 0.5, 0.08) * np.clip((dur + 0.08 - t) / 0.08, 0, 1)
    elif kind == "flute":
        vib = 1 + 0.003 * np.sin(2 * np.pi * 5 * t) * np.minimum(1, t / 0.3)
        ph = 2 * np.pi * f * np.cumsum(vib) / SR
        x = np.sin(ph) + 0.2 * np.sin(2 * ph) + 0.05 * np.sin(3 * ph)
        e = np.minimum(1, t / 0.06) * np.clip((dur + 0.15 - t) / 0.2, 0, 1)
    return x * e * vel


def pan(x, p):
    # p in -1 .. 1, equal power
    a = (p + 1) * np.pi / 4
    return np.stack([x * np.cos(a), x * np.sin(a)], axis=1)


def render_song(song, work, name):
    bpm, bars, events = song["bpm"], song["bars"], song["events"]
    beat = 60.0 / bpm
    L = int(round(bars * 4 * beat * SR))
    total = 3 * L + int(3 * SR)
    buf = np.zeros((total, 2))
    for rep in range(3):
        off = rep * L / SR
        for (kind, start, note, dur, vel, p) in events:
            x = inst(kind, note, dur * beat, vel)
            at(buf, off + start * beat, pan(x, p))
    # shaker on the off-beats, quiet
    if song.get("shaker"):
        for rep in range(3):
            for b in range(bars * 4):
                for h in (0.5,):
                    s = noise(0.05, "shaker%d" % b) * env(ns(0.05), 0.002, 0.03, 0, 0.02)
                    s = np.diff(s, prepend=0)
                    at(buf, rep * L / SR + (b + h) * beat, pan(s, 0.35), song["shaker"])
    wet = sox_fx(buf, work, name, "reverb", 45, 50, 80, 100, 10, "gain", -3)
    seg = wet[L:2 * L].copy()
    # a short crossfade into the material just before the loop start (identical by period)
    k = int(0.05 * SR)
    w = np.linspace(0, 1, k)[:, None]
    seg[-k:] = seg[-k:] * (1 - w) + wet[L - k:L] * w
    return seg


def chord_events(prog, bpm_beats, kinds):
    ev = []
    for i, (root, notes) in enumerate(prog):
        st = i * bpm_beats
        for n in notes:
            ev.append((kinds["pad"], st, n, bpm_beats, 0.16, -0.3 + 0.15 * (n % 5)))
        ev.append(("bass", st, root - 12, bpm_beats * 0.45, 0.55, 0.0))
        ev.append(("bass", st + bpm_beats * 0.5, root - 12 + 7, bpm_beats * 0.4, 0.4, 0.0))
    return ev


def song_game():
    # A calm night tune in D major, 32 bars: an A part (the tune, twice) and a quieter
    # B part (a bridge, twice: electric piano, then music box), then back to the top.
    D, Bm, G, A7 = (62, [62, 66, 69, 73]), (59, [59, 62, 66, 69]), (55, [59, 62, 66, 67]), (57, [57, 61, 64, 67])
    Fsm, Em = (54, [57, 61, 64, 66]), (52, [55, 59, 62, 64])
    part_a = [D, Bm, G, A7] * 2 + [D, Fsm, G, A7] * 2
    part_b = [G, A7, Fsm, Bm, Em, A7, D, A7] * 2
    prog = part_a + part_b
    ev = chord_events(prog, 4, {"pad": "pad"})
    phrase_a = [(74, 1), (76, 0.5), (78, 1.5), (81, 1), (78, 2), (76, 2)]
    phrase_b = [(74, 1), (71, 1), (74, 2), (76, 1), (74, 1), (71, 2)]
    phrase_a2 = [(74, 1), (76, 0.5), (78, 1.5), (81, 1), (83, 2), (81, 2)]
    ends = [[(78, 1), (76, 1), (74, 1), (71, 1), (74, 4)], [(78, 1), (76, 1), (71, 1), (69, 1), (69, 4)]]
    bridge = [(79, 2), (78, 1), (76, 1), (74, 2), (76, 2),
              (78, 3), (76, 1), (73, 2), (71, 2),
              (71, 1), (74, 1), (76, 2), (79, 2), (78, 2)]
    bridge_ends = [[(78, 2), (76, 2), (74, 4)], [(76, 2), (73, 2), (76, 4)]]
    t = 0.0
    for rep in range(2):
        for n, d in phrase_a + phrase_b + phrase_a2 + ends[rep]:
            ev.append(("epiano", t, n, d * 0.9, 0.42, 0.2))
            t += d
    for rep in range(2):
        kind, vel = ("epiano", 0.36) if rep == 0 else ("box", 0.34)
        for n, d in bridge + bridge_ends[rep]:
            ev.append((kind, t, n, d * 0.9, vel, 0.15))
            t += d
    assert t == 4.0 * len(prog)
    # a soft marimba answer every other bar
    for b in range(1, len(prog), 2):
        base = prog[b][1]
        for k, n in enumerate(base[:3]):
            ev.append(("marimba", b * 4 + 2 + k * 0.5, n + 12, 0.4, 0.2, -0.4))
    return dict(bpm=84, bars=len(prog), events=ev, shaker=0.05)


def song_normal():
    prog = [(60, [60, 64, 67, 71]), (57, [57, 60, 64, 67]), (53, [57, 60, 64, 65]), (55, [55, 59, 62, 65])] * 2
    ev = chord_events(prog, 4, {"pad": "pad"})
    mel = [(76, 2), (74, 1), (72, 1), (74, 3), (67, 1), (72, 2), (69, 2), (67, 4),
           (69, 2), (72, 1), (74, 1), (76, 3), (79, 1), (77, 2), (74, 2), (72, 4)]
    t = 0.0
    for n, d in mel:
        ev.append(("box", t, n, d * 0.9, 0.36, 0.15))
        t += d
    for b in range(8):
        for k in range(4):
            ev.append(("bell", b * 4 + k, prog[b][1][k % 4] + 12, 0.5, 0.05, -0.35))
    return dict(bpm=70, bars=8, events=ev)


def song_bad():
    prog = [(57, [57, 60, 64]), (53, [53, 57, 60]), (48, [55, 60, 64]), (52, [52, 56, 59, 62])] * 2
    ev = chord_events(prog, 4, {"pad": "pad"})
    mel = [(76, 3), (74, 1), (72, 2), (71, 2), (69, 3), (72, 1), (71, 4),
           (69, 2), (71, 1), (72, 1), (74, 2), (72, 1), (71, 1), (68, 4), (69, 4)]
    t = 0.0
    for n, d in mel:
        ev.append(("flute", t, n, d * 0.95, 0.3, 0.1))
        t += d
    for b in range(8):
        for k, n in enumerate(prog[b][1][:3]):
            ev.append(("box", b * 4 + 1 + k, n + 12, 0.8, 0.12, -0.3))
    return dict(bpm=64, bars=8, events=ev)


def jingle(work):
    d = 1.6
    y = np.zeros((int(d * SR), 2))
    for k, n in enumerate((72, 76, 79, 84)):
        x = inst("marimba", n, 0.3, 0.8)
        at(y, k * 0.11, pan(x, -0.3 + 0.2 * k))
    x = inst("bell", 96, 0.5, 0.35)
    at(y, 0.48, pan(x, 0.0))
    x = inst("pad", 60, 0.9, 0.25) + inst("pad", 67, 0.9, 0.2)
    at(y, 0.44, pan(x, 0.0))
    y = sox_fx(y, work, "jingle", "reverb", 40, 50, 70)
    return fade_edges(y[: int(d * SR)], 0.002, 0.25)


def voice(work):
    raw = os.path.join(work, "voice-raw.wav")
    # espeak-ng 1.51's cmn voice hands the pinyin of Chinese characters to its English
    # rules (it reads the tone digits as "five"), so the Mandarin voice gets the
    # pinyin of 欢迎光临 directly.
    subprocess.run(["espeak-ng", "-v", "cmn-latn-pinyin", "-s", "150", "-p", "34", "-a", "160", "-w", raw,
                    "huan1 ying2 guang1 lin2"], check=True)
    out = os.path.join(work, "voice.wav")
    # a warmer, slightly lower voice in a small room
    sox(raw, out, "pitch", -150, "equalizer", 200, "1q", 3, "lowpass", 6000, "reverb", 15, 50, 30, "silence", 1, 0.01, "0.2%",
        "reverse", "silence", 1, 0.01, "0.2%", "reverse")
    x = read_wav(out)[:, 0]
    os.remove(raw)
    os.remove(out)
    return fade_edges(x, 0.005, 0.03)


EFFECTS = {
    "SE_Balloon.ogg": se_balloon, "SE_Talk.ogg": se_talk, "SE_CoinCount.ogg": se_coin, "SE_Register.ogg": se_register,
    "SE_Tap_Fix.ogg": se_fix, "SE_Tap_Return.ogg": se_return, "SE_Tap_Error.ogg": se_error,
    "SE_Tap_FeedPage.ogg": se_page, "SE_RailCrossing.ogg": se_crossing, "SE_TrainHorn.ogg": se_horn,
}
SONGS = {"BGM_Game.ogg": song_game, "bgm_Ending_Normal.ogg": song_normal, "bgm_Ending_Bad.ogg": song_bad}


def build(name, kind, out_dir, build_dir):
    work = os.path.join(build_dir, "sound-work", name)
    os.makedirs(work, exist_ok=True)
    os.makedirs(out_dir, exist_ok=True)
    if name in SONGS:
        x = render_song(SONGS[name](), work, name.split(".")[0])
    elif name == "MorvaCI.ogg":
        x = jingle(work)
    elif name == "Vo_Welcom1.ogg":
        x = voice(work)
    else:
        x = EFFECTS[name](work)
        x = fade_edges(x, 0.001, 0.02)
    x = loudness(x, kind)
    encode(x, os.path.join(out_dir, name), name)
