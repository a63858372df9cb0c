"""A model of the engine's addition, written as plain integer arithmetic on digit strings.

The engine does not round a sum correctly: the operand with the smaller exponent is aligned with
half-up rounding on the first digit that falls away (no sticky), a subtraction across exponents
keeps one extra digit in the carry position, and the status only tells whether normalisation
dropped a nonzero digit or an operand was lost entirely. This model does the same steps and the
12-digit rounding after them, and the engine must agree bit for bit.

Case line: "add|sub a b raw rawstatus rounded roundedstatus" (records as in bcd_common).
raw is the 15-digit result of the addition, rounded the same followed by rounding to 12 digits.
"""
import sys

sys.path.insert(0, __import__("os").path.dirname(__file__))
from bcd_common import parse_record, show, Report

TEN15 = 10**15
TEN14 = 10**14
UNDEFINED = (0, 0, 0)
ZERO = (1, 0, 0)


def finite(kind):
    return kind in (1, -1, 3)


def negative(kind):
    return kind < 0


def flip(kind):
    # -b; the reserved positive kind reads as positive.
    return -1 if kind == 3 else -kind


def align(m, n):
    """m moved n digits to the right, rounded half up on the first digit that falls away only."""
    if n <= 0:
        return m
    if n > 16:
        return 0
    first = (m // 10 ** (n - 1)) % 10
    kept = m // 10**n
    return kept + 1 if first >= 5 else kept


def normalize(status, kind, exp, m):
    if m < TEN15:
        if m == 0:
            return status, (1, 0, 0)
        while m < TEN14:
            m *= 10
            exp -= 1
        if exp < -49999:
            return status, ZERO
        return status, (kind, exp, m)
    dropped = m % 10
    m //= 10
    exp += 1
    if exp > 49999:
        kind = 2 if kind > 0 else -2
    return (1 if dropped else status), (kind, exp, m)


def add_finite(a, b, subtract):
    ka, ea, ma = a
    kb, eb, mb = b
    sb = flip(kb) if subtract else kb
    if ma == 0:
        return 0, ((1 if mb == 0 else sb), eb, mb)
    if mb == 0:
        return 0, a
    if ea >= eb:
        big_kind, big_exp, big_m, small_m = ka, ea, ma, mb
    else:
        big_kind, big_exp, big_m, small_m = sb, eb, mb, ma
    d = abs(ea - eb)
    if negative(ka) == negative(sb):
        if d > 15:
            return normalize(1, ka, big_exp, big_m)
        return normalize(0, ka, big_exp, big_m + align(small_m, d))
    if d == 0:
        if ma >= mb:
            return normalize(0, ka, ea, ma - mb)
        return normalize(0, sb, ea, mb - ma)
    wide = big_m * 10
    if d - 1 > 15:
        return normalize(1, big_kind, big_exp - 1, wide)
    return normalize(0, big_kind, big_exp - 1, wide - align(small_m, d - 1))


def add(a, b, subtract):
    if finite(a[0]) and finite(b[0]):
        return add_finite(a, b, subtract)
    if a[0] == 0 or b[0] == 0:
        return 0, UNDEFINED
    kb = flip(b[0]) if subtract else b[0]
    if not finite(a[0]) and finite(b[0]):
        return 0, a
    if finite(a[0]):
        return 0, (kb, b[1], b[2])
    if negative(a[0]) == negative(kb):
        return 0, a
    return 0, UNDEFINED


def round12(status, rec):
    kind, exp, m = rec
    if not finite(kind):
        return status, rec
    if m >= TEN15:
        m = align(m, 1)
        exp += 1
        if m >= TEN15:
            m, exp = TEN14, exp + 1
    guard = m % 1000
    last_odd = (m // 1000) % 2 == 1
    m -= guard
    if guard > 500 or (guard == 500 and (status == 1 or last_odd)):
        m += 1000
        status = 1
        if m >= TEN15:
            m, exp = TEN14, exp + 1
    if exp >= 500:
        exp, m = 499, 999999999999000
    elif exp <= -500:
        return status, ZERO
    return status, (kind, exp, m)


def main(path):
    rep = Report("add model")
    with open(path) as f:
        for lineno, line in enumerate(f, 1):
            p = line.split()
            if not p:
                continue
            a = parse_record(p[1:4])
            b = parse_record(p[4:7])
            raw = parse_record(p[7:10])
            raw_status = int(p[10])
            rnd = parse_record(p[11:14])
            rnd_status = int(p[14])
            want_status, want = add(a, b, p[0] == "sub")
            want_rs, want_r = round12(want_status, want)
            ok = raw == want and raw_status == want_status and rnd == want_r and rnd_status == want_rs
            rep.check(ok, lineno, "%s %s %s: got %s/%d rounded %s/%d, want %s/%d rounded %s/%d" % (
                p[0], show(a), show(b), show(raw), raw_status, show(rnd), rnd_status,
                show(want), want_status, show(want_r), want_rs))
    return rep.finish()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
