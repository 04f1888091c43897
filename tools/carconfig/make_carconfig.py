#!/usr/bin/env python3
"""Writes the race configuration texts from the shared names file.

usage: make_carconfig.py [<repository root>]

  data/carconfig/VorqConfigStory.txt    one block per story series, two per story rival
  data/carconfig/VorqConfigTenFight.txt the Ten table and the Ten times

The story rivals are the rows of kind story_rival of tables/invented_names.tsv; their
labels are "ECharacter_<chapter>_<name>", the names the simulation's character table holds.
Everything else is chosen here once, deterministically, so running the script again gives
the same files.
"""
import os
import random
import sys

LETTERED = {1: 'AB', 10: 'AB', 15: 'AB', 60: 'AB', 71: 'AB', 80: 'ABC'}
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'coursegen'))
import stages  # noqa: E402  (the course generator's stage table)


def story_start_ramps():
    """Chapter -> (story stage, the ramp starts whose area lies on that stage's course).

    Chapter NN races on the story stage "SeriesNN"; its start is a ramp start on one of the
    stage's areas, so the race's course processor finds the start on its list."""
    starts = stages.ramp_starts()
    out = {}
    for ch in range(1, 81):
        name, lst, _course, _op = stages.series_stage('Series%02d' % ch)
        on = [r for r, area in starts if area in lst]
        if not on:
            raise RuntimeError('no ramp start on ' + name)
        out[ch] = (name, on)
    return out


def rivals(root):
    rows = []
    with open(os.path.join(root, 'tables/invented_names.tsv'), encoding='utf-8') as f:
        for line in f:
            cols = line.rstrip('\n').split('\t')
            if len(cols) == 3 and cols[0] == 'story_rival':
                chapter, rank = cols[1].split('_')
                rows.append((int(chapter), int(rank), cols[2]))
    rows.sort()
    by_chapter = {}
    for c, _, n in rows:
        by_chapter.setdefault(c, []).append('%02d_%s' % (c, n))
    return by_chapter


def series_list():
    out = []
    for ch in range(1, 81):
        for v in LETTERED.get(ch, ['']):
            out.append((ch, v))
    return out


def story(root):
    rnd = random.Random(15)
    chars = rivals(root)
    ramps = story_start_ramps()
    o = ['// Story series and story rivals. Distances in metres, lateral offsets in mm, speeds in km/h.', '']
    for ch, v in series_list():
        name = '%02d%s' % (ch, v)
        field = chars.get(ch, [])
        if v == 'B':
            field = field[-1:]
        elif v == 'C':
            field = field[:1]
        o.append('Series_%s = {' % name)
        stage, on = ramps[ch]
        o.append('    RaceField ByRamp')
        o.append('    { %s, %s, %d, %d, Both }' % (stage, rnd.choice(on), rnd.randrange(5000, 14000, 500),
                                                  rnd.choice([-2700, 0, 2700])))
        o.append('    Characters')
        o.append('    %d' % len(field))
        for i in range(3):
            o.append('    %s' % (field[i] if i < len(field) else 'NONE'))
        o.append('    MyFirstKmh %d' % rnd.choice([100, 110, 120, 130]))
        if v == 'A':
            o.append('    Suspend_Carryover %d true' % rnd.randrange(3000, 5000, 500))
        else:
            o.append('    Suspend_Carryover 0 false')
        o.append('    RestTime %d' % rnd.randrange(180, 330, 10))
        o.append('}')
        o.append('')
    names = [n for c in sorted(chars) for n in chars[c]] + ['Exhibition_1', 'Exhibition_2', 'Exhibition_3']
    for i, n in enumerate(names):
        for lap in range(2):
            level = min(1.0, 0.2 + 0.006 * i + 0.05 * lap)
            o.append('ECharacter_%s = {' % n)
            o.append('    Band')
            o.append('    { %.3f, %d }' % (level, rnd.randrange(0, 3)))
            o.append('    { %s }' % ', '.join(str(x) for x in
                                              [rnd.randrange(-5, 6), rnd.randrange(-5, 6), rnd.randrange(0, 5),
                                               rnd.randrange(0, 5), rnd.randrange(-4, 5), rnd.randrange(-4, 5),
                                               rnd.randrange(0, 10), rnd.randrange(0, 10), rnd.randrange(0, 10),
                                               rnd.randrange(0, 10)]))
            o.append('    Feature')
            o.append('    { %d, %d, %d, %d, %d, %s }' % (rnd.randrange(0, 5), rnd.randrange(0, 5),
                                                         rnd.randrange(0, 3), rnd.randrange(0, 3),
                                                         rnd.randrange(0, 2), rnd.choice(['true', 'false'])))
            if rnd.random() < 0.5:
                o.append('    StartConfig DEFAULT')
            else:
                o.append('    StartConfig Custom')
                o.append('    { %d, %d, %d }' % (rnd.randrange(-60, 120, 10), rnd.choice([-2700, 0, 2700]),
                                                 rnd.randrange(90, 160, 10)))
            kind = rnd.choice(['NONE', 'NONE', 'Ambush', 'Chase', 'Wait'])
            o.append('    EventFirst %s' % kind)
            if kind != 'NONE':
                o.append('    %d' % rnd.randrange(300, 2000, 100))
            kind = rnd.choice(['NONE', 'NONE', 'NONE', 'Dropout', 'Blow', 'Spin', 'HalfSpin'])
            o.append('    EventLast %s' % kind)
            if kind != 'NONE':
                o.append('    %d' % rnd.randrange(3000, 9000, 500))
            o.append('}')
            o.append('')
    return '\n'.join(o)


def tenfight():
    rnd = random.Random(10)
    o = ['// Ten-mode rival table and times.', '', 'AllCharacterType']
    for _ in range(31):
        o.append('{ %d, %d, %d, %d, %d },' % (rnd.randrange(0, 5), rnd.randrange(0, 5), rnd.randrange(0, 3),
                                              rnd.randrange(0, 3), rnd.randrange(0, 2)))
    o.append('CharacterSet10')
    for lev in range(10):
        row = sorted(rnd.sample(range(31), 10))
        o.append('{ %s },' % ', '.join(map(str, row)))
    o.append('LevelCurve10')
    for lev in range(10):
        o.append('%.4f' % ((lev / 9.0) ** 1.3))
    o.append('PowerTable10')
    o.append('0.15')
    o.append('0.2')
    o.append('{ %s }' % ', '.join('%.3f' % (0.45 + 0.02 * k) for k in range(8)))
    o.append('{ %s }' % ', '.join('%.3f' % (0.55 + 0.02 * k) for k in range(8)))
    o.append('0.5')
    o.append('0.55')
    o.append('{ %s }' % ', '.join('%.3f' % (0.85 + 0.01 * k) for k in range(8)))
    o.append('{ %s }' % ', '.join('%.3f' % (0.9 + 0.01 * k) for k in range(8)))
    o.append('PhaseCurve31')
    for p in range(31):
        o.append('%.4f' % (p / 30.0) ** 0.8)
    o.append('PowerTable31')
    o.append('{ %s }' % ', '.join('%.3f' % (0.6 + 0.01 * k) for k in range(8)))
    o.append('{ %s }' % ', '.join('%.3f' % (0.92 + 0.005 * k) for k in range(8)))
    o.append('{ %s }' % ', '.join('%.3f' % (0.97 + 0.003 * k) for k in range(8)))
    o.append('')
    o.append('RestAndExtendTime')
    for lev in range(11):
        o.append('{ %d, %d },' % (90 - 3 * lev, 20 - lev))
    o.append('ResultRestTime')
    for lev in range(11):
        o.append('{ %d, %d },' % (20 + lev, 10 + lev // 2))
    return '\n'.join(o) + '\n'


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..')
    out = os.path.join(root, 'data/carconfig')
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, 'VorqConfigStory.txt'), 'w', encoding='utf-8', newline='\n') as f:
        f.write(story(root) + '\n')
    with open(os.path.join(out, 'VorqConfigTenFight.txt'), 'w', encoding='utf-8', newline='\n') as f:
        f.write(tenfight())


if __name__ == '__main__':
    main()
