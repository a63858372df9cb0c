"""Checks the polar angle operations against mpmath: each line is
'x: k e m  y: k e m  degrees modulus: k e m  argument: k e m' (BcdReal fields: kind, exponent of
the leading digit, mantissa in hex). Prints one line per failed case; exits 1 when any failed."""
import sys
import mpmath

mpmath.mp.dps = 40


def value(kind, exp, mant):
    kind, exp = int(kind), int(exp)
    if kind == 0:
        return None
    digits = "%016x" % int(mant, 16)
    v = mpmath.mpf(int(digits[1:])) * mpmath.mpf(10) ** (exp - 14)
    return -v if kind < 0 else v


def close(ours, truth):
    """Within one unit of the twelfth significant digit (the steps are rounded to 12 digits)."""
    if truth == 0:
        return ours == 0
    ulp = mpmath.mpf(10) ** (mpmath.floor(mpmath.log10(abs(truth))) - 11)
    return abs(ours - truth) <= ulp


def round12(v):
    if v == 0:
        return v
    e = int(mpmath.floor(mpmath.log10(abs(v))))
    q = v / mpmath.mpf(10) ** (e - 11)
    return mpmath.nint(q) * mpmath.mpf(10) ** (e - 11)


failed = 0
for line in open(sys.argv[1]):
    f = line.split()
    if not f:
        continue
    x, y = value(*f[0:3]), value(*f[3:6])
    degrees = f[6] == "1"
    modulus, argument = value(*f[7:10]), value(*f[10:13])
    true_mod = mpmath.sqrt(x * x + y * y)
    # The angle as the operation defines it: the arc tangent of the quotient rounded to 12 digits,
    # moved by the half turn of 3.14159265358979 (or 180) into the left half-plane.
    half = mpmath.mpf(180) if degrees else mpmath.mpf("3.14159265358979")
    if x == 0:
        true_arg = None if y == 0 else (half / 2 if y > 0 else -half / 2)
    else:
        ratio = round12(y / x)
        true_arg = mpmath.atan(ratio)
        if degrees:
            true_arg = true_arg * 180 / mpmath.pi
        if x < 0:
            true_arg += half if y >= 0 else -half
    ok = close(modulus, true_mod)
    if true_arg is None:
        ok = ok and argument is None
    else:
        ok = ok and argument is not None and close(argument, true_arg)
    if not ok:
        failed += 1
        print("FAIL", line.strip(), "want", true_mod, true_arg)
sys.exit(1 if failed else 0)
