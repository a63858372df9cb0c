#!/usr/bin/env python3
"""The data-streamer sensor interface on the virtual USB bus: a USB device 1F0C:2000 with 64-byte
packets, connecting to the host listening at PATH.

  streamer.py PATH

Standard input and output as usbpeer.py's: a line of hex digits is sent as one raw packet,
'expect N [MS]', 'wait MS', 'unplug', 'plug', 'quit'; every packet received is printed as
'packet HEX'.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import usbpeer  # noqa: E402

VENDOR, PRODUCT = 0x1F0C, 0x2000


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--timeout", type=float, default=10.0, help="seconds to wait for the host")
    parser.add_argument("path")
    args = parser.parse_args()
    args.device = "%04X:%04X" % (VENDOR, PRODUCT)
    args.host = False
    args.echo = False
    args.in_size = args.out_size = 64
    usbpeer.Peer(args).run()


if __name__ == "__main__":
    main()
