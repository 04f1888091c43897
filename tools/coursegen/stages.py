"""Stage table, ramp routes and the other name tables."""

from coursedata import f32, lines, load_areas

STAGE_INDEX_NAMES = [row[1] for row in lines('stage_names.txt')]


def fixed_stages():
    out = {}
    for row in lines('stages_fixed.txt'):
        out[row[0]] = (row[1], int(row[2]), None if row[3] == '-' else row[3:])
    return out


def given():
    g = {'list': {}, 'seriescourse': {}, 'rampcount': {}, 'rampprob': {}}
    for row in lines('stages_given.txt'):
        k = row[0]
        if k == 'list':
            g['list'][row[1]] = row[2:]
        elif k == 'seriescourse':
            for s in row[2:]:
                g['seriescourse'][s] = row[1]
        elif k == 'serieswithoutlist':
            g['nolist'] = (row[1], row[2])
        elif k == 'rampcount':
            g['rampcount'][row[1]] = int(row[2])
        elif k == 'rampprob':
            g['rampprob'][row[1]] = row[2:]
        elif k == 'routelength':
            g['routelength'] = f32(row[1])
        elif k == 'testareas':
            g['testareas'] = int(row[1])
    return g


def dev_lists():
    fx = fixed_stages()
    g = given()
    L = lambda s: fx[s][2]
    return {
        'Dev_OsShort': g['list']['Dev_OsShort'],
        'Dev_OsMiddle': ['OsTonbori', 'OsEbisu', 'OsHorie', 'OsAwaza', 'OsDojima', 'OsHonmachi'],
        'Dev_OsLong': L('TA_Osaka'),
        'Dev_OsAround': g['list']['Dev_OsAround'],
        'Dev_KgIn': L('TA_KessunEast'),
        'Dev_KgOut': L('TA_KessunWest'),
        'Dev_KgIn2': L('TA_K1_Down'),
        'Dev_KgOut2': L('TA_K1_Up'),
        'Dev_TkC1In': L('TA_C1In'),
        'Dev_TkC1Out': L('TA_C1Out'),
        'Dev_TkRingLeft': L('TA_RingLeft'),
        'Dev_TkRingRight': L('TA_RingRight'),
        'Dev_Hk': L('TA_HakoneFor'),
    }


def ramps():
    out = []
    for row in lines('ramps.txt'):
        out.append((int(row[0]), row[1], None if row[2] == 'NONE' else row[2], f32(row[3])))
    return out


def ramp_routes(areas, ramp_rows, route_length):
    """Every route of the route length from each ramp, each fork halving its share."""
    result = {}
    for idx, name, start, az in ramp_rows:
        if idx == 0:
            continue
        routes = []
        path = [start]
        a = areas[start]
        d = f32(a.length - az)

        def recurse(dist, p):
            if dist > route_length:
                routes.append((list(path), p))
                return
            last = areas[path[-1]]
            p2 = p * 0.5 if last.forks else p
            for nxt in last.next:
                if nxt is None:
                    continue
                path.append(nxt)
                recurse(f32(dist + areas[nxt].length), p2)
                path.pop()

        if d > route_length:
            routes.append(([start], 1.0))
        else:
            p = 0.5 if a.forks else 1.0
            for nxt in a.next:
                if nxt is None:
                    continue
                path.append(nxt)
                recurse(f32(d + areas[nxt].length), p)
                path.pop()
        result[name] = routes
    return result


def find_cycle(areas, prefix, size):
    """A loop of exactly size areas whose names start with prefix (first found, deterministic)."""
    names = sorted(n for n in areas if n.startswith(prefix))

    def dfs(path, seen):
        last = areas[path[-1]]
        for nxt in last.next:
            if nxt is None or not nxt.startswith(prefix):
                continue
            if nxt == path[0] and len(path) == size:
                return list(path)
            if nxt in seen or len(path) >= size:
                continue
            seen.add(nxt)
            path.append(nxt)
            r = dfs(path, seen)
            if r:
                return r
            path.pop()
            seen.discard(nxt)
        return None

    for n in names:
        r = dfs([n], {n})
        if r:
            return r
    raise RuntimeError('no loop of %d areas' % size)


METRO_LOOPS = ['TA_C1In', 'TA_C1Out', 'TA_RingLeft', 'TA_RingRight', 'TA_KessunEast', 'TA_KessunWest',
               'TA_K1_Down', 'TA_K1_Up', 'Ten_Kessun', 'Ten_K1']


def series_stage(sname, fx=None, g=None):
    """The row (name, area list or None, course, operation) of a story stage "SeriesNN"."""
    fx = fx or fixed_stages()
    g = g or given()
    num = int(sname[6:])
    course = g['seriescourse'].get(sname, 'Metro')
    op = 1 if num == 1 else 0
    if num >= 81:
        lst = None
    elif sname in g['list']:
        lst = g['list'][sname]
    elif course == 'Hakone':
        lst = fx['TA_HakoneFor'][2] + fx['TA_HakoneFor'][2][:1]
    elif course == 'Osaka':
        lst = fx['TA_Osaka'][2]
    else:
        loop = fx[METRO_LOOPS[num % len(METRO_LOOPS)]][2]
        lst = loop if num == 1 else loop + loop[:1]
    return (sname, lst, course, op)


def ramp_starts():
    """(name, area) of every ramp start but NONE."""
    return [(row[1], row[2]) for row in lines('ramp_starts.txt') if row[1] != 'NONE']


def build_stages(areas, order):
    fx = fixed_stages()
    g = given()
    dev = dev_lists()
    rows = []  # (name, list or None, course, operation)
    ramp_rows = ramps()
    routes = ramp_routes(areas, ramp_rows, g['routelength'])
    hand_made = []
    target_lists = []
    for idx, name, start, az in ramp_rows:
        if idx == 0:
            continue
        want = g['rampcount'][name]
        got = routes[name]
        if len(got) != want:
            hand_made.append((name, len(got), want))
            got = hand_routes(areas, name, ramp_rows, got, want, g['routelength'])
        routes[name] = got
        target_lists += [(name, r) for r in got]
    ti = 0
    for i, sname in enumerate(STAGE_INDEX_NAMES):
        if sname in fx:
            course, op, lst = fx[sname]
            rows.append((sname, lst, course, op))
        elif sname.startswith('Series'):
            rows.append(series_stage(sname, fx, g))
        elif sname.startswith('Target_'):
            ramp, (lst, p) = target_lists[ti]
            ti += 1
            course = 'Osaka' if ramp.startswith('Os') else 'Hakone' if ramp.startswith('Hk') else 'Metro'
            rows.append((sname, lst, course, 1 if ramp.startswith('Hk') else 2))
        elif sname in dev:
            course = 'Osaka' if sname.startswith('Dev_Os') else 'Hakone' if sname == 'Dev_Hk' else 'Metro'
            rows.append((sname, dev[sname], course, 1))
        elif sname == 'Test':
            rows.append((sname, find_cycle(areas, 'Tk', g['testareas']), 'Metro', 1))
        else:
            raise RuntimeError('stage without a row: ' + sname)
    assert ti == len(target_lists), (ti, len(target_lists))
    return {'stages': rows, 'ramps': ramp_rows, 'routes': routes, 'hand_made': hand_made}


def hand_routes(areas, name, ramp_rows, got, want, route_length):
    """Rows made by hand for a ramp whose stated count the route generator does not give
    on our network: the generated route keeps half of the share as the last row, and the
    rows before it are its continuations through the next forks (the generator run with a
    longer reach), the first of them in the generator's order, at 1/16 to 1/64."""
    row = [r for r in ramp_rows if r[1] == name][0]
    reach = route_length
    longer = got
    while len(longer) < want - 1:
        reach = f32(reach + 1000000.0)
        longer = ramp_routes(areas, [row], reach)[name]
    rows = [r[0] for r in longer[:want - 1]]
    shares = split_half(want - 1)
    return [(r, p) for r, p in zip(rows, shares)] + [(got[0][0], 0.5)]


def split_half(n):
    """n powers of two (1/16 to 1/64) summing to 1/2."""
    shares = [1.0 / 64] * n
    total = sum(shares)
    i = 0
    while total < 0.5 - 1e-12 and i < n:
        for s in (1.0 / 32, 1.0 / 16):
            if total - shares[i] + s <= 0.5 + 1e-12:
                total += s - shares[i]
                shares[i] = s
        i += 1
    return shares
