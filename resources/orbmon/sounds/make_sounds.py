#!/usr/bin/python3
"""Writes the status sounds 7001.wav to 7011.wav beside this script.

Each sound is a short chime: a few bell-like notes (a sine with a soft second harmonic, a quick attack
and an exponential decay), 16-bit mono PCM at 22050 Hz, under 30 KB. The output is the same on every
run, so the committed files can be checked by running the script again and comparing (resources/tests does
that); resources/mediafiles.py writes the files.

Usage: make_sounds.py [output directory]
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
import mediafiles  # noqa: E402

RATE = 22050
LENGTH = 0.55  # seconds; 0.55 s of 16-bit mono is 24 KB
PEAK = 0.55    # of full scale, so that overlapping notes never clip

# Notes as (start in seconds, frequency in Hz, decay time constant in seconds).
C5, D5, E5, F5, G5, A5, B5 = 523.25, 587.33, 659.26, 698.46, 783.99, 880.00, 987.77
C6, Cs6, D6, E6, G6 = 1046.50, 1108.73, 1174.66, 1318.51, 1567.98
SOUNDS = {
    7001: [(0.00, C6, 0.12), (0.14, E6, 0.18)],
    7002: [(0.00, G5, 0.20)],
    7003: [(0.00, E6, 0.12), (0.14, C6, 0.18)],
    7004: [(0.00, A5, 0.10), (0.11, Cs6, 0.10), (0.22, E6, 0.16)],
    7005: [(0.00, D6, 0.07), (0.12, D6, 0.14)],
    7006: [(0.00, C5, 0.10), (0.12, G5, 0.10), (0.24, C6, 0.16)],
    7007: [(0.00, F5, 0.12), (0.15, A5, 0.18)],
    7008: [(0.00, B5, 0.25)],
    7009: [(0.00, G5, 0.12), (0.16, D5, 0.20)],
    7010: [(0.00, A5, 0.10), (0.13, F5, 0.10), (0.26, F5, 0.14)],
    7011: [(0.00, C6, 0.08), (0.09, G6, 0.18)],
}


def samples(notes):
    count = int(RATE * LENGTH)
    out = []
    for i in range(count):
        t = i / RATE
        value = 0.0
        for start, frequency, decay in notes:
            local = t - start
            if local < 0:
                continue
            attack = min(1.0, local / 0.005)
            envelope = attack * math.exp(-local / decay)
            phase = 2 * math.pi * frequency * local
            value += envelope * (math.sin(phase) + 0.25 * math.sin(2 * phase))
        # The last 20 ms fade out so that no sound ends in a click.
        fade = min(1.0, (count - i) / (0.02 * RATE))
        out.append(int(round(32767 * PEAK * value * fade / 1.25)))
    return out


def main():
    directory = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for sound_id, notes in SOUNDS.items():
        mediafiles.write_wav(os.path.join(directory, f"{sound_id}.wav"), RATE, samples(notes))
    return 0


if __name__ == "__main__":
    sys.exit(main())
