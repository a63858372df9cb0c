#!/usr/bin/env python3
"""Normal scores of the normal probability plot: "N" prints, one a line, the standard normal
quantile of (i + 1 - 0.5) / N for i = 0 … N - 1, to 12 significant digits."""
import sys
from statistics import NormalDist

n = int(sys.argv[1])
for i in range(n):
    print(format(NormalDist().inv_cdf((i + 0.5) / n), ".12g"))
