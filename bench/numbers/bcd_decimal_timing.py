"""Operations per second of Python's decimal module (its C library) at 12 digits, half to even,
on operands like those of bcd_bench.cpp: 1024 random 12-digit values, exponents -20 ... 20.
Run by hand for the record: /usr/bin/python3 bench/numbers/bcd_decimal_timing.py
"""
import random
import timeit
from decimal import Decimal, Context, ROUND_HALF_EVEN, setcontext

setcontext(Context(prec=12, rounding=ROUND_HALF_EVEN, Emax=499, Emin=-499))
rng = random.Random(12)
values = []
for _ in range(1024):
    digits = str(rng.randint(1, 9)) + "".join(str(rng.randint(0, 9)) for _ in range(11))
    sign = "-" if rng.randint(0, 1) else ""
    values.append(Decimal("%s%s.%sE%d" % (sign, digits[0], digits[1:], rng.randint(-20, 20))))
pairs = list(zip(values, values[1:] + values[:1]))

for name, stmt in (("add", "for a, b in pairs: a + b"),
                   ("multiply", "for a, b in pairs: a * b"),
                   ("divide", "for a, b in pairs: a / b")):
    rounds = 200
    seconds = min(timeit.repeat(stmt, globals={"pairs": pairs}, number=rounds, repeat=5))
    print("decimal %-8s %12.0f ops/s (loop overhead included)" % (name, rounds * len(pairs) / seconds))
