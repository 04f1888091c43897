"""The two carriageways of an expressway, laid side by side.

Where the oncoming tables pair an area with the one that runs the other way between the
same junctions, the pair's first area leads: it is fitted like any other area. The other
one follows it: its centre line is the leading road's centre line moved to the right
(traffic keeps left, so the opposite carriageway is on the right) by a separation that
keeps a median between the two right edges, and run backwards. Pairs that follow one
another share one corridor.

The two directions differ a little in length, so the following road's junctions do not
stand exactly abreast of the leading road's: each is moved along the corridor by the
running difference of the lengths, split so that the largest of these staggers is least.
Nodes that follow are tied to their leading node while the network is relaxed."""

import bisect
import itertools
import math

import tables as T
from tables import ONCOMING_PAIRS

MEDIAN = 3000.0      # between the two right edges, mm
STEP = 500.0         # corridor integration step, mm
SEP_STEP = 10000.0   # separation profile step, mm
SEP_REACH = 40       # profile steps a wider separation reaches ahead and behind
SEP_SMOOTH = 15      # profile steps of each of the two smoothing passes


def pair_chains(areas):
    """Chains of leading areas that follow one another, with the areas paired to them."""
    partner = {lead: other for lead, other, _a, _b in ONCOMING_PAIRS}

    def follows(a, b):
        return b in areas[a].next and partner[a] in areas[partner[b]].next

    chains = []
    for lead in partner:
        if any(follows(p, lead) for p in partner):
            continue
        names = [lead]
        while True:
            nxt = [b for b in partner if follows(names[-1], b) and b not in names]
            if not nxt:
                break
            names.append(nxt[0])
        chains.append(Chain([areas[n] for n in names], [areas[partner[n]] for n in names]))
    return chains


class Chain:
    def __init__(self, leads, others):
        self.leads = leads
        self.others = others
        K = len(leads)
        self.nodes = [a.node0 for a in leads] + [leads[-1].node1]
        self.fnodes = [b.node1 for b in others] + [others[-1].node0]
        for k in range(K - 1):
            assert others[k].node0 is others[k + 1].node1, (others[k].name, others[k + 1].name)
        assert not set(map(id, self.nodes)) & set(map(id, self.fnodes))
        self.run = [0.0]
        for a, b in zip(leads, others):
            self.run.append(self.run[-1] + b.length - a.length)
        self.sigma = [0.0]
        for a in leads:
            self.sigma.append(self.sigma[-1] + a.length)
        self.sep = None
        self.road = None
        self.stagger = self.run
        self.settled = False
        self.windings = [0] * len(leads)

    def learn(self, areas):
        """After a first fit: how often each leading area winds, and the staggers the
        fitted turns give, spread again."""
        for j, a in enumerate(self.leads):
            c = a.curve
            plain = (c.th1 - c.th0 + math.pi) % (2 * math.pi) - math.pi
            self.windings[j] = int(round((c.D - plain) / (2 * math.pi)))
        self.run = [t - self.tau[0] - (s - self.sigma[0]) for t, s in zip(self.tau, self.sigma)]
        self.spread_stagger(areas)
        self.road = None

    def spread_stagger(self, areas):
        """Stagger the junctions least where the areas that meet them are shortest: a
        short ramp has the least room to take up a junction moved along the road."""
        paired = {a.name for a in self.leads + self.others}
        room = []
        for n, f in zip(self.nodes, self.fnodes):
            near = [areas[x].length for x in n.ins + n.outs + f.ins + f.outs if x not in paired]
            room.append(min([2000000.0] + near))
        best = None
        for c in range(-400, 401):
            c = c * 1000.0 - 0.5 * (max(self.run) + min(self.run))
            cost = max(abs(d + c) / r for d, r in zip(self.run, room))
            if best is None or cost < best[0]:
                best = (cost, c)
        self.stagger = [d + best[1] for d in self.run]

    def fixed(self):
        return all(n.fixed for n in self.nodes)

    def plan(self, lanes, tau=None):
        """The separation profile along the corridor, from the edges of both roads (the
        following nodes at stations tau once they are laid)."""
        self.lanes = lanes
        if tau is not None:
            stagger = [t - s for t, s in zip(tau, self.sigma)]
        else:
            stagger = self.stagger
        lo = min(s + d for s, d in zip(self.sigma, stagger)) - 1000000.0
        hi = max(s + d for s, d in zip(self.sigma, stagger)) + 1000000.0
        n = int(math.ceil((hi - lo) / SEP_STEP))
        need = []
        for i in range(n + 1):
            s = lo + i * SEP_STEP
            need.append(self.right_edge(self.leads, self.sigma, [0.0] * len(self.sigma), s, lanes, False)
                        + self.right_edge(self.others, self.sigma, stagger, s, lanes, True) + MEDIAN)
        wide = [max(need[max(0, i - SEP_REACH):i + SEP_REACH + 1]) for i in range(n + 1)]
        for _ in range(2):
            wide = [sum(wide[max(0, i - SEP_SMOOTH):i + SEP_SMOOTH + 1]) /
                    len(wide[max(0, i - SEP_SMOOTH):i + SEP_SMOOTH + 1]) for i in range(n + 1)]
        self.sep = Separation(lo, SEP_STEP, wide)
        if self.road is not None:
            self.road.sep = self.sep

    @staticmethod
    def right_edge(roads, sigma, stagger, s, lanes, backwards):
        """Right edge of the road of the chain at corridor station s (the nearest end
        outside the chain)."""
        starts = [a + d for a, d in zip(sigma, stagger)]
        k = max(0, min(len(roads) - 1, bisect.bisect_right(starts, s) - 1))
        a = roads[k]
        az = s - starts[k] if not backwards else starts[k + 1] - s
        az = min(a.length, max(0.0, az * a.length / (starts[k + 1] - starts[k])))
        return T.edges_at(a, lanes[a.name], az)[1]

    def followers(self):
        """node index -> (leading node, stagger, separation, chain, k) for the layout."""
        return {f.idx: (n, d, self.sep.at(s + d)[0], self, k)
                for k, (n, f, s, d) in enumerate(zip(self.nodes, self.fnodes, self.sigma, self.stagger))}

    def ahead(self, k, heads):
        """Stagger of follower k while the layout turns the road: a road on the right
        is longer by its separation times the left turn."""
        d = self.stagger[0]
        for j in range(k):
            a, b = self.leads[j], self.others[j]
            turn = (heads[self.nodes[j + 1].idx] - heads[self.nodes[j].idx] + math.pi) % (2 * math.pi) - math.pi
            turn += 2 * math.pi * self.windings[j]
            e = self.sep.at(self.sigma[j] + 0.5 * a.length)[0]
            d += b.length - a.length - e * turn
        return d

    def approx_tau(self, tau0):
        """Stations of the following nodes on the fitted corridor."""
        tau = [tau0]
        corr = self.road.corr
        for b in self.others:
            t = tau[-1] + b.length
            for _ in range(6):
                e = self.sep.at(0.5 * (t + tau[-1]))[0]
                t = tau[-1] + b.length - e * (corr.at(t)[2] - corr.at(tau[-1])[2])
            tau.append(t)
        return tau

    def corridor(self):
        """The fitted leading areas as one road to follow, and their nodes' stations."""
        if self.road is not None:
            return
        pieces = []
        sigma = [0.0]
        for a in self.leads:
            run = 0.0
            if a.first:
                c = a.curve
                z0, x0 = a.node0.z, a.node0.x
                pieces.append(Line(z0, x0, math.atan2(c.x0 - x0, c.z0 - z0), math.hypot(c.x0 - x0, c.z0 - z0)))
                run = pieces[-1].length
            pieces.append(Arc(a.curve))
            sigma.append(sigma[-1] + run + a.curve.L)
        self.sigma = sigma
        self.road = Offset(Corridor(pieces), self.sep)

    def place(self):
        """Lay the following areas along the fitted leading areas; the separation is then
        planned again from where they lie, and they are laid again."""
        self.lay()
        for _ in range(2):
            self.plan(self.lanes, self.tau)
            self.lay()

    def lay(self):
        self.corridor()
        road = self.road
        tau = [self.sigma[0] + self.stagger[0]]
        for k, b in enumerate(self.others):
            t = tau[k] + b.length
            steps = max(8, int(math.ceil(b.length / 2000.0)))
            for _ in range(40):
                c = FollowCurve(road, t, tau[k], steps)
                g = c.chord_sum(b.nsection) - b.length
                if abs(g) < 1e-5:
                    break
                t -= g / road.speed(t)
            else:
                raise RuntimeError('no stretch for %s' % b.name)
            tau.append(t)
            b.curve = c
            b.first = 0
            b.max_curv = 0.0
        for f, t in zip(self.fnodes, tau):
            f.z, f.x = road.point(t)
            f.heading = road.heading(t)
        self.tau = tau


class Separation:
    """Centre-to-centre distance along the corridor: linear between profile points."""

    def __init__(self, lo, step, values):
        self.lo, self.step, self.v = lo, step, values

    def at(self, s):
        """(separation, its slope)"""
        t = (s - self.lo) / self.step
        i = max(0, min(len(self.v) - 2, int(math.floor(t))))
        if t < 0 or t > len(self.v) - 1:
            return self.v[0 if t < 0 else -1], 0.0
        f = t - i
        slope = (self.v[i + 1] - self.v[i]) / self.step
        return self.v[i] + (self.v[i + 1] - self.v[i]) * f, slope


class Line:
    def __init__(self, z0, x0, h, length):
        self.z0, self.x0, self.h, self.length = z0, x0, h, length

    def theta(self, t):
        return self.h

    def kappa(self, t):
        return 0.0


class Arc:
    def __init__(self, c):
        self.c = c
        self.z0, self.x0 = c.z0, c.x0
        self.length = c.L

    def theta(self, t):
        return self.c.theta(t / self.c.L)

    def kappa(self, t):
        return self.c.dtheta(t / self.c.L)


class Corridor:
    """The leading centre line as one function of the station, straight beyond its ends."""

    def __init__(self, pieces):
        self.cells = []  # (station, z, x, piece, local t, heading offset)
        s = 0.0
        off = 0.0
        prev_end = None
        z, x = pieces[0].z0, pieces[0].x0
        for p in pieces:
            if prev_end is not None:
                off = prev_end - p.theta(0.0)
                off = 2 * math.pi * round(off / (2 * math.pi))
            n = max(1, int(math.ceil(p.length / STEP)))
            h = p.length / n
            for j in range(n):
                self.cells.append((s + j * h, z, x, p, j * h, off))
                z, x = self._step(p, j * h, (j + 1) * h, z, x)
            s += p.length
            prev_end = p.theta(p.length) + off
        self.end = (s, z, x, prev_end)
        self.start_h = pieces[0].theta(0.0)
        self.stations = [c[0] for c in self.cells]

    @staticmethod
    def _step(p, t0, t1, z, x):
        tm = 0.5 * (t0 + t1)
        f = (t1 - t0) / 6.0
        for t, w in ((t0, 1), (tm, 4), (t1, 1)):
            th = p.theta(t)
            z += w * f * math.cos(th)
            x += w * f * math.sin(th)
        return z, x

    def at(self, s):
        """(z, x, heading, curvature) at station s."""
        if s < 0.0:
            c0 = self.cells[0]
            h = self.start_h
            return c0[1] + s * math.cos(h), c0[2] + s * math.sin(h), h, 0.0
        if s >= self.end[0]:
            e, z, x, h = self.end
            return z + (s - e) * math.cos(h), x + (s - e) * math.sin(h), h, 0.0
        i = bisect.bisect_right(self.stations, s) - 1
        s0, z, x, p, t0, off = self.cells[i]
        t = t0 + (s - s0)
        z, x = self._step(p, t0, t, z, x)
        return z, x, p.theta(t) + off, p.kappa(t)


class Offset:
    """The following road: the corridor moved right by the separation."""

    def __init__(self, corr, sep):
        self.corr, self.sep = corr, sep

    def point(self, s):
        z, x, h, _k = self.corr.at(s)
        e = self.sep.at(s)[0]
        return z + e * math.sin(h), x - e * math.cos(h)

    def tangent(self, s):
        """Derivative of the point by the station."""
        _z, _x, h, k = self.corr.at(s)
        e, de = self.sep.at(s)
        a = 1.0 + e * k
        return a * math.cos(h) + de * math.sin(h), a * math.sin(h) - de * math.cos(h)

    def speed(self, s):
        return math.hypot(*self.tangent(s))

    def heading(self, s):
        """Heading of travel on the following road (against the stations)."""
        tz, tx = self.tangent(s)
        return math.atan2(-tx, -tz)


class FollowCurve:
    """One following area from station s_from down to s_to, as the curve the section
    records are sampled from (u runs 0..1 at even steps of the road's own length)."""

    def __init__(self, road, s_from, s_to, n):
        self.road = road
        self.s_from, self.s_to = s_from, s_to
        self.grid = [s_from + (s_to - s_from) * j / n for j in range(n + 1)]
        pts = [road.point(s) for s in self.grid]
        self.arc = [0.0]
        for j in range(n):
            self.arc.append(self.arc[-1] + self._arc(self.grid[j], self.grid[j + 1], pts[j], pts[j + 1]))
        self.L = self.arc[-1]

    def _arc(self, s0, s1, p0, p1):
        pm = self.road.point(0.5 * (s0 + s1))
        return math.hypot(pm[0] - p0[0], pm[1] - p0[1]) + math.hypot(p1[0] - pm[0], p1[1] - pm[1])

    def station(self, u):
        if u <= 0.0:
            return self.s_from
        if u >= 1.0:
            return self.s_to
        a = u * self.L
        j = min(len(self.grid) - 2, bisect.bisect_right(self.arc, a) - 1)
        f = (a - self.arc[j]) / (self.arc[j + 1] - self.arc[j])
        return self.grid[j] + (self.grid[j + 1] - self.grid[j]) * f

    def theta(self, u):
        return self.road.heading(self.station(u))

    def dtheta(self, u):
        s = self.station(u)
        eps = 1000.0
        h0 = self.road.heading(s + eps)
        h1 = self.road.heading(s - eps)
        d = (h1 - h0 + math.pi) % (2 * math.pi) - math.pi
        p0, p1 = self.road.point(s + eps), self.road.point(s - eps)
        return d / math.hypot(p1[0] - p0[0], p1[1] - p0[1])

    def points(self, nint):
        out = []
        for i in range(nint + 1):
            s = self.station(i / nint)
            z, x = self.road.point(s)
            out.append((z, x, self.road.heading(s)))
        return out

    def chord_sum(self, nint):
        pts = self.points(nint)
        return sum(math.hypot(pts[i + 1][0] - pts[i][0], pts[i + 1][1] - pts[i][1]) for i in range(nint))

    def max_curvature(self, samples=400):
        return max(abs(self.dtheta(i / samples)) for i in range(samples + 1))


def settle_fixed(chains, areas):
    """Chains whose leading nodes are all fixed leave the layout nothing to move: their
    followers and the short ramps between them are settled here, by trying staggers and
    keeping the one whose ramps have the most comfortable room."""
    if not chains:
        return
    fset = {f.idx: (ch, k) for ch in chains for k, f in enumerate(ch.fnodes)}
    paired = {a.name for ch in chains for a in ch.leads + ch.others}
    ramps = {a.name: a for a in areas.values() if a.name not in paired and
             (a.node0.idx in fset or a.node1.idx in fset) and
             all(n.fixed or n.idx in fset for n in (a.node0, a.node1))}
    ramps = [ramps[k] for k in sorted(ramps)]
    base = {id(ch): list(ch.stagger) for ch in chains}

    def pose(n, shift):
        if n.idx not in fset:
            return n.z, n.x, n.heading
        ch, k = fset[n.idx]
        s = ch.approx_tau(ch.sigma[0] + base[id(ch)][0] + shift[id(ch)])[k]
        z, x = ch.road.point(s)
        return z, x, ch.road.heading(s)

    def need(a, shift):
        z0, x0, h0 = pose(a.node0, shift)
        z1, x1, h1 = pose(a.node1, shift)
        d = math.hypot(z1 - z0, x1 - x0)
        ch = math.atan2(x1 - x0, z1 - z0)
        w = lambda v: (v + math.pi) % (2 * math.pi) - math.pi
        a0, a1 = w(ch - h0), w(h1 - ch)
        return d * (1.0 + (a0 * a0 + a1 * a1) / 12.0) / a.length

    shifts = [k * 10000.0 for k in range(-30, 31)]
    best = None
    for combo in itertools.product(shifts, repeat=len(chains)):
        shift = {id(ch): c for ch, c in zip(chains, combo)}
        cost = max([abs(need(a, shift) - 0.86) for a in ramps] + [0.0])
        cost += 1e-8 * max(abs(b + c) for ch, c in zip(chains, combo) for b in base[id(ch)])
        if best is None or cost < best[0]:
            best = (cost, combo)
    for ch, c in zip(chains, best[1]):
        ch.stagger = [b + c for b in base[id(ch)]]
        ch.place()
        for f in ch.fnodes:
            f.fixed = f.fixed_heading = True
        ch.settled = True
