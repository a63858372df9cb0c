"""Oracle for the logistic fit's estimate, modelled independently from its description with
Decimal at 40 digits (rounding L and b to 12 digits where the estimate does).

Case lines (records as in bcd_common):
  COUNT (x y)*COUNT status L a b
1. Rising when y at the largest x >= y at the smallest x.
2. L from a least-squares line through {y_i, ((y_j - y_i)/(x_j - x_i))/y_i} for each row with the
   next one (the last row repeats the pair before it): L = -intercept/slope, at least 0.05.
3. u = L/y - 1 (rising) or 1 - L/y (falling), rows with u <= 0 skipped; b is the slope of ln u
   on x, a = e^(mean ln u - b mean x), negated when falling.
L, a and b must agree within 1e-9 relative.
"""
import sys
from decimal import Decimal, getcontext

sys.path.insert(0, __import__("os").path.dirname(__file__))
from bcd_common import Report, parse_record, to_decimal  # noqa: E402

getcontext().prec = 40


def round12(v):
    if v == 0:
        return v
    return Decimal(format(v, ".11e"))


def line_fit(pts):
    n = Decimal(len(pts))
    mx = sum(p[0] for p in pts) / n
    my = sum(p[1] for p in pts) / n
    sxx = sum((p[0] - mx) ** 2 for p in pts)
    sxy = sum((p[0] - mx) * (p[1] - my) for p in pts)
    slope = round12(sxy / sxx)
    return slope, round12(my - (sxy / sxx) * mx)


def close(g, w):
    return abs(g - w) <= Decimal("1e-9") * max(abs(w), Decimal("1e-30"))


def main(path):
    rep = Report("logistic")
    with open(path) as fh:
        for lineno, line in enumerate(fh, 1):
            f = line.split()
            if not f:
                continue
            count = int(f[0])
            pts = []
            pos = 1
            for _ in range(count):
                pts.append((to_decimal(parse_record(f[pos:pos + 3])), to_decimal(parse_record(f[pos + 3:pos + 6]))))
                pos += 6
            status = int(f[pos])
            got = [to_decimal(parse_record(f[pos + 1 + 3 * i:pos + 4 + 3 * i])) for i in range(3)]
            lo = min(range(count), key=lambda i: pts[i][0])
            hi = max(range(count), key=lambda i: pts[i][0])
            rising = pts[hi][1] >= pts[lo][1]
            rows = []
            for i in range(count):
                j = i if i + 1 < count else i - 1
                (x1, y1), (x2, y2) = pts[j], pts[j + 1]
                rows.append((y1, ((y2 - y1) / (x2 - x1)) / y1))
            slope, intercept = line_fit(rows)
            L = round12(max(-intercept / slope, Decimal("0.05")))
            us = []
            for x, y in pts:
                u = L / y - 1 if rising else 1 - L / y
                if u > 0:
                    us.append((x, u.ln()))
            n = Decimal(len(us))
            mx = sum(p[0] for p in us) / n
            mu = sum(p[1] for p in us) / n
            b = round12(sum((p[0] - mx) * (p[1] - mu) for p in us) / sum((p[0] - mx) ** 2 for p in us))
            a = (mu - b * mx).exp()
            if not rising:
                a = -a
            ok = status == 0 and close(got[0], L) and close(got[1], a) and close(got[2], b)
            rep.check(ok, lineno, "got %s, want %s (status %d)" % (got, [L, a, b], status))
    return rep.finish()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
