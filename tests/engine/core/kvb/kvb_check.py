#!/usr/bin/env python3
"""Independent reader and writer of the scene-file layout.

check FILE...            walk every section and confirm that they add up to
                         the file's length (exit 0) or say where they do not.
write F0 FOLDER          write FOLDER/v0.kvb to v7.kvb, files of the older
                         layouts, each holding one tstLeaf (value 42, label
                         "hello") in a slot named "root"; F0 is the number of
                         fields of the root object class.
"""
import struct
import sys

MAGIC = 0xFADA


class Bad(Exception):
    pass


class In:
    def __init__(self, data, order):
        self.d, self.o, self.p = data, order, 0

    def need(self, n):
        if n < 0 or self.p + n > len(self.d):
            raise Bad("runs past the end at %d (+%d of %d)" % (self.p, n, len(self.d)))

    def word(self):
        self.need(4)
        v = struct.unpack_from(self.o + "i", self.d, self.p)[0]
        self.p += 4
        return v

    def half(self):
        self.need(2)
        v = struct.unpack_from(self.o + "h", self.d, self.p)[0]
        self.p += 2
        return v

    def skip(self, n):
        self.need(n)
        self.p += n

    def text(self, n):
        self.need(n)
        s = self.d[self.p:self.p + n].split(b"\0")[0].decode("latin-1")
        self.p += n
        return s


def pad4(n):
    return (n + 3) & ~3


def check(data):
    if len(data) < 48:
        raise Bad("shorter than the header")
    order = "<"
    if struct.unpack_from("<I", data, 40)[0] != MAGIC:
        order = ">"
        if struct.unpack_from(">I", data, 40)[0] != MAGIC:
            raise Bad("no magic")
    f = In(data, order)
    h = [f.word() for _ in range(12)]
    word11 = h[11] & 0xFFFFFFFF
    version = word11 & 0xFFFF
    if version > 8:
        raise Bad("version %d" % version)
    has_info, has_ext = bool(word11 >> 31 & 1), bool(word11 >> 30 & 1)
    shared, pools = bool(word11 >> 29 & 1), bool(word11 >> 28 & 1)
    strings = []

    def section(size, walk):
        start = f.p
        walk()
        if f.p - start != size:
            raise Bad("section at %d is %d bytes, walked %d" % (start, size, f.p - start))

    def string_table():
        start = f.p
        size, count = f.word(), f.word()
        for _ in range(count):
            n = f.word()
            strings.append(f.text(n) if n > 0 else None)
        if f.p - start != size:
            raise Bad("string table size")

    def meta_fields():
        recs = [(f.word(), f.word(), f.word()) for _ in range(h[9])]
        for r in recs:
            f.skip(r[0])

    def name_table():
        start = f.p
        size, _, count = f.word(), f.word(), f.word()
        lengths = [f.word() for _ in range(count)]
        for n in lengths:
            f.skip(n)
        if f.p - start != size:
            raise Bad("name table size")

    classes = []

    def meta_objects():
        words = 6 if version >= 4 else 3
        recs = [[f.word() for _ in range(words)] for _ in range(h[3])]
        for r in recs:
            classes.append(f.text(r[0]))
            if words == 6:
                for _ in range(r[3]):
                    f.half(), f.half(), f.half()

    if version >= 8:
        string_table()
    if version >= 3:
        section(h[8], meta_fields)
        name_table()
    section(h[2], meta_objects)
    if has_ext:
        name_table()
    if pools:
        start = f.p
        size, count = f.word(), f.word()
        for _ in range(count):
            while True:
                f.need(1)
                f.p += 1
                if data[f.p - 1] == 0:
                    break
        if f.p - start != size:
            raise Bad("pool name table size")
    records = []

    def entries():
        for _ in range(h[1]):
            start = f.p
            cls, size = f.word(), f.word()
            if size < 8:
                raise Bad("entry record size")
            body = In(data[start:start + size], order)
            body.p = 12 if version <= 3 else 8
            records.append((classes[cls], body))
            f.skip(size - 8)
            if word11 == 1:
                f.skip(4)

    section(h[0], entries)
    slots = list(range(len(records)))
    if shared:
        start = f.p
        size, count = f.word(), f.word()
        slots = [f.half() for _ in range(count)]
        if f.p - start != size:
            raise Bad("index size")
    if has_info and version >= 5:
        f.word()

    def name_of(body):
        if version >= 8:
            return body.word()
        n = body.word()
        body.skip(pad4(n) if n > 0 else 0)
        return None

    kinds = []
    for s in slots:
        cls, body = records[s]
        body.p = 12 if version <= 3 else 8
        if version <= 3:
            kinds.append((cls, None))
            continue
        name_of(body)
        if cls == "kvObjectDirEntry":
            kinds.append((cls, body.word()))
        elif cls == "kvMemoryDirEntry":
            kinds.append((cls, body.word()))
        else:
            kinds.append((cls, None))
    objects = [k for k in kinds if k[0] == "kvObjectDirEntry" and k[1] is not None and k[1] >= 0]
    blocks = [k for k in kinds if k[0] == "kvMemoryDirEntry"]

    def object_section():
        n = 0
        end = f.p + h[4]
        while f.p < end:
            f.word()
            size = f.word()
            if size < 8:
                raise Bad("object record size")
            f.skip(size - 8)
            n += 1
        if n != h[5]:
            raise Bad("object records %d, header %d" % (n, h[5]))
        if version >= 4 and n != len(objects):
            raise Bad("object records %d, object slots %d" % (n, len(objects)))

    section(h[4], object_section)
    if version >= 4:
        total = sum(pad4(b[1]) for b in blocks)
        if total != h[6] or len(blocks) != h[7]:
            raise Bad("memory blocks add up to %d in %d, header %d in %d" % (total, len(blocks), h[6], h[7]))
    f.skip(h[6])
    if version <= 2:
        section(h[8], meta_fields)
    if has_info and version <= 4:
        f.word()
    if f.p != len(data):
        raise Bad("sections end at %d, file has %d bytes" % (f.p, len(data)))
    return "version %d, %d slots, %d objects, %d blocks, %d strings" % (
        version, len(slots), h[5], h[7], len(strings))


class Out:
    def __init__(self):
        self.b = bytearray()

    def word(self, v):
        self.b += struct.pack("<i", v)

    def half(self, v):
        self.b += struct.pack("<h", v)

    def raw(self, s):
        self.b += s


def inline_string(s):
    if s is None:
        return struct.pack("<i", 0)
    data = s.encode() + b"\0"
    return struct.pack("<i", len(data)) + data + b"\0" * (pad4(len(data)) - len(data))


def write(version, f0):
    kinds = ["kvIntMetaField", "kvStringMetaField"]
    INT, STR = 0, 1
    # class, parent, major, fields kept after the root class, stored (type, position offset)
    classes = [
        ("kvObject", -1, 0, []),
        ("kvDirEntry", 0, 5, [(STR, 0)]),
        ("kvObjectDirEntry", 1, 11, [(STR, 0), (INT, 9), (INT, 10)]),
        ("tstLeaf", 0, 2, [(INT, 0), (STR, 1)]),
    ]
    entry = Out()
    entry_values = [inline_string("root"), struct.pack("<i", 3), struct.pack("<i", -1)]
    leaf_values = [struct.pack("<i", 42), inline_string("hello")]

    def record(cls, stored, values):
        body = Out()
        if version <= 3:
            for (kind, pos), v in zip(stored, values):
                body.half(f0 + pos)
                body.half(0)
                body.raw(v)
            head = struct.pack("<iii", cls, 12 + len(body.b), len(values))
        else:
            for v in values:
                body.raw(v)
            head = struct.pack("<ii", cls, 8 + len(body.b))
        return head + bytes(body.b)

    entry.raw(record(2, classes[2][3], entry_values))
    if version == 1:
        entry.raw(b"\0\0\0\0")
    objects = record(3, classes[3][3], leaf_values)

    mo = Out()
    names = Out()
    for name, parent, kept, stored in classes:
        length = (len(name) + 2) & ~1
        mo.word(length)
        mo.word(0 if name == "tstLeaf" else 1)
        mo.word(0)
        if version >= 4:
            mo.word(len(stored))
            mo.word(parent)
            mo.word(f0 + kept)
        names.raw(name.encode() + b"\0" * (length - len(name)))
        if version >= 4:
            for kind, pos in stored:
                names.half(kind)
                names.half(f0 + pos)
                names.half(4 if kind == INT else 8)
    meta_objects = bytes(mo.b) + bytes(names.b)

    mf = Out()
    for k in kinds:
        mf.word(len(k) + 1)
        mf.word(1)
        mf.word(0)
    for k in kinds:
        mf.raw(k.encode() + b"\0")
    meta_fields = bytes(mf.b)
    alignment = struct.pack("<iii", 12, 1, 0)

    out = Out()
    word11 = version
    for v in [len(entry.b), 1, len(meta_objects), len(classes), len(objects), 1, 0, 0, len(meta_fields), len(kinds),
              MAGIC, word11]:
        out.word(v)
    if version >= 3:
        out.raw(meta_fields)
        out.raw(alignment)
    out.raw(meta_objects)
    out.raw(bytes(entry.b))
    out.raw(objects)
    if version <= 2:
        out.raw(meta_fields)
    return bytes(out.b)


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "check":
        status = 0
        for name in sys.argv[2:]:
            data = open(name, "rb").read()
            try:
                print("%s: %s" % (name, check(data)))
            except (Bad, IndexError, struct.error) as e:
                print("%s: bad file: %s" % (name, e))
                status = 1
        return status
    if len(sys.argv) == 4 and sys.argv[1] == "write":
        f0 = int(sys.argv[2])
        for version in range(8):
            data = write(version, f0)
            check(data)
            open("%s/v%d.kvb" % (sys.argv[3], version), "wb").write(data)
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
