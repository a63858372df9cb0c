#!/usr/bin/env python3
"""Encoder of the help store's packed strings, written from the format alone.

A string: byte 0 is 0 for the empty string; otherwise bit 7 = start in 7-bit mode (else 16-bit),
bits 0-5 the low bits of the character count, bit 6 = one more byte with bits 6-13 of the count.
Then a bit stream, least significant bit first, in three modes:
  7-bit:  0 -> 16-bit mode; 1-8 next c chars 16-bit; 11 -> 5-bit mode; 12-20 next c-11 chars 5-bit;
          21-31 substitution[c-21]; 9, 10, 32-127 that character.
  5-bit:  0 -> 7-bit; 1 one char as a 7-bit code; 2 -> 16-bit; 3 one char as a 16-bit unit;
          4 line feed; 5 space; 6-31 chr(c+91).
  16-bit: 0 -> 7-bit; 1-8 next u chars 7-bit; other that character.
The encoder picks among the valid codes at random (seeded), so that every code gets used.

  packed_help_text.py cases SEED N   lines "subst HEX", then "case TEXT_HEX PACKED_HEX"
  packed_help_text.py encode SUBST TEXT...   one line of packed hex per text (texts as UTF-8)
"""
import random
import sys

SEVEN, FIVE, SIXTEEN = 7, 5, 16


class Bits:
    def __init__(self):
        self.value = 0
        self.count = 0

    def put(self, code, width):
        assert 0 <= code < (1 << width)
        self.value |= code << self.count
        self.count += width

    def bytes(self):
        return self.value.to_bytes((self.count + 7) // 8, "little")


def seven_code(ch, subst):
    """The 7-bit code of a character, or None."""
    if ch in subst:
        return 21 + subst.index(ch)
    o = ord(ch)
    if o in (9, 10) or 32 <= o <= 127:
        return o
    return None


def five_code(ch):
    if ch == "\n":
        return 4
    if ch == " ":
        return 5
    if "a" <= ch <= "z":
        return ord(ch) - 91
    return None


def sixteen_ok(ch):
    return ord(ch) >= 9


def encode_in(mode, ch, subst, bits, rng):
    """One character in the given mode; False when the mode cannot give it."""
    if mode == SEVEN:
        c = seven_code(ch, subst)
        if c is None:
            return False
        bits.put(c, 7)
        return True
    if mode == FIVE:
        c = five_code(ch)
        options = []
        if c is not None:
            options.append(lambda: bits.put(c, 5))
        s = seven_code(ch, subst)
        if s is not None:
            options.append(lambda: (bits.put(1, 5), bits.put(s, 7)))
        options.append(lambda: (bits.put(3, 5), bits.put(ord(ch), 16)))
        rng.choice(options[:1] if c is not None and rng.random() < 0.8 else options)()
        return True
    if not sixteen_ok(ch):
        return False
    bits.put(ord(ch), 16)
    return True


def run_length(text, i, ok, most):
    n = 0
    while i + n < len(text) and n < most and ok(text[i + n]):
        n += 1
    return n


def encode(text, subst, rng):
    n = len(text)
    assert n < (1 << 14) and all(ord(ch) != 0 and ord(ch) < 0x10000 for ch in text)
    if n == 0:
        return b"\x00"
    mode = SEVEN if seven_code(text[0], subst) is not None or rng.random() < 0.5 else SIXTEEN
    if not sixteen_ok(text[0]) and mode == SIXTEEN:
        mode = SEVEN
    head = bytearray([(0x80 if mode == SEVEN else 0) | (n & 0x3F) | (0x40 if n >= 64 else 0)])
    if n >= 64:
        head.append(n >> 6)
    bits = Bits()
    i = 0
    while i < n:
        ch = text[i]
        choice = rng.random()
        if mode == SEVEN:
            fives = run_length(text, i, lambda c: five_code(c) is not None, 9)
            if fives >= 2 and choice < 0.4:
                bits.put(11 + fives, 7)  # a temporary 5-bit run
                for k in range(fives):
                    encode_in(FIVE, text[i + k], subst, bits, rng)
                i += fives
                continue
            if fives >= 3 and choice < 0.6:
                bits.put(11, 7)
                mode = FIVE
                continue
            if encode_in(SEVEN, ch, subst, bits, rng):
                i += 1
                continue
            wide = run_length(text, i, lambda c: seven_code(c, subst) is None and sixteen_ok(c), 8)
            if wide and choice < 0.7:
                bits.put(wide, 7)  # a temporary 16-bit run
                for k in range(wide):
                    encode_in(SIXTEEN, text[i + k], subst, bits, rng)
                i += wide
                continue
            if sixteen_ok(ch):
                bits.put(0, 7)
                mode = SIXTEEN
            else:
                bits.put(11, 7)
                mode = FIVE
            continue
        if mode == FIVE:
            if five_code(ch) is None and choice < 0.5:
                if seven_code(ch, subst) is not None:
                    bits.put(0, 5)
                    mode = SEVEN
                    continue
                if sixteen_ok(ch):
                    bits.put(2, 5)
                    mode = SIXTEEN
                    continue
            encode_in(FIVE, ch, subst, bits, rng)
            i += 1
            continue
        narrow = run_length(text, i, lambda c: seven_code(c, subst) is not None, 8)
        if narrow and choice < 0.5:
            bits.put(narrow, 16)  # a temporary 7-bit run
            for k in range(narrow):
                encode_in(SEVEN, text[i + k], subst, bits, rng)
            i += narrow
            continue
        if sixteen_ok(ch) and (seven_code(ch, subst) is None or choice < 0.8):
            encode_in(SIXTEEN, ch, subst, bits, rng)
            i += 1
            continue
        bits.put(0, 16)
        mode = SEVEN
    return bytes(head) + bits.bytes()


def random_text(rng, subst):
    pools = [
        "abcdefghijklmnopqrstuvwxyz      \n\n",
        "ABCDEFGHIJ0123456789()+-*/=,.;:!?|\t",
        subst,
        "\u00e9\u00fc\u00df\u03c0\u221a\u2264\u25b6\u4e2d\u6587\ue004\u00b2\u2211",
        "\u0001\u0002\u0005\u0008\u000b\u000c\u0010\u0014\u0015\u001f",
    ]
    n = rng.choice([0, 1, 2, 5, 17, 63, 64, 65, 100, 300, rng.randrange(1, 1200)])
    out = []
    while len(out) < n:
        pool = rng.choice(pools)
        out.extend(rng.choice(pool) for _ in range(rng.randrange(1, 12)))
    return "".join(out[:n])


def utf16_hex(text):
    return text.encode("utf-16-le").hex()


def main(argv):
    if argv[1] == "cases":
        rng = random.Random(int(argv[2]))
        subst = "etaoinsrhlc"
        print("subst", utf16_hex(subst))
        for _ in range(int(argv[3])):
            text = random_text(rng, subst)
            print("case", utf16_hex(text) or "-", encode(text, subst, rng).hex())
        return 0
    if argv[1] == "encode":
        subst = argv[2]
        rng = random.Random(1)
        for text in argv[3:]:
            print(encode(text.replace("\\n", "\n"), subst, rng).hex())
        return 0
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
