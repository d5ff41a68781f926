#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Packs PNG images into a Windows .ico file (each image stored as PNG, as
Windows Vista and later read them): the Windows build's icon resource.

Usage: scripts/make-ico.py OUT.ico IN.png...   (each IN.png square, at most 256 px)
The committed data/icons/net.vorbek.DdsCalculator.ico was made so from the
48 and 128 pixel PNGs beside it."""
import struct
import sys


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError("not a PNG")
    return struct.unpack(">II", data[16:24])


def main():
    out, inputs = sys.argv[1], sys.argv[2:]
    images = []
    for path in inputs:
        with open(path, "rb") as f:
            data = f.read()
        width, height = png_size(data)
        if width != height or width > 256:
            raise ValueError(f"{path}: {width}x{height}, not square up to 256")
        images.append((width, data))
    images.sort()
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, blobs = b"", b""
    for size, data in images:
        side = 0 if size == 256 else size  # 0 stands for 256
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        blobs += data
        offset += len(data)
    with open(out, "wb") as f:
        f.write(header + entries + blobs)


if __name__ == "__main__":
    main()
