#!/usr/bin/env python3
"""Course generator: reads the committed network data and writes the compiled-in
course (section records, per-area tables, stages, ramps, captions) as C++.

usage: coursegen.py <output folder>"""

import math
import os
import sys

sys.dont_write_bytecode = True

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from coursedata import load_areas, load_keyed, load_totals  # noqa: E402
from geometry import build_geometry, sample  # noqa: E402
import tables as T  # noqa: E402
import stages as S  # noqa: E402
import emit  # noqa: E402


def build_records(a, lanes):
    """Ten floats per section record."""
    c = a.curve
    recs_fixed = getattr(a, 'fixed_records', {})
    nint = a.nsection - a.first
    pts = sample(c, nint)
    if a.first:
        pts = [(a.node0.z, a.node0.x, None)] + pts
    # distance along: cumulative chords, the last exactly the area's length
    az = [0.0]
    if a.first:
        az.append(recs_fixed[1][0])
    for i in range(a.first, a.nsection):
        az.append(az[-1] + math.hypot(pts[i + 1][0] - pts[i][0], pts[i + 1][1] - pts[i][1]))
    az[-1] = a.length
    n0, n1 = a.node0, a.node1
    L = a.length
    out = []
    for i in range(a.nsection + 1):
        s = az[i]
        z, x, th = pts[i]
        if th is None:
            th = n0.heading
        if i == 0:
            z, x = n0.z, n0.x
        if i == a.nsection:
            z, x = n1.z, n1.x
        side_z, side_x = math.sin(th), -math.cos(th)
        left, right = T.edges_at(a, lanes, s)
        u = s / L
        y = n0.y + (n1.y - n0.y) * T.smoothstep(u)
        if L > 2000000.0:
            amp = 12000.0 if a.name.startswith('Hk') else 1500.0
            y += amp * math.sin(math.pi * u) * math.sin(3.0 * math.pi * u)
        k = c.dtheta(c_u(a, i))  # 1/mm
        taper = min(1.0, s / 60000.0, (L - s) / 60000.0)
        slope = max(-0.12, min(0.12, k * 12000.0)) * taper
        out.append([s, z, x, side_z, side_x, left, right, y, slope, 0.0])
    for idx, r in recs_fixed.items():
        out[idx] = list(r)
    return out


def c_u(a, i):
    """Curve parameter of record i."""
    nint = a.nsection - a.first
    j = i - a.first
    return min(1.0, max(0.0, j / nint))


def main():
    outdir = sys.argv[1] if len(sys.argv) > 1 else '.'
    areas, order = load_areas()
    totals = load_totals()
    tell = load_keyed('telling_rows.txt')
    lanes = T.build_lanes(areas, order, tell, int(totals['Lane']))
    nodes = build_geometry(areas, order, lanes)
    T.node_heights(nodes, areas)
    records = {a.name: build_records(a, lanes[a.name]) for a in order}
    tabs = T.build_tables(areas, order, records, lanes, tell, totals)
    stage_data = S.build_stages(areas, order)
    emit.write_all(outdir, areas, order, records, tabs, stage_data)


if __name__ == '__main__':
    main()
