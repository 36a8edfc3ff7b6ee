#!/usr/bin/env python3
"""Compares two WAV files sample by sample and prints the largest difference.

    wavdiff.py [--limit X] [--align] [--frames N] A.wav B.wav

Reads PCM (16, 24, 32 bit) and 32/64-bit float WAV files, WAVE_FORMAT_EXTENSIBLE included
(plain Python, no numpy). Prints one line:
    max abs diff <d> at frame <f> channel <c>; peaks <pa> <pb>; frames <na> <nb>[; lag <l>]
With --align, both files start at their first sample above -80 dBFS (for files from different
programs that start the sound at different offsets; --quiet-before S: A's start must follow S
quiet seconds, for a recording that began in the middle of a sound); --frames compares only
the first N frames (after the shift). The exit code is 1 when --limit is given and the difference
is above it, or when either file is silent (a comparison of two silences proves nothing), and
2 when a file cannot be read.
"""
import argparse
import array
import struct
import sys

PCM, FLOAT, EXTENSIBLE = 1, 3, 0xFFFE


def read_wav(path):
    """Returns (channels, rate, interleaved samples as floats in [-1, 1])."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a RIFF/WAVE file")
    pos, fmt, payload = 12, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            tag, channels, rate = struct.unpack_from("<HHI", body, 0)
            bits = struct.unpack_from("<H", body, 14)[0]
            if tag == EXTENSIBLE and len(body) >= 26:
                tag = struct.unpack_from("<H", body, 24)[0]
            fmt = (tag, channels, rate, bits)
        elif cid == b"data":
            payload = body
        pos += 8 + size + (size & 1)
    if fmt is None or payload is None:
        raise ValueError(f"{path}: no fmt or data chunk")
    tag, channels, rate, bits = fmt
    if tag == FLOAT and bits in (32, 64):
        samples = array.array("f" if bits == 32 else "d")
        samples.frombytes(payload[:len(payload) - len(payload) % samples.itemsize])
        values = list(samples)
    elif tag == PCM and bits in (16, 32):
        samples = array.array("h" if bits == 16 else "i")
        samples.frombytes(payload[:len(payload) - len(payload) % samples.itemsize])
        scale = float(1 << (bits - 1))
        values = [v / scale for v in samples]
    elif tag == PCM and bits == 24:
        n = len(payload) // 3
        values = [int.from_bytes(payload[3 * i:3 * i + 3], "little", signed=True) / 8388608.0 for i in range(n)]
    else:
        raise ValueError(f"{path}: unsupported WAV format tag {tag} with {bits} bits")
    return channels, rate, values


def first_sound(values, channels, quiet_frames=0, threshold=1e-4):
    """The first frame above the threshold that follows quiet_frames quiet frames (or the start)."""
    last_loud = None
    for i, v in enumerate(values):
        if abs(v) > threshold:
            frame = i // channels
            if last_loud is None and (quiet_frames == 0 or frame >= quiet_frames) \
                    or last_loud is not None and frame - last_loud > quiet_frames:
                return frame
            last_loud = frame
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("a")
    parser.add_argument("b")
    parser.add_argument("--limit", type=float)
    parser.add_argument("--align", action="store_true")
    parser.add_argument("--frames", type=int)
    parser.add_argument("--quiet-before", type=float, default=0.0,
                        help="with --align: A's sound starts after this many quiet seconds (a recording that began mid-note)")
    args = parser.parse_args()
    try:
        ca, ra, a = read_wav(args.a)
        cb, rb, b = read_wav(args.b)
    except (OSError, ValueError, struct.error) as e:
        print(f"cannot read: {e}")
        return 2
    if (ca, ra) != (cb, rb):
        print(f"different layouts: {ca} ch {ra} Hz against {cb} ch {rb} Hz")
        return 1
    lag = 0
    if args.align:
        sa, sb = first_sound(a, ca, round(args.quiet_before * ra)), first_sound(b, cb)
        if sa is not None and sb is not None:
            a = a[sa * ca:]
            b = b[sb * cb:]
            lag = sb - sa
    frames = min(len(a), len(b)) // ca
    if args.frames is not None:
        frames = min(frames, args.frames)
    worst, where = 0.0, 0
    for i in range(frames * ca):
        d = abs(a[i] - b[i])
        if d > worst:
            worst, where = d, i
    peak_a = max((abs(v) for v in a[:frames * ca]), default=0.0)
    peak_b = max((abs(v) for v in b[:frames * ca]), default=0.0)
    line = (f"max abs diff {worst:.3g} at frame {where // ca} ({where // ca / ra:.3f} s) channel {where % ca}; "
            f"peaks {peak_a:.3g} {peak_b:.3g}; frames {len(a) // ca} {len(b) // cb}, compared {frames}")
    if args.align:
        line += f"; lag {lag} frames"
    print(line)
    if peak_a < 1e-4 or peak_b < 1e-4:
        print("a file is silent")
        return 1
    if args.limit is not None and worst > args.limit:
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
