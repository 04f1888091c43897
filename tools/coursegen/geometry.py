"""Section records of every area from the network layout."""

import math

import carriageway as CW
from coursedata import f32, load_keyed
import tables as T
from layout import Curve, build_nodes, relax, set_headings, wrap  # noqa: F401

NETWORKS = {
    'Osaka': range(1, 10),
    'Metro': range(10, 58),
    'Hakone': range(58, 62),
}
# where each network lies in the world (z, x), mm
# The networks never meet, so each sits around the origin where floats are finest.
NETWORK_ORIGIN = {'Osaka': (0.0, 0.0), 'Metro': (0.0, 0.0), 'Hakone': (0.0, 0.0)}
MIN_RADIUS = 60000.0
SUB = 8  # Simpson steps per section interval


def side_heading(sz, sx):
    # lateral (sin h, -cos h) -> heading h
    return math.atan2(sz, -sx)


def fix_telling_nodes(areas, tell):
    """Pin the nodes that the fixed section rows of an area determine."""
    fixed = {}
    for row in tell.get('section', []):
        name, idx = row[0], int(row[1])
        vals = [f32(v) for v in row[2:]]
        fixed.setdefault(name, {})[idx] = vals
    for name, recs in fixed.items():
        a = areas[name]
        a.fixed_records = recs
        for idx, node in ((0, a.node0), (a.nsection, a.node1)):
            if idx in recs:
                r = recs[idx]
                node.z, node.x = r[1], r[2]
                node.heading = side_heading(r[3], r[4])
                node.y = r[7]
                node.left, node.right = r[5], r[6]
                node.fixed = node.fixed_heading = True
    return fixed


def pin_shortest_path(areas, names, src, dst):
    """Fix the nodes on the shortest chain of areas from node src to node dst by fitting
    one curve through the whole chain: a tight chain between two fixed nodes cannot be
    left to the relaxation."""
    import heapq
    best = {src.idx: (0.0, None)}
    heap = [(0.0, src.idx, src, [])]
    done = set()
    while heap:
        d, _i, node, path = heapq.heappop(heap)
        if node.idx in done:
            continue
        done.add(node.idx)
        if node is dst:
            break
        for n in node.outs:
            if n not in names:
                continue
            a = areas[n]
            heapq.heappush(heap, (d + a.length, a.node1.idx, a.node1, path + [n]))
    else:
        return
    chain = path
    total = sum(areas[n].length for n in chain)
    best = None
    for winding in (0, 1, -1):
        c = Curve(src.z, src.x, src.heading, dst.z, dst.x, dst.heading)
        if c.solve(total, winding, [0.0] * c.K, 4000):
            k = c.max_curvature()
            if best is None or k < best[0]:
                best = (k, c)
    if best is None:
        raise RuntimeError('no chain from node %d to %d' % (src.idx, dst.idx))
    c = best[1]
    M = 4000
    pts = [(c.z0, c.x0)]
    h = 1.0 / M
    z, x = c.z0, c.x0
    for i in range(M):
        u0, u1 = i * h, (i + 1) * h
        um = 0.5 * (u0 + u1)
        f = c.L * h / 6.0
        for uu, w in ((u0, 1), (um, 4), (u1, 1)):
            th = c.theta(uu)
            z += w * f * math.cos(th)
            x += w * f * math.sin(th)
        pts.append((z, x))
    run = 0.0
    for n in chain[:-1]:
        run += areas[n].length
        u = run / total
        k = int(round(u * M))
        node = areas[n].node1
        node.z, node.x = pts[k]
        node.heading = c.theta(k / M)
        node.fixed = node.fixed_heading = True


def layout_network(areas, names, seed, chains=()):
    nodes = sorted({id(a.node0): a.node0 for a in (areas[n] for n in names)}.values(), key=lambda n: n.idx)
    nodes += [n for n in sorted({id(areas[x].node1): areas[x].node1 for x in names}.values(),
                                key=lambda n: n.idx) if n not in nodes]
    edges = []
    for n in names:
        a = areas[n]
        side = 0
        edges.append((a.node0, a.node1, a.length, side))
    fixed = [n for n in nodes if n.fixed]
    for a in fixed:
        for b in fixed:
            if a is not b and not any(areas[x].node1 is b for x in a.outs):
                pin_shortest_path(areas, set(names), a, b)
    mine = [ch for ch in chains if ch.leads[0].name in names]
    settled = [ch for ch in mine if ch.fixed()]
    for ch in settled:
        for a in ch.leads:
            fit_area(areas, a)
        ch.corridor()
    CW.settle_fixed(settled, areas)
    followers = {}
    for ch in mine:
        if not ch.settled:
            followers.update(ch.followers())
    relax(nodes, edges, seed, followers=followers)
    set_headings(nodes, areas, followers)
    # the leading roads are fitted and their followers laid beside them; the rest of the
    # network is then relaxed again around them
    rest = [ch for ch in mine if not ch.settled]
    if rest:
        for ch in rest:
            for a in ch.leads:
                fit_area(areas, a)
            ch.place()
            ch.learn(areas)
        followers = {}
        for ch in rest:
            followers.update(ch.followers())
        relax(nodes, edges, seed + 50, followers=followers)
        set_headings(nodes, areas, followers)
    for ch in rest:
        for a in ch.leads:
            fit_area(areas, a)
        ch.place()
        for n in ch.nodes + ch.fnodes:
            n.fixed = n.fixed_heading = True
        ch.settled = True
    if rest:
        relax(nodes, edges, seed + 100)
        set_headings(nodes, areas)
    return nodes


def fork_bias(areas, a):
    """+1 for the left branch of a fork, -1 for the right one, 0 otherwise."""
    parents = [areas[p] for p in a.prev if p]
    for p in parents:
        if p.forks:
            return 1 if p.next[0] == a.name else -1
    return 0


def fit_area(areas, a):
    """Fit the centre line and return (curve, arc length)."""
    recs = getattr(a, 'fixed_records', {})
    n0, n1 = a.node0, a.node1
    z0, x0, th0 = n0.z, n0.x, n0.heading
    first = 0
    target = a.length
    if 1 in recs:  # a fixed second record: the curve starts there
        r = recs[1]
        z0, x0, th0 = r[1], r[2], side_heading(r[3], r[4])
        first = 1
        target = a.length - r[0]
    nint = a.nsection - first
    side = fork_bias(areas, a)
    kappa0 = side / 600000.0 if side else None
    best = None
    windings = (1,) if a.node0 is a.node1 else (0, 1, -1)
    best = None
    for K, iters in ((6, 60), (10, 300)):
        for winding in windings:
            c = Curve(z0, x0, th0, n1.z, n1.x, n1.heading, K=K)
            L = target
            ok = False
            for _ in range(6):
                if not c.solve(L, winding, [0.0] * c.K, nint * SUB, kappa0, iters):
                    break
                chord = chord_sum(c, nint)
                if abs(chord - target) < 1e-4:
                    ok = True
                    break
                L += target - chord
            if not ok:
                continue
            k = c.max_curvature()
            if best is None or k < best[0]:
                best = (k, c, winding)
        # a tight bend may loosen with more terms
        if best is not None and best[0] < 1.0 / MIN_RADIUS:
            break
    if best is None:
        d = math.hypot(n1.z - z0, n1.x - x0)
        ch = math.atan2(n1.x - x0, n1.z - z0)
        raise RuntimeError('no centre line for %s: chord %.3f, headings %.1f %.1f chord dir %.1f' % (
            a.name, d / target, math.degrees(th0), math.degrees(n1.heading), math.degrees(ch)))
    a.curve = best[1]
    a.first = first
    a.max_curv = best[0]
    return best[1]


def sample(c, nint):
    """Points at nint+1 equally spaced arc positions, integrated with the solver's rule."""
    if hasattr(c, 'points'):
        return c.points(nint)
    M = nint * SUB
    h = 1.0 / M
    pts = [(c.z0, c.x0, c.th0)]
    z, x = c.z0, c.x0
    f = c.L * h / 3.0
    prev_c = math.cos(c.theta(0.0))
    prev_s = math.sin(c.theta(0.0))
    for i in range(nint):
        sz = prev_c
        sx = prev_s
        for j in range(1, SUB + 1):
            u = (i * SUB + j) * h
            th = c.theta(u)
            cc, ss = math.cos(th), math.sin(th)
            w = 1 if j == SUB else (4 if j % 2 else 2)
            sz += w * cc
            sx += w * ss
            if j == SUB:
                prev_c, prev_s = cc, ss
        z += sz * f
        x += sx * f
        pts.append((z, x, c.theta((i + 1) / nint)))
    return pts


def chord_sum(c, nint):
    pts = sample(c, nint)
    return sum(math.hypot(pts[i + 1][0] - pts[i][0], pts[i + 1][1] - pts[i][1]) for i in range(nint))


def build_geometry(areas, order, lanes):
    tell = load_keyed('telling_rows.txt')
    real = {a.name: a for a in order if a.name != 'Test'}
    nodes = build_nodes(real)
    fix_telling_nodes(real, tell)
    T.node_widths(nodes, areas, lanes)
    chains = CW.pair_chains(real)
    for ch in chains:
        ch.spread_stagger(real)
        ch.plan(lanes)
    seed = 7
    for net, ids in NETWORKS.items():
        names = [a.name for a in order if a.id in ids]
        oz, ox = NETWORK_ORIGIN[net]
        layout_network(real, names, seed, chains)
        if not any(areas[n].node0.fixed or areas[n].node1.fixed for n in names):
            ns = list({id(areas[n].node0): areas[n].node0 for n in names}.values())
            cz = sum(n.z for n in ns) / len(ns)
            cx = sum(n.x for n in ns) / len(ns)
            for node in ns:
                node.z += oz - cz
                node.x += ox - cx
        seed += 1
    # the test area is a loop of its own, away from the networks
    t = areas['Test']
    from layout import Node
    tn = Node(len(nodes))
    tn.z, tn.x, tn.heading, tn.y = 0.0, 0.0, 0.0, 5000.0
    tn.ins.append('Test')
    tn.outs.append('Test')
    nodes.append(tn)
    t.node0 = t.node1 = tn
    T.node_widths(nodes, areas, lanes)
    leads = {a.name for ch in chains for a in ch.leads}
    follows = {a.name for ch in chains for a in ch.others}
    for a in order:
        if a.name not in leads and a.name not in follows:
            fit_area(areas, a)
    return nodes
