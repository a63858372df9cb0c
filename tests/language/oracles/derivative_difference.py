"""Checks derivative trees against a central difference of the original expression.

Each line: angle mode (0 radians, 1 degrees, 2 gradians); the source text; the original and the
derivative written as mpmath expressions of X; the point. The calculator's circular functions take
and give angles in the mode's unit; the difference is taken in mpmath at high precision.
"""
import sys
from mpmath import mp, mpf

mp.dps = 50


def functions(mode):
    unit = [mpf(1), mp.pi / 180, mp.pi / 200][mode]
    return {
        "mpf": mpf, "sqrt": mp.sqrt,
        "SIN": lambda x: mp.sin(x * unit), "COS": lambda x: mp.cos(x * unit),
        "TAN": lambda x: mp.tan(x * unit), "SEC": lambda x: 1 / mp.cos(x * unit),
        "CSC": lambda x: 1 / mp.sin(x * unit), "COT": lambda x: 1 / mp.tan(x * unit),
        "ASIN": lambda x: mp.asin(x) / unit, "ACOS": lambda x: mp.acos(x) / unit,
        "ATAN": lambda x: mp.atan(x) / unit, "ACOT": lambda x: mp.atan(1 / x) / unit,
        "ASEC": lambda x: mp.acos(1 / x) / unit, "ACSC": lambda x: mp.asin(1 / x) / unit,
        "SINH": mp.sinh, "COSH": mp.cosh, "TANH": mp.tanh,
        "ASINH": mp.asinh, "ACOSH": mp.acosh, "ATANH": mp.atanh,
        "EXP": mp.exp, "ALOG": lambda x: mpf(10) ** x, "LN": mp.log,
        "LOG": lambda x, b=None: mp.log10(x) if b is None else mp.log(x) / mp.log(b),
        "ABS": abs, "SIGN": mp.sign, "π": mp.pi,
    }


def main():
    checked = 0
    failures = 0
    h = mpf("1e-20")
    with open(sys.argv[1], encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            mode, text, original, derivative, point = line.split(";")
            env = functions(int(mode))
            x = mpf(point)
            f_at = lambda t: eval(original, dict(env, X=t))
            expected = (f_at(x + h) - f_at(x - h)) / (2 * h)
            got = eval(derivative, dict(env, X=x))
            scale = max(abs(expected), mpf("1e-12"))
            if abs(got - expected) > mpf("1e-9") * scale:
                failures += 1
                print(f"FAIL mode {mode} d/dX {text} at {point}: tree {derivative} gives "
                      f"{mp.nstr(got, 15)}, difference {mp.nstr(expected, 15)}")
            checked += 1
    print(f"checked {checked}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
