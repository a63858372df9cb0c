#!/usr/bin/env python3
"""The RPN stack of the home screen as a model written from its rules: level 1 is index 0, at most
128 levels (a push onto a full stack drops the deepest), one selected index (-1 for none), and the
last-arguments list of the last successful command. Input: one step a line (push V, drop, swap,
dup, add, plus, rollup, rolldown, pick, dropn, dupn, tolist, select K). Output: after each step
"levels;...|selection|last arguments", levels printed level 1 first, lists as {a,b}."""
import sys

CAPACITY = 128


def text(v):
    if isinstance(v, list):
        return "{" + ",".join(text(x) for x in v) + "}"
    return str(v)


class Stack:
    def __init__(self):
        self.levels = []
        self.sel = -1
        self.last = None

    def push(self, v):
        self.levels.insert(0, v)
        del self.levels[CAPACITY:]

    def select(self, k):
        if -1 <= k < len(self.levels):
            self.sel = k

    def delete_line(self, i):
        del self.levels[i]
        if self.sel >= len(self.levels):
            self.select(len(self.levels) - 1)

    def move(self, frm, to):
        v = self.levels.pop(frm)
        self.levels.insert(to, v)

    def selected(self):
        return 0 <= self.sel < len(self.levels)

    def step(self, words):
        op = words[0]
        n = self.sel
        if op == "push":
            self.sel = -1
            self.push(int(words[1]))
        elif op == "drop":
            if self.levels:
                self.delete_line(n if n >= 0 else 0)
        elif op == "swap":
            if len(self.levels) >= 2:
                self.move(1, 0)
        elif op == "dup":
            self.sel = -1
            if self.levels:
                self.push(self.levels[0])
        elif op == "add":
            self.sel = -1
            a, b = self.levels[1], self.levels[0]
            self.last = [a, b]
            self.delete_line(0)
            self.delete_line(0)
            self.push(a + b)
        elif op == "plus":
            if self.last:
                for v in list(self.last):
                    self.push(v)
        elif op == "select":
            self.select(int(words[1]))
        elif not self.selected():
            pass  # every soft-key action refuses without a selection
        elif op == "rollup":
            self.move(n, 0)
        elif op == "rolldown":
            self.move(0, n)
        elif op == "pick":
            self.push(self.levels[n])
        elif op == "dupn":
            for _ in range(n + 1):
                self.push(self.levels[n])
        elif op == "dropn":
            for i in range(n, -1, -1):
                self.delete_line(i)
            self.select(min(len(self.levels) - 1, n))
        elif op == "tolist":
            items = [self.levels[n - k] for k in range(n + 1)]
            for i in range(n, -1, -1):
                self.delete_line(i)
            self.push(items)

    def state(self):
        last = text(self.last) if self.last is not None else "<none>"
        return ";".join(text(v) for v in self.levels) + "|" + str(self.sel) + "|" + last


def main():
    s = Stack()
    for line in open(sys.argv[1]):
        words = line.split()
        if words:
            s.step(words)
            print(s.state())


if __name__ == "__main__":
    main()
