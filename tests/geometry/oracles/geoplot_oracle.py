"""The Plot view's pixel arithmetic transcribed: prints the C++ table rows of geoplot_view_test.cpp.

ClipSegment (integer cross products, t and u in [0, 1], truncated), the arrow head's back corners
(RoundHalfUp of tip + sqrt(3)·d ± d⊥) and GeoRoundCoordinate (three digits below the range).
"""
import math


def clip(p1, p2, q1, q2):
    cross = lambda a, b: a[0] * b[1] - a[1] * b[0]
    r = (p2[0] - p1[0], p2[1] - p1[1])
    s = (q2[0] - q1[0], q2[1] - q1[1])
    d = cross(r, s)
    if d == 0:
        return (-1, -1)
    qp = (q1[0] - p1[0], q1[1] - p1[1])
    t = cross(qp, s) / d
    u = cross(qp, r) / d
    if not (0 <= t <= 1 and 0 <= u <= 1):
        return (-1, -1)
    return (int(p1[0] + t * r[0]), int(p1[1] + t * r[1]))


def round_half_up(x):
    return int(x + 0.5)


def arrow(tip, direction, width):
    length = math.hypot(*direction)
    m = min(5, int(length / 10)) + width
    ux, uy = direction[0] / length * m, direction[1] / length * m
    nx, ny = -uy, ux
    r3 = math.sqrt(3)
    p = (round_half_up(tip[0] + r3 * ux + nx), round_half_up(tip[1] + r3 * uy + ny))
    q = (round_half_up(tip[0] + r3 * ux - nx), round_half_up(tip[1] + r3 * uy - ny))
    return p, q


def round_coordinate(v, lo, hi):
    q = 10.0 ** (math.trunc(math.log10(abs(hi - lo))) - 3)
    return math.trunc(v / q + 0.5) * q if v > 0 else math.trunc(v / q - 0.5) * q


for p1, p2, q1, q2 in [((-10, 50), (100, 50), (0, 0), (0, 200)), ((10, 10), (300, 250), (286, 0), (286, 200)),
                       ((10, 10), (20, 20), (0, 0), (0, 200)), ((0, 0), (10, 0), (0, 5), (10, 5)),
                       ((50, -30), (80, 90), (0, 0), (286, 0))]:
    print("{{{%d, %d}, {%d, %d}, {%d, %d}, {%d, %d}, {%d, %d}}," % (*p1, *p2, *q1, *q2, *clip(p1, p2, q1, q2)))
for tip, d, w in [((100, 100), (-40, 0), 0), ((50, 60), (30, 40), 1), ((10, 10), (3, -4), 2)]:
    p, q = arrow(tip, d, w)
    print("{%d, %d, %d, %d, %d, {%d, %d}, {%d, %d}}," % (*tip, *d, w, *p, *q))
for v, lo, hi in [(1.23456, -14.3, 14.3), (-1.23456, -14.3, 14.3), (3.14159, 0, 1), (-0.0001234, -0.001, 0.001),
                  (123456.7, 990000, 1000000)]:
    print("{%r, %r, %r, %.17g}," % (v, lo, hi, round_coordinate(v, lo, hi)))
