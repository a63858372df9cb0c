"""Checks printed results of the distribution commands against mpmath at 50 digits.

Each line: COMMAND ARG1 [ARG2 [ARG3]] => RESULT, arguments in the command's own order.
A result must be within a relative 1E-10 of the exact value; cumulative values (and so the
inverse functions' probabilities) may instead be within an absolute 2E-12, as the engine forms
1 - x there. Prints mismatches and a summary; exit 1 on any failure.
"""
import sys
import mpmath as mp

mp.mp.dps = 50
M = mp.mpf


def normal_pdf(mu, s, x):
    return mp.npdf(x, mu, s)


def normal_cdf(mu, s, x):
    return mp.ncdf(x, mu, s)


def normal_icdf(mu, s, p):
    return mu + s * mp.sqrt(2) * mp.erfinv(2 * p - 1)


def binom_pdf(n, k, p):
    return mp.binomial(n, k) * p**k * (1 - p) ** (n - k)


def binom_cdf(n, p, k):
    return mp.fsum(binom_pdf(n, j, p) for j in range(0, int(k) + 1))


def chi_pdf(v, x):
    return x ** (v / 2 - 1) * mp.exp(-x / 2) / (2 ** (v / 2) * mp.gamma(v / 2))


def chi_cdf(v, x):
    return mp.gammainc(v / 2, 0, x / 2, regularized=True)


def f_pdf(a, b, x):
    return mp.sqrt((a * x) ** a * b**b / (a * x + b) ** (a + b)) / (x * mp.beta(a / 2, b / 2))


def f_cdf(a, b, x):
    return mp.betainc(a / 2, b / 2, 0, a * x / (a * x + b), regularized=True)


def pois_pdf(l, k):
    return l**k * mp.exp(-l) / mp.factorial(k)


def pois_cdf(l, k):
    return mp.fsum(pois_pdf(l, j) for j in range(0, int(k) + 1))


def t_pdf(v, x):
    return mp.gamma((v + 1) / 2) / (mp.sqrt(v * mp.pi) * mp.gamma(v / 2)) * (1 + x * x / v) ** (-(v + 1) / 2)


def t_cdf(v, x):
    z = v / (v + x * x)
    tail = mp.betainc(v / 2, M(1) / 2, 0, z, regularized=True) / 2
    return 1 - tail if x > 0 else tail


def inverse(cdf, p, lo, hi):
    # Bisection of the increasing cdf down to a narrow bracket, then the secant method inside it.
    while hi - lo > M("1e-8") * (1 + abs(lo)):
        mid = (lo + hi) / 2
        if cdf(mid) < p:
            lo = mid
        else:
            hi = mid
    return mp.findroot(lambda x: cdf(x) - p, (lo, hi), solver="secant", verify=False)


def normald_family(fn, a):
    if len(a) == 1:
        a = [M(0), M(1), a[0]]
    return fn(*a)


# (exact value, is cumulative)
EXACT = {
    "NORMALD": lambda a: (normald_family(normal_pdf, a), False),
    "NORMALD_CDF": lambda a: (normald_family(normal_cdf, a), True),
    "NORMALD_ICDF": lambda a: (normald_family(normal_icdf, a), True),
    "BINOMIAL": lambda a: (binom_pdf(*a), False),
    "BINOMIAL_CDF": lambda a: (binom_cdf(*a), True),
    "CHISQUARE": lambda a: (chi_pdf(*a), False),
    "CHISQUARE_CDF": lambda a: (chi_cdf(*a), True),
    "CHISQUARE_ICDF": lambda a: (inverse(lambda x: chi_cdf(a[0], x), a[1], M("1e-9"), 10 * a[0] + 100), True),
    "FISHER": lambda a: (f_pdf(*a), False),
    "FISHER_CDF": lambda a: (f_cdf(*a), True),
    "FISHER_ICDF": lambda a: (inverse(lambda x: f_cdf(a[0], a[1], x), a[2], M("1e-9"), M(1000)), True),
    "POISSON": lambda a: (pois_pdf(*a), False),
    "POISSON_CDF": lambda a: (pois_cdf(*a), True),
    "STUDENT": lambda a: (t_pdf(*a), False),
    "STUDENT_CDF": lambda a: (t_cdf(*a), True),
    "STUDENT_ICDF": lambda a: (inverse(lambda x: t_cdf(a[0], x), a[1], M(-1000), M(1000)), True),
}

total = bad = 0
for line in open(sys.argv[1], encoding="utf-8"):
    if "=>" not in line:
        continue
    left, got_text = line.rstrip("\n").split(" => ")
    f = left.split()
    cmd, args = f[0], [M(x) for x in f[1:]]
    total += 1
    want, cumulative = EXACT[cmd](args)
    t = got_text.replace("\u1d07", "E").replace("\u2212", "-")
    try:
        got = M(t)
    except Exception:
        bad += 1
        print("not a number:", line.strip(), "want", mp.nstr(want, 15))
        continue
    err = abs(got - want)
    ok = err <= abs(want) * M("1e-10") or (cumulative and err <= M("2e-12"))
    if not ok:
        bad += 1
        print("mismatch:", line.strip(), "want", mp.nstr(want, 15))
print("%d cases, %d failures" % (total, bad))
sys.exit(1 if bad else 0)
