"""Oracle for the matrix arithmetic: exact products and determinants from fractions, inverses
checked by A·A^-1 = I in exact arithmetic, complex results against mpmath.

Case lines (records are "kind exponent mantissa-hex" as in bcd_common):
  prod R K C  <R*K ints> <K*C ints>  <R*C records>
  sq N <N*N ints> det <record> <status> inv <status> [<N*N records> when status is 0]
  cprod R K C <R*K int pairs> <K*C int pairs> <R*C record pairs>
  csq N <N*N int pairs> det <record pair> <status> inv <status> [<N*N record pairs>]
A pair is real then imaginary. Prints one summary line; exit status 1 on any failure.
"""
import sys
from fractions import Fraction

import mpmath

from bcd_common import parse_record, to_decimal

DET_RELATIVE = Fraction(1, 10**9)
IDENTITY_ABSOLUTE = Fraction(1, 10**8)
COMPLEX_RELATIVE = mpmath.mpf("1e-9")


def exact(rec):
    return Fraction(to_decimal(rec))


def take(fields, pos, count):
    return fields[pos:pos + count], pos + count


def records(fields, pos, count):
    out = []
    for _ in range(count):
        out.append(parse_record(fields[pos:pos + 3]))
        pos += 3
    return out, pos


def det_fraction(rows):
    """Exact determinant by Gaussian elimination over the rationals."""
    a = [[Fraction(x) for x in row] for row in rows]
    n = len(a)
    det = Fraction(1)
    for i in range(n):
        p = next((r for r in range(i, n) if a[r][i] != 0), None)
        if p is None:
            return Fraction(0)
        if p != i:
            a[i], a[p] = a[p], a[i]
            det = -det
        det *= a[i][i]
        for r in range(i + 1, n):
            f = a[r][i] / a[i][i]
            if f:
                for c in range(i, n):
                    a[r][c] -= f * a[i][c]
    return det


def gauss_det(rows):
    """Exact determinant of a matrix of Gaussian rationals, each a (real, imaginary) Fraction pair."""
    a = [[(Fraction(x.real), Fraction(x.imag)) for x in row] for row in rows]
    n = len(a)

    def mul(x, y):
        return (x[0] * y[0] - x[1] * y[1], x[0] * y[1] + x[1] * y[0])

    def div(x, y):
        d = y[0] * y[0] + y[1] * y[1]
        return ((x[0] * y[0] + x[1] * y[1]) / d, (x[1] * y[0] - x[0] * y[1]) / d)

    det = (Fraction(1), Fraction(0))
    for i in range(n):
        p = next((r for r in range(i, n) if a[r][i] != (0, 0)), None)
        if p is None:
            return (Fraction(0), Fraction(0))
        if p != i:
            a[i], a[p] = a[p], a[i]
            det = (-det[0], -det[1])
        det = mul(det, a[i][i])
        for r in range(i + 1, n):
            f = div(a[r][i], a[i][i])
            for c in range(i, n):
                t = mul(f, a[i][c])
                a[r][c] = (a[r][c][0] - t[0], a[r][c][1] - t[1])
    return det


def matmul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(len(b))) for j in range(len(b[0]))] for i in range(len(a))]


def grid(values, rows, columns):
    return [values[r * columns:(r + 1) * columns] for r in range(rows)]


def is_zero(rec):
    return rec[2] == 0


class Checker:
    def __init__(self):
        self.failures = []
        self.counts = {"prod": 0, "sq": 0, "singular": 0, "cprod": 0, "csq": 0, "csingular": 0}

    def fail(self, line_no, text):
        if len(self.failures) < 20:
            self.failures.append("line %d: %s" % (line_no, text))
        else:
            self.failures.append(None)

    def prod(self, no, f):
        rows, inner, columns = int(f[1]), int(f[2]), int(f[3])
        pos = 4
        a, pos = take(f, pos, rows * inner)
        b, pos = take(f, pos, inner * columns)
        got, pos = records(f, pos, rows * columns)
        want = matmul(grid([int(x) for x in a], rows, inner), grid([int(x) for x in b], inner, columns))
        for i in range(rows):
            for j in range(columns):
                if exact(got[i * columns + j]) != want[i][j]:
                    self.fail(no, "product (%d,%d) = %s, want %s" % (i, j, exact(got[i * columns + j]), want[i][j]))
        self.counts["prod"] += 1

    def sq(self, no, f):
        n = int(f[1])
        a, pos = take(f, 2, n * n)
        a = grid([int(x) for x in a], n, n)
        assert f[pos] == "det"
        det_rec = parse_record(f[pos + 1:pos + 4])
        det_status = int(f[pos + 4])
        assert f[pos + 5] == "inv"
        inv_status = int(f[pos + 6])
        pos += 7
        want = det_fraction(a)
        self.counts["sq"] += 1
        if det_status != 0:
            self.fail(no, "DET status %d" % det_status)
        if want == 0:
            self.counts["singular"] += 1
            if not is_zero(det_rec):
                self.fail(no, "singular, DET %s" % exact(det_rec))
            if inv_status != 4:
                self.fail(no, "singular, inverse status %d" % inv_status)
            return
        got = exact(det_rec)
        if abs(got - want) > DET_RELATIVE * abs(want):
            self.fail(no, "DET %s, want %s" % (got, want))
        if inv_status != 0:
            self.fail(no, "inverse status %d, DET %s" % (inv_status, want))
            return
        inv, pos = records(f, pos, n * n)
        product = matmul([[Fraction(x) for x in row] for row in a], grid([exact(r) for r in inv], n, n))
        worst = max(abs(product[i][j] - (1 if i == j else 0)) for i in range(n) for j in range(n))
        if worst > IDENTITY_ABSOLUTE:
            self.fail(no, "A·A^-1 off I by %s" % float(worst))

    def complex_values(self, fields, pos, count):
        out = []
        for _ in range(count):
            out.append(complex(int(fields[pos]), int(fields[pos + 1])))
            pos += 2
        return out, pos

    def complex_records(self, fields, pos, count):
        out = []
        for _ in range(count):
            re = parse_record(fields[pos:pos + 3])
            im = parse_record(fields[pos + 3:pos + 6])
            out.append(mpmath.mpc(mpmath.mpf(str(to_decimal(re))), mpmath.mpf(str(to_decimal(im)))))
            pos += 6
        return out, pos

    def cprod(self, no, f):
        rows, inner, columns = int(f[1]), int(f[2]), int(f[3])
        a, pos = self.complex_values(f, 4, rows * inner)
        b, pos = self.complex_values(f, pos, inner * columns)
        got, pos = self.complex_records(f, pos, rows * columns)
        # Gaussian integers: the products are exact.
        want = matmul(grid(a, rows, inner), grid(b, inner, columns))
        for i in range(rows):
            for j in range(columns):
                g = got[i * columns + j]
                w = want[i][j]
                if g.real != w.real or g.imag != w.imag:
                    self.fail(no, "complex product (%d,%d) = %s, want %s" % (i, j, g, w))
        self.counts["cprod"] += 1

    def csq(self, no, f):
        n = int(f[1])
        a, pos = self.complex_values(f, 2, n * n)
        assert f[pos] == "det"
        (det,), pos = self.complex_records(f, pos + 1, 1)
        det_status = int(f[pos])
        assert f[pos + 1] == "inv"
        inv_status = int(f[pos + 2])
        pos += 3
        self.counts["csq"] += 1
        m = mpmath.matrix([[mpmath.mpc(x.real, x.imag) for x in a[r * n:(r + 1) * n]] for r in range(n)])
        exact_det = gauss_det(grid(a, n, n))
        if det_status != 0:
            self.fail(no, "complex DET status %d" % det_status)
        if exact_det == (0, 0):
            self.counts["csingular"] += 1
            if det != 0:
                self.fail(no, "singular, complex DET %s" % det)
            if inv_status != 4:
                self.fail(no, "singular, complex inverse status %d" % inv_status)
            return
        want = mpmath.det(m)
        if abs(want - mpmath.mpc(mpmath.mpf(exact_det[0].numerator) / exact_det[0].denominator, mpmath.mpf(exact_det[1].numerator) / exact_det[1].denominator)) > mpmath.mpf("1e-30") * abs(want):
            self.fail(no, "oracle disagreement: mpmath %s, exact %s" % (want, exact_det))
        if abs(det - want) > COMPLEX_RELATIVE * abs(want):
            self.fail(no, "complex DET %s, want %s" % (det, want))
        if inv_status != 0:
            self.fail(no, "complex inverse status %d, DET %s" % (inv_status, want))
            return
        inv, pos = self.complex_records(f, pos, n * n)
        want_inv = m ** -1
        scale = max(abs(want_inv[i, j]) for i in range(n) for j in range(n))
        for i in range(n):
            for j in range(n):
                if abs(inv[i * n + j] - want_inv[i, j]) > COMPLEX_RELATIVE * scale:
                    self.fail(no, "complex inverse (%d,%d) = %s, want %s" % (i, j, inv[i * n + j], want_inv[i, j]))


def main():
    mpmath.mp.dps = 40
    checker = Checker()
    with open(sys.argv[1]) as cases:
        for no, line in enumerate(cases, 1):
            f = line.split()
            if not f:
                continue
            getattr(checker, f[0])(no, f)
    shown = [x for x in checker.failures if x]
    for text in shown:
        print(text)
    if len(checker.failures) > len(shown):
        print("... %d failures in all" % len(checker.failures))
    c = checker.counts
    print("matrices: %d products, %d square (%d singular), %d complex products, %d complex square (%d singular)%s"
          % (c["prod"], c["sq"], c["singular"], c["cprod"], c["csq"], c["csingular"],
             "" if not checker.failures else ", %d failures" % len(checker.failures)))
    return 1 if checker.failures else 0


if __name__ == "__main__":
    sys.exit(main())
