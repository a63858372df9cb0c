#!/usr/bin/env python3
"""The layered picture's slot word, palette word and pixel colours, written from the layer rules.

Cases (one per block):
  case NAME
  theme BG FG FRAME LINE          (15-bit colours, hex)
  flags HEX inverts 0|1 swap 0|1
  named L... | -                  (named layers in the palette, layer order)
  hidden L... | -                 (named layers that exist out of the palette)
  curves C... | -                 (curve plane colours, hex)
  shades N
  words SLOT PALETTE              (hex, as built)
  colours C0 C1 ...               (the colour of every index, hex)
  geometry W H MARGIN WTX WTY WOX WOY STX STY SOX SOY   (page geometry as built)
Prints "ok N" with N the cases, or the first difference.
"""
import sys

TRANSPARENT = 0x8000


def mix(c1, c2, a, b):
    out = 0
    for shift in (0, 5, 10):
        x, y = (c1 >> shift) & 31, (c2 >> shift) & 31
        out |= ((a * x + b * y + (a + b) // 2) // (a + b)) << shift
    return out


def shade_colour(flags, theme):
    bg, fg, frame, line = theme
    bit = lambda n: (flags >> n) & 1
    if any(bit(n) for n in (0, 4, 16, 20)):
        return fg
    if bit(3) or bit(19):
        return mix(frame, bg, 3, 1)
    return mix(line, frame, 7, 1)


def build(case):
    bg, fg, frame, line = case["theme"]
    named, hidden, curves, shades = case["named"], case["hidden"], case["curves"], case["shades"]
    # Slots: hidden layers lowest, the palette's layers just below slot 5, in layer order.
    slot_of = {}
    low = 0
    high = 5 - len(named)
    for n in range(5):
        if n in hidden:
            slot_of[n] = low
            low += 1
        elif n in named:
            slot_of[n] = high
            high += 1
    slot_word = 0
    for n in range(5):
        slot_word |= slot_of.get(n, 0xF) << (4 * n)
    slot_word |= (5 - len(named)) << 20
    slot_word |= (5 + len(curves)) << 25
    planes = [("named", n) for n in sorted(named)] + [("curve", c) for c in curves] + [("shade", k) for k in range(shades)]
    total = len(planes)
    if total <= 8:
        groups = [0, total, 0]
    else:
        rest = len(curves) + shades
        groups = [len(named), 5 if rest > 8 else rest, rest - 5 if rest > 8 else 0]
    palette_word = total | groups[0] << 5 | groups[1] << 8 | groups[2] << 12 | (0x8000 if case["swap"] else 0)
    tables = []
    at = 0
    last_group = 2 if groups[2] else 1
    mixes = [bg, fg, mix(frame, bg, 3, 1), mix(line, frame, 7, 1)]
    for g in range(3):
        width = groups[g]
        if g != 1 and not width:
            tables.append(None)
            continue
        mine = planes[at:at + width]
        at += width
        entries = [bg if g == last_group else TRANSPARENT] * (1 << width)
        for k in range(width - 1, -1, -1):
            kind, what = mine[k]
            for e in range(1 << width):
                if not (e >> k) & 1:
                    continue
                v = entries[e]
                if kind == "shade":
                    if shades == 1:
                        v = shade_colour(case["flags"], case["theme"])
                    else:
                        # (first, second) = (1, 0) foreground, (0, 1) 3:1 mix, (1, 1) 7:1 mix.
                        first = (e >> (k - 1)) & 1 if what == 1 else 1
                        second = 1 if what == 1 else (e >> (k + 1)) & 1 if k + 1 < width else 0
                        if what == 1:
                            v = mixes[3] if first else mixes[2]
                        elif not second:
                            v = mixes[1]
                elif kind == "curve":
                    v = what if v & TRANSPARENT else mix(v, what, 1, 1)
                else:
                    swap = case["swap"]
                    if what == 4:
                        v = fg
                    elif what == 3:
                        v ^= 0x1088
                    elif what == 2:
                        v ^= 0x7FF0
                    elif what == 1:
                        v = fg if swap else bg
                    elif case["inverts"]:
                        v ^= 0x7FFF
                    else:
                        v = bg if swap else fg
                entries[e] = v
        tables.append(entries)

    def colour(index):
        g1, g2, g3 = groups
        a = tables[0][index & ((1 << g1) - 1)] if g1 else TRANSPARENT
        bits2 = (index >> g1) & ((1 << g2) - 1)
        below = tables[1][bits2]
        if g3:
            b = below & 0x7FFF
            c = tables[2][(index >> (g1 + g2)) & ((1 << g3) - 1)] & 0x7FFF
            m = bin(bits2).count("1")
            below = c if m == 0 else mix(b, c, (1 << m) - 1, 1)
        if not a & TRANSPARENT:
            return a
        return (a ^ below) & 0x7FFF

    return slot_word, palette_word, [colour(i) for i in range(1 << total)]


def geometry(w, h, margin):
    """Window page and scroll page: tiles across and down, x and y offsets."""
    if not margin:
        return [(w + 31) // 32, (h + 31) // 32, 0, 0, (w + 31) // 32, (h + 31) // 32, 0, 0]
    wt = [(w + 62) // 32, (h + 62) // 32]
    st = [(w + 126) // 32, (h + 126) // 32]
    so = [(st[0] * 32 - w) // 2, (st[1] * 32 - h) // 2]
    ox = so[0] % 32
    if 2 * ox + 32 < wt[0] * 32 - w:
        ox += 32
    return [wt[0], wt[1], ox, (wt[1] * 32 - h) // 2, st[0], st[1], so[0], so[1]]


def layers(text):
    return [] if text.strip() == "-" else [int(t) for t in text.split()]


def main():
    cases, case = [], None
    for raw in open(sys.argv[1]):
        key, _, rest = raw.strip().partition(" ")
        if key == "geometry":
            t = [int(v) for v in rest.split()]
            want = geometry(t[0], t[1], t[2])
            if t[3:] != want:
                print(f"geometry {t[0]}x{t[1]} margin {t[2]}: {t[3:]}, expected {want}")
                return 1
            continue
        if key == "case":
            case = {"name": rest}
            cases.append(case)
        elif key == "theme":
            case["theme"] = [int(t, 16) for t in rest.split()]
        elif key == "flags":
            t = rest.split()
            case["flags"], case["inverts"], case["swap"] = int(t[0], 16), t[2] == "1", t[4] == "1"
        elif key in ("named", "hidden"):
            case[key] = layers(rest)
        elif key == "curves":
            case["curves"] = [] if rest.strip() == "-" else [int(t, 16) for t in rest.split()]
        elif key == "shades":
            case["shades"] = int(rest)
        elif key == "words":
            case["words"] = [int(t, 16) for t in rest.split()]
        elif key == "colours":
            case["colours"] = [int(t, 16) for t in rest.split()]
    for c in cases:
        slot, palette, colours = build(c)
        if [slot, palette] != c["words"]:
            print(f"{c['name']}: words {c['words'][0]:x} {c['words'][1]:x}, expected {slot:x} {palette:x}")
            return 1
        for i, (got, want) in enumerate(zip(c["colours"], colours)):
            if got != want:
                print(f"{c['name']}: index {i} colour {got:04x}, expected {want:04x}")
                return 1
        if len(c["colours"]) != len(colours):
            print(f"{c['name']}: {len(c['colours'])} colours, expected {len(colours)}")
            return 1
    print(f"ok {len(cases)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
