"""Writes the pinyin tables of the character chooser from the Unihan readings (kMandarin, the tone
mark turned into the tone digit 1-5), for the characters of the GB 2312 set (kGB0) that the built
regular face has: PINYIN_READINGS, one entry per syllable and tone in order of the key ("a1",
"ai4", "zheng3"), and PINYIN_SYLLABLES, one per syllable with its first reading and its tones.

usage: make_pinyin.py READINGS.txt.bz2 OTHERMAPPINGS.txt.bz2 FACE.ttf OUT.cpp OUT_COUNTS.h
"""
import bz2
import struct
import sys
import unicodedata

TONES = {"\u0304": 1, "\u0301": 2, "\u030C": 3, "\u0300": 4}


def unihan(path, field):
    out = {}
    with bz2.open(path, "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            code, name, value = line.rstrip("\n").split("\t", 2)
            if name == field:
                out[int(code[2:], 16)] = value
    return out


def face_codes(path):
    """The BMP codes of the face's Unicode character map (formats 4 and 12)."""
    data = open(path, "rb").read()
    tables = struct.unpack_from(">H", data, 4)[0]
    cmap = None
    for i in range(tables):
        tag, _, offset, _ = struct.unpack_from(">4sIII", data, 12 + 16 * i)
        if tag == b"cmap":
            cmap = offset
    codes = set()
    count = struct.unpack_from(">H", data, cmap + 2)[0]
    for i in range(count):
        platform, encoding, offset = struct.unpack_from(">HHI", data, cmap + 4 + 8 * i)
        if platform not in (0, 3):
            continue
        table = cmap + offset
        fmt = struct.unpack_from(">H", data, table)[0]
        if fmt == 4:
            segs = struct.unpack_from(">H", data, table + 6)[0] // 2
            ends = struct.unpack_from(">%dH" % segs, data, table + 14)
            starts = struct.unpack_from(">%dH" % segs, data, table + 16 + 2 * segs)
            deltas = struct.unpack_from(">%dh" % segs, data, table + 16 + 4 * segs)
            range_at = table + 16 + 6 * segs
            ranges = struct.unpack_from(">%dH" % segs, data, range_at)
            for s in range(segs):
                for c in range(starts[s], ends[s] + 1):
                    if c == 0xFFFF:
                        continue
                    if ranges[s] == 0:
                        glyph = (c + deltas[s]) & 0xFFFF
                    else:
                        at = range_at + 2 * s + ranges[s] + 2 * (c - starts[s])
                        glyph = struct.unpack_from(">H", data, at)[0]
                        if glyph:
                            glyph = (glyph + deltas[s]) & 0xFFFF
                    if glyph:
                        codes.add(c)
        elif fmt == 12:
            groups = struct.unpack_from(">I", data, table + 12)[0]
            for g in range(groups):
                start, end, first = struct.unpack_from(">III", data, table + 16 + 12 * g)
                for c in range(start, min(end, 0xFFFF) + 1):
                    if first + (c - start):
                        codes.add(c)
    return codes


def key_of(reading):
    """The syllable without its tone mark, and the tone digit (5 for none)."""
    tone = 5
    letters = []
    for ch in unicodedata.normalize("NFD", reading):
        if ch in TONES:
            tone = TONES[ch]
        else:
            letters.append(ch)
    return unicodedata.normalize("NFC", "".join(letters)), tone


def utf16(text):
    return "".join(ch if 0x20 <= ord(ch) < 0x7F and ch not in '"\\' else "\\u%04X" % ord(ch) for ch in text)


def main():
    readings_path, mappings_path, face_path, out_path, counts_path = sys.argv[1:6]
    mandarin = unihan(readings_path, "kMandarin")
    gb = unihan(mappings_path, "kGB0")
    face = face_codes(face_path)
    readings = {}
    for code in sorted(gb):
        if code not in mandarin or code not in face or code > 0xFFFF:
            continue
        syllable, tone = key_of(mandarin[code].split()[0])
        readings.setdefault((syllable, tone), []).append(chr(code))
    keys = sorted(readings, key=lambda k: "%s%d" % k)
    syllables = []
    for index, (syllable, tone) in enumerate(keys):
        if not syllables or syllables[-1][0] != syllable:
            syllables.append([syllable, index, 0])
        syllables[-1][2] |= 1 << (tone - 1)
    out = ["// Made by make_pinyin.py from the Unihan readings; do not edit.",
           '#include "ui/choosers/pinyintables.h"', "",
           "const PinyinReading PINYIN_READINGS[PINYIN_READING_COUNT] = {"]
    for syllable, tone in keys:
        out.append('    {u"%s%d", u"%s"},' % (utf16(syllable), tone, utf16("".join(readings[(syllable, tone)]))))
    out += ["};", "", "const PinyinSyllable PINYIN_SYLLABLES[PINYIN_SYLLABLE_COUNT] = {"]
    for syllable, first, tones in syllables:
        out.append("    {%d, 0x%02X},  // %s" % (first, tones, utf16(syllable)))
    out += ["};", ""]
    header = ["constexpr int32_t PINYIN_READING_COUNT_BUILT = %d;" % len(keys),
              "constexpr int32_t PINYIN_SYLLABLE_COUNT_BUILT = %d;" % len(syllables)]
    with open(out_path, "w", encoding="utf-8") as f:
        f.write("\n".join(out))
    with open(counts_path, "w", encoding="utf-8") as f:
        f.write("// Made by make_pinyin.py; do not edit.\n#pragma once\n#include <cstdint>\n" + "\n".join(header) + "\n")


if __name__ == "__main__":
    main()
