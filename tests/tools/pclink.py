#!/usr/bin/env python3
"""The computer's side of the computer link on the virtual USB bus (see usbbus.py for the records).

  pclink.py --listen PATH               a computer: the USB host listening at PATH
  pclink.py --device VID:PID PATH       a calculator in device mode, connecting to a host at PATH
  pclink.py --listen PATH ACTION ...    a computer that does one thing and ends:
      ping                 sends 0xFF, prints 'Y' when the answer is that byte
      identify             sends 0xFA, prints the name, version, build and OS text of the answer
      backup DIR           sends 0xF9 and keeps every object message up to the end marker in DIR,
                           one file each, numbered in the order they came
      restore DIR          sends the object messages of DIR in the order of their numbers
      send FILE TYPE NAME  the file's bytes as the data of an object message (0xF7)
      request TYPE NAME    asks for an object (0xF8), prints its type, name and data in hex
      keys K ...           the key codes (0-220) as one remote action list (0xEC)
      chat TEXT ...        each text as a chat message (0xF2, UTF-16 with its terminator), then
                           prints 'chat TEXT' for each chat and 'poll HEX' for each poll answer
                           (0xF3) the calculator sends, until it ends the connection
      poll FILE ...        each file's bytes as a class poll record (0xF3, no name, check word);
                           before each file after the first it prints the calculator's messages
                           as 'chat' does up to its next chat message; after the last, all of them
  pclink.py build          no link: reads lines 'message CMD HEX', 'object CMD TYPE NAMEHEX DATAHEX'
                           ('object' puts in the check word), 'check HEX' from standard input and
                           prints each message (or check word) in hex

Reports are the packets of the link, 64 bytes (the out-packet size): byte 0 the sequence number,
bytes 1 to 63 the next bytes of the message, zero after its end. The numbers of one message run
0, 1, ..., 254 and then 0 again; 255 is never one. Control reports: FF FF (acknowledgement) and
FF 00 (idle). The length of a message, from its first report after the sequence number: command
0xF9, 0xFA or 0xFF one byte, 0xFC two bytes, else version byte 0x01 and a 32-bit big-endian L
with the message 6 + L bytes long.

Standard input, one command a line:
  send HEX         the bytes as one message, reports numbered 0, 1, ... (as a computer sends)
  sendzero HEX     the same with every report numbered 0 (as a calculator in device mode sends)
  sendseed N SEED [CMD]  a message of N bytes: command CMD (default 0x10), version 1, L = N - 6,
                   then seeded bytes
  report HEX       one report: the bytes padded with 0 to 64
  expect N [MS]    wait (at most MS, default 10000) until N messages in all were put together
  expectreports N [MS]  the same for N reports received (control reports included)
  waitclosed [MS]  wait (at most MS, default 10000) until the other side ends the connection
  wait MS, unplug, plug (--device only), quit
Standard output: 'hello ROLE VID:PID IN OUT'; for every report received with --reports
'report HEX'; 'ack' and 'idle' for the control reports; 'message N HEX seq RUNS' for each message
put together (RUNS: the sequence numbers, 'a-b' a rising run, 'a*k' k times a); 'bad HEX' for a
report that starts no message; 'closed'. With --hash the message's bytes are replaced by their
SHA-256.
"""

import argparse
import binascii
import hashlib
import os
import random
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import usbbus  # noqa: E402

REPORT = 64
CONTROL = 0xFF
ACK = bytes([0xFF, 0xFF]) + bytes(REPORT - 2)
IDLE = bytes([0xFF, 0x00]) + bytes(REPORT - 2)


def message_length(body):
    """The length of the message whose first bytes are body, or None."""
    if not body:
        return None
    command = body[0]
    if command in (0xF9, 0xFA, 0xFF):
        return 1
    if command == 0xFC:
        return 2
    if len(body) < 6 or body[1] != 0x01:
        return None
    return 6 + int.from_bytes(body[2:6], "big")


# ---- The computer-link messages (command, version 1, L big-endian, payload) ----
VERSION = 0x01
OBJECT = 0xF7
REQUEST = 0xF8
SEND_ALL = 0xF9
IDENTIFY = 0xFA
PING = 0xFF
PING_ANSWER = 0x59
ACTIONS = 0xEC
CHAT = 0xF2
POLL = 0xF3
END_MARKER = bytes([SEND_ALL, VERSION, 0, 0, 0, 0])
NAME_MAX_CHARACTERS = 127


def link_message(command, payload):
    return bytes([command, VERSION]) + len(payload).to_bytes(4, "big") + bytes(payload)


def check_word(message):
    """CRC-16/XMODEM over the first L bytes from the command byte, bytes 8 and 9 taken as 0."""
    length = int.from_bytes(message[2:6], "big")
    span = bytearray(message[:length])
    for i in (8, 9):
        if i < len(span):
            span[i] = 0
    return binascii.crc_hqx(bytes(span), 0)


def with_check_word(message):
    m = bytearray(message)
    crc = check_word(m)
    m[8], m[9] = crc & 0xFF, crc >> 8
    return bytes(m)


def object_message(command, kind, name_bytes, data):
    """The object layout: type, name length N, check word (low byte first), name, data."""
    payload = bytes([kind, len(name_bytes), 0, 0]) + name_bytes + bytes(data)
    return with_check_word(link_message(command, payload))


def name_field(name):
    return name[:NAME_MAX_CHARACTERS].encode("utf-16-le")


def parse_object(message):
    """(type, name, data) of an object message, its check word verified."""
    length = int.from_bytes(message[2:6], "big")
    if len(message) != 6 + length or length < 4:
        raise ValueError("object message of %d bytes says L = %d" % (len(message), length))
    n = message[7]
    if 4 + n > length:
        raise ValueError("name of %d bytes in L = %d" % (n, length))
    stored = message[8] | message[9] << 8
    if stored != check_word(message):
        raise ValueError("check word %04x, computed %04x" % (stored, check_word(message)))
    return message[6], message[10:10 + n].decode("utf-16-le"), message[10 + n:]


def safe_file_name(name):
    return "".join(c if c.isalnum() or c in "._-" else "_%04x" % ord(c) for c in name)


def run_build():
    for line in sys.stdin:
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        if words[0] == "message":
            out = link_message(int(words[1], 0), bytes.fromhex(words[2] if len(words) > 2 and words[2] != "-" else ""))
        elif words[0] == "object":
            name = bytes.fromhex(words[3]) if words[3] != "-" else b""
            data = bytes.fromhex(words[4]) if len(words) > 4 and words[4] != "-" else b""
            out = object_message(int(words[1], 0), int(words[2], 0), name, data)
        elif words[0] == "check":
            out = check_word(bytes.fromhex(words[1])).to_bytes(2, "little")
        else:
            sys.stderr.write("pclink: unknown build line %s\n" % words[0])
            sys.exit(2)
        print(out.hex())


def reports_of(message, numbered):
    out = []
    sequence = 0
    for at in range(0, len(message), REPORT - 1):
        chunk = message[at:at + REPORT - 1]
        out.append(bytes([sequence if numbered else 0]) + chunk + bytes(REPORT - 1 - len(chunk)))
        sequence = 0 if sequence == 254 else sequence + 1
    return out


def runs(numbers):
    words = []
    i = 0
    while i < len(numbers):
        j = i
        if i + 1 < len(numbers) and numbers[i + 1] == numbers[i]:
            while j + 1 < len(numbers) and numbers[j + 1] == numbers[i]:
                j += 1
            words.append("%d*%d" % (numbers[i], j - i + 1))
        else:
            while j + 1 < len(numbers) and numbers[j + 1] == numbers[j] + 1:
                j += 1
            words.append("%d-%d" % (numbers[i], numbers[j]) if j > i else "%d" % numbers[i])
        i = j + 1
    return ",".join(words)


class Link:
    def __init__(self, args):
        self.args = args
        self.sock = None
        self.listener = None
        self.lock = threading.Lock()
        self.changed = threading.Condition(self.lock)
        self.messages = 0
        self.reports = 0
        self.message = None  # bytearray of the message being put together
        self.length = 0
        self.numbers = []
        self.inbox = []  # the messages put together, for the actions
        self.idles = 0
        self.quiet = False

    def say(self, line):
        if self.quiet:
            return
        sys.stdout.write(line + "\n")
        sys.stdout.flush()

    def plug(self):
        if self.args.device:
            vendor, product = usbbus.parse_pair(self.args.device)
            sock = usbbus.connect_as_device(self.args.path, vendor, product, REPORT, REPORT, self.args.timeout)
        else:
            if self.listener is None:
                self.listener = usbbus.listen(self.args.path)
            sock, _ = self.listener.accept()
        self.sock = sock
        self.greeted = threading.Event()
        self.closed = threading.Event()
        threading.Thread(target=self.read, args=(sock,), daemon=True).start()
        # No packet before the two HELLOs crossed: the bus would end the connection.
        if not self.greeted.wait(self.args.timeout):
            sys.stderr.write("pclink: no HELLO from the other side\n")
            sys.exit(1)

    def read(self, sock):
        while True:
            try:
                record = sock.recv(4096)
            except OSError:
                record = b""
            if not record:
                if sock is self.sock:
                    self.say("closed")
                    self.closed.set()
                    with self.lock:
                        self.changed.notify_all()
                return
            kind, value = usbbus.decode(record)
            if kind == "hello":
                role, vendor, product, in_size, out_size = value
                if not self.args.device:
                    sock.send(usbbus.hello(usbbus.ROLE_HOST, 0, 0, REPORT, REPORT))
                self.say("hello %d %04X:%04X %d %d" % (role, vendor, product, in_size, out_size))
                self.greeted.set()
            elif kind == "packet":
                with self.lock:
                    self.take(value)
                    self.reports += 1
                    self.changed.notify_all()
            else:
                self.say("bad " + value.hex())

    def take(self, report):
        if self.args.reports:
            self.say("report " + report.hex())
        if len(report) != REPORT:
            self.say("short " + report.hex())
            return
        if report == ACK:
            self.say("ack")
            return
        if report == IDLE:
            self.idles += 1
            self.say("idle")
            return
        body = report[1:]
        if self.message is None:
            length = message_length(body)
            # The calculator answers 0xF9, 0xFA and 0xFC with whole messages of version 1.
            if body[0] in (SEND_ALL, IDENTIFY, 0xFC) and body[1] == VERSION:
                length = 6 + int.from_bytes(body[2:6], "big")
            if body[0] == PING_ANSWER and not any(body[1:]):
                # The answer to a ping is the byte 'Y' alone, in a report of its own.
                self.say("answer 59")
                self.inbox.append(b"Y")
                return
            if length is None:
                self.say("bad " + report.hex())
                return
            self.message, self.length, self.numbers = bytearray(), length, []
        self.numbers.append(report[0])
        self.message += body[:self.length - len(self.message)]
        if len(self.message) == self.length:
            shown = hashlib.sha256(self.message).hexdigest() if self.args.hash else self.message.hex()
            self.say("message %d %s seq %s" % (self.length, shown, runs(self.numbers)))
            self.inbox.append(bytes(self.message))
            self.message = None
            self.messages += 1

    def wait_for(self, what, want, limit):
        with self.lock:
            if not self.changed.wait_for(lambda: getattr(self, what) >= want, timeout=limit):
                sys.stderr.write("pclink: %d %s of %d\n" % (getattr(self, what), what, want))
                sys.exit(1)

    def send_reports(self, reports):
        for r in reports:
            self.sock.send(usbbus.packet(r))

    def next_message(self, limit=10.0):
        with self.lock:
            if not self.changed.wait_for(lambda: self.inbox, timeout=limit):
                sys.stderr.write("pclink: no answer\n")
                sys.exit(1)
            return self.inbox.pop(0)

    def next_idle(self, seen, limit=10.0):
        with self.lock:
            if not self.changed.wait_for(lambda: self.idles > seen, timeout=limit):
                sys.stderr.write("pclink: no idle report\n")
                sys.exit(1)

    def send_message(self, message):
        self.send_reports(reports_of(message, True))

    # ---- The actions ----
    def act(self, words):
        self.quiet = True
        self.plug()
        action = words[0]
        if action == "ping":
            self.send_message(bytes([PING]))
            answer = self.next_message()
            print("Y" if answer == b"Y" else "answer " + answer.hex())
        elif action == "identify":
            self.send_message(bytes([IDENTIFY]))
            m = self.next_message()
            if len(m) != 98 or m[0] != IDENTIFY or m[1:6] != bytes([1, 0, 0, 0, 0x5C]):
                sys.stderr.write("pclink: not an identity message: %s\n" % m.hex())
                sys.exit(1)
            name = m[6:70].decode("utf-16-le").split("\0")[0]
            os_text = m[82:98].split(b"\0")[0].decode("latin-1")
            print("name %s\nversion %s\nbuild %d\nos %s" % (name, m[70:78].hex(), int.from_bytes(m[78:82], "little"), os_text))
        elif action == "backup":
            folder = words[1]
            os.makedirs(folder, exist_ok=True)
            self.send_message(bytes([SEND_ALL]))
            count = 0
            while True:
                m = self.next_message(30.0)
                if m == END_MARKER:
                    break
                kind, name, data = parse_object(m)
                count += 1
                with open(os.path.join(folder, "%03d-%d-%s.f7" % (count, kind, safe_file_name(name))), "wb") as f:
                    f.write(m)
                print("%d %s %d" % (kind, name, len(data)))
            print("end %d" % count)
        elif action == "restore":
            folder = words[1]
            for file in sorted(f for f in os.listdir(folder) if f.endswith(".f7")):
                with open(os.path.join(folder, file), "rb") as f:
                    m = f.read()
                kind, name, _ = parse_object(m)
                seen = self.idles
                self.send_message(m)
                self.next_idle(seen, 30.0)
                print("%d %s" % (kind, name))
        elif action == "send":
            with open(words[1], "rb") as f:
                data = f.read()
            seen = self.idles
            self.send_message(object_message(OBJECT, int(words[2]), name_field(words[3]), data))
            self.next_idle(seen, 30.0)
        elif action == "request":
            self.send_message(object_message(REQUEST, int(words[1]), name_field(words[2]), b""))
            kind, name, data = parse_object(self.next_message(30.0))
            print("%d %s %s" % (kind, name, data.hex()))
        elif action == "chat":
            for text in words[1:]:
                seen = self.idles
                self.send_message(link_message(CHAT, (text + "\0").encode("utf-16-le")))
                self.next_idle(seen)
            self.print_chats()
        elif action == "poll":
            for i, path in enumerate(words[1:]):
                if i and not self.print_until_chat():
                    break
                with open(path, "rb") as f:
                    data = f.read()
                seen = self.idles
                self.send_message(object_message(POLL, 0, b"", data))
                self.next_idle(seen, 30.0)
            self.print_chats()
        elif action == "keys":
            seen = self.idles
            self.send_message(link_message(ACTIONS, bytes(int(k, 0) for k in words[1:])))
            self.next_idle(seen)
        else:
            sys.stderr.write("pclink: unknown action %s\n" % action)
            sys.exit(2)
        self.unplug()
        if self.listener is not None:
            self.listener.close()
            os.unlink(self.args.path)

    def print_chats(self):
        while self.print_chat():
            pass

    def print_until_chat(self):
        """Prints the calculator's messages up to its next chat; False once it ended the connection."""
        while True:
            kind = self.print_chat()
            if kind in (False, CHAT):
                return kind == CHAT

    def print_chat(self):
        """Prints the calculator's next chat or poll answer and answers its command byte; False once
        it ended the connection."""
        with self.lock:
            self.changed.wait_for(lambda: self.inbox or self.closed.is_set(), timeout=60.0)
            if not self.inbox:
                return False
            m = self.inbox.pop(0)
        if m[0] == CHAT:
            print("chat " + m[6:].decode("utf-16-le").split("\0")[0])
        elif m[0] == POLL:
            print("poll " + parse_object(m)[2].hex())
        sys.stdout.flush()
        return m[0]

    def unplug(self):
        sock, self.sock = self.sock, None
        if sock is not None:
            usbbus.hang_up(sock)

    def run(self):
        self.plug()
        for line in sys.stdin:
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            command = words[0]
            if command == "quit":
                break
            if command == "send":
                self.send_reports(reports_of(bytes.fromhex(words[1]), True))
            elif command == "sendzero":
                self.send_reports(reports_of(bytes.fromhex(words[1]), False))
            elif command == "sendseed":
                n, seed = int(words[1]), int(words[2])
                rng = random.Random(seed)
                command = int(words[3], 0) if len(words) > 3 else 0x10
                message = bytes([command, 0x01]) + (n - 6).to_bytes(4, "big") + bytes(rng.randrange(256) for _ in range(n - 6))
                self.send_reports(reports_of(message, True))
            elif command == "report":
                data = bytes.fromhex(words[1])
                self.sock.send(usbbus.packet(data + bytes(REPORT - len(data))))
            elif command == "expect":
                self.wait_for("messages", int(words[1]), int(words[2]) / 1000.0 if len(words) > 2 else 10.0)
            elif command == "expectreports":
                self.wait_for("reports", int(words[1]), int(words[2]) / 1000.0 if len(words) > 2 else 10.0)
            elif command == "wait":
                time.sleep(int(words[1]) / 1000.0)
            elif command == "waitclosed":
                if not self.closed.wait(int(words[1]) / 1000.0 if len(words) > 1 else 10.0):
                    sys.stderr.write("pclink: the other side did not close\n")
                    sys.exit(1)
            elif command == "unplug":
                self.unplug()
            elif command == "plug":
                self.plug()
            else:
                sys.stderr.write("pclink: unknown command %s\n" % command)
                sys.exit(2)
        self.unplug()
        if self.listener is not None:
            self.listener.close()
            os.unlink(self.args.path)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--listen", action="store_true", help="be the computer: listen as the USB host")
    parser.add_argument("--device", metavar="VID:PID", help="be a calculator in device mode with this pair")
    parser.add_argument("--reports", action="store_true", help="print every report received")
    parser.add_argument("--hash", action="store_true", help="print a message's SHA-256 instead of its bytes")
    parser.add_argument("--timeout", type=float, default=10.0, help="seconds to wait for the host")
    parser.add_argument("path")
    parser.add_argument("action", nargs="*", help="with --listen: ping, identify, backup, restore, send, request, keys")
    if sys.argv[1:2] == ["build"]:
        run_build()
        return
    args = parser.parse_args()
    if bool(args.device) == bool(args.listen):
        parser.error("give --listen or --device VID:PID")
    if args.action:
        Link(args).act(args.action)
    else:
        Link(args).run()


if __name__ == "__main__":
    main()
