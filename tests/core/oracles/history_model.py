#!/usr/bin/env python3
"""A model of the two history lists of the core object, written from their description: list 0 the
algebraic history, list 1 the RPN stack, 128 entries each, newest at index 0, and one entry
counter per list.

argv[1] holds one operation a line:
  add L ID TAG     store value TAG with id ID (decimal) in list L
  del L I          delete entry I of list L
  clear L          release every value of list L
  next L           the number of a new entry of list L
  restart          a new start over the stored lists: both counters unknown again
Prints, after each operation, the answer and then list L as count followed by id:tag pairs
(restart prints "restart"). Released values are printed as "released TAG".
"""
import sys

CAPACITY = 128
SCROLL = 0xFFFF << 3


class Lists:
    def __init__(self):
        self.entries = [[], []]  # (id, tag), newest first
        self.counters = [-1, -1]
        self.released = []

    def add(self, l, ident, tag):
        ident &= ~SCROLL & 0xFFFFFFFF
        e = self.entries[l]
        if len(e) == CAPACITY:
            self.released.append(e.pop()[1])
        e.insert(0, (ident, tag))
        return 1

    def delete(self, l, i):
        e = self.entries[l]
        if i < 0 or i >= len(e):
            return 0
        self.released.append(e.pop(i)[1])
        return 1

    def clear(self, l):
        # From the last down.
        e = self.entries[l]
        while e:
            self.released.append(e.pop()[1])
        return 1

    def next(self, l):
        if self.counters[l] == -1:
            for ident, _ in self.entries[l]:
                self.counters[l] = max(self.counters[l], ident >> 19)
        self.counters[l] = (self.counters[l] + 1) & 0x1FFF
        return self.counters[l]

    def show(self, l):
        e = self.entries[l]
        return "%d %s" % (len(e), " ".join("%x:%s" % (i, t) for i, t in e))


def main():
    model = Lists()
    out = []
    for line in open(sys.argv[1]):
        w = line.split()
        if not w:
            continue
        if w[0] == "restart":
            model.counters = [-1, -1]
            out.append("restart")
            continue
        l = int(w[1])
        if w[0] == "add":
            answer = model.add(l, int(w[2]), w[3])
        elif w[0] == "del":
            answer = model.delete(l, int(w[2]))
        elif w[0] == "clear":
            answer = model.clear(l)
        else:
            answer = model.next(l)
        for tag in model.released:
            out.append("released " + tag)
        model.released = []
        out.append("%s -> %d | %s" % (line.strip(), answer, model.show(l)))
    sys.stdout.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
