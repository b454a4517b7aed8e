#!/usr/bin/env python3
"""Draws the centre emblems as SVG files in seal/render/emblems/.

    scripts/emblem-svgs.py [OUTDIR]

Every picture is drawn on a 92 x 92 square in red (#ff0000), with lighter
tints where fine line work or shading wants them and white where the picture
has a hole. The map (07) comes from scripts/emblem-map-from-dcw.py and is not
touched here. Character outlines (储蓄, ribbon texts) are taken from Noto Sans
CJK SC Bold (SIL Open Font License) and are kept in GLYPHS below.
"""
import json
import math
import os
import sys

RED = "#ff0000"
WHITE = "#ffffff"
TINT = "#ff9c9c"     # light red of shaded or hatched parts
PALE = "#ffc8c8"     # lighter still

HERE = os.path.dirname(os.path.abspath(__file__))
GLYPHS = json.load(open(os.path.join(HERE, "emblem-glyphs.json"), encoding="utf-8"))


# ---------------------------------------------------------------- primitives
def num(v):
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def pts(points):
    return " ".join(f"{num(x)},{num(y)}" for x, y in points)


def style(fill=RED, stroke=None, width=None, extra=""):
    s = f' fill="{fill}"' if fill else ' fill="none"'
    if stroke:
        s += f' stroke="{stroke}" stroke-width="{num(width)}" stroke-linejoin="round"'
    return s + extra


def polygon(points, fill=RED, stroke=None, width=None):
    return f'<polygon points="{pts(points)}"{style(fill, stroke, width)}/>'


def polyline(points, stroke=RED, width=1.0, cap="round"):
    return (f'<polyline points="{pts(points)}" fill="none" stroke="{stroke}" '
            f'stroke-width="{num(width)}" stroke-linecap="{cap}" stroke-linejoin="round"/>')


def line(a, b, stroke=RED, width=1.0, cap="butt"):
    return (f'<line x1="{num(a[0])}" y1="{num(a[1])}" x2="{num(b[0])}" y2="{num(b[1])}" '
            f'stroke="{stroke}" stroke-width="{num(width)}" stroke-linecap="{cap}"/>')


def circle(cx, cy, r, fill=RED, stroke=None, width=None):
    return f'<circle cx="{num(cx)}" cy="{num(cy)}" r="{num(r)}"{style(fill, stroke, width)}/>'


def ellipse(cx, cy, rx, ry, angle, fill=RED, stroke=None, width=None):
    return (f'<ellipse cx="0" cy="0" rx="{num(rx)}" ry="{num(ry)}" '
            f'transform="translate({num(cx)},{num(cy)}) rotate({num(angle)})"{style(fill, stroke, width)}/>')


def path(d, fill=RED, stroke=None, width=None, evenodd=False):
    rule = ' fill-rule="evenodd"' if evenodd else ""
    return f'<path d="{d}"{style(fill, stroke, width, rule)}/>'


def ring_d(cx, cy, r):
    """A full circle as path data (two arcs)."""
    return (f"M{num(cx - r)},{num(cy)}A{num(r)},{num(r)} 0 1,0 {num(cx + r)},{num(cy)}"
            f"A{num(r)},{num(r)} 0 1,0 {num(cx - r)},{num(cy)}Z")


def ring(cx, cy, r_out, r_in, fill=RED):
    return path(ring_d(cx, cy, r_out) + ring_d(cx, cy, r_in), fill, evenodd=True)


def poly_d(points):
    return "M" + " ".join(f"{num(x)},{num(y)}" for x, y in points) + "Z"


def polar(cx, cy, r, deg):
    a = math.radians(deg)
    return (cx + r * math.cos(a), cy + r * math.sin(a))


def star(cx, cy, r, rot=0.0, ratio=0.381966):
    """Five-pointed star, first point at rot degrees from straight up."""
    return [polar(cx, cy, r if k % 2 == 0 else r * ratio, -90 + rot + 36 * k) for k in range(10)]


def arc_pts(cx, cy, r, a0, a1, n=None):
    n = n or max(4, int(abs(a1 - a0) / 4))
    return [polar(cx, cy, r, a0 + (a1 - a0) * i / n) for i in range(n + 1)]


def band(cx, cy, r_out, r_in, a0, a1):
    """Part of an annulus between angles a0 and a1, as a polygon."""
    return arc_pts(cx, cy, r_out, a0, a1) + arc_pts(cx, cy, r_in, a1, a0)


def cog(cx, cy, r_root, r_tip, teeth, a0=0.0, duty=0.5):
    """Cogwheel outline with trapezoid teeth."""
    out = []
    step = 360.0 / teeth
    for k in range(teeth):
        a = a0 + k * step
        w = step * duty
        out += [polar(cx, cy, r_root, a - w * 0.62), polar(cx, cy, r_tip, a - w * 0.38),
                polar(cx, cy, r_tip, a + w * 0.38), polar(cx, cy, r_root, a + w * 0.62)]
    return out


def glyph(ch, x, y, size, fill=RED, sx=None):
    """Character outline, its em box of `size` px with top-left at (x, y)."""
    s = size / 100.0
    return (f'<path transform="translate({num(x)},{num(y + 0.88 * size)}) scale({num(sx or s)},{num(s)})" '
            f'fill="{fill}" d="{GLYPHS[ch]["d"]}"/>')


def text_row(chars, cx, y, size, fill=RED, gap=0.0, squeeze=1.0):
    w = size * squeeze
    x = cx - (len(chars) * w + (len(chars) - 1) * gap) / 2
    out = []
    for c in chars:
        out.append(glyph(c, x, y, size, fill, sx=w / 100.0))
        x += w + gap
    return out


def text_arc(chars, cx, cy, r, a_mid, step, size, fill=RED, squeeze=1.0):
    """Characters upright along a lower arc (centred at a_mid degrees), read left to right."""
    out = []
    n = len(chars)
    for i, c in enumerate(chars):
        a = a_mid + (n - 1) / 2 * step - i * step
        x, y = polar(cx, cy, r, a)
        rot = a - 90
        w = size * squeeze
        out.append(f'<g transform="translate({num(x)},{num(y)}) rotate({num(rot)})">'
                   + glyph(c, -w / 2, -size / 2, size, fill, sx=w / 100.0) + "</g>")
    return out


def clip_hlines(poly, y):
    """x ranges inside a polygon along the horizontal line y (even-odd)."""
    xs = []
    n = len(poly)
    for i in range(n):
        (x1, y1), (x2, y2) = poly[i], poly[(i + 1) % n]
        if (y1 <= y < y2) or (y2 <= y < y1):
            xs.append(x1 + (y - y1) * (x2 - x1) / (y2 - y1))
    xs.sort()
    return list(zip(xs[0::2], xs[1::2]))


def hatch(poly, step, width, colour=RED, y0=None, inset=0.0, on_rows=True):
    """Horizontal hatching inside a polygon. on_rows puts the lines on pixel
    rows (step 2: every other row), so the rows between stay white and the
    silhouette keeps its stripes; off the rows the hatching inks every row."""
    ys = [p[1] for p in poly]
    y = (math.floor(y0 if y0 is not None else min(ys)) + 0.5) if on_rows else (min(ys) + step / 2)
    out = []
    while y < max(ys):
        for a, b in clip_hlines(poly, y):
            if b - a > 2 * inset + 0.5:
                out.append(line((a + inset, y), (b - inset, y), colour, width))
        y += step
    return out


def rotate_pts(points, cx, cy, deg):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c) for x, y in points]


def group(items, transform=None):
    t = f' transform="{transform}"' if transform else ""
    return [f"<g{t}>"] + ["  " + i for i in items] + ["</g>"]


# ------------------------------------------------------------ shared motifs
def wheat_wreath(cx, cy, r, a_start, a_end, kernel=(2.6, 1.25), spacing=3.7, fill=RED,
                 stroke=None, width=None, stalk=1.0, rows=(-2.3, 2.3), tilt=32):
    """Ears of grain along an arc: two rows of kernels on a stalk.

    Angles in degrees (0 = right, 90 = down); the ear runs from a_start to a_end.
    """
    out = []
    length = math.radians(abs(a_end - a_start)) * r
    n = int(length / spacing)
    direction = 1 if a_end > a_start else -1
    if stalk:
        out.append(polyline(arc_pts(cx, cy, r, a_start, a_end), fill if not stroke else stroke, stalk))
    for i in range(n):
        a = a_start + direction * (i + 0.6) * spacing / r * 180 / math.pi
        tangent = a + 90 * direction
        for k, off in enumerate(rows):
            x, y = polar(cx, cy, r + off, a)
            ang = tangent + (tilt if off > 0 else -tilt) * (1 if direction > 0 else -1)
            out.append(ellipse(x, y, kernel[0], kernel[1], ang, fill, stroke, width))
    # awn-like tip
    tip = polar(cx, cy, r, a_end + direction * 4)
    out.append(ellipse(tip[0], tip[1], kernel[0] * 0.9, kernel[1] * 0.8, a_end + 90 * direction, fill, stroke, width))
    return out


def gate(x0, y0, s, body=RED, detail=WHITE, line_w=0.7, outline=False):
    """The gate tower: double roof, hall and base with five doors.

    Drawn on a 40 x 30 unit box with its top-left at (x0, y0), scaled by s.
    outline=True draws white shapes with red edges (fine line work).
    """
    def P(points):
        return [(x0 + x * s, y0 + y * s) for x, y in points]
    fill, edge = (WHITE, RED) if outline else (body, None)
    lw = line_w
    out = []
    shapes = [
        # upper roof with turned-up eaves
        [(4, 5.2), (7.5, 2.2), (12, 1.2), (28, 1.2), (32.5, 2.2), (36, 5.2), (31, 4.4), (9, 4.4)],
        # upper hall band
        [(10, 4.4), (30, 4.4), (30, 7.2), (10, 7.2)],
        # lower roof
        [(1, 11.2), (5, 7.6), (9, 7.0), (31, 7.0), (35, 7.6), (39, 11.2), (33, 10.3), (7, 10.3)],
        # hall
        [(7.5, 10.3), (32.5, 10.3), (32.5, 15), (7.5, 15)],
        # base
        [(0, 15), (40, 15), (40, 30), (0, 30)],
    ]
    for sh in shapes:
        out.append(polygon(P(sh), fill, edge, lw if edge else None))
    dcol = RED if outline else detail
    # columns of the hall
    for i in range(7):
        x = 9.5 + i * 3.5
        out.append(line(P([(x, 10.8)])[0], P([(x, 14.6)])[0], dcol, lw * 0.9))
    # parapet line on the base and five arched doors
    out.append(line(P([(0.6, 17)])[0], P([(39.4, 17)])[0], dcol, lw * 0.9))
    for cxd, w, h in ((6, 2.6, 7), (13, 3, 8), (20, 3.6, 9.5), (27, 3, 8), (34, 2.6, 7)):
        left, right, bottom = cxd - w / 2, cxd + w / 2, 30
        d = (f"M{num(x0 + left * s)},{num(y0 + bottom * s)}"
             f"L{num(x0 + left * s)},{num(y0 + (bottom - h + w / 2) * s)}"
             f"A{num(w / 2 * s)},{num(w / 2 * s)} 0 0,1 {num(x0 + right * s)},{num(y0 + (bottom - h + w / 2) * s)}"
             f"L{num(x0 + right * s)},{num(y0 + bottom * s)}Z")
        out.append(path(d, dcol if not outline else WHITE, RED if outline else None, lw if outline else None))
    return out


def five_stars(cx, cy, big, small, spread, fill=RED, stroke=None, width=None):
    """One large star with four small ones in an arc below it, pointing at it."""
    out = [polygon(star(cx, cy, big), fill, stroke, width)]
    for a in (160, 128, 52, 20):
        x, y = polar(cx, cy, spread, a)
        rot = a - 270   # a point towards the large star
        out.append(polygon(star(x, y, small, rot), fill, stroke, width))
    return out


def state_emblem(style_name, tail=0.0, hatch_step=2):
    """The state emblem on the 92 square.

    line   - fine line work: hatched field, outlined stars and gate, wreath
             of outlined kernels.
    bold   - solid disc inside the wreath, stars and gate in white.
    tinted - solid disc, wreath in light tints.
    """
    cx, cy = 46, 44
    out = []
    wr = 39.5
    if style_name == "line":
        wk = dict(fill=WHITE, stroke=RED, width=0.55, kernel=(2.7, 1.35))
    elif style_name == "bold":
        wk = dict(fill=RED, kernel=(2.9, 1.5))
    else:
        wk = dict(fill=TINT, stroke=RED, width=0.35, kernel=(2.9, 1.5))
    out += wheat_wreath(cx, cy, wr, 118, 262, **wk)
    out += wheat_wreath(cx, cy, wr, 62, -82, **wk)
    field_r = 32.5
    if style_name == "line":
        out.append(circle(cx, cy, field_r, WHITE, RED, 0.8))
        disc = arc_pts(cx, cy, field_r - 0.9, 0, 360, 90)
        out += hatch(disc, hatch_step, 0.6)
        out += five_stars(46, 20, 7.5, 2.9, 12.5, WHITE, RED, 0.6)
        out += gate(26, 37, 1.0, outline=True, line_w=0.6)
    else:
        out.append(circle(cx, cy, field_r, RED))
        out += five_stars(46, 20, 7.5, 2.9, 12.5, WHITE)
        out += gate(26, 37, 1.0, body=WHITE, detail=RED, line_w=0.8)
    # cogwheel and ribbon at the bottom
    cog_fill = WHITE if style_name == "line" else RED
    cog_edge = RED if style_name == "line" else None
    ribbon_fill = WHITE if style_name == "line" else (RED if style_name == "bold" else PALE)
    for side in (-1, 1):
        rib = [(46 + side * 6, 77.5), (46 + side * 22, 74), (46 + side * 33, 70),
               (46 + side * (43 + tail), 84 + tail), (46 + side * 36, 84.5 + tail), (46 + side * 33, 79), (46 + side * 22, 83), (46 + side * 6, 86)]
        out.append(polygon(rib, ribbon_fill, RED, 0.7))
    out.append(path(poly_d(cog(46, 79, 8.2, 11, 12)) + ring_d(46, 79, 3.2), cog_fill, cog_edge,
                    0.7 if cog_edge else None, evenodd=True))
    return out


def hammer_sickle(c, r, thick, tip_deg, base_deg, grip_end, grip_w, hammer_from, hammer_to,
                  handle_w, head_len, head_w, gap=2.2):
    """Hammer and sickle.

    The blade sweeps clockwise round c from its tip (tip_deg) to its base
    (base_deg), its outer edge on radius r, growing from a point to `thick`;
    the grip runs on from the base to grip_end. The hammer's handle runs from
    hammer_from to hammer_to, where the head sits across it; a white gap
    parts the hammer from the blade where they cross.
    """
    cx, cy = c
    n = 90
    outer, inner = [], []
    for i in range(n + 1):
        t = i / n
        a = tip_deg + (base_deg - tip_deg) * t
        w = thick * math.sin(math.pi / 2 * min(1.0, t / 0.55)) ** 0.8
        outer.append(polar(cx, cy, r, a))
        inner.append(polar(cx, cy, r - w, a))
    out = [polygon(outer + inner[::-1])]
    # grip: from the blade's base out to grip_end
    b1, b2 = outer[-1], inner[-1]
    mx, my = (b1[0] + b2[0]) / 2, (b1[1] + b2[1]) / 2
    gx, gy = grip_end
    dx, dy = gx - mx, gy - my
    L = math.hypot(dx, dy)
    ux, uy = dx / L, dy / L
    nx, ny = -uy, ux
    w = grip_w / 2
    end = [(gx - nx * w * 0.6 + ux * w * 0.8, gy - ny * w * 0.6 + uy * w * 0.8),
           (gx + nx * w * 0.6 + ux * w * 0.8, gy + ny * w * 0.6 + uy * w * 0.8)]
    # the grip tapers from the blade's base to its own width
    plus, minus = (b1, b2) if (b1[0] - mx) * nx + (b1[1] - my) * ny > 0 else (b2, b1)
    out.append(polygon([plus, minus, (gx - nx * w, gy - ny * w)] + end + [(gx + nx * w, gy + ny * w)]))
    # ferrule where the grip meets the blade
    fx, fy = mx + ux * 5, my + uy * 5
    fw = w + 1.2
    out.append(polygon([(fx + nx * fw, fy + ny * fw), (fx + nx * fw + ux * 3.5, fy + ny * fw + uy * 3.5),
                        (fx - nx * fw + ux * 3.5, fy - ny * fw + uy * 3.5), (fx - nx * fw, fy - ny * fw)]))
    # hammer: a handle and a head across its upper end
    (hx0, hy0), (hx1, hy1) = hammer_from, hammer_to
    dx, dy = hx1 - hx0, hy1 - hy0
    L = math.hypot(dx, dy)
    ux, uy = dx / L, dy / L
    nx, ny = -uy, ux
    w = handle_w / 2
    handle = [(hx0 + nx * w, hy0 + ny * w), (hx1 + nx * w, hy1 + ny * w),
              (hx1 - nx * w, hy1 - ny * w), (hx0 - nx * w, hy0 - ny * w)]
    hl = head_len / 2
    # the striking face (+n side) is square, the other end tapers
    head = [(hx1 + nx * hl - ux * head_w * 0.5, hy1 + ny * hl - uy * head_w * 0.5),
            (hx1 + nx * hl + ux * head_w * 0.5, hy1 + ny * hl + uy * head_w * 0.5),
            (hx1 - nx * hl + ux * head_w * 0.2, hy1 - ny * hl + uy * head_w * 0.2),
            (hx1 - nx * hl - ux * head_w * 0.2, hy1 - ny * hl - uy * head_w * 0.2)]
    for shape in (handle, head):
        out.append(polygon(shape, WHITE, WHITE, 2 * gap))
    out.append(polygon(handle))
    out.append(polygon(head))
    return out


# ------------------------------------------------------------- the emblems
EMBLEMS = []


def emblem(index, name, note):
    def wrap(fn):
        EMBLEMS.append((index, name, note, fn))
        return fn
    return wrap


@emblem(0, "solid-star", "Solid five-pointed star, point up, as wide as the square.")
def e00():
    r = 92 / (2 * math.sin(math.radians(72))) - 0.05
    h = r * (1 + math.cos(math.radians(36)))
    return [polygon(star(46, (92 - h) / 2 + r, r))]


@emblem(1, "state-emblem-line", "State emblem in fine line work: five stars over the gate tower, "
        "wreath of grain, cogwheel and ribbon.")
def e01():
    return state_emblem("line", hatch_step=3)


def shield_points():
    top = [(16, 14), (22, 10.5), (34, 8.3), (46, 7.6), (58, 8.3), (70, 10.5), (76, 14)]
    right = [(76, 40), (74.5, 52), (70, 62), (62, 71), (46, 80)]
    left = [(30, 71), (22, 62), (17.5, 52), (16, 40)]
    return top + right + left


def branches(fill, stroke=None, width=None, leaf=(3.4, 1.5)):
    out = []
    for side in (-1, 1):
        stem = [(46 + side * 6, 86), (46 + side * 20, 82), (46 + side * 32, 72), (46 + side * 38, 58),
                (46 + side * 40, 42), (46 + side * 39, 26)]
        out.append(polyline(stem, stroke or fill, 1.1))
        for i in range(1, len(stem) * 3 - 3):
            t = i / 3
            k = int(t)
            f = t - k
            (x0, y0), (x1, y1) = stem[k], stem[k + 1]
            x, y = x0 + (x1 - x0) * f, y0 + (y1 - y0) * f
            ang = math.degrees(math.atan2(y1 - y0, x1 - x0))
            for s2 in (-1, 1):
                lx, ly = polar(x, y, 3.0, ang + s2 * 60)
                out.append(ellipse(lx, ly, leaf[0], leaf[1], ang + s2 * 45, fill, stroke, width))
    return out


@emblem(2, "police-badge-line", "Police badge in fine line work: a shield framing the state emblem, "
        "between two leafy branches, ribbon at the bottom.")
def e02():
    out = branches(WHITE, RED, 0.55)
    sh = shield_points()
    out.append(polygon(sh, WHITE, RED, 1.0))
    inner = [(46 + (x - 46) * 0.9, 44 + (y - 44) * 0.9) for x, y in sh]
    out.append(polygon(inner, WHITE, RED, 0.6))
    out += hatch(inner, 2, 0.55, inset=0.6)
    out += group(state_emblem("line"), "translate(24.5,20.5) scale(0.47)")
    for side in (-1, 1):
        rib = [(46, 84), (46 + side * 14, 82), (46 + side * 24, 78), (46 + side * 30, 86),
               (46 + side * 22, 89), (46 + side * 12, 90.5), (46, 91)]
        out.append(polygon(rib, TINT, RED, 0.6))
    return out


@emblem(3, "police-badge-bold", "Police badge drawn bold and solid: the emblem inside the shield "
        "in white.")
def e03():
    out = branches(RED, leaf=(3.6, 1.7))
    sh = shield_points()
    out.append(polygon(sh, RED))
    inner = [(46 + (x - 46) * 0.9, 44 + (y - 44) * 0.9) for x, y in sh]
    out.append(polygon(inner, None, WHITE, 1.5))
    # the state emblem in white on the shield: ring, stars, gate
    out.append(circle(46, 42, 17, None, WHITE, 1.8))
    out += five_stars(46, 31, 4.2, 1.8, 7.5, WHITE)
    out += gate(34, 40, 0.6, body=WHITE, detail=RED, line_w=1.0)
    out.append(path(poly_d(cog(46, 61.5, 3.6, 5.2, 9)) + ring_d(46, 61.5, 1.6), WHITE, evenodd=True))
    for side in (-1, 1):
        rib = [(46, 84), (46 + side * 14, 82), (46 + side * 24, 78), (46 + side * 30, 86),
               (46 + side * 22, 89), (46 + side * 12, 90.5), (46, 91)]
        out.append(polygon(rib, RED))
    return out


@emblem(4, "savings-open", "Savings emblem, open style: 储蓄 within a wreath of grain, a star at "
        "the top, a cogwheel at the bottom.")
def e04():
    out = []
    out += wheat_wreath(46, 46, 38, 112, 252, fill=WHITE, stroke=RED, width=0.6, kernel=(2.8, 1.4))
    out += wheat_wreath(46, 46, 38, 68, -72, fill=WHITE, stroke=RED, width=0.6, kernel=(2.8, 1.4))
    out.append(polygon(star(46, 11, 7.5), RED))
    out.append(path(poly_d(cog(46, 80, 7, 9.6, 10)) + ring_d(46, 80, 3), RED, evenodd=True))
    out += text_row("储蓄", 46, 33, 22, RED, gap=0.5)
    return out


@emblem(5, "savings-solid", "Savings emblem, solid style: a disc with a cog-toothed rim and a "
        "wreath, a star at the top, 储蓄 in white.")
def e05():
    out = [path(poly_d(cog(46, 48, 40.5, 43.8, 36)) + ring_d(46, 48, 37.2), RED, evenodd=True)]
    out += wheat_wreath(46, 48, 31.5, 116, 246, fill=RED, kernel=(2.6, 1.25), stalk=0.8)
    out += wheat_wreath(46, 48, 31.5, 64, -66, fill=RED, kernel=(2.6, 1.25), stalk=0.8)
    out.append(circle(46, 48, 23.5, RED))
    out.append(polygon(star(46, 9, 8.6), RED, WHITE, 1.2))
    out += text_row("储蓄", 46, 37.5, 20.5, WHITE, gap=0.3)
    return out


@emblem(6, "youth-league", "Youth-league badge: a waving flag with a star in a ring in its upper "
        "corner, over grain and a half cogwheel, ribbon with characters across the bottom.")
def e06():
    out = []
    out += wheat_wreath(46, 48, 37, 120, 232, fill=TINT, stroke=RED, width=0.4, kernel=(2.4, 1.15))
    out += wheat_wreath(46, 48, 37, 60, -52, fill=TINT, stroke=RED, width=0.4, kernel=(2.4, 1.15))
    # half cogwheel rising under the flag
    half = [p for p in cog(48, 68, 15, 19, 16, a0=360 / 32) if p[1] <= 68.2]
    out.append(path(poly_d([(31, 68)] + half + [(65, 68)]) + poly_d(arc_pts(48, 68, 8.5, 180, 360, 24)),
                    RED, evenodd=True))
    # waving flag on its staff, parted from the cogwheel by a white edge
    top = [(22 + i, 13 + 3 * math.sin(i / 48 * 2 * math.pi)) for i in range(0, 49, 4)]
    flag = rotate_pts(top + [(x, y + 28) for x, y in top[::-1]], 46, 27, -7)
    out.append(polygon(flag, RED, WHITE, 2.2))
    out.append(line((20.5, 11), (25, 70), WHITE, 4.2))
    out.append(line((20.5, 11), (25, 70), RED, 2.2, "round"))
    out.append(circle(34, 22.5, 8.0, WHITE))
    out.append(ring(34, 22.5, 7.3, 5.9))
    out.append(polygon(star(34, 23.1, 5.0), RED))
    # ribbon with the league's name
    rib = arc_pts(46, 8, 80, 118, 62, 30) + arc_pts(46, 8, 71, 62, 118, 30)
    out.append(polygon(rib, RED))
    for side in (-1, 1):
        out.append(polygon([(46 + side * 36, 80), (46 + side * 44, 78), (46 + side * 41, 84), (46 + side * 45, 90),
                            (46 + side * 34, 88)], RED))
    out += text_arc("中国共产主义青年团", 46, 8, 75.6, 90, 5.1, 5.6, WHITE)
    return out


@emblem(8, "railway", "Railway emblem: a ring open at the bottom around the cross-section of a "
        "rail standing on its broad foot.")
def e08():
    out = [polygon(band(46, 40, 37.5, 28.5, 119, 421), RED)]
    rail = [(37, 14.5), (55, 14.5), (56.5, 16), (56.5, 27), (55, 28.5), (49.5, 30.5), (49.5, 62),
            (52, 70), (66, 76), (67, 78), (67, 81), (25, 81), (25, 78), (26, 76), (40, 70), (42.5, 62),
            (42.5, 30.5), (37, 28.5), (35.5, 27), (35.5, 16)]
    out.append(polygon(rail, RED))
    return out


@emblem(9, "coin-mark", "A ring around a square glyph of two mirrored angular S-strokes.")
def e09():
    out = [ring(46, 46, 44.4, 40.6)]
    w = 4.0
    left = [(42.5, 25), (25, 25), (25, 46), (42.5, 46), (42.5, 67), (25, 67)]
    out.append(polyline(left, RED, w, "square"))
    out.append(polyline([(92 - x, y) for x, y in left], RED, w, "square"))
    return out


@emblem(10, "hollow-star", "Hollow five-pointed star: a thick outline, pure white inside.")
def e10():
    r = 92 / (2 * math.sin(math.radians(72))) - 0.05
    h = r * (1 + math.cos(math.radians(36)))
    cy = (92 - h) / 2 + r
    t = 5.3   # outline thickness; the inner star shrinks by t / sin 18 deg
    return [polygon(star(46, cy, r)), polygon(star(46, cy, r - t / math.sin(math.radians(18))), WHITE)]


@emblem(11, "winged-badge", "Winged badge: a small ring holding a star, wings of parallel bars on "
        "both sides; all ink in rows 27 to 64.")
def e11():
    out = [ring(46, 46, 10.6, 7.9), polygon(star(46, 46.7, 6.4), RED)]
    # eight bars a wing, three pixel rows each, on whole rows from 27 to 64
    for i in range(8):
        y0 = 27 + 5 * i
        length = 31.5 - i * 3.1
        for side in (-1, 1):
            x0 = 46 + side * 12.2
            x1 = 46 + side * (12.2 + length)
            out.append(polygon([(x0, y0), (x1, y0), (x1 - side * 2.2, y0 + 3), (x0, y0 + 3)], RED))
    return out


def army_bayi(cx, cy, s, fill=WHITE):
    """八一 as drawn on the army star: two sweeping strokes and a bar."""
    ba_left = [(-6.4, -5.8), (-3.2, -6.4), (-3.4, -1.6), (-4.9, 2.6), (-8.4, 6.6), (-10.6, 5.0), (-7.6, 1.0)]
    ba_right = [(-2.4, -6.2), (0.6, -6.6), (1.0, -2.0), (2.6, 1.8), (4.8, 4.4), (2.4, 6.6), (-0.6, 3.2)]
    yi = [(3.6, -1.6), (10.8, -1.6), (10.8, 1.5), (3.6, 1.5)]
    return [polygon([(cx + x * s, cy + y * s) for x, y in p], fill) for p in (ba_left, ba_right, yi)]


@emblem(12, "army-star", "Army star: a five-pointed star with a white star outline and 八一 in white at its centre.")
def e12():
    # The outline keeps pure white pixels across it, so it still shows in
    # the 59-pixel square of the default seal; 八一 sits inside it, half the
    # size of 13's, so that 12 keeps more ink than 13 and the two part
    # clearly at seal size.
    r = 92 / (2 * math.sin(math.radians(72))) - 0.05
    h = r * (1 + math.cos(math.radians(36)))
    cy = (92 - h) / 2 + r
    return ([polygon(star(46, cy, r)),
             polygon(star(46, cy, r - 10.5 / math.sin(math.radians(18))), None, WHITE, 2.4)]
            + army_bayi(46.2, cy + 0.8, 0.8))


@emblem(13, "star-bayi", "Solid five-pointed star with 八一 in white at its centre.")
def e13():
    r = 92 / (2 * math.sin(math.radians(72))) - 0.05
    h = r * (1 + math.cos(math.radians(36)))
    cy = (92 - h) / 2 + r
    return [polygon(star(46, cy, r))] + army_bayi(46.3, cy + 0.5, 1.6)


def cppcc(bold):
    out = []
    cx, cy = 46, 46
    # cogwheel ring
    if bold:
        out.append(path(poly_d(cog(cx, cy, 40.5, 44, 32, a0=-90 + 360 / 64)) + ring_d(cx, cy, 30.2), RED, evenodd=True))
    else:
        out.append(path(poly_d(cog(cx, cy, 40.5, 44, 32, a0=-90 + 360 / 64)) + ring_d(cx, cy, 35.5),
                        WHITE, RED, 0.7, evenodd=True))
        out += hatch(band(cx, cy, 40, 36, 0, 360), 1.6, 0.45, on_rows=False)
    # globe with meridians and parallels
    gr, gy = (22.5, 51.5) if bold else (21, 51)
    if bold:
        out.append(circle(cx, gy, gr, RED, WHITE, 2.0))
        lc, lw = WHITE, 1.1
    else:
        out.append(circle(cx, gy, gr, WHITE, RED, 0.8))
        out += hatch(arc_pts(cx, gy, gr - 0.8, 0, 360, 72), 1.7, 0.45, TINT, on_rows=False)
        lc, lw = RED, 0.6
    for k in (-2, -1, 0, 1, 2):
        y = round(gy + k * gr * 0.4) + (0.5 if bold else 0)
        half = math.sqrt(max(0.0, gr * gr - (y - gy) ** 2))
        out.append(line((cx - half, y), (cx + half, y), lc, lw))
    for rx in (gr * 0.36, gr * 0.72):
        out.append(f'<ellipse cx="{cx}" cy="{gy}" rx="{num(rx)}" ry="{gr}" fill="none" stroke="{lc}" stroke-width="{num(lw)}"/>')
    out.append(line((cx + 0.5, gy - gr), (cx + 0.5, gy + gr), lc, lw))
    # flag waving over the globe, parted from it by a white edge
    top = [(22 + i, 19 + 2.8 * math.sin(i / 40 * 2 * math.pi)) for i in range(0, 41, 4)]
    flag = top + [(x, y + 12) for x, y in top[::-1]]
    if bold:
        out.append(polygon(flag, RED, WHITE, 2.4))
    else:
        out.append(polygon(flag, WHITE, RED, 0.7))
        out += hatch(flag, 1.6, 0.45, inset=0.6, on_rows=False)
    for i, (x, y) in enumerate(((27, 23), (32.5, 20.8), (34, 25.5), (32.5, 29.5))):
        out.append(polygon(star(x, y, 2.7 if i == 0 else 1.4), WHITE if bold else RED))
    # star at the top of the ring
    out.append(polygon(star(cx, 8.2, 7.6), RED, WHITE, 1.2))
    # ribbon with the conference's name
    rib = arc_pts(46, 10, 82, 122, 58, 30) + arc_pts(46, 10, 72, 58, 122, 30)
    if bold:
        out.append(polygon(rib, RED, WHITE, 2.0))
    else:
        out.append(polygon(rib, WHITE, RED, 0.7))
        out += hatch(rib, 1.5, 0.45, on_rows=False)
    out += text_arc("中国人民政治协商会议", 46, 10, 77, 90, 4.4, 5.2, WHITE if bold else RED)
    return out


@emblem(14, "cppcc-line", "Emblem of the political consultative conference in fine line work: a flag "
        "over a gridded globe, in a cogwheel ring with a star at the top, ribbon with characters.")
def e14():
    return cppcc(False)


@emblem(15, "cppcc-bold", "The same emblem drawn bold and solid.")
def e15():
    return cppcc(True)


@emblem(16, "state-emblem-bold", "State emblem drawn bold: a solid disc inside the wreath, stars "
        "and gate in white.")
def e16():
    return state_emblem("bold")


@emblem(17, "state-emblem-tinted", "State emblem with a solid disc and a lightly tinted wreath.")
def e17():
    return state_emblem("tinted")


@emblem(18, "state-emblem-tinted-2", "As 17 with other tints; the ribbon tails reach a little further.")
def e18():
    out = state_emblem("tinted", tail=1.6)
    # another tint for the wreath, and a slightly fuller ribbon
    out = [s.replace(TINT, "#ffb4b4").replace(PALE, "#ffd8d8") for s in out]
    return out


@emblem(19, "hammer-sickle-large", "Hammer and sickle, large, filling the square.")
def e19():
    return hammer_sickle((50, 42), 38.5, 14, 200, 488, (9, 88), 10, (86, 86), (30, 30), 10, 34, 13)


@emblem(20, "hammer-sickle-2", "Hammer and sickle, second drawing.")
def e20():
    return hammer_sickle((49, 43), 37, 14, 205, 485, (10, 87), 10, (83, 85), (31, 32), 10, 32, 12.5)


@emblem(21, "hammer-sickle-3", "Hammer and sickle, third drawing, a slender blade.")
def e21():
    return hammer_sickle((48, 44), 36, 10.5, 212, 482, (12, 86), 8.5, (80, 82), (32, 34), 8.5, 29, 11)


@emblem(22, "hammer-sickle-long-sickle", "Hammer and sickle, fourth drawing, with a long sickle.")
def e22():
    return hammer_sickle((52, 40), 38, 14, 180, 492, (3, 91), 10, (84, 86), (33, 35), 9.5, 30, 12)


@emblem(23, "hammer-sickle-small", "Hammer and sickle, fifth drawing, smaller.")
def e23():
    return hammer_sickle((48, 45), 32.5, 12.5, 205, 485, (15, 83), 9, (77, 79), (34, 36), 9, 28, 11.5)


@emblem(24, "empty", "Empty: nothing is drawn.")
def e24():
    return []


def write(outdir):
    for index, name, note, fn in sorted(EMBLEMS):
        items = fn()
        body = "\n".join("  " + i for i in items)
        svg = (f'<?xml version="1.0" encoding="UTF-8"?>\n'
               f'<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" '
               f'width="92" height="92" viewBox="0 0 92 92">\n'
               f'  <!-- {note} Drawn by scripts/emblem-svgs.py. -->\n'
               + (body + "\n" if body else "") + "</svg>\n")
        with open(os.path.join(outdir, f"{index:02d}-{name}.svg"), "w", encoding="utf-8") as f:
            f.write(svg)


if __name__ == "__main__":
    write(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "seal", "render", "emblems"))
