#!/usr/bin/env python3
"""Checks the CAS's measures of seeded figures against the formulas of plane geometry.

Each case line: 'figure xa ya xb yb xc yc' (rationals p/q), then lines 'measure NAME TEXT' with the
CAS printout of that measure. Measures that are rational must be printed exactly and equal the
fraction; the others must agree within 1e-12 relative when their printout is evaluated. A name
ending in "_shown" is a measure as a view shows it, rounded to its digits: any printout within
1e-9 relative."""
import re
import sys
from fractions import Fraction

import mpmath as mp

mp.mp.dps = 50
EXACT = {"center_x", "center_y", "area", "slope", "mid_x", "mid_y", "inter_x", "inter_y"}


def real(f):
    return mp.mpf(f.numerator) / f.denominator


def measures(xa, ya, xb, yb, xc, yc):
    def dist(px, py, qx, qy):
        return mp.sqrt(real(px - qx) ** 2 + real(py - qy) ** 2)

    d = (xb - xa) * (yc - ya) - (yb - ya) * (xc - xa)
    # Circumcentre from the perpendicular bisectors (exact).
    sa, sb, sc = xa * xa + ya * ya, xb * xb + yb * yb, xc * xc + yc * yc
    den = 2 * (xa * (yb - yc) + xb * (yc - ya) + xc * (ya - yb))
    ux = (sa * (yb - yc) + sb * (yc - ya) + sc * (ya - yb)) / den
    uy = (sa * (xc - xb) + sb * (xa - xc) + sc * (xb - xa)) / den
    a, b, c = dist(xb, yb, xc, yc), dist(xc, yc, xa, ya), dist(xa, ya, xb, yb)
    area = abs(d) / 2
    # The perpendicular bisector of AB met with the line AC: points P with (P - M).(B - A) = 0.
    mx, my = (xa + xb) / 2, (ya + yb) / 2
    ex, ey = xb - xa, yb - ya
    t = ((mx - xa) * ex + (my - ya) * ey) / ((xc - xa) * ex + (yc - ya) * ey)
    return {
        "distance": c,
        "center_x": ux,
        "center_y": uy,
        "radius": dist(ux, uy, xa, ya),
        "area": area,
        "slope": -(xb - xa) / (yb - ya),
        "inradius": 2 * real(area) / (a + b + c),
        "incenter_x": (a * real(xa) + b * real(xb) + c * real(xc)) / (a + b + c),
        "mid_x": mx,
        "mid_y": my,
        "inter_x": xa + t * (xc - xa),
        "inter_y": ya + t * (yc - ya),
    }


def evaluate(text):
    # The calculator's display forms of the operators.
    expr = text.replace("\u2212", "-").replace("\u00d7", "*").replace("^", "**")
    expr = re.sub(r"\u221a(\d+)", r"sqrt(\1)", expr).replace("\u221a", "sqrt")
    expr = re.sub(r"(\d+(\.\d*)?(e-?\d+)?)", r"mp.mpf('\1')", expr)
    try:
        return mp.mpf(eval(expr, {"mp": mp, "sqrt": mp.sqrt}))
    except SyntaxError:
        raise SystemExit(f"cannot read {text!r}")


def main():
    failures = 0
    checked = 0
    expected = None
    for line in open(sys.argv[1], encoding="utf-8"):
        parts = line.split(maxsplit=2)
        if not parts:
            continue
        if parts[0] == "figure":
            expected = measures(*[Fraction(v) for v in line.split()[1:]])
            continue
        name, text = parts[1], parts[2].strip()
        shown = name.endswith("_shown")
        name = name.removesuffix("_shown")
        want = expected[name]
        checked += 1
        if shown:
            got, target = evaluate(text), real(want) if isinstance(want, Fraction) else want
            if abs(got - target) > mp.mpf("1e-9") * abs(target):
                print(f"{name}: {text} = {got}, expected {want}")
                failures += 1
            continue
        if name in EXACT:
            plain = text.replace("\u2212", "-")
            if not re.fullmatch(r"-?\d+(/\d+)?", plain) or Fraction(plain) != want:
                print(f"{name}: {text} is not exactly {want}")
                failures += 1
            continue
        got = abs(evaluate(text)) if name == "inradius" else evaluate(text)
        if abs(got - want) > mp.mpf("1e-12") * abs(want):
            print(f"{name}: {text} = {got}, expected {want}")
            failures += 1
    print(f"{checked} measures, {failures} failures")
    return 1 if failures or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
