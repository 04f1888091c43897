"""Helpers shared by the table generators of this folder.

Data files are UTF-8, tab-separated, one row per line, with a first line
naming the columns. Texts are kept byte for byte; an empty cell is an empty
text. The invented names file (invented_names.tsv: kind, key, text, no header)
holds every name and text that the data files leave to us; a data cell that is
exactly "<invented>" takes the names file's text of its table's kind and the
row's key.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
NAMES_FILE = os.path.join(HERE, "invented_names.tsv")


def fail(msg):
    sys.stderr.write("table generator: %s\n" % msg)
    sys.exit(1)


def read_tsv(path):
    """Rows of a data file as dicts keyed by the header's column names."""
    with open(path, encoding="utf-8", newline="\n") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if not lines:
        fail("%s: empty" % path)
    header = lines[0].split("\t")
    rows = []
    for n, line in enumerate(lines[1:], start=2):
        cells = line.split("\t")
        if len(cells) != len(header):
            fail("%s:%d: %d cells, %d columns" % (path, n, len(cells), len(header)))
        rows.append(dict(zip(header, cells)))
    return rows


_names = None


def invented(kind, key):
    """The names file's text for (kind, key); a missing row stops the build."""
    global _names
    if _names is None:
        _names = {}
        with open(NAMES_FILE, encoding="utf-8", newline="\n") as f:
            for n, line in enumerate(f.read().split("\n"), start=1):
                if not line:
                    continue
                cells = line.split("\t")
                if len(cells) != 3:
                    fail("%s:%d: expected kind, key and text" % (NAMES_FILE, n))
                if (cells[0], cells[1]) in _names:
                    fail("%s:%d: %s %s given twice" % (NAMES_FILE, n, cells[0], cells[1]))
                _names[(cells[0], cells[1])] = cells[2]
    try:
        return _names[(kind, str(key))]
    except KeyError:
        fail("no invented %s for %s in %s" % (kind, key, NAMES_FILE))


def resolve(cell, kind, key):
    """A cell's text: "<invented>" takes the names file's text of (kind, key),
    "<invented:K>" that of (kind, K), any other cell stands as it is."""
    if cell == "<invented>":
        return invented(kind, key)
    if cell.startswith("<invented:") and cell.endswith(">"):
        return invented(kind, cell[len("<invented:") : -1])
    return cell


def c_string(text, wide=False):
    """A C++ string literal holding text exactly: ASCII as is, the rest as
    universal character names (so wide literals get UTF-32 code units and
    narrow ones UTF-8 bytes, whatever the compiler's source charset)."""
    out = []
    for ch in text:
        o = ord(ch)
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif 0x20 <= o < 0x7F:
            out.append(ch)
        elif o < 0x20 or o == 0x7F:
            out.append("\\%03o" % o)
        elif o <= 0xFFFF:
            out.append("\\u%04x" % o)
        else:
            out.append("\\U%08x" % o)
    return ('L"%s"' if wide else '"%s"') % "".join(out)


def c_float(text):
    """A float literal for a decimal or a fraction a/b, exact where the value is."""
    if "/" in text:
        a, b = text.split("/")
        return "%s.0f / %s.0f" % (int(a), int(b))
    v = float(text)
    s = repr(v)
    if "e" not in s and "." not in s:
        s += ".0"
    return s + "f"


def write_if_changed(path, text):
    old = None
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        tmp = path + ".tmp"
        with open(tmp, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        os.replace(tmp, path)
