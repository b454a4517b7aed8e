#!/usr/bin/env python3
"""Builds the outline path of the map emblem (seal/render/emblems/07-map-of-china.svg).

Reads China (CN) and Taiwan (TW) from the Digital Chart of the World as
Debian's gmt-dcw ships it, through ncdump (netcdf-bin):

    apt-get install gmt-dcw netcdf-bin
    scripts/emblem-map-from-dcw.py [OUT.svg]

Writes the emblem (default seal/render/emblems/07-map-of-china.svg): the outline as
one filled path, and a dot for each islet south of Hainan that is too small
to draw as a shape. Coordinates are in the emblem's 92 x 92 square.
"""
import math
import os
import re
import subprocess
import sys

DCW = "/usr/share/gmt-dcw/dcw-gmt.nc"
SCALE = 118.0      # emblem pixels per unit of the projection
TOLERANCE = 0.35   # simplification, in emblem pixels
MIN_AREA = 1.0     # smaller islands are dropped (or become dots in the south)


def read_polygons(code):
    header = subprocess.run(["ncdump", "-h", DCW], capture_output=True, text=True, check=True).stdout
    def attr(var, name):
        return float(re.search(rf"{var}:{name} = ([-0-9.]+)", header).group(1))
    body = subprocess.run(["ncdump", "-v", f"{code}_lon,{code}_lat", DCW],
                          capture_output=True, text=True, check=True).stdout
    def values(var):
        block = re.search(rf"\n {var} =(.*?);", body, re.S).group(1)
        return [None if v.strip() == "_" else int(v) for v in block.split(",")]
    lon0, lons = attr(f"{code}_lon", "min"), attr(f"{code}_lon", "scale")
    lat0, lats = attr(f"{code}_lat", "min"), attr(f"{code}_lat", "scale")
    polys, cur = [], []
    for a, b in zip(values(f"{code}_lon"), values(f"{code}_lat")):
        if a is None or b is None:   # fill value separates the rings
            if len(cur) > 2:
                polys.append(cur)
            cur = []
            continue
        cur.append((lon0 + a / lons, lat0 + b / lats))
    if len(cur) > 2:
        polys.append(cur)
    return polys


# Albers equal-area conic, the usual projection of maps of China.
P1, P2, L0 = map(math.radians, (25, 47, 105))
N = (math.sin(P1) + math.sin(P2)) / 2
C = math.cos(P1) ** 2 + 2 * N * math.sin(P1)
R0 = math.sqrt(C) / N


def project(lon, lat):
    lon, lat = math.radians(lon), math.radians(lat)
    r = math.sqrt(C - 2 * N * math.sin(lat)) / N
    t = N * (lon - L0)
    return r * math.sin(t), -(R0 - r * math.cos(t))   # y grows southward


def area(p):
    return abs(sum(p[i][0] * p[i - 1][1] - p[i - 1][0] * p[i][1] for i in range(len(p)))) / 2


def simplify(pts, tol):
    """Douglas-Peucker on an open polyline."""
    if len(pts) < 3:
        return pts
    a, b = pts[0], pts[-1]
    dx, dy = b[0] - a[0], b[1] - a[1]
    length = math.hypot(dx, dy)
    best, bi = -1.0, 0
    for i in range(1, len(pts) - 1):
        px, py = pts[i]
        d = abs(dx * (a[1] - py) - dy * (a[0] - px)) / length if length else math.hypot(px - a[0], py - a[1])
        if d > best:
            best, bi = d, i
    if best > tol:
        return simplify(pts[:bi + 1], tol)[:-1] + simplify(pts[bi:], tol)
    return [a, b]


def main():
    sys.setrecursionlimit(100000)
    projected = [[project(*q) for q in p] for code in ("CN", "TW") for p in read_polygons(code)]
    xs = [x for p in projected for x, _ in p]
    ys = [y for p in projected for _, y in p]
    cx, cy = (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2
    rings, dots = [], set()
    for p in projected:
        q = [((x - cx) * SCALE + 46, (y - cy) * SCALE + 46) for x, y in p]
        if area(q) >= MIN_AREA:
            far = max(range(len(q)), key=lambda i: (q[i][0] - q[0][0]) ** 2 + (q[i][1] - q[0][1]) ** 2)
            rings.append(simplify(q[:far + 1], TOLERANCE)[:-1] + simplify(q[far:] + [q[0]], TOLERANCE)[:-1])
        else:
            mx = sum(x for x, _ in p) / len(p)
            my = sum(y for _, y in p) / len(p)
            if my > -0.30 and mx < 0.2:   # the Xisha islets, south of Hainan
                qx = sum(x for x, _ in q) / len(q)
                qy = sum(y for _, y in q) / len(q)
                dots.add((round(qx / 1.6) * 1.6, round(qy / 1.6) * 1.6))
    d = "".join("M" + " ".join(f"{x:.1f},{y:.1f}" for x, y in r) + "Z" for r in rings)
    svg = f'''<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" width="92" height="92" viewBox="0 0 92 92">
  <!-- Map of China with Taiwan, Hainan and the Xisha islets.
       Outline: Digital Chart of the World (public domain), countries CN and TW
       as shipped in Debian's gmt-dcw 2.1.1 (dcw-gmt.nc); Albers equal-area
       projection (parallels 25 and 47 N, meridian 105 E), simplified to 0.35 px
       by scripts/emblem-map-from-dcw.py. The islets below Hainan are too small
       for the square and are shown as dots. -->
  <path fill="#ff0000" fill-rule="nonzero" d="{d}"/>
  <g fill="#ff0000">
''' + "".join(f'    <circle cx="{x:.1f}" cy="{y:.1f}" r="0.7"/>\n' for x, y in sorted(dots)) + """  </g>
</svg>
"""
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "seal", "emblems", "07-map-of-china.svg")
    with open(out, "w", encoding="utf-8") as f:
        f.write(svg)

if __name__ == "__main__":
    main()
