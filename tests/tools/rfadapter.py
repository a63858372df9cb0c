#!/usr/bin/env python3
"""The classroom wireless adapter and a classroom network behind it, on the virtual USB bus (see
usbbus.py): a USB device 6D72:0A01 with 64-byte frames, connecting to the calculator's host port.

  rfadapter.py [options] PATH     the adapter; commands on standard input (below)
  rfadapter.py build              no link: reads lines and prints what they give
      seq BASE SEQ                the index that the sequence number designates (-1 for none)
      packets NET NUMBER MTU HEX  the packets of a message, one line of hex each

Frames, all 64 bytes, zero after their content, multi-byte fields big-endian.
From the calculator: 0x81 CH (tune; answered 0x81 CH), 0x82 NET (the adapter's selection),
0x85 (answered 0x85 and the version text), 0x89 NET RECORD (confirm the join; answered 0x89, or
0x99 when refusing), 0x8A NET (leave), 0x8B NET M(4) P(4) (its status: messages and packets it
received), 0xC9 00 RECORD (its announcement, which the network echoes), and data packets: byte 0
0x20 for packet 0 of a message, else the index mod 16, byte 1 the network, packet 0 then the
message number and its 16-bit size; the payload of packet i starts at 0 for i = 0, at
i * (MTU - 2) - 3 after, and a message of S bytes has ceil((S + 3) / (MTU - 2)) packets.
To the calculator from the network: byte 0 below 0x80, byte 1: below 0x10 a data packet with that
sequence number; 0x8A leave; 0x8B poll M(4) P(4) (what the network received from it); 0xC8/0xE8 a
beacon: network, name UTF-16BE ending in 0; 0xC9 an announcement RECORD. Acknowledgements of
the calculator's packets: A0 ACK (the adapter's form), ACK = the sequence number, | 0x10 when
negative. RECORD: network, vendor (4), product (4), length N, N bytes of text.

Options: --seed N (loss, reordering and duplicates), --loss P (fraction of packets lost, both
ways), --kind 1|2 (beacon 0xE8 or 0xC8), --refuse (answer joins 0x99), --rival (a second
calculator announces at the same moment once), --hostile (malformed frames before every beacon).

Standard input, one command a line:
  send TYPE NAME FILE   an object message (0xF7) of the file's bytes to the calculator
  sendseed N SEED       a computer-link message (0x10) of N bytes to the calculator
  request TYPE NAME     asks for an object (0xF8)
  step                  one poll of the network, then waits until the bus is quiet (50 ms);
                        prints 'step'
  beacons on|off        whether the network is heard
  leave                 the network sends its leave frame
  unplug, plug, wait MS, quit
Standard output: 'hello ...', 'version', 'tune CH', 'announce TEXT', 'joined', 'left',
'status M P', 'message N LEN SHA256' for every message put together from the calculator,
'object TYPE NAME LEN SHA256' for an object message among them, 'sent N' once the calculator
counts the network's N-th message, 'step'.
"""

import argparse
import hashlib
import os
import random
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pclink  # noqa: E402
import usbbus  # noqa: E402

VENDOR, PRODUCT = 0x6D72, 0x0A01
CALCULATOR_VENDOR, CALCULATOR_PRODUCT = 0x6D72, 0x0C01
FRAME = 64
NETWORK_ID = 0x2A
NETWORK_CHANNEL = 30
NETWORK_NAME = "Class1"
VERSION_TEXT = b"RF adapter 2.10"
ACK_FORM = 0xA0
WINDOW = 7
CHUNK = 20000


def seq_to_index(base, seq):
    d = (seq & 15) - base % 16
    if d == -8 or d >= 8:
        return -1
    if d <= -9:
        d += 16
    return base + d


def packet_count(size, mtu):
    return -(-(size + 3) // (mtu - 2))


def payload_offset(i, mtu):
    return 0 if i == 0 else i * (mtu - 2) - 3


def packets_of(network, number, message, mtu=FRAME):
    out = []
    for i in range(packet_count(len(message), mtu)):
        if i == 0:
            head = bytes([0x20, network, number & 0xFF]) + len(message).to_bytes(2, "big")
            body = message[:mtu - 5]
        else:
            head = bytes([i % 16, network])
            at = payload_offset(i, mtu)
            body = message[at:at + mtu - 2]
        p = head + body
        out.append(p + bytes(mtu - len(p)))
    return out


def frame(*parts):
    data = b"".join(bytes(p) for p in parts)
    return data[:FRAME] + bytes(max(0, FRAME - len(data)))


def record(network, vendor, product, text):
    return bytes([network]) + vendor.to_bytes(4, "big") + product.to_bytes(4, "big") + bytes([len(text)]) + text


def beacon(kind, network, name):
    return frame([0x00, 0xE8 if kind == 1 else 0xC8, network], name.encode("utf-16-be"), b"\0\0")


def run_build():
    for line in sys.stdin:
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        if words[0] == "seq":
            print(seq_to_index(int(words[1]), int(words[2])))
        elif words[0] == "packets":
            for p in packets_of(int(words[1], 0), int(words[2], 0), bytes.fromhex(words[4]), int(words[3])):
                print(p.hex())
        else:
            sys.stderr.write("rfadapter: unknown build line %s\n" % words[0])
            sys.exit(2)


class Adapter:
    def __init__(self, args):
        self.args = args
        self.random = random.Random(args.seed)
        self.lock = threading.RLock()
        self.sock = None
        self.last_record = time.monotonic()
        self.beacons = True
        self.tuned = None
        self.joined = False
        self.rival = args.rival
        # The network's side of the channel.
        self.to_calc = []      # messages waiting, cut into chunks
        self.sent_count = 0    # messages the calculator has counted
        self.started = None    # the message whose packets went out
        self.from_calc = 0     # messages put together from the calculator
        self.got = {}          # packets of the calculator's message in progress
        self.size = None
        self.number = None

    def say(self, line):
        with self.lock:
            sys.stdout.write(line + "\n")
            sys.stdout.flush()

    def write(self, data):
        with self.lock:
            if self.sock is not None:
                try:
                    self.sock.send(usbbus.packet(data))
                except OSError:
                    pass

    def lossy(self, frames):
        """The radio: seeded loss, duplicates (some altered only in the padding that a receiver
        never reads) and reordering."""
        out = []
        for f in frames:
            if self.random.random() < self.args.loss:
                continue
            out.append(f)
            if self.random.random() < self.args.loss:
                out.append(f)
        for i in range(len(out) - 1):
            if self.random.random() < self.args.loss:
                out[i], out[i + 1] = out[i + 1], out[i]
        return out

    def plug(self):
        self.sock = usbbus.connect_as_device(self.args.path, VENDOR, PRODUCT, FRAME, FRAME, self.args.timeout)
        threading.Thread(target=self.read, args=(self.sock,), daemon=True).start()

    def unplug(self):
        with self.lock:
            sock, self.sock = self.sock, None
            self.joined = False
        if sock is not None:
            usbbus.hang_up(sock)

    def read(self, sock):
        while True:
            try:
                data = sock.recv(4096)
            except OSError:
                data = b""
            if not data:
                return
            self.last_record = time.monotonic()
            kind, value = usbbus.decode(data)
            if kind == "hello":
                self.say("hello %d %04X:%04X %d %d" % value)
            elif kind == "packet":
                with self.lock:
                    self.on_frame(value)

    def hostile_burst(self):
        bad = [
            bytes([0x00, 0xE8, NETWORK_ID]) + b"\x00Z" * 30 + b"\x00",  # a name with no end
            bytes([0x00, 0xC8, NETWORK_ID, 0x00, 0x5A, 0x00]),  # an odd name length
            bytes([0x00, 0xC9]) + record(NETWORK_ID, 1, 2, b"X" * 5)[:10] + bytes([200]) + b"Y" * 20,
            bytes([0x85]) + b"V" * 63,  # a version text with no end
            bytes([0x85]), bytes([0x00]), bytes([0x81]), bytes([0x00, 0x8B, 1]), bytes([0x00, 0x05]),
        ]
        for b in bad:
            self.write(b)

    def on_frame(self, f):
        first = f[0]
        if first == 0x85:
            self.say("version")
            self.write(frame([0x85], VERSION_TEXT))
        elif first == 0x81:
            self.tuned = f[1]
            self.say("tune %d" % f[1])
            self.write(frame([0x81, f[1]]))
            if self.beacons and self.tuned == NETWORK_CHANNEL:
                if self.args.hostile:
                    self.hostile_burst()
                self.write(beacon(self.args.kind, NETWORK_ID, NETWORK_NAME))
        elif first == 0x82:
            pass  # the adapter's own selection: nothing the network sees
        elif first == 0xC9:
            n = f[11]
            text = bytes(f[12:12 + n])
            self.say("announce %s" % text.decode("latin-1"))
            if self.rival:
                self.rival = False
                self.write(frame([0x00, 0xC9], record(NETWORK_ID, CALCULATOR_VENDOR, CALCULATOR_PRODUCT, b"R" * 32)))
            self.write(frame([0x00, 0xC9], f[2:12 + n]))
        elif first == 0x89:
            if self.args.refuse:
                self.write(frame([0x99]))
            else:
                # A new join is a new channel: both sides count from 0.
                self.joined = True
                self.sent_count, self.from_calc, self.started = 0, 0, None
                self.got, self.size, self.number = {}, None, None
                self.say("joined")
                self.write(frame([0x89]))
        elif first == 0x8A:
            self.joined = False
            self.say("left")
        elif first == 0x8B:
            m, p = int.from_bytes(f[2:6], "big"), int.from_bytes(f[6:10], "big")
            self.say("status %d %d" % (m, p))
            self.on_status(m, p)
        elif first < 0x10 or first == 0x20:
            self.on_packet(f)

    def on_status(self, m, p):
        if not self.to_calc:
            return
        if m > self.sent_count:
            self.sent_count = m
            self.to_calc.pop(0)
            self.say("sent %d" % m)
            if not self.to_calc:
                return
            p = 0
        message = self.to_calc[0]
        if self.started != self.sent_count:
            self.started, p = self.sent_count, 0  # a message begins with its packet 0
        packets = packets_of(NETWORK_ID, self.sent_count, message)
        # A window from the first packet the calculator lacks, in the network's header form.
        window = [bytes([0x00, i % 16]) + packets[i][2:] for i in range(p, min(p + WINDOW, len(packets)))]
        last_window = len(packets) - WINDOW - 1
        for f in self.lossy(window):
            self.write(f)
            # Altered copies only before a message's last window: a late altered copy of one of its
            # last packets could not be told from an early packet of the next message.
            index = p + window.index(f)
            if index < last_window and self.random.random() < self.args.loss / 4:
                altered = bytearray(f)
                altered[-1 if len(message) > 200 else 5] ^= 0xFF
                self.write(bytes(altered))  # a duplicate whose bytes differ

    def on_packet(self, f):
        if self.random.random() < self.args.loss:
            return  # lost on the way
        if f[0] == 0x20:
            if f[2] != self.from_calc & 0xFF:
                self.ack(0)  # a message finished already: the calculator learns it at the next poll
                return
            self.number, self.size = f[2], int.from_bytes(f[3:5], "big")
            i = 0
        else:
            if self.size is None:
                return  # before packet 0: sent again later
            i = seq_to_index(len(self.contiguous()), f[0])
            if i < 0 or i >= packet_count(self.size, FRAME):
                return
        self.got[i] = bytes(f)
        self.ack(f[0] & 15 if f[0] != 0x20 else 0)
        if self.size is not None and len(self.contiguous()) == packet_count(self.size, FRAME):
            self.finish_message()

    def ack(self, seq, negative=False):
        for a in self.lossy([frame([ACK_FORM, seq | (0x10 if negative else 0)])]):
            self.write(a)

    def contiguous(self):
        n = 0
        while n in self.got:
            n += 1
        return range(n)

    def finish_message(self):
        data = bytearray()
        for i in range(packet_count(self.size, FRAME)):
            p = self.got[i]
            data += p[5:] if i == 0 else p[2:]
        data = bytes(data[:self.size])
        self.from_calc += 1
        self.got, self.size, self.number = {}, None, None
        self.say("message %d %d %s" % (self.from_calc, len(data), hashlib.sha256(data).hexdigest()))
        self.pending = getattr(self, "pending", b"") + data
        while len(self.pending) >= 6:
            length = pclink.message_length(self.pending)
            if length is None or len(self.pending) < length:
                break
            whole, self.pending = self.pending[:length], self.pending[length:]
            if whole[0] == pclink.OBJECT:
                kind, name, body = pclink.parse_object(whole)
                self.say("object %d %s %d %s" % (kind, name, len(body), hashlib.sha256(body).hexdigest()))

    def poll(self):
        base = len(self.contiguous()) if self.size is not None else 0
        self.write(frame([0x00, 0x8B], self.from_calc.to_bytes(4, "big"), base.to_bytes(4, "big")))

    def queue(self, message):
        with self.lock:
            for at in range(0, len(message), CHUNK):
                self.to_calc.append(message[at:at + CHUNK])

    def quiet(self, ms):
        while time.monotonic() - self.last_record < ms / 1000.0:
            time.sleep(0.005)

    def run(self):
        self.plug()
        for line in sys.stdin:
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            c = words[0]
            if c == "quit":
                break
            if c == "send":
                with open(words[3], "rb") as f:
                    data = f.read()
                self.queue(pclink.object_message(pclink.OBJECT, int(words[1], 0), pclink.name_field(words[2]), data))
            elif c == "sendseed":
                n, rng = int(words[1]), random.Random(int(words[2]))
                self.queue(bytes([0x10, 0x01]) + (n - 6).to_bytes(4, "big") + bytes(rng.randrange(256) for _ in range(n - 6)))
            elif c == "request":
                self.queue(pclink.object_message(pclink.REQUEST, int(words[1], 0), pclink.name_field(words[2]), b""))
            elif c == "step":
                with self.lock:
                    if self.joined:
                        self.poll()
                self.quiet(50)
                self.say("step")
            elif c == "beacons":
                self.beacons = words[1] == "on"
            elif c == "leave":
                self.write(frame([0x00, 0x8A]))
                self.joined = False
            elif c == "wait":
                time.sleep(int(words[1]) / 1000.0)
            elif c == "unplug":
                self.unplug()
            elif c == "plug":
                self.plug()
            else:
                sys.stderr.write("rfadapter: unknown command %s\n" % c)
                sys.exit(2)
        self.unplug()


def main():
    if sys.argv[1:2] == ["build"]:
        run_build()
        return
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--loss", type=float, default=0.0)
    parser.add_argument("--kind", type=int, choices=(1, 2), default=1)
    parser.add_argument("--refuse", action="store_true")
    parser.add_argument("--rival", action="store_true")
    parser.add_argument("--hostile", action="store_true")
    parser.add_argument("--timeout", type=float, default=10.0, help="seconds to wait for the host")
    parser.add_argument("path")
    Adapter(parser.parse_args()).run()


if __name__ == "__main__":
    main()
