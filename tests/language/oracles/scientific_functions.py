"""Checks printed results of the scientific functions against mpmath at 50 digits.

Each line: FUNCTION MODE ARGUMENT [SECOND] => RESULT   (MODE 0 radians, 1 degrees)
The result must equal the value rounded to 12 significant digits or be one unit off in the 12th
digit; at least 99 % must be equal. Prints mismatches and a summary; exit 1 on failure.
"""
import sys
from decimal import Decimal
import mpmath as mp

mp.mp.dps = 50

ANGLE_IN = {"SIN": mp.sin, "COS": mp.cos, "TAN": mp.tan, "COT": mp.cot}
ANGLE_OUT = {"ASIN": mp.asin, "ACOS": mp.acos, "ATAN": mp.atan, "ACOT": mp.acot}
PLAIN = {
    "SINH": mp.sinh, "COSH": mp.cosh, "TANH": mp.tanh, "ASINH": mp.asinh, "ACOSH": mp.acosh,
    "ATANH": mp.atanh, "EXP": mp.exp, "ALOG": lambda x: mp.power(10, x), "EXPM1": mp.expm1,
    "LN": mp.log, "LOG": mp.log10, "LNP1": mp.log1p, "SQRT": mp.sqrt,
}


def exact(fn, mode, args):
    x = mp.mpf(args[0])
    if fn in ANGLE_IN:
        return ANGLE_IN[fn](mp.radians(x) if mode == 1 else x)
    if fn in ANGLE_OUT:
        r = ANGLE_OUT[fn](x)
        return mp.degrees(r) if mode == 1 else r
    if fn == "NTHROOT":
        return mp.root(mp.mpf(args[1]), int(args[0]))
    return PLAIN[fn](x)


def round12(v):
    d = Decimal(mp.nstr(v, 40, strip_zeros=False))
    if d == 0:
        return d, Decimal(0)
    e = d.adjusted()
    q = Decimal(1).scaleb(e - 11)
    return d.quantize(q), q


total = exact_count = bad = 0
per = {}
for line in open(sys.argv[1], encoding="utf-8"):
    if "=>" not in line:
        continue
    left, got_text = line.rstrip("\n").split(" => ")
    f = left.split()
    fn, mode, args = f[0], int(f[1]), f[2:]
    total += 1
    want, ulp = round12(exact(fn, mode, args))
    t = got_text.replace("\u1d07", "E").replace("\u2212", "-")
    try:
        got = Decimal(t)
    except Exception:
        bad += 1
        print("not a number:", line.strip(), "want", want)
        continue
    s = per.setdefault((fn, mode), [0, 0, 0])
    s[0] += 1
    if got == want:
        exact_count += 1
        s[1] += 1
    elif abs(got - want) <= ulp or (got != 0 and abs(got - want) <= Decimal(1).scaleb(got.adjusted() - 11)):
        s[2] += 1
    else:
        bad += 1
        if bad <= 40:
            print("off:", line.strip(), "want", want)
for (fn, mode), (n, eq, one) in sorted(per.items()):
    print("%-8s mode %d: %5d cases, %5d equal, %4d one unit off" % (fn, mode, n, eq, one))
share = exact_count / total if total else 0
print("total %d, equal %d (%.2f %%), beyond one unit %d" % (total, exact_count, 100 * share, bad))
sys.exit(0 if bad == 0 and share >= 0.99 else 1)
