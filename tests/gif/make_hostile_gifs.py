#!/usr/bin/env python3
"""Writes the large hostile GIFs that are too big to keep in the repository.

    python3 tests/gif/make_hostile_gifs.py OUTDIR

frames-1000000.gif         one million 1 x 1 frames without local tables (15 MB)
comment-10mb.gif           one 1 x 1 frame, then the image comment: 5,000,000
                           sub-blocks of 1 byte (10 MB)
frame-comment-10mb.gif     the same comment before the frame: the frame's comment (10 MB)
"""
import os
import struct
import sys

HEADER = b"GIF89a" + struct.pack("<HHBBB", 1, 1, 0x80, 0, 0) + b"\x00\x00\x00\xff\xff\xff"
# 1 x 1 frame, no local table: code size 2, clear, index 0, end in one data byte.
FRAME = b"\x2c" + struct.pack("<HHHHB", 0, 0, 1, 1, 0) + b"\x02\x02\x44\x01\x00"


def frames(path, count):
    with open(path, "wb") as f:
        f.write(HEADER)
        f.write(FRAME * count)
        f.write(b"\x3b")


def comment(path, blocks, before_frame):
    block = b"\x21\xfe" + b"\x01x" * blocks + b"\x00"
    with open(path, "wb") as f:
        f.write(HEADER)
        f.write(block + FRAME if before_frame else FRAME + block)
        f.write(b"\x3b")


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    frames(os.path.join(out, "frames-1000000.gif"), 1_000_000)
    comment(os.path.join(out, "comment-10mb.gif"), 5_000_000, False)
    comment(os.path.join(out, "frame-comment-10mb.gif"), 5_000_000, True)
