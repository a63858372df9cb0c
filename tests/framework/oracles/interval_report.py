"""The report's pages against exact arithmetic: each line is 'page name value sign exponent
significand'. The value must be the expected record, and the record the exact bound: constants
rounded in their direction from mpmath (60 digits), results of the page's operations rounded from
exact fractions."""
import math
import sys
from fractions import Fraction as F

import mpmath

mpmath.mp.dps = 60


def rd(x):
    d = float(x)
    if F(d) > x:
        d = math.nextafter(d, -math.inf)
    return d


def ru(x):
    return -rd(-x)


def exact(m):
    return F(mpmath.nstr(m, 60, min_fixed=-100, max_fixed=100))


pi = mpmath.pi
third = (rd(F(1, 3)), ru(F(1, 3)))
sevenths = (rd(F(3, 7)), ru(F(3, 7)))
EXPECTED = {
    'N_Infinity': math.inf, 'N_NegInfinity': -math.inf, 'N_Max': sys.float_info.max, 'N_NegMax': -sys.float_info.max,
    'N_2_32': 2.0 ** 32, 'N_2_64': 2.0 ** 64, 'N_Pi': rd(exact(pi)), 'N_p5_Pi': rd(exact(pi / 2)),
    'N_2_Pi': rd(exact(2 * pi)), 'N_1p5_Pi': float(exact(3 * pi / 2)), 'N_2p5_Pi': float(exact(5 * pi / 2)),
    'N_3p5_Pi': float(exact(7 * pi / 2)), 'NI_180_dPi_lower': rd(exact(180 / pi)), 'NI_180_dPi_upper': ru(exact(180 / pi)),
    'NI_Pi_d180_lower': rd(exact(pi / 180)), 'NI_Pi_d180_upper': ru(exact(pi / 180)),
    'NI_Pi_lower': rd(exact(pi)), 'NI_Pi_upper': ru(exact(pi)), 'NI_p5_Pi_lower': rd(exact(pi / 2)),
    'NI_p5_Pi_upper': ru(exact(pi / 2)), 'NI_2_Pi_lower': rd(exact(2 * pi)), 'NI_2_Pi_upper': ru(exact(2 * pi)),
    'r_div13_lower': third[0], 'r_div13_upper': third[1], 'i_div13_lower': third[0], 'i_div13_upper': third[1],
    'i_div13pp5_lower': rd(F(third[0]) + F(1, 2)), 'i_div13pp5_upper': ru(F(third[1]) + F(1, 2)),
    'i_div13p1_lower': rd(F(third[0]) + 1), 'i_div13p1_upper': ru(F(third[1]) + 1),
    'i_div13s1_lower': rd(F(third[0]) - 1), 'i_div13s1_upper': ru(F(third[1]) - 1),
    'i_div13x3_lower': rd(F(third[0]) * 3), 'i_div13x3_upper': ru(F(third[1]) * 3),
    'i_div13p3_lower': rd(F(third[0]) + 3), 'i_div13p3_upper': ru(F(third[1]) + 3),
    'i_div37_lower': sevenths[0], 'i_div37_upper': sevenths[1],
    'i_div37x5_lower': rd(F(sevenths[0]) * 5), 'i_div37x5_upper': ru(F(sevenths[1]) * 5),
}


def record(v):
    if math.isinf(v):
        return ('+' if v > 0 else '-', -2 ** 31, 2 ** 63)
    m, e = math.frexp(abs(v))
    return ('+' if v >= 0 else '-', e - 1, int(m * 2 ** 53))


bad = n = 0
for line in open(sys.argv[1]):
    page, name, value, sign, exponent, significand = line.split()
    n += 1
    want = EXPECTED[name]
    got = float.fromhex(value)
    rec = (sign, int(exponent), int(significand, 16))
    if got != want or rec != record(want):
        bad += 1
        print('mismatch', line.strip(), 'want', want.hex() if not math.isinf(want) else want, record(want))
assert third == (float.fromhex('0x1.5555555555555p-2'), float.fromhex('0x1.5555555555556p-2'))
# The sums and the product by 3 enclose their exact results by the two adjacent doubles.
for lo_name, exact_value in [('i_div13pp5', F(1, 3) + F(1, 2)), ('i_div13p1', F(4, 3)), ('i_div13s1', F(-2, 3)),
                             ('i_div13p3', F(10, 3)), ('i_div13x3', F(1))]:
    lo, hi = EXPECTED[lo_name + '_lower'], EXPECTED[lo_name + '_upper']
    if not (F(lo) < exact_value < F(hi) and math.nextafter(lo, math.inf) in (hi, float(exact_value))):
        bad += 1
        print('not adjacent', lo_name)
print('ok' if bad == 0 else 'bad', n)
