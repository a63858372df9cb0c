"""Three-valued answers against a 64 x 64 grid of each cell (mpmath's double-precision context,
the grid points being doubles). Each line: answer, the cell (x0 x1 y0 y1 in hex) and the relation
in prefix form. Answer 0: no grid point satisfies it; answer 2: every grid point does; points
within 1e-9 of the relation's boundary count either way. A relation over an undefined value does
not hold; "not equal" is the negation of "equal"."""
import sys

import mpmath

mpmath = mpmath.fp
mpf = float
GRID = 64
EDGE = 1e-9


class Undefined(Exception):
    pass


def need(ok):
    if not ok:
        raise Undefined()


def value(node, x, y):
    op = node[0]
    if op == 'x':
        return x
    if op == 'y':
        return y
    if op == 'c':
        return mpf(node[1])
    a = [value(n, x, y) for n in node[1:]]
    if op == 'add':
        return a[0] + a[1]
    if op == 'sub':
        return a[0] - a[1]
    if op == 'mul':
        return a[0] * a[1]
    if op == 'div':
        need(a[1] != 0)
        return a[0] / a[1]
    if op == 'sq':
        return a[0] ** 2
    if op == 'sin':
        return mpmath.sin(a[0])
    if op == 'cos':
        return mpmath.cos(a[0])
    if op == 'exp':
        return mpmath.exp(a[0])
    if op == 'sqrt':
        need(a[0] >= 0)
        return mpmath.sqrt(a[0])
    if op == 'ln':
        need(a[0] > 0)
        return mpmath.ln(a[0])
    if op == 'atan':
        return mpmath.atan(a[0])
    if op == 'abs':
        return abs(a[0])
    if op == 'floor':
        return mpmath.floor(a[0])
    if op == 'max':
        return max(a)
    if op == 'min':
        return min(a)
    raise ValueError(op)


def truth(node, x, y):
    """(holds, margin): margin is how far the point is from flipping a comparison."""
    op = node[0]
    if op in ('and', 'or'):
        (t1, m1), (t2, m2) = truth(node[1], x, y), truth(node[2], x, y)
        return (t1 and t2 if op == 'and' else t1 or t2), min(m1, m2)
    if op == 'not':
        t, m = truth(node[1], x, y)
        return not t, m
    try:
        a, b = value(node[1], x, y), value(node[2], x, y)
    except (Undefined, OverflowError, ValueError):
        return op == 'ne', mpf(1)
    margin = abs(a - b)
    if op == 'lt':
        return a < b, margin
    if op == 'le':
        return a <= b, margin
    if op == 'eq':
        return a == b, margin
    if op == 'ne':
        return a != b, margin
    raise ValueError(op)


def parse(tokens):
    t = tokens.pop(0)
    if t == '(':
        op = tokens.pop(0)
        node = [op]
        if op == 'c':
            node.append(tokens.pop(0))
            tokens.pop(0)
            return node
        while tokens[0] != ')':
            node.append(parse(tokens))
        tokens.pop(0)
        return node
    return [t]


def main():
    bad = lines = 0
    for line in open(sys.argv[1]):
        parts = line.split(maxsplit=5)
        answer = int(parts[0])
        x0, x1, y0, y1 = (float.fromhex(p) for p in parts[1:5])
        rel = parse(parts[5].replace('(', ' ( ').replace(')', ' ) ').split())
        lines += 1
        if answer == 1:
            continue
        for i in range(GRID):
            x = x0 + (x1 - x0) * i / (GRID - 1)
            for j in range(GRID):
                y = y0 + (y1 - y0) * j / (GRID - 1)
                holds, margin = truth(rel, x, y)
                if answer == 0 and holds and margin > EDGE:
                    bad += 1
                    print('holds although 0:', line.strip(), 'at', x, y)
                    break
                if answer == 2 and not holds and margin > EDGE:
                    bad += 1
                    print('fails although 2:', line.strip(), 'at', x, y)
                    break
            else:
                continue
            break
    print('ok' if bad == 0 else 'bad', lines)


main()
