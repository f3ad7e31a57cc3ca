#!/usr/bin/env python3
"""Measurements of our sound cartridges from velmora-run's WAV captures.

  wav_measure.py BINARY_DIR CASE

Each case runs velmora-run on one of our cartridges (carts/), reads the
16-bit stereo capture and checks a figure against the chips' published
behaviour. Prints what it measured; exits 1 on a failed check, 77 when numpy
is missing.
"""
import os
import struct
import subprocess
import sys
import tempfile
import wave

try:
    import numpy as np
except ImportError:
    print("SKIP: python3-numpy is not installed")
    sys.exit(77)

MASTER = 53693100.0
FM_RATE = MASTER / 1008            # the FM chip's own rate (NTSC)
PSG_CLOCK = MASTER / 15
FRAME = 262 * 3420 / MASTER        # seconds per frame (NTSC)
FULL_FM = 255 * 18                 # one full-scale FM channel in the stream
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def run(binary_dir, cart, frames, *options):
    """Runs velmora-run; returns {option: (samples, rate)} for each capture."""
    out = {}
    with tempfile.TemporaryDirectory() as tmp:
        args = [os.path.join(binary_dir, "velmora-run"), "--frames", str(frames)]
        for opt in options:
            path = os.path.join(tmp, opt.strip("-") + ".wav")
            args += [opt, path]
        args.append(os.path.join(binary_dir, "carts", cart + ".bin"))
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
        for opt in options:
            with wave.open(os.path.join(tmp, opt.strip("-") + ".wav")) as w:
                assert w.getnchannels() == 2 and w.getsampwidth() == 2
                data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").reshape(-1, 2)
                out[opt] = (data.astype(float), w.getframerate())
    return out


def span(x, rate, t0, t1):
    return x[int(t0 * rate):int(t1 * rate)]


def frequency(x, rate, guess):
    """Frequency of the strongest tone near guess, to a fraction of a cent:
    the peak of a zero-padded windowed spectrum, refined by parabolic fit."""
    x = x - x.mean()
    n = len(x)
    pad = 1 << (int(np.log2(n)) + 4)
    spec = np.abs(np.fft.rfft(x * np.hanning(n), pad))
    lo, hi = int(guess * 0.9 * pad / rate), int(guess * 1.1 * pad / rate)
    k = lo + int(np.argmax(spec[lo:hi]))
    a, b, c = np.log(spec[k - 1:k + 2])
    return (k + 0.5 * (a - c) / (a - 2 * b + c)) * rate / pad


def amplitude(x, rate, f):
    """Amplitude of the component at f (least squares against sin and cos)."""
    t = np.arange(len(x)) / rate
    m = np.column_stack([np.sin(2 * np.pi * f * t), np.cos(2 * np.pi * f * t), np.ones(len(x))])
    c = np.linalg.lstsq(m, x, rcond=None)[0]
    return float(np.hypot(c[0], c[1]))


def cents(f, ref):
    return 1200 * np.log2(f / ref)


def case_fm_pitch(d):
    x, r = run(d, "fm_tone", 100, "--wav")["--wav"]
    expected = 1083 * 8 * FM_RATE / 2**20
    f = frequency(span(x[:, 0], r, 0.05, 0.45), r, 440)
    check(abs(cents(f, expected)) < 1, "FM pitch %.3f Hz, expected %.3f (%.2f cents)" % (f, expected, cents(f, expected)))
    peak = np.abs(x).max()
    check(peak < 32767, "fm_tone peak %d below full scale" % peak)


def case_psg(d):
    cap = run(d, "psg_levels", 445, "--psg-wav", "--wav")
    x, r = cap["--psg-wav"]
    mono = x[:, 0]
    check(np.array_equal(x[:, 0], x[:, 1]), "the PSG is heard equally on both sides")
    # Pitch: period 254 from frame 10, 12 frames a step.
    expected = PSG_CLOCK / (32 * 254)
    seg = lambda k: span(mono, r, (10 + 12 * k + 2) * FRAME, (10 + 12 * k + 11) * FRAME)
    f = frequency(seg(0), r, 440)
    check(abs(cents(f, expected)) < 1, "PSG pitch %.3f Hz, expected %.3f (%.2f cents)" % (f, expected, cents(f, expected)))
    # Attenuation: 2 dB a step, 14 steps measured on the fundamental.
    levels = [amplitude(seg(k), r, expected) for k in range(15)]
    steps = [20 * np.log10(levels[k] / levels[k + 1]) for k in range(14)]
    worst = max(abs(s - 2) for s in steps)
    check(worst <= 0.2, "attenuation steps %s dB (worst off by %.3f)" % (" ".join("%.2f" % s for s in steps), worst))
    # Noise: 30 frames each from frame 200: periodic at rates 0-3, then white.
    shift = [PSG_CLOCK / 512, PSG_CLOCK / 1024, PSG_CLOCK / 2048, PSG_CLOCK / (32 * 100)]
    for k in range(8):
        y = span(mono, r, (200 + 30 * k + 3) * FRAME, (200 + 30 * k + 28) * FRAME)
        y = y - y.mean()
        rate_hz = shift[k % 4]
        if k < 4:
            # A pulse every 16 shifts: its lines at multiples of shift / 16 only.
            f = frequency(y, r, rate_hz / 16)
            ok = abs(cents(f, rate_hz / 16)) < 5
            spec = np.abs(np.fft.rfft(y * np.hanning(len(y)))) ** 2
            freqs = np.fft.rfftfreq(len(y), 1 / r)
            band = freqs < min(rate_hz * 2, 20000)
            harm = np.abs(freqs / (rate_hz / 16) - np.round(freqs / (rate_hz / 16))) * (rate_hz / 16) < 4
            share = spec[band & harm].sum() / spec[band].sum()
            check(ok and share > 0.95,
                  "periodic noise rate %d: fundamental %.2f Hz (shift / 16 = %.2f), %.1f%% of power on its harmonics"
                  % (k, f, rate_hz / 16, 100 * share))
        else:
            # White: the spectrum follows the shift clock's sinc^2 shape, flat
            # within a few dB in octave bands below a quarter of the shift rate.
            spec = np.abs(np.fft.rfft(y * np.hanning(len(y)))) ** 2
            freqs = np.fft.rfftfreq(len(y), 1 / r)
            shape = np.sinc(freqs / rate_hz) ** 2
            bands = []
            lo = 50.0
            while lo * 2 <= min(rate_hz / 4, 16000):
                sel = (freqs >= lo) & (freqs < 2 * lo)
                bands.append(10 * np.log10(spec[sel].mean() / shape[sel].mean()))
                lo *= 2
            spread = max(bands) - min(bands)
            check(spread < 3, "white noise rate %d: octave bands within %.2f dB of flat" % (k - 4, spread))
    x, r = cap["--wav"]
    check(np.abs(x).max() < 32767, "psg_levels peak %d below full scale" % np.abs(x).max())


def case_lfo(d):
    x, r = run(d, "fm_lfo", 255, "--wav")["--wav"]
    y = x[:, 0]
    lfo_hz = FM_RATE / (128 * 67)
    # Vibrato, frames 12-128: the frequency from the zero crossings, cycle by cycle.
    v = span(y, r, 12 * FRAME, 128 * FRAME)
    s = np.where((v[:-1] < 0) & (v[1:] >= 0))[0]
    t = s + v[s] / (v[s] - v[s + 1])
    inst = r / np.diff(t)
    mid = (t[1:] + t[:-1]) / 2 / r
    up = cents(inst.max(), 440.125)
    down = cents(inst.min(), 440.125)
    # Depth 7 at the top of the quarter wave: 24 / 512 of frequency-number bits 4-10.
    off = (24 * (1083 & 0x7F0)) >> 9
    exp_up, exp_down = cents((1083 + off) / 1083, 1), cents((1083 - off) / 1083, 1)
    check(abs(up - exp_up) < 5 and abs(down - exp_down) < 5,
          "vibrato +%.1f / %.1f cents, expected +%.1f / %.1f" % (up, down, exp_up, exp_down))
    track = inst - inst.mean()
    f = frequency(np.interp(np.arange(0, mid[-1], 1 / 400.0), mid, track), 400, lfo_hz)
    check(abs(f / lfo_hz - 1) < 0.02, "vibrato rate %.3f Hz, expected %.3f" % (f, lfo_hz))
    # Tremolo, frames 135-248: peak level per cycle of the tone.
    a = np.abs(span(y, r, 135 * FRAME, 248 * FRAME))
    n = int(r / 440)
    peaks = np.array([a[i:i + n].max() for i in range(0, len(a) - n, n)])
    depth = 20 * np.log10(peaks.max() / peaks.min())
    check(abs(depth - 126 * 0.09375) < 0.6, "tremolo depth %.2f dB, expected %.2f" % (depth, 126 * 0.09375))
    env = np.repeat(peaks, n)[:len(a)]
    f = frequency(env[::40], r / 40, lfo_hz)
    check(abs(f / lfo_hz - 1) < 0.02, "tremolo rate %.3f Hz, expected %.3f" % (f, lfo_hz))


def case_dac(d):
    x, r = run(d, "dac_z80", 200, "--wav")["--wav"]
    y = x[:, 0]
    quiet = np.abs(span(y, r, 5 * FRAME, 78 * FRAME)).max()
    check(quiet <= 2, "DAC at 0x80 switched on and off: peak %d (no step)" % quiet)
    rate = PSG_CLOCK / 446
    f = frequency(span(y, r, 90 * FRAME, 195 * FRAME), r, rate / 16)
    played = f * 16
    check(abs(played / rate - 1) < 0.005, "Z80 loop plays %.1f samples a second, intended %.1f" % (played, rate))
    level = amplitude(span(y, r, 90 * FRAME, 195 * FRAME), r, f)
    # A 16-step sine of amplitude 127 (of 128) through the 9-bit path.
    expected = 127 * 2 * 18 * (np.pi / 16) / np.sin(np.pi / 16)
    check(abs(20 * np.log10(level / expected)) < 0.5,
          "DAC sine amplitude %.0f, expected %.0f (a full swing is a full FM channel)" % (level, expected))
    check(np.abs(x).max() < 32767, "dac_z80 peak %d below full scale" % np.abs(x).max())


def case_sync(d):
    x, r = run(d, "fm_psg_sync", 65, "--wav")["--wav"]
    psg = np.abs(x[:, 1])
    fm = np.abs(x[:, 0] - x[:, 1])
    t_psg = np.argmax(psg > 200) / r
    t_fm = np.argmax(fm > 200) / r
    check(abs(t_psg - 30 * FRAME) < 0.02, "onsets at %.4f s (frame 30 starts about %.4f s)" % (t_psg, 30 * FRAME))
    check(abs(t_fm - t_psg) < 0.001, "FM onset %.5f s, PSG onset %.5f s: %.2f ms apart" % (t_fm, t_psg, 1000 * (t_fm - t_psg)))


def case_timers(d):
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([os.path.join(d, "velmora-run"), "--frames", "120", "--dump", tmp,
                        os.path.join(d, "carts", "fm_timers.bin")], check=True, stdout=subprocess.DEVNULL)
        ram = open(os.path.join(tmp, "wram.bin"), "rb").read()
    check(ram[:4] == b"TIMR", "fm_timers finished")
    counts = struct.unpack(">5I", ram[0x10:0x24])
    cases = [("A", 0, 8), ("A", 512, 8), ("A", 1000, 8), ("B", 0, 4), ("B", 200, 8)]
    for (timer, value, n), lines in zip(cases, counts):
        samples = 1024 - value if timer == "A" else 16 * (256 - value)
        expected = samples * 1008 / 3420.0   # 18.77 us x (1024 - A), 300.4 us x (256 - B) at NTSC
        check(abs(lines / n - expected) <= 1.0 / n + 0.01,
              "timer %s = %d: %.3f lines a period, expected %.3f" % (timer, value, lines / n, expected))


CASES = {"fm_pitch": case_fm_pitch, "psg": case_psg, "lfo": case_lfo, "dac": case_dac, "sync": case_sync,
         "timers": case_timers}

if __name__ == "__main__":
    CASES[sys.argv[2]](sys.argv[1])
    print("%d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
    sys.exit(1 if failures else 0)
