"""The records of the virtual USB bus, written from its record format.

A Unix-domain SOCK_SEQPACKET socket carries one record per datagram, little-endian:

  HELLO   u8 kind 1, u8 role (0 host, 1 device), u16 vendor, u16 product,
          u16 in-packet size, u16 out-packet size                          (10 bytes)
  PACKET  u8 kind 2, then the packet's 1 to 1024 bytes                    (2 to 1025 bytes)

The device sends its HELLO first and the host answers with its own (role 0, vendor 0, product 0,
64, 64). A record of the wrong length, an unknown kind, a second HELLO or a PACKET before the
HELLO ends the connection. The device information record that the calculator's OS builds from a
device's HELLO is 12 bytes: vendor (0-1), product (2-3), zero (4-7), in-packet size (8-9),
out-packet size (10-11), little-endian.
"""

import socket
import struct
import time

KIND_HELLO = 1
KIND_PACKET = 2
ROLE_HOST = 0
ROLE_DEVICE = 1
HELLO = struct.Struct("<BBHHHH")
PACKET_MAX = 1024


def hello(role, vendor, product, in_size=64, out_size=64):
    return HELLO.pack(KIND_HELLO, role, vendor, product, in_size, out_size)


def packet(data):
    data = bytes(data)
    if not 1 <= len(data) <= PACKET_MAX:
        raise ValueError("a packet holds 1 to 1024 bytes")
    return bytes([KIND_PACKET]) + data


def decode(record):
    """('hello', (role, vendor, product, in, out)), ('packet', bytes) or ('bad', record)."""
    if len(record) == HELLO.size and record[0] == KIND_HELLO:
        _, role, vendor, product, in_size, out_size = HELLO.unpack(record)
        return "hello", (role, vendor, product, in_size, out_size)
    if 2 <= len(record) <= PACKET_MAX + 1 and record[0] == KIND_PACKET:
        return "packet", bytes(record[1:])
    return "bad", bytes(record)


def device_info(vendor, product, in_size, out_size):
    """The 12-byte device information record that a device's HELLO gives."""
    return struct.pack("<HHIHH", vendor, product, 0, in_size, out_size)


def parse_pair(text):
    """'1F0C:2000' -> (0x1F0C, 0x2000)."""
    vendor, product = text.split(":")
    return int(vendor, 16), int(product, 16)


def connect(path, timeout=10.0):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    s.settimeout(timeout)
    s.connect(path)
    return s


def connect_as_device(path, vendor, product, in_size, out_size, timeout):
    """Connects to the host at path (trying again until timeout seconds passed) and sends the HELLO."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            sock = connect(path)
            break
        except OSError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.1)
    sock.settimeout(None)
    sock.send(hello(ROLE_DEVICE, vendor, product, in_size, out_size))
    return sock


def hang_up(sock):
    """Ends a connection at once (a reader thread waiting on it sees the end)."""
    try:
        sock.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass
    sock.close()


def listen(path):
    import os
    try:
        os.unlink(path)
    except FileNotFoundError:
        pass
    s = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    s.bind(path)
    s.listen(1)
    return s


def receive(sock, size=4096):
    """One record, or b'' when the peer closed."""
    return sock.recv(size)
