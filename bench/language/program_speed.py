"""Python 3's side of the program-speed benchmark: the same programs as program_speed_bench.cpp.
Run by the benchmark as: python3 program_speed.py NAME N RUNS; prints the median seconds of one
call over RUNS calls and the call's value.
"""
import statistics
import sys
import time


def bfor(n):
    s = 0
    for i in range(1, n + 1):
        s = s + i * i
    return s


def bwhile(n):
    i = 0
    s = 0
    while i < n:
        i = i + 1
        if i % 3 == 0:
            s = s + i
        else:
            s = s - 1
    return s


def bfib(n):
    if n < 2:
        return n
    return bfib(n - 1) + bfib(n - 2)


def f(x):
    return x ** 2 + 1


def bcall(n):
    s = 0
    for i in range(1, n + 1):
        s = s + f(i)
    return s


def binline(n):
    s = 0
    for i in range(1, n + 1):
        s = s + (i ** 2 + 1)
    return s


def main():
    function = globals()[sys.argv[1]]
    n = int(sys.argv[2])
    runs = int(sys.argv[3])
    times = []
    value = 0
    for _ in range(runs):
        start = time.perf_counter()
        value = function(n)
        times.append(time.perf_counter() - start)
    print("%.9f %d" % (statistics.median(times), value))


main()
