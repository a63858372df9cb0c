"""Oracle for rounding a 15-digit record to 12 digits.

Case line: "round kin ein min sticky kout eout mout status". The input's value, raised by less than
half a unit of its last digit when sticky is 1 (digits below it were lost), is rounded with
decimal's quantize (half to even) to 12 significant digits; then the user range is applied.
The status must be 1 when the magnitude went up, else the sticky input.
"""
import sys
from decimal import Decimal, ROUND_HALF_EVEN

sys.path.insert(0, __import__("os").path.dirname(__file__))
from bcd_common import parse_record, to_decimal, clamp_user, show, Report, wide_context


def expected(rec, sticky):
    kind, exp, m = rec
    ctx = wide_context(40)
    v = abs(to_decimal(rec))
    if sticky:
        v = ctx.add(v, Decimal(1).scaleb(exp - 14 - 3))  # a thousandth of the last digit
    quantum = Decimal(1).scaleb(exp - 11)  # unit of the 12th digit
    r = v.quantize(quantum, rounding=ROUND_HALF_EVEN, context=ctx)
    # A carry to 10.0000000000 is 1.00000000000 one exponent higher: quantize keeps the value.
    status = 1 if r > abs(to_decimal(rec)) else sticky
    if kind < 0:
        r = -r
    return clamp_user(r), status


def main(path):
    rep = Report("round")
    with open(path) as f:
        for lineno, line in enumerate(f, 1):
            p = line.split()
            if not p or p[0] != "round":
                continue
            rec = parse_record(p[1:4])
            sticky = int(p[4])
            got = parse_record(p[5:8])
            got_status = int(p[8])
            want, want_status = expected(rec, sticky)
            ok = got == want and got_status == want_status
            rep.check(ok, lineno, "%s sticky %d: got %s status %d, want %s status %d"
                      % (show(rec), sticky, show(got), got_status, show(want), want_status))
    return rep.finish()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
