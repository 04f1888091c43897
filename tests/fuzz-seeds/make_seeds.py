#!/usr/bin/env python3
"""Writes the seed inputs of one fuzz target into a folder: a few small valid inputs of its format,
so that a short fuzz run starts inside the format instead of at its first header check.

    make_seeds.py TARGET FOLDER

Binary formats are written here from their layouts (PNG, TGA, DDS, RIFF/WAVE, gzip) with the
standard library; texts are the formats' own examples; the game's data files serve where they are
the input. A target this script does not know gets no files (its kept seeds, if any, live in
tests/fuzz-seeds/TARGET/)."""

import gzip
import os
import shutil
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def png(width, height, rgba):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    rows = b"".join(b"\0" + rgba * width for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def tga(width, height, bgra, rle=False):
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 10 if rle else 2, 0, 0, 0, 0, 0, width, height, 32, 8)
    if rle:
        body = b""
        for _ in range(height):
            body += bytes([0x80 | (width - 1)]) + bgra
    else:
        body = bgra * (width * height)
    return header + body


def dds(width, height):
    # DXT1: one 8-byte block per 4x4 texels.
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000
    blocks = max(1, (width + 3) // 4) * max(1, (height + 3) // 4)
    pixel_format = struct.pack("<II4sIIIII", 32, 0x4, b"DXT1", 0, 0, 0, 0, 0)
    header = struct.pack("<IIIIIII", 124, flags, height, width, blocks * 8, 0, 1) + b"\0" * 44 + pixel_format
    header += struct.pack("<IIIII", 0x1000, 0, 0, 0, 0)
    return b"DDS " + header + b"\xff\xff\x00\x00\xaa\xaa\xaa\xaa" * blocks


def wave(format_tag, channels, rate, bits, block_align, data, extra=b""):
    fmt = struct.pack("<HHIIHH", format_tag, channels, rate, rate * block_align, block_align, bits) + extra
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def seeds(target):
    if target == "fuzz_image_files":
        # The first byte chooses the loader: 0 PNG, 1 TGA, 2 DDS.
        return {
            "png-2x2": b"\0" + png(2, 2, b"\x10\x20\x30\xff"),
            "png-1x3": b"\0" + png(1, 3, b"\xff\x00\x00\x80"),
            "tga-2x2": b"\1" + tga(2, 2, b"\x30\x20\x10\xff"),
            "tga-rle-4x2": b"\1" + tga(4, 2, b"\x00\x00\xff\xff", rle=True),
            "dds-4x4": b"\2" + dds(4, 4),
            "dds-8x4": b"\2" + dds(8, 4),
        }
    if target == "fuzz_audio_wave_file":
        pcm16 = b"".join(struct.pack("<h", (i * 937) % 20000 - 10000) for i in range(64))
        # IMA ADPCM: one 256-byte block per channel, 505 samples, its 4-byte header first.
        adpcm = struct.pack("<hBB", 0, 10, 0) + bytes((i * 37) & 0xFF for i in range(252))
        return {
            "pcm8-mono": wave(1, 1, 22050, 8, 1, bytes(range(0, 256, 4))),
            "pcm16-stereo": wave(1, 2, 22050, 16, 4, pcm16),
            "adpcm-mono": wave(0x11, 1, 22050, 4, 256, adpcm, struct.pack("<HH", 2, 505)),
        }
    if target == "fuzz_util_ungzip":
        text = b"-- record\nid1 = 4321\nid2 = 8765\n" * 8
        return {"text": gzip.compress(text), "empty": gzip.compress(b""), "binary": gzip.compress(bytes(range(256)))}
    if target == "fuzz_elf_file":
        for candidate in ("/bin/true", "/usr/bin/true"):
            if os.path.exists(candidate):
                with open(candidate, "rb") as f:
                    return {"true": f.read()}
        return {}
    if target in ("fuzz_kvb_reader", "fuzz_sg_scene_graph"):
        # An odd first byte applies (offset, byte) patches to the valid file the target writes at its
        # start: without patches, that file itself under each reading option the other bits choose.
        out = {"valid-%d" % flags: bytes([flags]) for flags in range(1, 16, 2)}
        out["one-patch"] = bytes([1, 44, 0, 7])
        # Twenty patches spread over the file's first kilobyte, for room to grow.
        out["patches"] = bytes([5]) + b"".join(bytes([(i * 53) & 0xFF, (i * 7) & 3, i * 11 & 0xFF]) for i in range(20))
        return out
    if target == "fuzz_math_parser":
        # The first byte: bits 0-3 count - 1, bit 4 floats, bit 5 doubles (else bits 5-6 the width).
        return {
            "ints": b"\x03" + b"1 -2 3 40000",
            "floats": b"\x12" + b"1.5, -2.25e3 7",
            "doubles": b"\x31" + b"3.14159265358979 -0.5",
            "bytes": b"\x07" + b"1 2 3 4 5 6 7 255",
        }
    if target == "fuzz_sys_registry":
        return {
            "sections": b"[CORE]\nmemoryPool = 4096\nflag = true\n\n[GFX]\nscale=1.5\nname = \"a value\"\n; comment\n",
            "empty-values": b"[A]\nkey=\n[B]\n=value\n",
        }
    if target == "fuzz_driver_rules":
        return {
            "settings": b"SETTINGS { maxTexStages = 1\n other = 2 }",
            "conditions": b"USER_INT >= 0x10 { SETTINGS { k = hex } }\nUSER_BOOL = T { SETTINGS { k = bool } }\n",
            "nested": b"GFX_CAPABILITY(MAX_TEXTURES) >= 3 { SETTINGS(Shader) { textures = many } }\n"
            b"VENDOR = Intel { PLATFORM_VERSION >= 2.0 { SETTINGS { k = v } } }\n",
        }
    if target == "fuzz_texture_keys":
        return {"path": b"maps\\wood.png", "plain": b"wood", "slashes": b"a/b/c/texture.tga"}
    if target == "fuzz_util_lua_reader":
        return {
            "record": b"-- R\na = 12\nb = 99999\nc_ = 7\nd_ = true\nname0_ = 1\nname1_ = 2\nname2_ = 3\n"
            b"area0_crown_ = 1\narea1_crown_ = 2\narea2_crown_ = 0\n",
            "table": b"return { a = 1, b = 2 }\n",
        }
    if target == "fuzz_race_config":
        out = {}
        folder = os.path.join(ROOT, "data", "carconfig")
        for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
            with open(os.path.join(folder, name), "rb") as f:
                out[name] = f.read()
        return out
    return {}


def main():
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    target, folder = sys.argv[1], sys.argv[2]
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    for name, data in seeds(target).items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
