#!/usr/bin/env python3
"""Builds "testmodes" files and exam-start payloads from cases, one per line.

  config NAME|PASSWORD|DURATION|OPTIONS|BIT,BIT,...   one configuration record (216 bytes)
  file                                                 the records so far, as the file holds them
  block INFORCE|OPTIONS|END|SECOND|PASSWORD|BITS       a 176-byte exam block
  payload YEAR|MONTH|DAY|HOUR|MINUTE|SECOND            the block so far, then the six clock bytes

Texts are UTF-8 in the case file. Each "file" and "payload" line prints one line of hex.
Configuration: name 64 bytes (UTF-16LE, at most 31 units, zero-filled), bitmap 84 bytes (bit n is
bit n%32 of little-endian word n//32), password 64 bytes (same rule as the name), duration u16,
option byte, zero byte.  The file: no header; each record a u32 length then its bytes.
Block: in-force, options, 6 reserved, u64 end, u64 second, password 64, bitmap 84, 4 reserved.
"""
import struct
import sys


def text_field(text, units=32):
    raw = text.encode("utf-16-le")[: 2 * (units - 1)]
    return raw + b"\0" * (2 * units - len(raw))


def bitmap(bits):
    words = [0] * 21
    for b in bits:
        words[b // 32] |= 1 << (b % 32)
    return struct.pack("<21I", *words)


def bits_of(field):
    return [int(x) for x in field.split(",") if x.strip()]


def main(path):
    records = []
    block = b""
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            kind, _, rest = line.partition(" ")
            if kind == "config":
                name, password, duration, options, bits = rest.split("|")
                rec = (text_field(name) + bitmap(bits_of(bits)) + text_field(password)
                       + struct.pack("<HBB", int(duration), int(options), 0))
                assert len(rec) == 216
                records.append(rec)
            elif kind == "file":
                print(b"".join(struct.pack("<I", len(r)) + r for r in records).hex())
            elif kind == "block":
                in_force, options, end, second, password, bits = rest.split("|")
                block = (struct.pack("<BB6xQQ", int(in_force), int(options), int(end), int(second))
                         + text_field(password) + bitmap(bits_of(bits)) + b"\0" * 4)
                assert len(block) == 176
            elif kind == "payload":
                y, mo, d, h, mi, s = (int(x) for x in rest.split("|"))
                print((block + bytes([y - 2000 + 48, mo, d, h, mi, s])).hex())
            else:
                raise SystemExit("bad case line: " + line)


if __name__ == "__main__":
    main(sys.argv[1])
