"""Per-area tables: lanes, edges, heights, speeds, joints, zones, seeds, signs, pillars."""

import math
import random

from coursedata import f32

LANE_HALF = 3300.0
G = 9800.0


def distribute(total, weights, minimum=0):
    """Integer counts summing to total, each at least minimum, by largest remainder."""
    n = len(weights)
    base = [minimum] * n
    rest = total - minimum * n
    if rest < 0:
        raise ValueError('total below the minimum')
    W = float(sum(weights))
    raw = [rest * w / W for w in weights]
    fl = [int(math.floor(r)) for r in raw]
    left = rest - sum(fl)
    order = sorted(range(n), key=lambda i: -(raw[i] - fl[i]))
    for i in order[:left]:
        fl[i] += 1
    return [b + f for b, f in zip(base, fl)]


def lane_layout(name):
    if name.startswith('Hk'):
        return [0, 1, [-1800.0, 1800.0, 1800.0, 1800.0]]
    if name.startswith('KgAirport') or name.startswith('KgDaikoku'):
        return [0, 2, [-5400.0, 0.0, 5400.0, 5400.0]]
    return [0, 1, [-2700.0, 2700.0, 2700.0, 2700.0]]


def widened(layout):
    """The layout with one more lane on the right."""
    lo, hi, px = layout
    if hi >= 3:
        return None
    px = list(px)
    px[hi + 1] = px[hi] + 5400.0
    for k in range(hi + 2, 4):
        px[k] = px[hi + 1]
    return [lo, hi + 1, px]


def edges_of(layout):
    lo, hi, px = layout
    spacing = px[1] - px[0] if px[1] > px[0] else 5400.0
    half = LANE_HALF * spacing / 5400.0
    return px[lo] - half, px[hi] + half


def build_lanes(areas, order, tell, total):
    """Lane cells per area: (az, min, max, px[4]); the given rows kept, lane additions to reach total."""
    given = {}
    for row in tell.get('lane', []):
        given.setdefault(row[0], []).append((f32(row[1]), int(row[2]), int(row[3]), [f32(v) for v in row[4:8]]))
    lanes = {}
    for a in order:
        if a.name in given:
            rows = given[a.name]
            cells = []
            for i, r in enumerate(rows):
                if i > 0:
                    # hold the previous layout until 100 m before the change
                    prev = cells[-1]
                    cells.append((r[0] - 100000.0, prev[1], prev[2], list(prev[3])))
                cells.append(r)
            lanes[a.name] = cells
        else:
            lo, hi, px = lane_layout(a.name)
            lanes[a.name] = [(0.0, lo, hi, px)]
    real = [a for a in order if a.name != 'Test']
    have = sum(len(lanes[a.name]) for a in real)
    episodes_needed = (total - have) // 4
    extra = (total - have) % 4
    longs = [a for a in real if a.length > 3000000 and a.name not in given]
    eps = distribute(episodes_needed, [a.length for a in longs])
    for a, n in zip(longs, eps):
        cells = lanes[a.name]
        base = cells[0]
        wide = widened([base[1], base[2], base[3]])
        if wide is None or n == 0:
            continue
        span = a.length / (n + 1)
        for k in range(n):
            s0 = span * (k + 0.55)
            cells.append((s0, base[1], base[2], list(base[3])))
            cells.append((s0 + 150000.0, wide[0], wide[1], wide[2]))
            cells.append((s0 + 0.45 * span - 150000.0, wide[0], wide[1], wide[2]))
            cells.append((s0 + 0.45 * span, base[1], base[2], list(base[3])))
    # the remainder: a held copy of the first layout in the longest areas
    for a in sorted(longs, key=lambda a: -a.length)[:extra]:
        c = lanes[a.name][0]
        lanes[a.name].insert(1, (50000.0, c[1], c[2], list(c[3])))
    got = sum(len(lanes[a.name]) for a in real)
    assert got == total, (got, total)
    return lanes


def lane_at(cells, az):
    """Interpolated layout at az, as the course queries read it."""
    i = 0
    while i + 1 < len(cells) and cells[i + 1][0] <= az:
        i += 1
    if i + 1 >= len(cells):
        c = cells[i]
        return c[1], c[2], list(c[3]), edges_of([c[1], c[2], c[3]])
    a, b = cells[i], cells[i + 1]
    t = min(1.0, max(0.0, (az - a[0]) / (b[0] - a[0])))
    px = [a[3][k] + (b[3][k] - a[3][k]) * t for k in range(4)]
    ea, eb = edges_of([a[1], a[2], a[3]]), edges_of([b[1], b[2], b[3]])
    e = (ea[0] + (eb[0] - ea[0]) * t, ea[1] + (eb[1] - ea[1]) * t)
    return max(a[1], b[1]), min(a[2], b[2]), px, e


def edges_at(a, cells, s):
    """Road edges of area a at az s: the lane layout's, blended into its nodes' widths."""
    L = a.length
    blend = min(150000.0, L / 4.0)
    e0 = lane_at(cells, 0.0)[3]
    e1 = lane_at(cells, L)[3]
    e = lane_at(cells, s)[3]
    w0 = max(0.0, 1.0 - s / blend)
    w1 = max(0.0, 1.0 - (L - s) / blend)
    left = e[0] + (a.node0.left - e0[0]) * w0 + (a.node1.left - e1[0]) * w1
    right = e[1] + (a.node0.right - e0[1]) * w0 + (a.node1.right - e1[1]) * w1
    return left, right


def node_widths(nodes, areas, lanes):
    for n in nodes:
        if n.fixed:
            continue
        left, right = 0.0, 0.0
        for name in n.outs:
            e = lane_at(lanes[name], 0.0)[3]
            left, right = min(left, e[0]), max(right, e[1])
        for name in n.ins:
            e = lane_at(lanes[name], areas[name].length)[3]
            left, right = min(left, e[0]), max(right, e[1])
        n.left, n.right = left, right


def node_heights(nodes, areas):
    for n in nodes:
        if n.fixed:
            continue
        names = n.ins + n.outs
        if any(x.startswith('Hk') for x in names):
            n.y = 150000.0 + 90000.0 * math.sin(n.z / 2.1e6) * math.cos(n.x / 2.7e6)
        elif any(x.startswith('Os') for x in names):
            n.y = 9000.0 + 3000.0 * math.sin(n.z / 1.3e6 + n.x / 1.9e6)
        else:
            n.y = 13000.0 + 4000.0 * math.sin(n.z / 1.7e6 + n.x / 2.3e6)


def smoothstep(u):
    return u * u * (3.0 - 2.0 * u)


REF_VMAX = [66944.4, 67500.0, 80833.3, 83055.6, 83611.1, 86666.7]  # mm/s on the open road
REF_GRIP = [0.80, 0.86, 0.74, 0.90, 0.97, 0.82]                     # lateral g in a bend


def curvature_near(recs, az, reach=120000.0):
    """Largest chord curvature (1/mm) of the records within reach of az."""
    best = 0.0
    for i in range(1, len(recs) - 1):
        if abs(recs[i][0] - az) > reach:
            continue
        z0, x0 = recs[i - 1][1], recs[i - 1][2]
        z1, x1 = recs[i][1], recs[i][2]
        z2, x2 = recs[i + 1][1], recs[i + 1][2]
        h0 = math.atan2(x1 - x0, z1 - z0)
        h1 = math.atan2(x2 - x1, z2 - z1)
        d = (h1 - h0 + math.pi) % (2 * math.pi) - math.pi
        ln = math.hypot(z1 - z0, x1 - x0)
        best = max(best, abs(d) / ln)
    return best


def ref_speeds(recs, az, hakone):
    k = curvature_near(recs, az)
    out = []
    for vmax, grip in zip(REF_VMAX, REF_GRIP):
        if hakone:
            vmax *= 0.8
        v = vmax if k <= 0 else min(vmax, math.sqrt(grip * G / k))
        out.append(round(v, 1))
    return out


def evenly(n, L, start=0.0):
    return [start + (L - start) * k / n for k in range(n)]


def build_tables(areas, order, records, lanes, tell, totals):
    real = [a for a in order if a.name != 'Test']
    tabs = {a.name: {} for a in order}
    W = [a.length for a in real]

    def per_area(key, minimum=0):
        counts = distribute(int(totals[key]), W, minimum)
        return dict(zip([a.name for a in real], counts))

    # joints about every 100 m
    gaps = per_area('Gap')
    for a in order:
        n = gaps.get(a.name, max(1, int(a.length / 100000.0)))
        tabs[a.name]['Gap'] = [a.length * (k + 0.5) / n for k in range(n)]

    # reference speeds from the curvature ahead
    given_speed = {}
    for row in tell.get('speed', []):
        given_speed.setdefault(row[0], []).append([f32(v) for v in row[1:]])
    speeds = per_area('Speed', 1)
    for a in order:
        recs = records[a.name]
        n = speeds.get(a.name, 4)
        cells = []
        fixed = given_speed.get(a.name, [])
        keys = evenly(n, a.length)
        if fixed:
            keys = [k for k in evenly(n + len(fixed) + 1, a.length) if all(abs(k - f[0]) > 60000.0 for f in fixed)]
            keys = keys[:n - len(fixed)]
            for f in fixed:
                cells.append([f[0], f[1]] + f[2:8])
        for k in keys:
            cells.append([k, 0.0] + ref_speeds(recs, k, a.name.startswith('Hk')))
        cells.sort(key=lambda c: c[0])
        assert len(cells) == n, (a.name, len(cells), n)
        tabs[a.name]['Speed'] = cells
        tabs[a.name]['SpeedEnd'] = [a.length, 0.0] + ref_speeds(recs, a.length, a.name.startswith('Hk'))

    # lanes (and their end record: the lanes at the area's end)
    for a in order:
        cells = lanes[a.name]
        tabs[a.name]['Lane'] = [[c[0], c[1], c[2], list(c[3])] for c in cells]
        lo, hi, px, _e = lane_at(cells, a.length)
        tabs[a.name]['LaneEnd'] = [a.length, lo, hi, px]

    # traffic seeds: the lanes in use, the network's traffic kind
    others = per_area('Other', 1)
    for a in order:
        n = others.get(a.name, 2)
        code = 41 if a.name.startswith('Hk') else 40 if a.name.startswith('Os') else 39 if a.name.startswith('Kg') else 38
        cells = []
        for k in evenly(n, a.length):
            lo, hi, _px, _e = lane_at(lanes[a.name], k)
            seed = 0 if code == 41 else min(3, hi - lo)
            cells.append([k, seed, code])
        tabs[a.name]['Other'] = cells

    # zebra markings: striped shoulders switched on and off along the area
    for side, key in (('Left', 'ZebraLeft'), ('Right', 'ZebraRight')):
        counts = per_area(key, 1)
        for a in order:
            n = counts.get(a.name, 3)
            cells = []
            for j, k in enumerate(evenly(n, a.length)):
                lo, hi, _px, e = lane_at(lanes[a.name], k)
                if side == 'Left':
                    band = (e[0], e[0] + 1200.0)
                else:
                    band = (e[1] - 1200.0, e[1])
                cells.append([k, band[0], band[1], 1 if j % 2 == 0 else 0])
            tabs[a.name]['Zebra' + side] = cells

    # openings of the guard rail where a ramp leaves or joins
    for side, key in (('Left', 'NonGuardLeft'), ('Right', 'NonGuardRight')):
        total = int(totals[key])
        hosts = [a for a in real if a.forks or a.prev[1]]
        counts = distribute(total, [1.0] * len(hosts))
        host_counts = dict(zip([a.name for a in hosts], counts))
        for a in order:
            n = host_counts.get(a.name, 0)
            zones = []
            span = a.length / (n + 1)
            for j in range(n):
                at = span * (j + 0.5)
                zones.append([at, at + min(80000.0, 0.8 * span), 1])
            zones.sort()
            tabs[a.name]['NonGuard' + side] = zones

    # no-lane-change runs before the decision line of forks, besides the given ones
    given_nlc = {}
    for row in tell.get('nolanechange', []):
        given_nlc.setdefault(row[0], []).append([f32(row[1]), f32(row[2]), int(row[3])])
    rest = int(totals['NonLaneChange']) - sum(len(v) for v in given_nlc.values())
    forks = [a for a in real if a.forks and a.name not in given_nlc]
    forks.sort(key=lambda a: -a.length)
    for a in order:
        tabs[a.name]['NonLaneChange'] = list(given_nlc.get(a.name, []))
    for a in forks[:rest]:
        d = f32(a.decide_text)
        tabs[a.name]['NonLaneChange'].append([max(0.0, d - 150000.0), d, 1])

    # notice and watch flags
    for key, tname in (('notice', 'Notice'), ('watch', 'Watch')):
        for a in order:
            tabs[a.name][tname] = []
        for row in tell.get(key, []):
            to = areas[row[0]].length if row[2] == 'length' else f32(row[2])
            tabs[row[0]][tname].append([f32(row[1]), to, int(row[3])])
    have = sum(len(tabs[a.name]['Notice']) for a in real)
    extra_notice = [('TkC1_Out', 4), ('KgK1_In', 8)]
    for name, value in extra_notice[:int(totals['Notice']) - have]:
        L = areas[name].length
        tabs[name]['Notice'].append([L * 0.4, L * 0.4 + 90000.0, value])

    # signs: the junction ahead and its two directions, then route signs
    for a in order:
        tabs[a.name]['Sign'] = []
    budget = int(totals['Sign'])
    for a in real:
        if a.forks:
            d = f32(a.decide_text)
            prep = max(0.0, f32(a.prep_text))
            tabs[a.name]['Sign'] += [[prep, d, 1, 0], [max(0.0, d - 200000.0), d + 50000.0, 2, 2],
                                     [max(0.0, d - 200000.0), d + 50000.0, 3, 3]]
            budget -= 3
    route = distribute(budget, W)
    for a, n in zip(real, route):
        for j, k in enumerate(evenly(n, a.length, 0.0)):
            k = k + a.length / (2 * n)
            tabs[a.name]['Sign'].append([k, min(a.length, k + 60000.0), 4 + (a.id + j) % 11, 0])
    for a in order:
        tabs[a.name]['Sign'].sort(key=lambda c: c[0])
    if 'Test' in tabs:
        tabs['Test']['Sign'] = [[100000.0, 160000.0, 4, 0]]

    build_banks(areas, order, tabs, tell, totals)
    build_oncoming(areas, order, tabs, totals)
    build_pillars(areas, order, tabs, records, totals)
    return tabs


def bank_run(start, end, peak, s0, s1, width_sign):
    """Cells of one bank: start (width 0), growth, hold, fall, end (no bank)."""
    cells = []
    n = end - start
    for j in range(n):
        sec = start + j
        t = j / max(1, n - 1)
        ramp = min(1.0, j / 4.0, (n - 1 - j) / 4.0)
        cells.append([sec, width_sign * abs(peak) * ramp, round(s0 + (s1 - s0) * t, 4), 1])
    cells.append([end, 0.0, s1, 0])
    return cells


def build_banks(areas, order, tabs, tell, totals):
    given = {}
    for row in tell.get('bankrun', []):
        given[(row[0], row[1])] = (int(row[2]), float(row[3]), int(row[4]), float(row[5]), float(row[6]))
    for a in order:
        tabs[a.name]['BankLeft'] = []
        tabs[a.name]['BankRight'] = []
    hosts = ['HkFor', 'HkBack', 'HkForToBack', 'HkBackToFor']
    rnd = random.Random(5)
    for side, sign in (('Left', 1.0), ('Right', -1.0)):
        total = int(totals['Bank' + side])
        tables = {h: [[0, 0.0, 0.0, 0]] for h in hosts}
        used = {h: [] for h in hosts}
        for (s, name), g in given.items():
            if s == side:
                tables[name] += bank_run(g[0], g[2], g[3], g[1], g[4], sign)
                used[name].append((g[0], g[2]))
        need = total - sum(len(t) for t in tables.values())
        # a table described by a given run holds that run alone: its cells start where the run does
        free = [h for h in hosts if not used[h]]
        k = 0
        while need > 0:
            h = free[k % len(free)]
            k += 1
            a = areas[h]
            size = min(need, rnd.randint(8, 16))
            if need - size in (1, 2):
                size = need
            run = size - 1
            for _try in range(200):
                st = rnd.randint(5, a.nsection - run - 8)
                if all(st > e + 3 or st + run < b - 3 for b, e in used[h]):
                    break
            else:
                continue
            used[h].append((st, st + run))
            peak = rnd.choice([1500.0, 2000.0, 2500.0, 3000.0])
            slope = rnd.choice([0.25, 0.3, 0.35, 0.4])
            tables[h] += bank_run(st, st + run, peak, slope, slope - 0.05, sign)
            need -= size
        for h in hosts:
            tables[h].sort(key=lambda c: c[0])
            tabs[h]['Bank' + side] = tables[h]
        got = sum(len(tabs[h]['Bank' + side]) for h in hosts)
        assert got == total, (side, got, total)


# developer stages whose areas carry the oncoming traffic of the other carriageway
ONCOMING_PAIRS = [
    ('KgK1_In', 'KgK1_Out', 328, 329), ('KgDaikoku_In', 'KgDaikoku_Out', 328, 329),
    ('KgAirport_In', 'KgAirport_Out', 328, 329), ('KgHeiwa_Down', 'KgHeiwa_Up', 328, 329),
    ('KgTokai_Up', 'KgTokai_Down', 328, 329), ('TkTennouzu_Down', 'TkTennouzu_Up', 330, 331),
    ('TkC1_In', 'TkC1_Out', 332, 333), ('TkGinza_Up', 'TkGinza_Down', 332, 333),
]


def build_oncoming(areas, order, tabs, totals):
    import stages as S
    lists = S.dev_lists()
    code_of = {}
    for mine, other, code_mine, code_other in ONCOMING_PAIRS:
        code_of[mine] = (other, code_other)
        code_of[other] = (mine, code_mine)
    real = [a for a in order if a.name != 'Test']
    hosts = [a for a in real if a.name in code_of]
    extra = distribute(int(totals['OnComer']) - len(real), [a.length for a in hosts])
    extra = dict(zip([a.name for a in hosts], extra))
    for a in order:
        if a.name not in code_of:
            tabs[a.name]['OnComer'] = [[-0.001, 0, 0.0]]
            continue
        other, code = code_of[a.name]
        stage = S.STAGE_INDEX_NAMES[code]
        route = lists[stage]
        base = 0.0
        for n in route:
            if n == other:
                break
            base += areas[n].length
        Lo, L = areas[other].length, a.length
        n = extra[a.name]
        cells = []
        for k in [-0.001] + [L * (j + 1) / (n + 1) for j in range(n)]:
            cells.append([k, code, base + (L - max(0.0, k)) * Lo / L])
        tabs[a.name]['OnComer'] = cells
        tabs[a.name]['OnComerEnd'] = [a.length, code, base]


def build_pillars(areas, order, tabs, records, totals):
    hosts = totals['PillerAreas']
    counts = distribute(int(totals['Piller']), [1.0] * len(hosts))
    for a in order:
        tabs[a.name]['Piller'] = []
    for h, n in zip(hosts, counts):
        a = areas[h]
        recs = records[h]
        for j in range(n):
            i = int((j + 1) * a.nsection / (n + 1))
            r = recs[i]
            nv = 4 + (j % 4)
            # a pier standing on the right shoulder, 0.7 m inside the edge
            cz = r[1] + r[3] * (r[6] - 900.0)
            cx = r[2] + r[4] * (r[6] - 900.0)
            tz, tx = -r[4], r[3]  # travel direction
            pts = []
            for v in range(nv):
                ang = 2 * math.pi * v / nv
                lz, lx = 450.0 * math.cos(ang), 700.0 * math.sin(ang)
                # lateral half width 450 mm, along the road 700 mm
                pts.append((cz + r[3] * lz + tz * lx, cx + r[4] * lz + tx * lx))
            tabs[h]['Piller'].append({'pts': pts, 'from': max(0.0, r[0] - 30000.0),
                                      'to': min(a.length, r[0] + 30000.0)})
