"""Oracle for the square root, logarithms and exponentials against Python's decimal module.

Case lines (records as in bcd_common):
  fn x result status       fn = sqrt | ln | log | exp | expm1 | lnp1 | alog
The result is the command-level value (rounded to 12 digits). sqrt must be the correctly rounded
root (half to even) with status 0 exactly when the root has at most 15 digits. The others are
computed at 40 digits or more and rounded to 12; a result may differ from that only where the true
digits 13 to 15 lie within 3 units of a tie (digits 500), and then only by one unit. Every finite
result of the others has status 1, except the exact ones (alog of an integer, ln of 1, log of a
power of ten), which must have status 0.
"""
import sys
from decimal import Decimal, ROUND_FLOOR

sys.path.insert(0, __import__("os").path.dirname(__file__))
from bcd_common import parse_record, to_decimal, clamp_user, show, Report, wide_context

CTX12 = wide_context(12)
TIE_UNITS = 3


def true_value(fn, x):
    extra = max(0, -x.adjusted()) if x != 0 else 0
    if fn == "ln":
        return wide_context(40).ln(x)
    if fn == "log":
        return wide_context(40).log10(x)
    if fn == "exp":
        return wide_context(40).exp(x)
    if fn == "expm1":
        c = wide_context(45 + extra)
        return c.subtract(c.exp(x), 1)
    if fn == "lnp1":
        c = wide_context(60 + extra)
        return c.ln(c.add(1, x))
    if fn == "alog":
        return wide_context(40).power(Decimal(10), x)
    raise ValueError(fn)


def neighbours(v):
    """The correctly rounded 12-digit value, the other candidate, and whether v is near a tie."""
    if v == 0:
        return Decimal(0), Decimal(0), False
    q = v.copy_abs().scaleb(11 - v.adjusted())  # 12 digits before the point
    low = q.to_integral_value(rounding=ROUND_FLOOR)
    frac = q - low
    near = abs(frac - Decimal("0.5")) <= Decimal(TIE_UNITS) / 1000 + Decimal("0.001")
    nearest = CTX12.plus(v)
    lowv = low.scaleb(v.adjusted() - 11)
    highv = (low + 1).scaleb(v.adjusted() - 11)
    if v < 0:
        lowv, highv = -lowv, -highv
    other = highv if CTX12.plus(lowv) == nearest else lowv
    return nearest, CTX12.plus(other), near


def exact_case(fn, x, v):
    if fn == "alog":
        return x == x.to_integral_value()
    if fn == "ln":
        return x == 1
    if fn == "log":
        return v == v.to_integral_value() and wide_context(60).power(10, v) == x
    return False


def main(path):
    reps = {}
    near_ties = {}
    with open(path) as f:
        for lineno, line in enumerate(f, 1):
            p = line.split()
            if not p:
                continue
            fn = p[0]
            rep = reps.setdefault(fn, Report(fn))
            a = parse_record(p[1:4])
            got = parse_record(p[4:7])
            status = int(p[7])
            x = to_decimal(a)
            if fn == "sqrt":
                want = clamp_user(CTX12.sqrt(x))
                exact = wide_context(40).sqrt(x)
                is_exact = len(exact.normalize().as_tuple().digits) <= 15 and exact * exact == x
                rep.check(got == want and status == (0 if is_exact else 1), lineno,
                          "sqrt %s: got %s status %d, want %s status %d"
                          % (show(a), show(got), status, show(want), 0 if is_exact else 1))
                continue
            v = true_value(fn, x)
            nearest, other, near = neighbours(v)
            want = clamp_user(nearest)
            alt = clamp_user(other)
            want_status = 0 if exact_case(fn, x, v) else 1
            ok = status == want_status and (got == want or (near and got == alt))
            if ok and got != want:
                near_ties[fn] = near_ties.get(fn, 0) + 1
            rep.check(ok, lineno, "%s %s: got %s status %d, want %s status %d (true %s)"
                      % (fn, show(a), show(got), status, show(want), want_status, v))
    code = 0
    for fn, rep in sorted(reps.items()):
        code |= rep.finish()
        if fn in near_ties:
            print("%s: %d results one unit off within 3 units of a tie" % (fn, near_ties[fn]))
    return code


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
