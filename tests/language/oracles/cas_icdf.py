"""Checks the inverse binomial and Poisson distributions against mpmath at 50 digits.

Each line: binomial N P Q => K  or  poisson L P => K. K must be the least integer whose lower
tail reaches the probability. Prints mismatches and a summary; exit 1 on any failure.
"""
import sys
import mpmath as mp

mp.mp.dps = 50


def binom_icdf(n, p, q):
    total = mp.mpf(0)
    for k in range(int(n) + 1):
        total += mp.binomial(n, k) * p**k * (1 - p) ** (n - k)
        if total >= q * (1 - mp.mpf(10) ** -30):
            return k
    return int(n)


def poisson_icdf(lam, p):
    total = mp.mpf(0)
    k = 0
    while True:
        total += mp.exp(-lam) * lam**k / mp.factorial(k)
        if total >= p * (1 - mp.mpf(10) ** -30):
            return k
        k += 1


bad = 0
count = 0
for line in open(sys.argv[1]):
    line = line.strip()
    if not line:
        continue
    left, got = line.split("=>")
    parts = left.split()
    args = [mp.mpf(a) for a in parts[1:]]
    want = binom_icdf(*args) if parts[0] == "binomial" else poisson_icdf(*args)
    count += 1
    if int(got.strip()) != want:
        bad += 1
        print("mismatch:", line, "want", want)
print("%d cases, %d mismatches" % (count, bad))
sys.exit(1 if bad else 0)
