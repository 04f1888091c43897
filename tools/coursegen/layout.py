"""Road network layout: node poses and the centre line of every area.

Nodes are the points where areas meet. Their positions are relaxed so that every
area's chord is comfortably shorter than its length; each area is then a curve
whose heading is a line plus a sine series, fitted so that it leaves and reaches
its nodes with their headings and has exactly the area's length as the sum of its
section chords."""

import math
import random


class Node:
    def __init__(self, idx):
        self.idx = idx
        self.ins = []   # areas ending here
        self.outs = []  # areas starting here
        self.z = 0.0
        self.x = 0.0
        self.heading = 0.0
        self.y = 10000.0
        self.left = -6000.0
        self.right = 6000.0
        self.fixed = False
        self.fixed_heading = False


def build_nodes(areas):
    """Union the end of every area with the start of each next area."""
    parent = {}

    def find(a):
        while parent.setdefault(a, a) != a:
            parent[a] = parent[parent[a]]
            a = parent[a]
        return a

    def union(a, b):
        ra, rb = find(a), find(b)
        if ra != rb:
            parent[ra] = rb

    for a in areas.values():
        find((a.name, 'start'))
        find((a.name, 'end'))
        for n in a.next:
            if n:
                union((a.name, 'end'), (n, 'start'))
        for p in a.prev:
            if p:
                union((a.name, 'start'), (p, 'end'))
    roots = {}
    nodes = []
    for a in areas.values():
        for end in ('start', 'end'):
            r = find((a.name, end))
            if r not in roots:
                roots[r] = Node(len(nodes))
                nodes.append(roots[r])
            node = roots[r]
            if end == 'start':
                node.outs.append(a.name)
                a.node0 = node
            else:
                node.ins.append(a.name)
                a.node1 = node
    return nodes


def wrap(a):
    while a > math.pi:
        a -= 2 * math.pi
    while a < -math.pi:
        a += 2 * math.pi
    return a


def follower_pose(master, heading, follow, heads=None):
    """Where a follower node stands beside its master node with the given heading."""
    ahead, lateral = follow[1], follow[2]
    if heads is not None and len(follow) > 3:
        ahead = follow[3].ahead(follow[4], heads)
    c, s = math.cos(heading), math.sin(heading)
    return master.z + ahead * c + lateral * s, master.x + ahead * s - lateral * c


def mean_headings(nodes, edges, followers):
    """Per node, the mean chord direction of its areas (short ones weigh most); a follower
    node runs the other way from its master and lends it its areas, reversed."""
    sums = {n.idx: [0.0, 0.0] for n in nodes}
    for (a, b, L, _side) in edges:
        dz, dx = b.z - a.z, b.x - a.x
        d = math.hypot(dz, dx) or 1.0
        for n in (a, b):
            sums[n.idx][0] += dz / d / (L * L)
            sums[n.idx][1] += dx / d / (L * L)
    for fidx, f in followers.items():
        if fidx in sums and f[0].idx in sums:
            sums[f[0].idx][0] -= sums[fidx][0]
            sums[f[0].idx][1] -= sums[fidx][1]
    heads = {}
    for n in nodes:
        if n.fixed_heading:
            heads[n.idx] = n.heading
        elif n.idx not in followers:
            heads[n.idx] = math.atan2(sums[n.idx][1], sums[n.idx][0])
    for fidx, f in followers.items():
        if fidx in heads or f[0].idx not in heads:
            continue
        heads[fidx] = heads[f[0].idx] + math.pi
    return heads


def place_followers(nodes, followers, heads):
    by_idx = {n.idx: n for n in nodes}
    for fidx, f in followers.items():
        if fidx in by_idx and f[0].idx in heads:
            n = by_idx[fidx]
            n.z, n.x = follower_pose(f[0], heads[f[0].idx], f, heads)


def relax(nodes, edges, seed, iters=6000, followers=None):
    """edges: list of (node0, node1, length, fork_side) with fork_side +1 left branch, -1 right, 0 none.
    followers: node index -> (master node, distance ahead, distance to the right); such a
    node keeps its place beside its master and passes its pulls on to it."""
    followers = {k: v for k, v in (followers or {}).items() if k in {n.idx for n in nodes}}
    rnd = random.Random(seed)
    free = [n for n in nodes if not n.fixed and n.idx not in followers]
    scale = max(e[2] for e in edges)
    for n in free:
        n.z = rnd.uniform(-0.3, 0.3) * scale
        n.x = rnd.uniform(-0.3, 0.3) * scale
    def band(L):
        if L < 300000:
            return 0.95, 0.985
        if L < 700000:
            return 0.82, 0.93
        if L < 1300000:
            return 0.70, 0.85
        return 0.40, 0.66
    bands = [band(e[2]) for e in edges]
    step = 0.05
    for it in range(iters):
        if followers:
            place_followers(nodes, followers, mean_headings(nodes, edges, followers))
        gz = {n.idx: 0.0 for n in nodes}
        gx = {n.idx: 0.0 for n in nodes}
        for (a, b, L, _side), (lo, hi) in zip(edges, bands):
            dz, dx = b.z - a.z, b.x - a.x
            d = math.hypot(dz, dx) + 1e-9
            r = d / L
            if r > 0.95:
                f = (r - hi) + 20.0 * (r - 0.95)
            elif r > hi:
                f = (r - hi)
            elif r < lo:
                f = (r - lo)
            else:
                continue
            # gradient of f^2 w.r.t. b position
            cz, cx = 2 * f * dz / d, 2 * f * dx / d
            gz[b.idx] += cz
            gx[b.idx] += cx
            gz[a.idx] -= cz
            gx[a.idx] -= cx
        # the road runs smoothly through a node: every area leaving or reaching it keeps
        # its chord near the node's heading (fixed, or the mean of its areas)
        if followers:
            heads = mean_headings(nodes, edges, followers)
        else:
            heads = {}
            for n in nodes:
                if n.fixed_heading:
                    heads[n.idx] = n.heading
            for n in nodes:
                if n.idx in heads:
                    continue
                sz = sx = 0.0
                for (a, b, L, side) in edges:
                    if a is n or b is n:
                        dz, dx = b.z - a.z, b.x - a.x
                        d = math.hypot(dz, dx) + 1e-9
                        sz += dz / d / (L * L)
                        sx += dx / d / (L * L)
                heads[n.idx] = math.atan2(sx, sz)
        for (a, b, L, side) in edges:
            if L > 1500000.0:
                continue  # a long area has room to turn
            dz, dx = b.z - a.z, b.x - a.x
            d = math.hypot(dz, dx) + 1e-9
            for n, other, sgn in ((a, b, 1.0), (b, a, -1.0)):
                h = heads[n.idx]
                hz, hx = math.cos(h), math.sin(h)
                c = (dz * hz + dx * hx) / d
                if c < 0.88:
                    w = (0.88 - c) * (16.0 if n.fixed_heading else 2.0)
                    # gradient of -c w.r.t. b's position; a moves the other way
                    gcz = -(hz / d - c * dz / (d * d))
                    gcx = -(hx / d - c * dx / (d * d))
                    gz[b.idx] += w * gcz * L
                    gx[b.idx] += w * gcx * L
                    gz[a.idx] -= w * gcz * L
                    gx[a.idx] -= w * gcx * L
        for fidx, f in followers.items():
            gz[f[0].idx] += gz[fidx]
            gx[f[0].idx] += gx[fidx]
        cap = 0.004 * scale * step / 0.05
        for n in free:
            mz = step * gz[n.idx] * scale * 0.05
            mx = step * gx[n.idx] * scale * 0.05
            m = math.hypot(mz, mx)
            if m > cap:
                mz, mx = mz * cap / m, mx * cap / m
            n.z -= mz
            n.x -= mx
        if it % 1000 == 999:
            step *= 0.7
    if followers:
        place_followers(nodes, followers, mean_headings(nodes, edges, followers))


def set_headings(nodes, areas, followers=None):
    followers = followers or {}
    if followers:
        edges = []
        names = {x for n in nodes for x in n.outs}
        for name in names:
            a = areas[name]
            edges.append((a.node0, a.node1, a.length, 0))
        heads = mean_headings(nodes, edges, followers)
        for n in nodes:
            if not n.fixed_heading and n.idx in heads:
                n.heading = heads[n.idx]
        return
    for n in nodes:
        if n.fixed_heading:
            continue
        sz = sx = 0.0
        # short areas bend most for a given heading error, so they weigh most
        for name in n.outs:
            b = areas[name].node1
            dz, dx = b.z - n.z, b.x - n.x
            d = math.hypot(dz, dx) or 1.0
            w = 1.0 / (areas[name].length ** 2)
            sz += w * dz / d
            sx += w * dx / d
        for name in n.ins:
            a = areas[name].node0
            dz, dx = n.z - a.z, n.x - a.x
            d = math.hypot(dz, dx) or 1.0
            w = 1.0 / (areas[name].length ** 2)
            sz += w * dz / d
            sx += w * dx / d
        n.heading = math.atan2(sx, sz)


class Curve:
    """Heading theta(u) = th0 + D*u + bias(u) + sum a_k sin(k pi u), u in [0, 1]."""

    def __init__(self, z0, x0, th0, z1, x1, th1, K=6):
        self.z0, self.x0, self.th0 = z0, x0, th0
        self.z1, self.x1, self.th1 = z1, x1, th1
        self.K = K
        self.a = [0.0] * K
        self.D = 0.0
        self.L = 0.0

    def theta(self, u):
        t = self.th0 + self.D * u
        for k in range(self.K):
            t += self.a[k] * math.sin((k + 1) * math.pi * u)
        return t

    def dtheta(self, u):
        t = self.D
        for k in range(self.K):
            t += self.a[k] * (k + 1) * math.pi * math.cos((k + 1) * math.pi * u)
        return t / self.L

    def integrate(self, M, jac=False):
        """Simpson over M (even) steps; returns end point and optionally the Jacobian."""
        h = 1.0 / M
        ez = ex = 0.0
        J = [[0.0, 0.0] for _ in range(self.K)]
        for i in range(M + 1):
            u = i * h
            w = 1 if i in (0, M) else (4 if i % 2 else 2)
            th = self.theta(u)
            c, s = math.cos(th), math.sin(th)
            ez += w * c
            ex += w * s
            if jac:
                for k in range(self.K):
                    sk = math.sin((k + 1) * math.pi * u) * w
                    J[k][0] += -s * sk
                    J[k][1] += c * sk
        f = self.L * h / 3.0
        end = (self.z0 + ez * f, self.x0 + ex * f)
        if jac:
            J = [[j[0] * f, j[1] * f] for j in J]
        return end, J

    def solve(self, L, winding, a0, M, kappa0=None, iters=60):
        """Reach the end point (and, for a branch, leave with curvature kappa0) with the
        least bending: each Gauss-Newton step minimises sum (k da_k)^2."""
        self.L = L
        self.D = wrap(self.th1 - self.th0) + 2 * math.pi * winding
        self.a = list(a0)
        K = self.K
        for _ in range(iters):
            end, J = self.integrate(M, True)
            rows = [[J[k][0] for k in range(K)], [J[k][1] for k in range(K)]]
            res = [end[0] - self.z1, end[1] - self.x1]
            done = math.hypot(res[0], res[1]) < 1e-7
            if kappa0 is not None:
                rows.append([(k + 1) * math.pi for k in range(K)])
                g = self.D + sum((k + 1) * math.pi * self.a[k] for k in range(K)) - L * kappa0
                res.append(g)
                done = done and abs(g) < 1e-9
            if done:
                return True
            wi = [1.0 / ((k + 1) ** 2) for k in range(K)]
            n = len(rows)
            A = [[sum(rows[i][k] * rows[j][k] * wi[k] for k in range(K)) for j in range(n)] for i in range(n)]
            lam = solve_small(A, res)
            if lam is None:
                return False
            da = [-wi[k] * sum(rows[i][k] * lam[i] for i in range(n)) for k in range(K)]
            norm = math.sqrt(sum(d * d for d in da))
            if norm > 0.5:
                da = [d * 0.5 / norm for d in da]
            self.a = [x + d for x, d in zip(self.a, da)]
            if max(abs(x) for x in self.a) > 20:
                return False
        return False

    def max_curvature(self, samples=400):
        return max(abs(self.dtheta(i / samples)) for i in range(samples + 1))

    def min_curvature_signed(self, samples=400):
        return [self.dtheta(i / samples) for i in range(samples + 1)]


def solve_small(A, b):
    """Gaussian elimination with partial pivoting; None when singular."""
    n = len(b)
    M = [list(A[i]) + [b[i]] for i in range(n)]
    for c in range(n):
        p = max(range(c, n), key=lambda r: abs(M[r][c]))
        if abs(M[p][c]) < 1e-18:
            return None
        M[c], M[p] = M[p], M[c]
        for r in range(n):
            if r != c:
                f = M[r][c] / M[c][c]
                for k in range(c, n + 1):
                    M[r][k] -= f * M[c][k]
    return [M[i][n] / M[i][i] for i in range(n)]
