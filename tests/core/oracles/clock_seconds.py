# Seconds since 1970-01-01 00:00 of each "Y M D h m s" line (calendar.timegm, proleptic
# Gregorian); one number a line.
import calendar
import sys

with open(sys.argv[1]) as f:
    for line in f:
        if line.strip():
            y, mo, d, h, mi, s = (int(x) for x in line.split())
            print(calendar.timegm((y, mo, d, h, mi, s, 0, 0, 0)))
