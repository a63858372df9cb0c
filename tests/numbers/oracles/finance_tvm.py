"""Time value of money: every solved unknown must satisfy
    PV*(1+r)^N + PMT*(1 + r*BEG)*((1+r)^N - 1)/r + FV = 0      (middle term PMT*N for r = 0)
to 1e-9 of the largest of its three terms, with r the rate per payment period:
    r = I/100/P                        when P/YR = C/YR
    r = (1 + I/100/C)^(C/P) - 1        otherwise.
Case line: label N I%YR PV PMT FV P/YR C/YR BEG (decimal texts), worked at 30 digits.
"""
import sys
from decimal import Decimal, getcontext

getcontext().prec = 30
TOLERANCE = Decimal("1e-9")


def periodic(i, p, c):
    i = i / 100
    if i == 0:
        return Decimal(0)
    if p == c:
        return i / p
    return ((1 + i / c).ln() * c / p).exp() - 1


def residual(n, i, pv, pmt, fv, p, c, beg):
    r = periodic(i, p, c)
    if r == 0:
        growth, annuity = Decimal(1), n
    else:
        growth = ((1 + r).ln() * n).exp()
        annuity = (growth - 1) / r
    terms = [pv * growth, pmt * (1 + r * beg) * annuity, fv]
    return sum(terms), max(abs(t) for t in terms)


def main():
    bad = 0
    count = 0
    worst = Decimal(0)
    with open(sys.argv[1]) as f:
        for line in f:
            fields = line.split()
            if not fields:
                continue
            label = fields[0]
            n, i, pv, pmt, fv, p, c, beg = (Decimal(x) for x in fields[1:9])
            count += 1
            res, scale = residual(n, i, pv, pmt, fv, p, c, beg)
            rel = abs(res) / scale if scale else abs(res)
            worst = max(worst, rel)
            if rel > TOLERANCE:
                bad += 1
                if bad <= 20:
                    print("FAIL %s: relative residual %.3E: %s" % (label, rel, line.strip()))
    print("finance_tvm: %d cases, %d bad, worst relative residual %.3E" % (count, bad, worst))
    return 1 if bad or count == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
