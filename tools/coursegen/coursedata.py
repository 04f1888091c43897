"""Reading the committed course data files."""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, 'data')


def f32(v):
    """The nearest 32-bit float, as a Python float."""
    return struct.unpack('<f', struct.pack('<f', float(v)))[0]


def lines(name):
    with open(os.path.join(DATA, name)) as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith('#'):
                yield line.split()


class Area:
    def __init__(self, row):
        self.id = int(row[0])
        self.name = row[1]
        self.prev = [None if x == '-' else x for x in row[2:4]]
        self.next = [None if x == '-' else x for x in row[4:6]]
        self.entrance = None if row[6] == '-' else row[6]
        self.exit = None if row[7] == '-' else row[7]
        self.length_text = row[8]
        self.length = f32(row[8])
        self.nsection = int(row[9])
        self.decide_text = row[10]
        self.prep_text = row[11]

    @property
    def forks(self):
        return self.next[1] is not None


def load_areas():
    areas = {}
    order = []
    for row in lines('areas.txt'):
        a = Area(row)
        areas[a.name] = a
        order.append(a)
    return areas, order


def load_totals():
    t = {}
    for row in lines('totals.txt'):
        t[row[0]] = row[1:] if len(row) > 2 else row[1]
    return t


def load_keyed(name):
    out = {}
    for row in lines(name):
        out.setdefault(row[0], []).append(row[1:])
    return out
