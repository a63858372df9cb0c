#!/usr/bin/env python3
"""The Triangle Solver's oracle, written from the solver rules with mpmath at 30 digits.

triangles.py gen N SEED        prints N random triangles, one a line: "deg|rad a b c A B C", every
                               part at 12 significant digits, the angles adding up exactly to the
                               straight angle (180, or 3.14159265358 in radians); acute and obtuse,
                               no angle under 10 degrees, no side-side-angle case within 0.05 of
                               its tangent (where the solver takes a single triangle on purpose).
triangles.py commands FILE     lines "deg|rad NAME x y z => printed results" of AAS, ASA, SAS, SSA and
                               SSS: the printed values must be the exact results rounded to 12
                               digits (one unit in the 12th digit allowed), or the error the rules
                               give ("error 24", "error 56").
triangles.py core FILE         lines of TriSolveCore over subsets of known parts:
                               "T i" a triangle line as gen printed it, then
                               "S known status two mask v0 .. v5" (known: bit p for part p, a b c A
                               B C; v the six solution slots) and
                               "P known added status" (the subset with part `added` given 0.02 low).
                               Every subset of three or more parts with a side must give status 5
                               with the computed parts within 1e-9 relative of the triangle (the
                               first slots, or the second ones when two triangles exist); a further
                               angle that the table checks, given 0.02 off, must give 4.
Exit code 1 when anything disagrees; each disagreement is printed.
"""
import random
import sys
from decimal import Decimal, ROUND_HALF_EVEN

import mpmath

mpmath.mp.dps = 30
STRAIGHT = {'deg': mpmath.mpf(180), 'rad': mpmath.mpf('3.14159265358')}
TOLERANCE = mpmath.mpf('0.01')


def to_rad(x, mode):
    return x * mpmath.pi / 180 if mode == 'deg' else x


def from_rad(x, mode):
    return x * 180 / mpmath.pi if mode == 'deg' else x


def sin(x, mode):
    return mpmath.sin(to_rad(x, mode))


def cos(x, mode):
    return mpmath.cos(to_rad(x, mode))


def asin(x, mode):
    return from_rad(mpmath.asin(x), mode)


def acos(x, mode):
    return from_rad(mpmath.acos(x), mode)


def round12(x):
    d = Decimal(mpmath.nstr(x, 40, strip_zeros=False))
    if d == 0:
        return d
    return d.quantize(Decimal(1).scaleb(d.adjusted() - 11), rounding=ROUND_HALF_EVEN)


def number(text):
    return Decimal(text.replace('\u2212', '-').replace('\u1d07', 'E'))


def close12(shown, exact):
    """shown (text) is exact rounded to 12 digits, within one unit of the 12th digit."""
    want = round12(exact)
    got = number(shown)
    if want == 0:
        return abs(got) < Decimal('1e-11')
    return abs(got - want) <= Decimal(1).scaleb(want.adjusted() - 11)


# ---- The solvers, from their rules ----

def three_sides(a, b, c, m):
    if a == b == c:
        s = STRAIGHT[m] / 3
        return [s, s, s]
    return [acos((b * b + c * c - a * a) / (2 * b * c), m), acos((a * a + c * c - b * b) / (2 * a * c), m),
            acos((a * a + b * b - c * c) / (2 * a * b), m)]


def two_angles_side(al, be, s, m):
    ga = STRAIGHT[m] - al - be
    return [s * sin(be, m) / sin(al, m), s * sin(ga, m) / sin(al, m), ga]


def angle_side_angle(al, be, s, m):
    ga = STRAIGHT[m] - al - be
    return [s * sin(al, m) / sin(ga, m), s * sin(be, m) / sin(ga, m), ga]


def side_angle_side(ga, s1, s2, m):
    t = mpmath.sqrt(s1 * s1 + s2 * s2 - 2 * s1 * s2 * cos(ga, m))
    o1 = acos((t * t + s2 * s2 - s1 * s1) / (2 * t * s2), m)
    return [t, STRAIGHT[m] - ga - o1, o1]


def side_side_angle(al, p, q, m):
    """The triangles (one or two lists), or None: no triangle."""
    right = STRAIGHT[m] / 2
    if al >= right and q >= p:
        return None

    def complete(be):
        ga = STRAIGHT[m] - al - be
        return [p * sin(ga, m) / sin(al, m), be, ga]

    if q <= p:
        return [complete(asin(q * sin(al, m) / p, m))]
    h = q * sin(al, m)
    if abs(p - h) <= TOLERANCE:
        return [complete(asin(min(h / p, 1), m))]
    if p < h:
        return None
    b1 = asin(h / p, m)
    return [complete(b1), complete(STRAIGHT[m] - b1)]


def command(name, x, m):
    if any(v < 0 for v in x):
        return 'error 24'
    st = STRAIGHT[m]
    if name in ('AAS', 'ASA'):
        al, be = (x[0], x[1]) if name == 'AAS' else (x[0], x[2])
        s = x[2] if name == 'AAS' else x[1]
        if al > st or be > st or al + be > st:
            return 'error 24'
        return two_angles_side(al, be, s, m) if name == 'AAS' else angle_side_angle(al, be, s, m)
    if name == 'SAS':
        return 'error 24' if x[1] > st else side_angle_side(x[1], x[0], x[2], m)
    if name == 'SSA':
        if x[2] > st:
            return 'error 24'
        t = side_side_angle(x[2], x[0], x[1], m)
        return 'error 56' if t is None else t[0]
    return three_sides(x[0], x[1], x[2], m)


def run_commands(path):
    bad = 0
    for line in open(path, encoding='utf-8'):
        if not line.strip():
            continue
        left, shown = line.rstrip('\n').split(' => ')
        m, name, *args = left.split()
        want = command(name, [mpmath.mpf(a) for a in args], m)
        if isinstance(want, str):
            ok = shown.strip() == want
        else:
            parts = shown.strip().strip('{}').split(',')
            ok = len(parts) == 3 and all(close12(s, w) for s, w in zip(parts, want))
        print('%s => %s: %s' % (left, shown, 'ok' if ok else 'wrong, expected %s' % (want,)))
        bad += not ok
    return bad


# ---- Random triangles ----

def generate(n, seed):
    rng = random.Random(seed)
    out = []
    while len(out) < n:
        m = 'deg' if len(out) % 2 == 0 else 'rad'
        st = STRAIGHT[m]
        # Angles of 10 to 150 degrees; every other triangle obtuse.
        if len(out) % 4 < 2:
            A = rng.uniform(10, 80)
            B = rng.uniform(10, 170 - A - 10)
            if 180 - A - B >= 90:
                continue
        else:
            A = rng.uniform(95, 150)
            B = rng.uniform(10, 170 - A)
        places = 9 if m == 'deg' else 10
        if m == 'rad':
            A, B = A * float(mpmath.pi) / 180, B * float(mpmath.pi) / 180
        A = Decimal(repr(A)).quantize(Decimal(1).scaleb(-places))
        B = Decimal(repr(B)).quantize(Decimal(1).scaleb(-places))
        C = Decimal(str(st)) - A - B
        angles = [mpmath.mpf(str(v)) for v in (A, B, C)]
        if min(angles) < (10 if m == 'deg' else 10 * mpmath.pi / 180):
            continue
        k = rng.uniform(0.5, 40)
        sides = [round12(k * sin(v, m)) for v in angles]
        sm = [mpmath.mpf(str(s)) for s in sides]
        # No side-side-angle case near its tangent.
        near = False
        for i in range(3):
            for j in range(3):
                if i != j and sm[j] > sm[i] and abs(sm[i] - sm[j] * sin(angles[i], m)) < mpmath.mpf('0.05'):
                    near = True
        if near:
            continue
        out.append('%s %s %s %s %s %s %s' % (m, sides[0], sides[1], sides[2], A, B, C))
    print('\n'.join(out))
    return 0


# ---- TriSolveCore over the subsets ----

SIDES = 0b000111
ANGLES = 0b111000


def row_checked(known):
    """The angles the table checks for this set of known parts (bit p for part p)."""
    sides = known & SIDES
    angles = known & ANGLES
    if sides == SIDES:
        return angles
    # The first angle the solver of the row takes, the one given opposite a known side or between.
    table = {}
    A, B, C = 8, 16, 32
    a, b, c = 1, 2, 4
    for s, rows in ((c, [(B | C, 0), (A | C, 0), (A | B, 0), (A | B | C, C)]),
                    (b, [(B | C, 0), (A | C, 0), (A | B, 0), (A | B | C, C)]),
                    (a, [(B | C, 0), (A | C, 0), (A | B, 0), (A | B | C, C)])):
        for ang, chk in rows:
            table[s | ang] = chk
    for pair, rows in ((b | c, [(C, 0), (B, 0), (B | C, C), (A, 0), (A | C, C), (A | B, B), (A | B | C, B | C)]),
                       (a | c, [(C, 0), (B, 0), (B | C, C), (A, 0), (A | C, C), (A | B, B), (A | B | C, B | C)]),
                       (a | b, [(C, 0), (B, 0), (B | C, C), (A, 0), (A | C, C), (A | B, B), (A | B | C, B | C)])):
        for ang, chk in rows:
            table[pair | ang] = chk
    return table.get(known)


def run_core(path):
    bad = 0
    triangle = None
    mode = None
    for line in open(path, encoding='utf-8'):
        f = line.split()
        if not f:
            continue
        if f[0] == 'T':
            mode = f[1]
            triangle = [mpmath.mpf(v) for v in f[2:8]]
            continue
        known = int(f[1])
        parts = bin(known).count('1')
        has_side = known & SIDES
        if f[0] == 'S':
            status, two, mask = int(f[2]), int(f[3]), int(f[4])
            slots = [mpmath.mpf(v) for v in f[5:11]]
            if parts < 3 or not has_side:
                continue
            computed = [p for p in range(6) if not known & (1 << p)]
            want_mask = sum(1 << (5 - p) for p in computed)

            def matches(first):
                return all(abs(slots[first + i] - triangle[p]) <= mpmath.mpf('1e-9') * abs(triangle[p])
                           for i, p in enumerate(computed))

            ok = status == 5 and mask == want_mask and (matches(0) or (two and matches(3)))
            if not ok:
                print('%s %s: known %s gives %s' % (mode, triangle, known, f[2:]))
            bad += not ok
        else:
            added, status = int(f[2]), int(f[3])
            checked = row_checked(known | (1 << added))
            if checked is None or not checked & (1 << added):
                continue
            ok = status == 4
            if not ok:
                print('%s %s: known %s with part %s off gives %s, expected 4' % (mode, triangle, known, added, status))
            bad += not ok
    print('core: %d disagreements' % bad)
    return bad


if __name__ == '__main__':
    if sys.argv[1] == 'gen':
        sys.exit(generate(int(sys.argv[2]), int(sys.argv[3])))
    if sys.argv[1] == 'commands':
        sys.exit(1 if run_commands(sys.argv[2]) else 0)
    sys.exit(1 if run_core(sys.argv[2]) else 0)
