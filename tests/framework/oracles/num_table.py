"""Rows of a numeric table as the calculator shows them, from decimal arithmetic.

Input lines: "rows START STEP N" then the columns to tabulate ("x", "square", "reciprocal"). Each
value is rounded to 12 significant digits (ties to even) and written in the Home Standard format:
no exponent while it fits, no trailing zeros, a leading 0 before the mark, "-" for negatives. A
failed evaluation (1/0) is U+21AF. Output: one line per row, the cells joined by "|".
"""
import sys
from decimal import Decimal, getcontext, ROUND_HALF_EVEN, DivisionByZero, InvalidOperation

getcontext().prec = 60
getcontext().traps[DivisionByZero] = True
getcontext().traps[InvalidOperation] = True


def round12(x):
    if x == 0:
        return Decimal(0)
    exp = x.adjusted() - 11
    return x.quantize(Decimal(1).scaleb(exp), rounding=ROUND_HALF_EVEN)


def standard(x):
    x = round12(x)
    if x == 0:
        return "0"
    t = format(x.normalize(), "f")
    if "." in t:
        t = t.rstrip("0").rstrip(".")
    return t


def cell(kind, x):
    try:
        if kind == "x":
            return standard(x)
        if kind == "square":
            return standard(x * x)
        if kind == "reciprocal":
            return standard(Decimal(1) / x)
    except (DivisionByZero, InvalidOperation):
        return "\u21af"
    raise ValueError(kind)


def main():
    out = []
    for line in open(sys.argv[1], encoding="utf-8"):
        f = line.split()
        if not f:
            continue
        start, step, n = Decimal(f[1]), Decimal(f[2]), int(f[3])
        kinds = f[4:]
        for i in range(n):
            x = round12(start + step * i)
            out.append("|".join(cell(k, x) for k in kinds))
    sys.stdout.write("\n".join(out) + "\n")


main()
