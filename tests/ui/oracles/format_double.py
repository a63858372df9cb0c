#!/usr/bin/env python3
"""Prints each double of the input file (one a line) as the "%.5g" conversion gives it."""
import sys

for line in open(sys.argv[1]):
    line = line.strip()
    if line:
        print("%.5g" % float(line))
