#!/usr/bin/env python3
"""Independent check of the 8-bit formatted output against Python's printf-style '%' operator.

Each case line is a JSON object {"fmt": format, "args": [numbers or strings], "out": our text}.
Length modifiers (h, l, ll) have no meaning in Python and are dropped from the format first.
Prints every mismatch and exits 1 when there is one.
"""
import json
import re
import sys

LENGTH = re.compile(r'(%[-+ #0]*(?:\*|\d+)?(?:\.(?:\*|\d+))?)(?:ll|l|h)([diouxXc])')


def main():
    bad = 0
    count = 0
    with open(sys.argv[1]) as f:
        for line in f:
            if not line.strip():
                continue
            case = json.loads(line)
            count += 1
            fmt = LENGTH.sub(r'\1\2', case['fmt'])
            want = fmt % tuple(case['args'])
            if want != case['out']:
                bad += 1
                print('mismatch: %r %r ours %r expected %r' % (case['fmt'], case['args'], case['out'], want))
    print('checked', count, 'cases,', bad, 'mismatches')
    sys.exit(1 if bad else 0)


main()
