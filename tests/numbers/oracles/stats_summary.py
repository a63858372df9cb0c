"""Oracle for the one-variable summaries: statistics over fractions (modes 0 and 1) and exact
weighted sums with fractions (modes 2-4); square roots at 40 digits.

Case lines (records as in bcd_common):
  MODE COUNT (x y)*COUNT status n mean sigma s se
MODE 0 takes y as the value, 1 x, 2 and 3 x with the frequency or weight y, 4 sums x·y over COUNT
rows. Every output must lie within one unit of the 12th significant digit of the exact value; s
and se are checked only when n > 1.
"""
import statistics
import sys
from decimal import Decimal, localcontext
from fractions import Fraction

sys.path.insert(0, __import__("os").path.dirname(__file__))
from bcd_common import Report, parse_record, to_decimal  # noqa: E402


def frac(rec):
    return Fraction(to_decimal(rec))


def sqrt(q):
    with localcontext() as ctx:
        ctx.prec = 40
        return Fraction((Decimal(q.numerator) / Decimal(q.denominator)).sqrt())


def within_unit(got, exact):
    if exact == 0:
        return got == 0
    e = Decimal(exact.numerator) / Decimal(exact.denominator)
    unit = Fraction(10) ** (e.adjusted() - 11)
    return abs(got - exact) <= unit


def main(path):
    rep = Report("stats summary")
    with open(path) as fh:
        for lineno, line in enumerate(fh, 1):
            f = line.split()
            if not f:
                continue
            mode, count = int(f[0]), int(f[1])
            pos = 2
            pts = []
            for _ in range(count):
                x = frac(parse_record(f[pos:pos + 3]))
                y = frac(parse_record(f[pos + 3:pos + 6]))
                pts.append((x, y))
                pos += 6
            status = int(f[pos])
            got = [frac(parse_record(f[pos + 1 + 3 * i:pos + 4 + 3 * i])) for i in range(5)]
            if mode in (0, 1):
                vals = [p[1] if mode == 0 else p[0] for p in pts]
                n = Fraction(len(vals))
                mean = statistics.mean(vals)
                pvar = statistics.pvariance(vals)
                var = statistics.variance(vals) if len(vals) > 1 else None
            else:
                n = Fraction(len(pts)) if mode == 4 else sum(p[1] for p in pts)
                mean = sum(p[0] * p[1] for p in pts) / n
                ss = sum(p[1] * (p[0] - mean) ** 2 for p in pts)
                pvar = ss / n
                var = ss / (n - 1) if n > 1 else None
            want = [n, mean, sqrt(pvar)]
            ok = status == 0 and all(within_unit(g, w) for g, w in zip(got[:3], want))
            if var is not None:
                s = sqrt(var)
                ok = ok and within_unit(got[3], s) and within_unit(got[4], s / sqrt(n))
            rep.check(ok, lineno, "mode %d n %s: got %s, want %s" %
                      (mode, n, [float(g) for g in got], [float(w) for w in want]))
    return rep.finish()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
