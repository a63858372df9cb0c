"""Valid dates against Python's datetime.

The calendar is the Gregorian one from 15 October 1582 to 31 December 9999: no earlier day is
valid (1-14 October 1582 never happened), and nothing after 9999. Case line per year:
  "year leap mask_month0 ... mask_month13"
where mask bit d (0 <= d <= 32) says the calculator accepts day d of that month number, and leap
is the flag the calculator reports for the year (-1 when it reported none).
"""
import sys
import datetime

FIRST = datetime.date(1582, 10, 15)


def valid(y, m, d):
    try:
        day = datetime.date(y, m, d)
    except ValueError:
        return False
    return day >= FIRST


def bits(mask):
    return [d for d in range(33) if (mask >> d) & 1]


def main():
    bad = 0
    days = 0
    years = 0
    with open(sys.argv[1]) as f:
        for line in f:
            fields = line.split()
            if not fields:
                continue
            years += 1
            y = int(fields[0])
            leap = int(fields[1])
            masks = [int(x) for x in fields[2:]]
            if len(masks) != 14:
                print("FAIL malformed line: " + line.strip())
                return 1
            for m in range(14):
                want = 0
                if 1582 <= y <= 9999 and 1 <= m <= 12:
                    # Days 1-27 exist in every month after the calendar's start; datetime
                    # settles the rest, and every day of 1582.
                    tried = range(1, 32) if y == 1582 else range(28, 32)
                    if y != 1582:
                        want = sum(1 << d for d in range(1, 28))
                    for d in tried:
                        if valid(y, m, d):
                            want |= 1 << d
                days += bin(want).count("1")
                if want != masks[m]:
                    bad += 1
                    if bad <= 20:
                        print("FAIL %04d-%02d: calculator days %s, datetime days %s"
                              % (y, m, bits(masks[m]), bits(want)))
            if 1582 <= y <= 9999:
                want_leap = 1 if valid(y, 2, 29) else 0
                if leap != want_leap:
                    bad += 1
                    if bad <= 20:
                        print("FAIL leap flag of %d: calculator %d, datetime %d" % (y, leap, want_leap))
    print("timecalc_dates: %d years, %d valid days, %d bad" % (years, days, bad))
    return 1 if bad or years == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
