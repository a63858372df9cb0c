"""Checks numeric integrals and roots printed by the language against mpmath at 50 digits.

Each line: INT a b EXPR => RESULT (the integral of EXPR in x from a to b) or
ROOT EXPR GUESS => RESULT (a root of EXPR in x), EXPR written for Python with mpmath names.
An integral must be within a relative 1E-9 of the exact value (the command's tolerance is
1E-10); a root must be within 1E-11 relative of the root mpmath finds from the same guess.
Prints mismatches and a summary; exit 1 on any failure.
"""
import sys
import mpmath as mp

mp.mp.dps = 50
names = {k: getattr(mp, k) for k in ("sin", "cos", "exp", "log", "sqrt", "atan", "pi", "e")}

total = bad = 0
for line in open(sys.argv[1], encoding="utf-8"):
    if "=>" not in line:
        continue
    left, got_text = line.rstrip("\n").split(" => ")
    f = left.split(" ", 3)
    total += 1
    if f[0] == "INT":
        a, b, expr = mp.mpf(f[1]), mp.mpf(f[2]), f[3]
        want = mp.quad(lambda x: eval(expr, names, {"x": x}), [a, b])
        tol = mp.mpf("1e-9")
    else:
        expr, guess = left.split(" ")[1], mp.mpf(left.split(" ")[2])
        want = mp.findroot(lambda x: eval(expr, names, {"x": x}), guess)
        tol = mp.mpf("1e-11")
    t = got_text.replace("\u1d07", "E").replace("\u2212", "-")
    try:
        got = mp.mpf(t)
    except Exception:
        bad += 1
        print("not a number:", line.strip(), "want", mp.nstr(want, 15))
        continue
    if abs(got - want) > tol * max(abs(want), mp.mpf("1e-3")):
        bad += 1
        print("mismatch:", line.strip(), "want", mp.nstr(want, 15))
print("%d cases, %d failures" % (total, bad))
sys.exit(1 if bad else 0)
