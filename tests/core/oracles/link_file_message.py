# Computer-link messages built from the protocol tables, one hex line per input line:
#   file TYPE NAMEHEX PAYLOADHEX   a file message (command 0xF7), name as UTF-16LE bytes in hex
#                                  ("-" for an empty payload); CRC-16/XMODEM over the first L
#                                  bytes (L = bytes 2-5, big-endian) with bytes 8-9 as 0, low byte first
#   identity NAMEHEX OSTEXTHEX     the 98-byte identity message (command 0xFA)
import binascii
import struct
import sys


def unhex(text):
    return b"" if text == "-" else bytes.fromhex(text)


def file_message(kind, name, payload):
    body = bytes([kind, len(name)]) + b"\0\0" + name + payload
    msg = bytearray(bytes([0xF7, 1]) + struct.pack(">I", len(body)) + body)
    span = struct.unpack(">I", bytes(msg[2:6]))[0]
    crc = binascii.crc_hqx(bytes(msg[:span]), 0)
    msg[8] = crc & 0xFF
    msg[9] = crc >> 8
    return bytes(msg)


def identity(name, os_text):
    msg = bytes([0xFA, 1]) + struct.pack(">I", 92)
    msg += name.ljust(64, b"\0")[:64]
    msg += bytes([0, 0, 0, 0, 0x13, 0x20, 0x13, 0x78])
    msg += struct.pack("<I", 5106)
    msg += os_text[:15].ljust(16, b"\0")
    assert len(msg) == 98
    return msg


with open(sys.argv[1]) as f:
    for line in f:
        parts = line.split()
        if not parts:
            continue
        if parts[0] == "file":
            print(file_message(int(parts[1]), unhex(parts[2]), unhex(parts[3])).hex())
        elif parts[0] == "identity":
            print(identity(unhex(parts[1]), unhex(parts[2])).hex())
