#!/usr/bin/env python3
"""FM sound side by side with BlastEm and Mednafen (run as black boxes).

  fm_compare.py BINARY_DIR CART FRAMES [--keep DIR] [--also NAME=DIR]

Records CART (a name under BINARY_DIR/carts, or a path) for FRAMES frames in
Velmora (velmora-run --wav, with the first model's ladder steps and without),
BlastEm and Mednafen (../shared/peers/peerrun.py's headless recording: SDL's
disk audio, Mednafen's -soundrecord), lines the recordings up on their
loudness and prints, for every pair:

  envelope   Pearson correlation of the loudness (10 ms RMS in dB, floored
             60 dB under the loudest) over the common span
  spectrum   mean Pearson correlation of the log-magnitude spectra
             (2048-sample frames, 60 Hz - 10 kHz) of the frames where both sound

For fm_voices it also prints its sections' figures: attack and decay times
against the documented rate rule, the level of each total-level step, the
quiet note's level against the full one, each SSG-EG mode's envelope and each
instrument's spectrum correlation. --also records another build's
velmora-run (DIR) beside them as NAME, e.g. an earlier version; --keep saves
the aligned recordings (.npy). Needs numpy.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import wave

import numpy as np

RATE = 48000
FRAME_S = 262 * 3420 / 53693175.0      # NTSC frame
FM_RATE = 53693175.0 / 1008
HERE = os.path.dirname(os.path.abspath(__file__))
PEERRUN = os.path.join(HERE, "..", "..", "shared", "peers", "peerrun.py")


def read_wav(path):
    with wave.open(path) as w:
        assert w.getsampwidth() == 2 and w.getnchannels() == 2
        rate = w.getframerate()
        x = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").reshape(-1, 2).astype(float) / 32768
    assert rate == RATE, rate
    return x


def record_velmora(binary_dir, cart, frames, ladder, out):
    """ladder: "yes", "no", or None for a build without the option."""
    args = [os.path.join(binary_dir, "velmora-run"), "--frames", str(frames), "--rate", str(RATE), "--wav", out]
    if ladder is not None:
        args += ["--fm-ladder", ladder]
    subprocess.run(args + [cart], check=True, stdout=subprocess.DEVNULL)
    return read_wav(out)


def record_peer(peer, cart, frames):
    env = dict(os.environ, KEEP_TMP="1")
    r = subprocess.run([sys.executable, PEERRUN, "bench", peer, cart, str(frames)], env=env,
                       capture_output=True, text=True, check=True)
    kept = re.search(r"kept (\S+)", r.stderr).group(1)
    try:
        if peer == "blastem":
            raw = np.fromfile(os.path.join(kept, "audio.f32"), dtype="<f4")
            nz = np.nonzero(raw)[0]
            raw = raw[(nz[0] - nz[0] % 2) if len(nz) else 0:]       # the startup silence before emulation
            return raw[:len(raw) // 2 * 2].reshape(-1, 2).astype(float)
        return read_wav(os.path.join(kept, "audio.wav"))
    finally:
        shutil.rmtree(kept, ignore_errors=True)


def envelope_db(x, hop=480):
    """10 ms RMS of the mono mix in dB, floored 60 dB under the loudest."""
    m = x.mean(axis=1)
    n = len(m) // hop
    rms = np.sqrt((m[:n * hop].reshape(n, hop) ** 2).mean(axis=1) + 1e-20)
    db = 20 * np.log10(rms)
    return np.maximum(db, db.max() - 60)


def onset(x, hop=480):
    """Hop index where the sound first comes within 30 dB of its loudest."""
    e = envelope_db(x, hop)
    return int(np.argmax(e > e.max() - 30))


def high_pass(x, hz=8.0):
    """The steady level removed as Velmora's output stage does (y = x - x' + r y'),
    so an emulator that leaves the DAC's resting offset in is measured alike."""
    r = np.exp(-2 * np.pi * hz / RATE)
    y = np.empty_like(x)
    last_in, last_out = x[0].copy(), np.zeros(2)
    for i in range(len(x)):
        last_out = x[i] - last_in + r * last_out
        last_in = x[i]
        y[i] = last_out
    return y


def align(recs):
    """Removes each recording's steady level, cuts it to start at its first
    onset, then lines each up on Velmora's by the envelopes'
    cross-correlation (within 0.2 s)."""
    out = {}
    for k, x in recs.items():
        x = high_pass(x)
        out[k] = x[max(0, onset(x) * 480 - 4800):]
    ref = envelope_db(out["velmora"])
    for k in out:
        if k == "velmora":
            continue
        e = envelope_db(out[k])
        n = min(len(e), len(ref)) - 40
        best = max(range(-20, 21), key=lambda s: np.corrcoef(ref[20:n - 20], e[20 + s:n - 20 + s])[0, 1])
        if best > 0:
            out[k] = out[k][best * 480:]
        elif best < 0:
            out[k] = np.vstack([np.zeros((-best * 480, 2)), out[k]])
    n = min(len(x) for x in out.values())
    return {k: x[:n] for k, x in out.items()}


def envelope_corr(a, b):
    ea, eb = envelope_db(a), envelope_db(b)
    return float(np.corrcoef(ea, eb)[0, 1])


def log_spectra(x, n=2048):
    m = x.mean(axis=1)
    frames = len(m) // n
    w = np.hanning(n)
    f = np.fft.rfftfreq(n, 1 / RATE)
    band = (f >= 60) & (f <= 10000)
    s = np.abs(np.fft.rfft(m[:frames * n].reshape(frames, n) * w, axis=1))[:, band]
    level = 10 * np.log10((m[:frames * n].reshape(frames, n) ** 2).mean(axis=1) + 1e-20)
    return 20 * np.log10(s + 1e-9), level


def spectrum_corr(a, b):
    sa, la = log_spectra(a)
    sb, lb = log_spectra(b)
    k = min(len(la), len(lb))
    sounding = (la[:k] > la.max() - 40) & (lb[:k] > lb.max() - 40)
    cs = [np.corrcoef(sa[i], sb[i])[0, 1] for i in range(k) if sounding[i]]
    return float(np.mean(cs)) if cs else float("nan")


def span(x, f0, f1):
    """Frames f0-f1 of fm_voices' script: its first note (frame 10) starts
    0.1 s into an aligned recording."""
    t0 = 0.1 - 10 * FRAME_S
    return x[int((t0 + f0 * FRAME_S) * RATE):int((t0 + f1 * FRAME_S) * RATE)]


# ---- fm_voices sections ----

def documented_attack_time(rate, target=0):
    """Seconds from key-on until the attenuation reaches target, by the documented rule (counter from 0)."""
    slow = ["01010101", "01011101", "01110111", "01111111"]
    shift = max(0, 11 - rate // 4)
    att, c, ticks = 0x3FF, 0, 0
    while att > target:
        if c & ((1 << shift) - 1) == 0:
            inc = int(slow[rate & 3][(c >> shift) & 7]) if rate < 48 else 1 << ((rate - 48) // 4)
            att = max(0, att + ((~att * inc) >> 4))
        c += 1
        ticks += 1
    return ticks * 3 / FM_RATE


def documented_decay_time(rate, levels):
    """Seconds for a decay at rate to add `levels` attenuation steps (0.09375 dB each), average increments."""
    slow = ["01010101", "01011101", "01110111", "01111111"]
    shift = max(0, 11 - rate // 4)
    avg = sum(int(ch) for ch in slow[rate & 3]) / 8.0 if rate < 48 else 1 << ((rate - 48) // 4)
    return levels / avg * (1 << shift) * 3 / FM_RATE


def sliding_db(x, window=480, hop=48):
    """RMS over 10 ms windows every 1 ms, in dB (the mean removed first)."""
    m = x.mean(axis=1)
    m = m - m.mean()
    c = np.concatenate([[0.0], np.cumsum(m * m)])
    starts = np.arange(0, len(m) - window, hop)
    return 10 * np.log10((c[starts + window] - c[starts]) / window + 1e-20)


def rise_time(x, f0, f1, lo_db, hi_db):
    """Seconds for the note's loudness to go from lo_db to hi_db under its final level."""
    e = sliding_db(span(x, f0, f1))
    final = np.median(e[-50:])
    return (np.argmax(e > final + hi_db) - np.argmax(e > final + lo_db)) * 48 / RATE


def fall_time(x, f0, f1, drop_db):
    """Seconds from the note's loudest (in its first 0.1 s) until drop_db under it."""
    e = sliding_db(span(x, f0, f1))
    peak = int(np.argmax(e[:100]))
    return np.argmax(e[peak:] < e[peak] - drop_db) * 48 / RATE


def voices_report(recs):
    names = list(recs)
    print("\nfm_voices: attack, decay and release (seconds; documented = the rate rule at key code 18, key scale 0)")
    # Key code 18 (block 4, 1083): key scale 0 still adds 18 >> 3 = 2 to every rate.
    rows = [
        ("attack 12: -40 to -3 dB", lambda x: rise_time(x, 40, 80, -40, -3),
         documented_attack_time(26, 0x20) - documented_attack_time(26, 427)),
        ("attack 18: -40 to -3 dB", lambda x: rise_time(x, 90, 115, -40, -3),
         documented_attack_time(38, 0x20) - documented_attack_time(38, 427)),
        ("decay 10 to SL 8 (24 dB): -20 dB", lambda x: fall_time(x, 125, 195, 20),
         documented_decay_time(22, 20 / 0.09375)),
        ("decay 16 to SL 15 (93 dB): -30 dB", lambda x: fall_time(x, 235, 275, 30),
         documented_decay_time(34, 30 / 0.09375)),
        ("release 3: -5 dB", lambda x: fall_time(x, 315, 375, 5),
         documented_decay_time(16, 5 / 0.09375)),
    ]
    print("%-36s %10s " % ("", "documented") + " ".join("%12s" % n for n in names))
    for label, f, doc in rows:
        print("%-36s %10.3f " % (label, doc) + " ".join("%12.3f" % f(recs[n]) for n in names))

    print("\nfm_voices: total level steps of 8 (dB from TL 0; documented -6.02 a step)")
    levels = {}
    for n in names:
        x = recs[n]
        lv = []
        for k in range(11):
            seg = span(x, 380 + 10 * k + 3, 380 + 10 * k + 9).mean(axis=1)
            seg = seg - seg.mean()
            lv.append(20 * np.log10(np.sqrt((seg ** 2).mean()) + 1e-12))
        levels[n] = [v - lv[0] for v in lv]
    print("%-8s" % "TL" + " ".join("%12s" % n for n in names))
    for k in range(11):
        print("%-8d" % (8 * k) + " ".join("%12.2f" % levels[n][k] for n in names))

    print("\nfm_voices: the quiet note (110 Hz, TL 64: documented -48.2 dB) against the full sine")
    for n in names:
        x = recs[n]
        full = span(x, 13, 28).mean(axis=1)
        quiet = span(x, 503, 558).mean(axis=1)
        full, quiet = full - full.mean(), quiet - quiet.mean()
        db = 20 * np.log10(np.sqrt((quiet ** 2).mean()) / np.sqrt((full ** 2).mean()))
        print("  %-20s %7.2f dB" % (n, db))

    print("\nfm_voices: SSG-EG modes (envelope correlation against each other, per mode)")
    pairs = [(a, b) for i, a in enumerate(names) for b in names[i + 1:]]
    print("%-6s" % "mode" + " ".join("%24s" % ("%s/%s" % p) for p in pairs))
    for m in range(8):
        f0 = 570 + 38 * m
        print("%-6X" % (8 + m) + " ".join("%24.3f" % envelope_corr(span(recs[a], f0, f0 + 36), span(recs[b], f0, f0 + 36))
                                         for a, b in pairs))

    print("\nfm_voices: instruments (log-spectrum correlation, per algorithm)")
    print("%-6s" % "alg" + " ".join("%24s" % ("%s/%s" % p) for p in pairs))
    for a in range(8):
        f0 = 874 + 60 * a
        print("%-6d" % a + " ".join("%24.3f" % spectrum_corr(span(recs[p], f0, f0 + 44), span(recs[q], f0, f0 + 44))
                                    for p, q in pairs))


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    binary_dir, cart, frames = argv[0], argv[1], int(argv[2])
    keep = argv[argv.index("--keep") + 1] if "--keep" in argv else None
    also = argv[argv.index("--also") + 1].split("=", 1) if "--also" in argv else None
    if not os.path.exists(cart):
        cart = os.path.join(binary_dir, "carts", cart + ".bin")
    cart = os.path.abspath(cart)
    tmp = tempfile.mkdtemp(prefix="fm-compare-")
    try:
        recs = {
            "velmora": record_velmora(binary_dir, cart, frames + 30, "yes", os.path.join(tmp, "v.wav")),
            "velmora-noladder": record_velmora(binary_dir, cart, frames + 30, "no", os.path.join(tmp, "n.wav")),
            "blastem": record_peer("blastem", cart, frames + 30),
            "mednafen": record_peer("mednafen", cart, frames + 30),
        }
        if also:
            recs[also[0]] = record_velmora(also[1], cart, frames + 30, None, os.path.join(tmp, "a.wav"))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    recs = align(recs)
    if keep:
        os.makedirs(keep, exist_ok=True)
        for k, x in recs.items():
            np.save(os.path.join(keep, k + ".npy"), x)
    names = list(recs)
    print("%s: %d frames, %.1f s aligned" % (os.path.basename(cart), frames, len(recs["velmora"]) / RATE))
    print("%-34s %9s %9s" % ("pair", "envelope", "spectrum"))
    for i, a in enumerate(names):
        for b in names[i + 1:]:
            print("%-34s %9.3f %9.3f" % (a + " / " + b, envelope_corr(recs[a], recs[b]), spectrum_corr(recs[a], recs[b])))
    if os.path.basename(cart).startswith("fm_voices"):
        voices_report(recs)


if __name__ == "__main__":
    main(sys.argv[1:])
