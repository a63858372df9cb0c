#!/usr/bin/env python3
"""Builds the 24-byte header of an app's ".kvapp" file: words 0 to 5 of the app header (app index,
layout version, angle, number format, digits, complex mode), each a little-endian u32.

argv[1] holds the six words on one line; prints the 24 bytes as hex."""
import struct
import sys

words = [int(w) for w in open(sys.argv[1]).read().split()]
print(struct.pack('<6I', *words).hex())
