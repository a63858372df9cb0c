#!/usr/bin/env python3
"""The explorers' integer rules, transcribed from their tables: prints one section (argv[2]) as
lines that the test builds the same way from the firmware's functions. argv[1] is unused."""
import sys


def tdiv(a, b):
    """Division truncating toward zero."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


SINE = [0, 6, 13, 19, 25, 31, 38, 44, 50, 56, 62, 68, 74, 80, 86, 92, 98, 104, 109, 115, 121, 126, 132, 137,
        142, 147, 152, 157, 162, 167, 172, 176, 181, 185, 190, 194, 198, 202, 206, 209, 213, 216, 220, 223, 226,
        229, 231, 234, 236, 239, 241, 243, 245, 247, 248, 250, 251, 252, 253, 254, 255, 255, 256, 256, 256]
SLOPES = [-50, -20, -10, -5, -3, -2, -1, 0, 1, 2, 3, 5, 10, 20, 50]
A_TABLE = SLOPES


def trig_y(x, a, b, c, d, sine):
    p = tdiv(x * b, 5) + (0 if sine else 64) + tdiv(c * 182, 256)
    p %= 256
    if p < 64:
        s = SINE[p]
    elif p < 128:
        s = SINE[128 - p]
    elif p < 192:
        s = -SINE[p - 128]
    else:
        s = -SINE[256 - p]
    return tdiv(a * s, 160) + tdiv(d * 256, 160)


def direction32(dx, dy):
    if dx == 0 and dy == 0:
        return -1
    d, f = abs(dy), abs(dx)
    g = tdiv(4 * d, f) if d < f else 8 - tdiv(4 * f, d)
    if dx >= 0 and dy >= 0:
        return (32 - g) % 32
    if dx < 0 and dy >= 0:
        return g + 16
    if dx < 0:
        return 16 - g
    return g


def tenths(v, force, omit, mark):
    if omit and v == 0:
        return ''
    out = ('-' if v < 0 else '+') if (force or v < 0) else ''
    m = abs(v)
    if m > 99:
        out += str(m // 100 % 10)
    out += str(m // 10 % 10)
    if m % 10:
        out += mark + str(m % 10)
    return out


def clamp(v, lo, hi):
    return max(lo, min(hi, v))


def section(name):
    out = []
    if name == 'trig':
        for a in (-30, -7, 0, 10, 30):
            for b in (3, 10, 27, 50):
                for c in (-720, -95, 0, 90, 700):
                    for d in (-30, 0, 10, 30):
                        for s in (0, 1):
                            ys = [trig_y(x, a, b, c, d, s) for x in range(-1, 320)]
                            out.append('%d %d %d %d %d: %s' % (a, b, c, d, s, ' '.join(map(str, ys))))
    elif name == 'line':
        for a in SLOPES:
            for b in range(-50, 51, 5):
                out.append('%d %d: %s' % (a, b, ' '.join(str(tdiv(x * a + 16 * b, 10)) for x in range(-80, 160))))
    elif name == 'parabola':
        for a in A_TABLE:
            for h in range(-50, 51, 5):
                for v in range(-70, 71, 10):
                    rows = [tdiv(tdiv((15 * h + 10 * i) ** 2 * a, 1500) + 15 * v, 10) for i in range(-80, 80)]
                    out.append('%d %d %d: %s' % (a, h, v, ' '.join(map(str, rows))))
    elif name == 'direction':
        for dx, dy in [(1, 0), (3, 1), (1, 1), (1, 3), (0, 1), (-1, 3), (-1, 1), (-3, 1), (-1, 0), (-3, -1),
                       (-1, -1), (-1, -3), (0, -1), (1, -3), (1, -1), (3, -1), (0, 0), (10, -20), (7, 2)]:
            out.append('%d %d %d' % (dx, dy, direction32(dx, dy)))
    elif name == 'tenths':
        for mark in ('.', ','):
            for v in list(range(-130, 131)) + [-505, 505, 999, -999]:
                out.append('%d %s|%s|%s|%s' % (v, tenths(v, False, False, mark), tenths(v, True, False, mark),
                                              tenths(v, False, True, mark), trig_tenths(v, mark)))
    elif name == 'lindrag':
        for a0 in (-50, -3, 0, 10, 50):
            for b0 in (-50, -5, 0, 35, 50):
                for dx in (-200, -17, 0, 9, 160):
                    for dy in (-120, -33, 0, 8, 100):
                        b = b0 - tdiv(10 * dy, 16) - tdiv(a0 * dx, 16)
                        out.append('%d %d %d %d %d' % (a0, b0, dx, dy, clamp(tdiv(b, 5) * 5, -50, 50)))
    elif name == 'linrotate':
        for a0 in SLOPES:
            for turn in range(-16, 17):
                want = (direction32(10, -a0) + turn) % 32
                best, bestd = a0, 99
                for s in SLOPES:
                    dd = (direction32(10, -s) - want) % 16
                    dist = min(dd, 16 - dd)
                    if dist < bestd:
                        best, bestd = s, dist
                out.append('%d %d %d' % (a0, turn, best))
    elif name == 'trigdrag':
        for inc, step in ((0, 20), (1, 30), (2, 45)):
            for c0 in (-720, -100, 0, 700):
                for d0 in (-30, 0, 29):
                    for dx in (-400, -37, 0, 5, 36, 321):
                        for dy in (-300, -17, 0, 2, 90):
                            c = clamp(c0 - step * tdiv(tdiv(dx * 900, 320), step), -720, 720)
                            d = clamp(d0 - tdiv(dy * 160, 256), -30, 30)
                            out.append('%d %d %d %d %d %d %d' % (inc, c0, d0, dx, dy, c, d))
    elif name == 'trigpinch':
        for a0 in (-30, 0, 10, 30):
            for b0 in (3, 10, 50):
                for dx in (-900, -16, 0, 8, 100, 700):
                    for dy in (-300, -2, 0, 17, 200):
                        b = clamp(b0 - tdiv(dx * 160, 1280), 3, 50)
                        a = clamp(a0 - tdiv(dy * 150, 256), -30, 30)
                        out.append('%d %d %d %d %d %d' % (a0, b0, dx, dy, a, b))
    elif name == 'quaddrag':
        for h0 in (-50, -5, 0, 45):
            for v0 in (-70, 0, 65):
                for dx in (-300, -22, -7, 0, 8, 23, 300):
                    for dy in (-300, -15, 0, 14, 300):
                        h = clamp(5 * tdiv(h0 - tdiv(10 * dx, 15), 5), -50, 50)
                        v = clamp(5 * tdiv(v0 - tdiv(10 * dy, 15), 5), -70, 70)
                        out.append('%d %d %d %d %d %d' % (h0, v0, dx, dy, h, v))
    elif name == 'quadpinch':
        import math
        for a0 in A_TABLE:
            # The first event sets the base, the second moves from it.
            for (bx, by), (dx, dy) in (((10, 0), (40, 0)), ((30, 40), (0, 3)), ((0, 0), (100, 100)),
                                       ((200, 5), (2, 1)), ((7, 7), (7, 8))):
                base = math.isqrt(bx * bx + by * by - 1) + 1 if bx or by else 0
                d = math.isqrt(dx * dx + dy * dy - 1) + 1 if dx or dy else 0
                out.append('%d %d %d %d %d %d' % (a0, bx, by, dx, dy,
                                                  A_TABLE[clamp(A_TABLE.index(a0) + tdiv(d - base, 15), 0, 14)]))
    elif name == 'lintargets':
        for t in [0, 1, 15, 16, 17, 31, 255, 4096, 32767, 32768, 99999, 123456789, 4294967295]:
            for level in (0, 1):
                i = t % 16
                a = SLOPES[i if i < 15 else 14]
                b = tdiv((t // 16) % 2048, 100) * 5 - 50 if level == 1 else 0
                out.append('%d %d %d %d' % (t, level, a, b))
    elif name == 'trigtargets':
        m = list(range(-10, 0)) + list(range(1, 11))
        for inc, step in ((0, 20), (1, 30), (2, 45)):
            for r in range(20):
                a = 3 * r - 30 or 10
                b = abs(5 * r - 50 or 10)
                out.append('%d %d %d %d %d %d' % (inc, r, a, b, step * m[r], 3 * r - 30))
    elif name == 'trigdraws':
        # argv[3]: the step, then the four uniform reals of the generator as the engine wrote them.
        from decimal import Decimal
        step = int(sys.argv[3])
        r = [int(Decimal(u) * 20) for u in sys.argv[4:8]]
        m = list(range(-10, 0)) + list(range(1, 11))
        out.append('%d %d %d %d' % (3 * r[0] - 30 or 10, abs(5 * r[1] - 50 or 10), step * m[r[2]], 3 * r[3] - 30))
    elif name == 'quadtexts':
        for a in A_TABLE:
            for h in (-50, -15, -5, 0, 5, 25, 50):
                for v in (-70, -15, -5, 0, 5, 40, 70):
                    out.append('%d %d %d: %s' % (a, h, v, ' | '.join(quad_texts(a, h, v))))
    return out


def coefficient(thousandths, force):
    """One decimal, rounded half away from zero; the sign when forced or negative."""
    t = (abs(thousandths) + 50) // 100
    sign = '-' if thousandths < 0 and t else ('-' if thousandths < 0 else ('+' if force else ''))
    return sign + '%d.%d' % (t // 10, t % 10)


def quad_texts(a, h, v):
    from decimal import Decimal, getcontext, ROUND_HALF_UP
    getcontext().prec = 40
    terms = [(100 * a, 'X\u00b2'), (20 * a * h, 'X'), (a * h * h + 100 * v, '')]
    eq, any_term = 'Y=', False
    for c, x in terms:
        t = (abs(c) + 50) // 100 * (1 if c >= 0 else -1)  # tenths as written
        if t == 0:
            continue  # a term that writes as zero is left out
        if x and not any_term and t == 10:
            pass
        elif x and not any_term and t == -10:
            eq += '-'
        else:
            eq += coefficient(c, any_term)
        eq += x
        any_term = True
    if not any_term:
        eq += '0'
    d = -4 * a * v  # hundredths of Q² - 4PR
    out = [eq, 'b\u00b2-4ac: ' + coefficient(10 * d, False)]
    if d < 0:
        return out + ['No real roots']

    def r3(x):
        q = x.quantize(Decimal('0.001'), rounding=ROUND_HALF_UP).normalize()
        return '0' if q == 0 else format(q, 'f')
    centre = Decimal(-h) / 10
    if d == 0:
        return out + ['X=' + r3(centre)]
    root = (Decimal(-v) / Decimal(a)).sqrt()
    return out + ['X1=' + r3(centre - root), 'X2=' + r3(centre + root)]


def trig_tenths(v, mark):
    out = '-' if v < 0 else ''
    m = abs(v)
    if m >= 100:
        out += str(m // 100 % 10)
    out += str(m // 10 % 10)
    if m % 10:
        out += mark + str(m % 10)
    return out


if __name__ == '__main__':
    print('\n'.join(section(sys.argv[2])))
