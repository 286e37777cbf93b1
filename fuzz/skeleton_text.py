#!/usr/bin/env python3
"""Writes the skeleton text of each packed skeleton PNG (its "mundora-skeleton" tEXt, zTXt or iTXt
chunk) beside the seeds of the skeleton target, so the fuzzer starts from the text as well."""
import os
import struct
import sys
import zlib

KEYWORD = b"mundora-skeleton"


def chunk_text(data):
    pos = 8
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        key, _, rest = body.partition(b"\0")
        if key != KEYWORD:
            continue
        if kind == b"tEXt":
            return rest
        if kind == b"zTXt":
            return zlib.decompress(rest[1:])
        if kind == b"iTXt":
            compressed = rest[0]
            rest = rest[2:]
            rest = rest.split(b"\0", 2)[2]
            return zlib.decompress(rest) if compressed else rest
    return None


def main():
    args = sys.argv[1:]
    out = args[args.index("--out") + 1]
    for path in args[:args.index("--out")]:
        with open(path, "rb") as f:
            text = chunk_text(f.read())
        if text is not None:
            with open(os.path.join(out, os.path.basename(path) + ".json"), "wb") as f:
                f.write(text)


if __name__ == "__main__":
    main()
