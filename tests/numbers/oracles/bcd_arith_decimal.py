"""Oracle for the rounded operations against Python's decimal module.

Case lines (records as in bcd_common):
  mul|div|add|sub  a b result status   result = the operation rounded to 12 digits, half to even,
                                       then the user range (9.99999999999E499 clamp, flush to +0)
  divmod a b q r status                floor division, exact: a = q*b + r, r with b's sign, |r| < |b|
  cmp a b less lessEqual greater greaterEqual notEqual sameValue
The status of the rounded operations is not decimal's: it is only checked to be 0 or 1.
"""
import sys
from decimal import Decimal

sys.path.insert(0, __import__("os").path.dirname(__file__))
from bcd_common import parse_record, to_decimal, from_decimal, clamp_user, show, Report, wide_context

CTX12 = wide_context(12)
EXACT = wide_context(200)


def rounded(op, x, y):
    if op == "mul":
        return clamp_user(CTX12.multiply(x, y))
    if op == "div":
        return clamp_user(CTX12.divide(x, y))
    if op == "add":
        return clamp_user(CTX12.add(x, y))
    return clamp_user(CTX12.subtract(x, y))


def main(path):
    reps = {}
    with open(path) as f:
        for lineno, line in enumerate(f, 1):
            p = line.split()
            if not p:
                continue
            op = p[0]
            rep = reps.setdefault(op, Report(op))
            a = parse_record(p[1:4])
            b = parse_record(p[4:7])
            x, y = to_decimal(a), to_decimal(b)
            if op in ("mul", "div", "add", "sub"):
                got = parse_record(p[7:10])
                status = int(p[10])
                want = rounded(op, x, y)
                rep.check(got == want and status in (0, 1), lineno,
                          "%s %s %s: got %s status %d, want %s" % (op, show(a), show(b), show(got), status, show(want)))
            elif op == "divmod":
                q = parse_record(p[7:10])
                r = parse_record(p[10:13])
                status = int(p[13])
                wq = EXACT.divide_int(x, y)
                if EXACT.multiply(wq, y) != x and (x < 0) != (y < 0):
                    wq = EXACT.subtract(wq, 1)
                wr = EXACT.subtract(x, EXACT.multiply(wq, y))
                want_q, want_r = from_decimal(EXACT.plus(wq)), from_decimal(EXACT.plus(wr))
                rep.check(q == want_q and r == want_r and status == 0, lineno,
                          "divmod %s %s: got %s %s status %d, want %s %s"
                          % (show(a), show(b), show(q), show(r), status, show(want_q), show(want_r)))
            elif op == "cmp":
                got = [int(v) for v in p[7:13]]
                want = [int(x < y), int(x <= y), int(x > y), int(x >= y), int(x != y), int(x == y)]
                rep.check(got == want, lineno, "cmp %s %s: got %s, want %s" % (show(a), show(b), got, want))
            else:
                rep.check(False, lineno, "unknown case " + op)
    if not reps:
        print("no cases read")
        return 1
    return max(rep.finish() for rep in reps.values())


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
