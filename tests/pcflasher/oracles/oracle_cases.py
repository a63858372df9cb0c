"""The case files of the NAND ECC oracles: one case a line, split into fields; one reply line per case."""
import sys


def cases():
    with open(sys.argv[1]) as f:
        for line in f:
            fields = line.split()
            if fields:
                yield fields


def reply(lines):
    print("\n".join(lines))
