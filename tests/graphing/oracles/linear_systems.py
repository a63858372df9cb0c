#!/usr/bin/env python3
"""The Linear Solver's oracle: exact elimination over fractions.

linear_systems.py gen N SEED   prints N systems "n e1 e2 ...", the augmented matrix row after row,
                               integers -9 to 9: random ones, dependent consistent ones (a row a
                               combination of the others) and inconsistent ones (the same with its
                               right-hand side moved), 2x2 and 3x3.
linear_systems.py check FILE [UNITS]
                               lines "n e1 e2 ... => printed": a unique solution must be printed as
                               the exact one rounded to 12 digits (UNITS units in the 12th digit
                               allowed, 1 by default), a consistent dependent system as "error 28",
                               an inconsistent one as "error 26". Prints the largest error seen, in
                               units of the 12th digit. Exit code 1 on any disagreement.
"""
import random
import sys
from decimal import Decimal, ROUND_HALF_EVEN, getcontext
from fractions import Fraction

getcontext().prec = 50


def rank(rows):
    m = [list(r) for r in rows]
    r = 0
    for c in range(len(m[0])):
        pivot = next((i for i in range(r, len(m)) if m[i][c] != 0), None)
        if pivot is None:
            continue
        m[r], m[pivot] = m[pivot], m[r]
        for i in range(len(m)):
            if i != r and m[i][c] != 0:
                f = m[i][c] / m[r][c]
                m[i] = [a - f * b for a, b in zip(m[i], m[r])]
        r += 1
    return r


def solve(n, entries):
    rows = [[Fraction(v) for v in entries[i * (n + 1):(i + 1) * (n + 1)]] for i in range(n)]
    coefficients = [r[:n] for r in rows]
    rc, ra = rank(coefficients), rank(rows)
    if rc < ra:
        return 'none'
    if rc < n:
        return 'many'
    # Gauss-Jordan on the augmented rows.
    m = [list(r) for r in rows]
    for c in range(n):
        pivot = next(i for i in range(c, n) if m[i][c] != 0)
        m[c], m[pivot] = m[pivot], m[c]
        m[c] = [v / m[c][c] for v in m[c]]
        for i in range(n):
            if i != c:
                f = m[i][c]
                m[i] = [a - f * b for a, b in zip(m[i], m[c])]
    return [m[i][n] for i in range(n)]


def round12(q):
    d = Decimal(q.numerator) / Decimal(q.denominator)
    if d == 0:
        return d
    return d.quantize(Decimal(1).scaleb(d.adjusted() - 11), rounding=ROUND_HALF_EVEN)


def number(text):
    return Decimal(text.replace('\u2212', '-').replace('\u1d07', 'E'))


def generate(count, seed):
    rng = random.Random(seed)
    out = []
    while len(out) < count:
        n = 2 if len(out) % 2 == 0 else 3
        kind = ('random', 'random', 'many', 'none')[(len(out) // 2) % 4]
        rows = [[rng.randint(-9, 9) for _ in range(n + 1)] for _ in range(n)]
        if kind != 'random':
            # The last row a combination of the others with small factors.
            factors = [rng.choice((-2, -1, 1, 2)) for _ in range(n - 1)]
            last = [sum(f * rows[i][j] for i, f in enumerate(factors)) for j in range(n + 1)]
            if kind == 'none':
                last[n] += rng.choice((-1, 1))
            rows[n - 1] = last
        entries = [v for r in rows for v in r]
        if any(abs(v) > 9 for v in entries):
            continue
        if kind != 'random' and solve(n, entries) != kind:
            continue  # the other rows were dependent too
        out.append('%d %s' % (n, ' '.join(str(v) for v in entries)))
    print('\n'.join(out))


def check(path, units):
    bad = 0
    worst = Decimal(0)
    kinds = {'unique': 0, 'many': 0, 'none': 0}
    for line in open(path, encoding='utf-8'):
        if not line.strip():
            continue
        left, shown = line.rstrip('\n').split(' => ')
        f = [int(v) for v in left.split()]
        n, entries = f[0], f[1:]
        want = solve(n, entries)
        if want == 'many':
            ok = shown == 'error 28'
        elif want == 'none':
            ok = shown == 'error 26'
        else:
            parts = shown.strip('[]').split(',')
            ok = len(parts) == n
            for p, exact in zip(parts, want):
                r = round12(exact)
                unit = Decimal(1).scaleb(r.adjusted() - 11) if r != 0 else Decimal('1e-12')
                error = abs(number(p) - r) / unit
                worst = max(worst, error)
                ok = ok and error <= units
        kinds['unique' if isinstance(want, list) else want] += 1
        if not ok:
            print('%s => %s, expected %s' % (left, shown, want))
        bad += not ok
    print('%d systems: %s; largest error %s units; %d disagreements' % (sum(kinds.values()), kinds, worst, bad))
    return bad


if __name__ == '__main__':
    if sys.argv[1] == 'gen':
        generate(int(sys.argv[2]), int(sys.argv[3]))
        sys.exit(0)
    sys.exit(1 if check(sys.argv[2], Decimal(sys.argv[3]) if len(sys.argv) > 3 else Decimal(1)) else 0)
