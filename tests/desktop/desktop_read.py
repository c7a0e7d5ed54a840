#!/usr/bin/python3
"""What the desktop tests read off the game: its round clock and score from a screen capture,
and its sounds from a recording of the sound server.

  clock CAPTURE FONT         the seconds the round's clock shows in CAPTURE (raw 1024 x 768 RGB),
                             read with digit shapes drawn from FONT; -1 when there is no clock
  score CAPTURE FONT         the round's score in CAPTURE, the same way
  record OUT TIME            copies raw 44100 Hz 16-bit stereo from standard input into OUT and
                             writes into TIME the wall-clock time of its first sample
  find REC TIME SOUND...     for each SOUND (raw, same format) prints its name and the
                             wall-clock times at which it begins in REC, with how well it matches
  onset REC                  the seconds into REC of its first sound (above 100 in a sample) and
                             its length in seconds; nothing when it holds no sound
  gaps REC TIME STALLS [FROM TO]
                             the runs of 5 ms or more of digital silence in REC between its first
                             and its last sound (and between the wall-clock times FROM and TO):
                             prints "gaps COUNT ms TOTAL longest LONGEST seconds SPAN", and with
                             the STALLS stall_watch reported (or "none"), "unexplained N": the
                             gaps that no stall of a processor of 20 ms or more lies beside
  picture SCREEN W H          where the game's picture lies in SCREEN (raw W x H RGB) between
                             the black bars beside or above and below it: "X Y WIDTH HEIGHT",
                             the box of the rows and columns that hold any pixel brighter than
                             16; "0 0 0 0" for a black screen
"""
import os
import pickle
import subprocess
import sys
import time

import numpy as np

W, H = 1024, 768
RATE = 44100
FRAME = 4  # bytes: two 16-bit channels


def glyphs(mask):
    """The mask's glyphs left to right: column runs with ink, each cut to its ink's box."""
    ink = mask.any(axis=0)
    out, x = [], 0
    while x < len(ink):
        if not ink[x]:
            x += 1
            continue
        end = x
        while end < len(ink) and ink[end]:
            end += 1
        part = mask[:, x:end]
        rows = np.flatnonzero(part.any(axis=1))
        out.append(part[rows[0] : rows[-1] + 1])
        x = end
    return out


def digit_shapes(font, cache):
    """Each digit as the game's text of 32 pixels draws it, from the same font file; kept in
    the file `cache` for the next reading."""
    try:
        with open(cache, "rb") as f:
            return pickle.load(f)
    except OSError:
        pass
    shapes = {}
    for d in "0123456789":
        pgm = subprocess.run(
            ["/usr/bin/convert", "-background", "white", "-fill", "black", "-font", font,
             "-pointsize", "32", f"label:{d}", "-depth", "8", "pgm:-"],
            check=True, capture_output=True).stdout
        _, size, _, pixels = pgm.split(b"\n", 3)
        w, h = map(int, size.split())
        image = np.frombuffer(pixels[: w * h], np.uint8).reshape(h, w)
        # The HUD's colour class keeps only pixels the glyph covers mostly.
        shapes[d] = glyphs(image < 96)[0]
    with open(cache, "wb") as f:
        pickle.dump(shapes, f)
    return shapes


def likeness(a, b):
    """Overlap of two glyph boxes at the best of a few small offsets, 0 to 1: the game and the
    reference may round an edge differently by a pixel."""
    if abs(a.shape[0] - b.shape[0]) > 3 or abs(a.shape[1] - b.shape[1]) > 3:
        return 0.0
    h, w = max(a.shape[0], b.shape[0]) + 4, max(a.shape[1], b.shape[1]) + 4
    pa = np.zeros((h, w), bool)
    pa[2 : 2 + a.shape[0], 2 : 2 + a.shape[1]] = a
    best = 0.0
    for dy in range(5):
        for dx in range(5):
            pb = np.zeros((h, w), bool)
            pb[dy : dy + b.shape[0], dx : dx + b.shape[1]] = b
            best = max(best, (pa & pb).sum() / max(1, (pa | pb).sum()))
    return best


def number(capture, font, x0, x1):
    """The number after the colon of the HUD's dark-red text between x0 and x1 in the top
    70 rows: "SCORE: N" on the left, "Time: N" on the right."""
    data = np.fromfile(capture, np.uint8)
    if data.size != W * H * 3:
        sys.exit(f"{capture}: not a {W} x {H} RGB capture")
    corner = data.reshape(H, W, 3)[0:70, x0:x1].astype(int)
    r, g, b = corner[..., 0], corner[..., 1], corner[..., 2]
    mask = (r >= 90) & (r <= 170) & (g <= 50) & (b <= 50)
    shapes = digit_shapes(font, os.path.join(os.path.dirname(os.path.abspath(capture)), "digits"))
    # The digits are the glyphs after the colon, the last glyph of two parts.
    found = glyphs(mask)
    colon = [i for i, gl in enumerate(found) if gl.shape[1] <= 6 and not gl.any(axis=1).all()]
    if not colon:
        print(-1)
        return
    text = ""
    for gl in found[colon[-1] + 1 :]:
        best = max(shapes, key=lambda d: likeness(gl, shapes[d]))
        if likeness(gl, shapes[best]) < 0.75:
            print(-1)
            return
        text += best
    print(int(text) if text else -1)


def record(out_path, time_path):
    out = open(out_path, "wb", buffering=0)
    first = True
    while True:
        chunk = sys.stdin.buffer.read1(65536)
        if not chunk:
            break
        if first:
            # The chunk is what the server captured up to now: its first sample is that long ago.
            start = time.time() - len(chunk) / FRAME / RATE
            with open(time_path, "w") as f:
                f.write(f"{start:.4f}\n")
            first = False
        out.write(chunk)


def mono(path):
    data = np.fromfile(path, dtype="<i2")
    data = data[: len(data) - len(data) % 2].astype(np.float64)
    return (data[0::2] + data[1::2]) / 2


def onsets(recording, sound, least):
    """Where sound begins in recording: normalised cross-correlation peaks of at least `least`,
    one per stretch of the sound's length."""
    n = len(sound)
    if len(recording) < n or not sound.any():
        return []
    size = 1 << int(np.ceil(np.log2(len(recording) + n)))
    product = np.fft.irfft(np.fft.rfft(recording, size) * np.conj(np.fft.rfft(sound, size)), size)
    product = product[: len(recording) - n + 1]
    energy = np.concatenate(([0.0], np.cumsum(recording * recording)))
    window = np.sqrt(np.maximum(energy[n:] - energy[:-n], 1e-9))
    score = product / (window * np.sqrt(np.sum(sound * sound)))
    found = []
    at = 0
    while at < len(score):
        best = at + int(np.argmax(score[at : at + n]))
        if score[best] < least:
            at += n
            continue
        # A stretch can end just before the sound's true place and find only a partial match
        # (music repeats itself): a higher peak within a sound's length after it is the same
        # onset, better aligned, and stepping a whole length past the first would skip it.
        while best + 1 < len(score):
            ahead = best + 1 + int(np.argmax(score[best + 1 : best + 1 + n]))
            if score[ahead] <= score[best]:
                break
            best = ahead
        found.append((best, float(score[best])))
        at = best + n
    return found


def find(rec_path, time_path, sounds):
    start = float(open(time_path).read())
    recording = mono(rec_path)
    for path in sounds:
        hits = onsets(recording, mono(path), 0.5)
        print(path.rsplit("/", 1)[-1], " ".join(f"{start + i / RATE:.3f}:{s:.2f}" for i, s in hits))


def onset(rec_path):
    data = np.fromfile(rec_path, dtype="<i2")
    loud = np.flatnonzero(np.abs(data) > 100)
    if loud.size:
        print(f"{loud[0] // 2 / RATE:.3f} {len(data) / 2 / RATE:.3f}")


def gaps(rec_path, time_path, stalls_path, since=None, until=None):
    data = np.fromfile(rec_path, dtype="<i2")
    frames = data[: len(data) - len(data) % 2].reshape(-1, 2)
    silent = ~frames.any(axis=1)
    sound = np.flatnonzero(~silent)
    start = float(open(time_path).read())
    first = int(sound[0]) if sound.size else 0
    last = int(sound[-1]) + 1 if sound.size else 0
    if since is not None:
        first = max(first, int((float(since) - start) * RATE))
        last = min(last, int((float(until) - start) * RATE))
    span = silent[first:last] if last > first else silent[:0]
    # Runs of silence: where the silent flag rises and falls.
    edges = np.flatnonzero(np.diff(np.concatenate(([0], span.astype(np.int8), [0]))))
    starts, runs = edges[0::2], edges[1::2] - edges[0::2]
    keep = runs >= RATE * 5 // 1000
    starts, runs = starts[keep], runs[keep]
    line = (f"gaps {len(runs)} ms {runs.sum() * 1000 / RATE:.0f} "
            f"longest {(runs.max() if len(runs) else 0) * 1000 / RATE:.0f} "
            f"seconds {max(0, last - first) / RATE:.1f}")
    if stalls_path != "none":
        # Where a gap lies in time, and each stall of 20 ms or more as (from, to); the recording's
        # clock is good to a few tens of milliseconds, hence the margin around the stall.
        origin = start + first / RATE
        stalls = [(t, t + late / 1000) for t, late in
                  (map(float, line_.split()[:2]) for line_ in open(stalls_path)
                   if line_[0].isdigit())
                  if late >= 20]
        unexplained = sum(
            1 for s, n in zip(starts, runs)
            if not any(a - 0.3 <= origin + (s + n) / RATE and origin + s / RATE <= b + 0.3
                       for a, b in stalls))
        line += f" unexplained {unexplained}"
    print(line)


def picture(screen_path, width, height):
    width, height = int(width), int(height)
    screen = np.fromfile(screen_path, dtype=np.uint8)[: width * height * 3]
    lit = screen.reshape(height, width, 3).max(axis=2) > 16
    rows, columns = np.flatnonzero(lit.any(axis=1)), np.flatnonzero(lit.any(axis=0))
    if not rows.size:
        print("0 0 0 0")
        return
    print(columns[0], rows[0], columns[-1] + 1 - columns[0], rows[-1] + 1 - rows[0])


if __name__ == "__main__":
    command, args = sys.argv[1], sys.argv[2:]
    if command == "clock":
        number(*args, 824, 1024)
    elif command == "score":
        number(*args, 0, 400)
    elif command == "record":
        record(*args)
    elif command == "onset":
        onset(*args)
    elif command == "gaps":
        gaps(*args)
    elif command == "picture":
        picture(*args)
    elif command == "find":
        find(args[0], args[1], args[2:])
    else:
        sys.exit(f"unknown command {command}")
