#!/usr/bin/env python3
"""One-variable statistics of data with integer frequencies, as the app's results define them.

"gen SEED COUNT" prints COUNT cases "case|x1,x2,...|f1,f2,..." (2 to 60 twelve-digit values with
repeats and negatives, frequencies 0 to 5, at least two rows weighted).
"check FILE": FILE holds lines "case|XS|FS" each followed by "res|NAME|SIGN|DIGITS|EXP" for the
twelve results, where the packed result is SIGN × 0.DIGITS × 10^EXP (12 digits). Sums, counts and
order statistics must agree exactly with the 12-digit rounding (ROUND_HALF_EVEN) of the exact
value; sX, σX and serrX within one unit of the 12th digit, and so must a sum whose exact value
needs more than the engine's 15 working digits. Prints "ok" or the differences.
"""
import random
import statistics
import sys
from decimal import Decimal, ROUND_HALF_EVEN, getcontext

getcontext().prec = 60


def round12(d):
    d = Decimal(d)
    if d == 0:
        return Decimal(0)
    e = d.adjusted()
    q = Decimal(1).scaleb(e - 11)
    return d.quantize(q, rounding=ROUND_HALF_EVEN)


def twelve_digits(rng):
    mantissa = rng.randint(10**11, 10**12 - 1)
    exp = rng.randint(-4, 4)
    sign = -1 if rng.random() < 0.3 else 1
    return sign * Decimal(mantissa).scaleb(exp - 11)


def gen(seed, count):
    rng = random.Random(seed)
    for _ in range(count):
        n = rng.randint(2, 60)
        pool = [twelve_digits(rng) for _ in range(max(1, n // 2))]
        xs = [rng.choice(pool) for _ in range(n)]
        fs = [rng.randint(0, 5) for _ in range(n)]
        while sum(fs) < 2:
            fs[rng.randrange(n)] += 1
        print("case|" + ",".join(format(x, "f") for x in xs) + "|" + ",".join(str(f) for f in fs))


def wide(d):
    """1 when the exact value has more than 15 significant digits."""
    digits = Decimal(d).normalize().as_tuple().digits
    return 1 if len(digits) > 15 else 0


def median_of(values, lo, hi):
    m = hi - lo
    if m % 2:
        return values[lo + m // 2]
    return (values[lo + m // 2 - 1] + values[lo + m // 2]) / 2


def expected(xs, fs):
    expanded = sorted(x for x, f in zip(xs, fs) for _ in range(f))
    w = len(expanded)
    total = sum(Decimal(f) * x for x, f in zip(xs, fs))
    total2 = sum(Decimal(f) * x * x for x, f in zip(xs, fs))
    mean = total / w
    ss = sum(Decimal(f) * (x - mean) ** 2 for x, f in zip(xs, fs))
    sx = (ss / (w - 1)).sqrt()
    sigma = (ss / w).sqrt()
    serr = sx / Decimal(w).sqrt()
    m = w
    if m == 1:
        lower, upper = (0, 1), (0, 1)
    elif m % 2:
        lower, upper = (0, m // 2), (m // 2 + 1, m)
    else:
        lower, upper = (0, m // 2), (m // 2, m)
    # The library's own mean and deviations agree with the sums above.
    assert abs(Decimal(statistics.mean(expanded)) - mean) <= abs(mean) * Decimal("1e-40") + Decimal("1e-40")
    return {
        "MeanX": (mean, wide(total)), "sX": (sx, 1), "sigmaX": (sigma, 1), "serrX": (serr, 1),
        "SumX": (total, wide(total)), "SumX2": (total2, wide(total2)), "MinVal": (expanded[0], 0), "Q1": (median_of(expanded, *lower), 0),
        "MedVal": (median_of(expanded, 0, m), 0), "Q3": (median_of(expanded, *upper), 0),
        "MaxVal": (expanded[-1], 0), "NbItem": (Decimal(w), 0),
    }


def check(path):
    bad = []
    case = None
    with open(path) as f:
        for line in f:
            parts = line.rstrip("\n").split("|")
            if parts[0] == "case":
                xs = [Decimal(t) for t in parts[1].split(",")]
                fs = [int(t) for t in parts[2].split(",")]
                case = (parts[1], parts[2], expected(xs, fs))
            elif parts[0] == "res":
                name, sign, digits, exp = parts[1], int(parts[2]), parts[3], int(parts[4])
                got = sign * Decimal("0." + digits).scaleb(exp)
                want, tolerant = case[2][name]
                want = round12(want)
                ulp = Decimal(1).scaleb(want.adjusted() - 11) if want != 0 else Decimal(0)
                diff = abs(got - want)
                if (tolerant and diff > ulp) or (not tolerant and diff != 0):
                    bad.append(f"{name} of {case[0]} / {case[1]}: got {got}, want {want}")
    print("\n".join(bad[:20]) if bad else "ok")


if __name__ == "__main__":
    if sys.argv[1] == "gen":
        gen(int(sys.argv[2]), int(sys.argv[3]))
    else:
        check(sys.argv[2])
