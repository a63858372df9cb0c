#!/usr/bin/env python3
"""The terminal's output store, written from its rules: at most 255 characters; display lines are
the text wrapped greedily at ROOM pixels by the synthetic box font's advances (2 + code % 4), each
line feed ending a line (no test text holds a space); before text is added, whole first display
lines are dropped until it fits; a text longer than the store keeps only its last characters.
Input: a first line "ROOM", then per operation "P newline hex..." (a print) or "C hex" (one
character), the units in hexadecimal. Output: the store after each operation, in hexadecimal."""
import sys

STORE = 255


def advance(c):
    return 2 + c % 4


def first_line(units, room):
    p, w = 0, 0
    while p < len(units) and units[p] != 10 and w + advance(units[p]) <= room:
        w += advance(units[p])
        p += 1
    if p < len(units) and units[p] == 10:
        return p + 1
    return max(p, 1)


def make_room(store, room, n):
    while store and len(store) + n > STORE:
        del store[:first_line(store, room)]


def main():
    rows = [r.split() for r in open(sys.argv[1]) if r.strip()]
    room = int(rows[0][0])
    store = []
    for r in rows[1:]:
        if r[0] == "P":
            newline = int(r[1])
            text = [int(h, 16) for h in r[2:]]
            limit = STORE - newline
            if len(text) > limit:
                store = []
                text = text[-limit:]
            make_room(store, room, len(text) + newline)
            store += text + [10] * newline
        else:
            make_room(store, room, 1)
            store.append(int(r[1], 16))
        print(" ".join("%x" % u for u in store) or "-")


main()
