"""Amortization schedule rounded to cents, emulated payment by payment.

The payment is rounded once to the given decimal places (half away from zero). The balance b starts
at PV; for each payment, except the first when payments are at the beginning of the period,
b = round(b*(1 + r)); then b = round(b + payment). Row p: principal = b_p - b_(p-1), interest =
payment - principal. r as in finance_tvm.py.

Case lines: "loan N I%YR PV PMT P/YR C/YR BEG DIGITS" starts a schedule; then
"row p before after interest principal" for each row the calculator produced.
"""
import sys
from decimal import Decimal, getcontext, ROUND_HALF_UP

getcontext().prec = 30


def periodic(i, p, c):
    i = i / 100
    if i == 0:
        return Decimal(0)
    if p == c:
        return i / p
    return ((1 + i / c).ln() * c / p).exp() - 1


def schedule(n, i, pv, pmt, p, c, beg, digits):
    r = periodic(i, p, c)
    quantum = Decimal(1).scaleb(-digits)
    rnd = lambda x: x.quantize(quantum, rounding=ROUND_HALF_UP)
    pay = rnd(pmt)
    b = pv
    rows = {}
    for k in range(1, int(n) + 1):
        before = b
        if not (k == 1 and beg):
            b = rnd(b * (1 + r))
        b = rnd(b + pay)
        principal = b - before
        rows[k] = (before, b, pay - principal, principal)
    return rows


def main():
    bad = 0
    rows_checked = 0
    expected = None
    with open(sys.argv[1]) as f:
        for line in f:
            fields = line.split()
            if not fields:
                continue
            if fields[0] == "loan":
                n, i, pv, pmt, p, c = (Decimal(x) for x in fields[1:7])
                beg = fields[7] != "0"
                digits = int(fields[8])
                expected = schedule(n, i, pv, pmt, p, c, beg, digits)
                label = line.strip()
                continue
            k = int(fields[1])
            got = tuple(Decimal(x) for x in fields[2:6])
            want = expected.get(k)
            rows_checked += 1
            if want is None or any(a != b for a, b in zip(got, want)):
                bad += 1
                if bad <= 20:
                    print("FAIL %s row %d: got %s want %s" % (label, k, got, want))
    print("finance_amort: %d rows, %d bad" % (rows_checked, bad))
    return 1 if bad or rows_checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
