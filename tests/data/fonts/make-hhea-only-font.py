#!/usr/bin/env python3
"""Writes HheaOnly.ttf: a TrueType face with no OS/2 table, so it has no
typographic metrics and its cell is the hhea ascent plus descent.

Recipe: 1000 units per em, hhea ascender 900 and descender -300 (a cell of
1.2 em, baseline 0.9 em down), glyphs for "A" and "中" that fill the em box
from the baseline up to 0.8 em, family "Sigil Hhea Only".

    python3 tests/data/fonts/make-hhea-only-font.py tests/data/fonts/HheaOnly.ttf
"""
import struct
import sys

UPEM, ASC, DESC = 1000, 900, -300
FAMILY = "Sigil Hhea Only"
CHARS = [0x41, 0x4E2D]  # glyphs 1 and 2; glyph 0 is .notdef (empty)


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def box_glyph(x0, y0, x1, y1):
    # One closed contour of four on-curve points, coordinates as deltas.
    pts = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
    flags, xs, ys = b"", b"", b""
    px = py = 0
    for x, y in pts:
        flags += b"\x01"
        xs += struct.pack(">h", x - px)
        ys += struct.pack(">h", y - py)
        px, py = x, y
    head = struct.pack(">hhhhh", 1, x0, y0, x1, y1)
    return head + struct.pack(">HH", 3, 0) + flags + xs + ys


def tables():
    glyphs = [b"", box_glyph(50, 0, 950, 800), box_glyph(50, 0, 950, 800)]
    glyf, offsets = b"", []
    for g in glyphs:
        offsets.append(len(glyf))
        glyf += g + b"\0" * (-len(g) % 4)
    offsets.append(len(glyf))
    loca = b"".join(struct.pack(">I", o) for o in offsets)
    n = len(glyphs)

    head = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, UPEM,
                       0, 0, 0, DESC, 1000, ASC, 0, 8, 2, 1, 0)
    hhea = struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, ASC, DESC, 0, 1000, 0, 0, 1000, 1, 0, 0,
                       0, 0, 0, 0, 0, n)
    maxp = struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, n, 4, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0)
    hmtx = b"".join(struct.pack(">Hh", 1000, 50 if i else 0) for i in range(n))

    # cmap format 4: one segment per character plus the closing 0xFFFF.
    ends = CHARS + [0xFFFF]
    segs = len(ends)
    deltas = [(i + 1 - c) & 0xFFFF for i, c in enumerate(CHARS)] + [1]
    sub = struct.pack(">HHH", 4, 0, 0)  # length patched below
    sub += struct.pack(">HHHH", segs * 2, 2, 0, 0)
    sub += b"".join(struct.pack(">H", e) for e in ends) + b"\0\0"
    sub += b"".join(struct.pack(">H", c) for c in ends)
    sub += b"".join(struct.pack(">H", d) for d in deltas)
    sub += b"\0\0" * segs
    sub = sub[:2] + struct.pack(">H", len(sub)) + sub[4:]
    cmap = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub

    names = {1: FAMILY, 2: "Regular", 4: FAMILY, 6: FAMILY.replace(" ", "")}
    strings, records = b"", b""
    for nid, text in sorted(names.items()):
        data = text.encode("utf-16-be")
        records += struct.pack(">HHHHHH", 3, 1, 0x409, nid, len(data), len(strings))
        strings += data
    name = struct.pack(">HHH", 0, len(names), 6 + 12 * len(names)) + records + strings

    post = struct.pack(">IIhhIIIII", 0x00030000, 0, -100, 50, 0, 0, 0, 0, 0)
    return {b"cmap": cmap, b"glyf": glyf, b"head": head, b"hhea": hhea, b"hmtx": hmtx,
            b"loca": loca, b"maxp": maxp, b"name": name, b"post": post}


def build():
    t = tables()
    tags = sorted(t)
    count = len(tags)
    entry = 1 << (count.bit_length() - 1)
    header = struct.pack(">IHHHH", 0x00010000, count, entry * 16, entry.bit_length() - 1,
                         count * 16 - entry * 16)
    offset = 12 + 16 * count
    directory, body = b"", b""
    for tag in tags:
        data = t[tag]
        directory += struct.pack(">4sIII", tag, checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    font = bytearray(header + directory + body)
    # head.checkSumAdjustment makes the whole file sum to 0xB1B0AFBA.
    head_at = offset + sum(len(t[x]) + (-len(t[x]) % 4) for x in tags[: tags.index(b"head")])
    struct.pack_into(">I", font, head_at + 8, (0xB1B0AFBA - checksum(bytes(font))) & 0xFFFFFFFF)
    return bytes(font)


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as f:
        f.write(build())
