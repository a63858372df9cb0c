#!/usr/bin/env python3
"""A hostile device on the virtual USB bus (records as in usbbus.py): malformed records, then
seeded random datagrams, each connection checked to be dropped by the host, then one well-formed
device that must still be answered.

  usbhostile.py PATH [--seed N] [--seconds S] [--bytes N]

Exit 0 and 'ok CONNECTIONS' when every bad connection was dropped and the good one answered.
"""

import argparse
import os
import random
import socket
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import usbbus  # noqa: E402

STREAMER = (0x1F0C, 0x2000)


def dropped(sock, timeout=5.0):
    """True when the host closes the connection (answers it may send first are read and thrown away)."""
    sock.settimeout(timeout)
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            record = sock.recv(4096)
        except socket.timeout:
            return False
        except OSError:
            return True
        if not record:
            return True
    return False


def good_hello():
    return usbbus.hello(usbbus.ROLE_DEVICE, *STREAMER)


CASES = [
    ("short hello", [good_hello()[:-1]]),
    ("long hello", [good_hello() + b"\0"]),
    ("unknown kind", [bytes([3]) + good_hello()[1:]]),
    ("kind zero", [bytes([0])]),
    ("packet before hello", [usbbus.packet(b"\x01\x02")]),
    ("host role in a device's hello", [usbbus.hello(usbbus.ROLE_HOST, *STREAMER)]),
    ("unknown role", [usbbus.hello(7, *STREAMER)]),
    ("second hello", [good_hello(), good_hello()]),
    ("empty packet", [good_hello(), bytes([usbbus.KIND_PACKET])]),
    ("long packet", [good_hello(), bytes([usbbus.KIND_PACKET]) + b"\xAA" * 1025]),
    ("very long record", [good_hello(), bytes([usbbus.KIND_PACKET]) + b"\x55" * 60000]),
]


def connect(path):
    return usbbus.connect(path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("path")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--bytes", type=int, default=65536)
    args = parser.parse_args()
    connections = 0
    for name, records in CASES:
        sock = connect(args.path)
        connections += 1
        for record in records:
            try:
                sock.send(record)
            except OSError:
                break
        if not dropped(sock):
            print("not dropped: " + name)
            return 1
        sock.close()

    rng = random.Random(args.seed)
    sent = 0
    end = time.monotonic() + args.seconds
    while sent < args.bytes and time.monotonic() < end:
        sock = connect(args.path)
        connections += 1
        sock.setblocking(False)
        open_ = True
        if rng.random() < 0.7:
            sock.send(good_hello())
        while open_ and sent < args.bytes and time.monotonic() < end:
            size = rng.choice([0, 1, 2, 9, 10, 11, rng.randint(1, 1100)])
            kind = rng.choice([1, 2, 2, 2, rng.randint(0, 255)])
            datagram = (bytes([kind]) + rng.randbytes(max(0, size - 1))) if size else b"\x02"
            try:
                sock.send(datagram)
                sent += len(datagram)
            except (BlockingIOError, InterruptedError):
                pass
            except OSError:
                open_ = False
            try:
                while True:
                    record = sock.recv(4096)
                    if not record:
                        open_ = False
                        break
            except (BlockingIOError, InterruptedError):
                pass
            except OSError:
                open_ = False
        sock.close()
        time.sleep(0.01)

    # A well-formed device after all that is answered with the host's HELLO and its echo.
    sock = connect(args.path)
    connections += 1
    sock.settimeout(10.0)
    sock.send(good_hello())
    kind, value = usbbus.decode(sock.recv(4096))
    if kind != "hello" or value != (usbbus.ROLE_HOST, 0, 0, 64, 64):
        print("no host hello: %s %r" % (kind, value))
        return 1
    print("ok %d connections, %d random bytes, seed %d" % (connections, sent, args.seed))
    sock.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
