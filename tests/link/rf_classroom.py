#!/usr/bin/env python3
"""A calculator in a classroom: a headless devicefw on the frozen clock, driven through its script
on standard input, with tests/tools/rfadapter.py plugged into its host port as the wireless
adapter and the network behind it.

  rf_classroom.py DEVICEFW FLASH PICTURES SOCKET

The run opens Home Settings' wireless page, waits for "Class1" to be listed, joins it and snaps
the page listed, joined and unplugged (PICTURES/k4-list.png, k4-joined.png, k4-unplugged.png),
printing 'hash NAME XXXXXXXX' for each. Between the join and the unplug, for five seeds of loss,
reordering and duplicates, the network sends a program of 45,000 bytes (0xF7) and asks for it
back (0xF8): 'transfer SEED ok' when the answer's data is the program byte for byte and it came
in channel messages of 20,000, 20,000 and 5,000 bytes; then the network falls silent and 'rejoined ok'
once the calculator has left, scanned, joined again by itself and carried a last program. Exits 1
with the reason on a failure.
"""

import argparse
import hashlib
import os
import subprocess
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
import pclink  # noqa: E402
import rfadapter  # noqa: E402

PROGRAM_TYPE = 6
STEP_LIMIT = 1500


class Network(rfadapter.Adapter):
    """The adapter with its lines kept for the run instead of printed."""

    def __init__(self, args):
        super().__init__(args)
        self.lines = []
        self.changed = threading.Condition(self.lock)

    def say(self, line):
        with self.lock:
            self.lines.append(line)
            self.changed.notify_all()

    def seen(self, prefix):
        with self.lock:
            return [line for line in self.lines if line.startswith(prefix)]


class Calculator:
    def __init__(self, binary, flash, socket):
        self.p = subprocess.Popen([binary, "--headless", "--flash", flash, "--usb-host", socket, "--script", "-"],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.clock = 0  # ms the frozen clock moved on

    def run(self, *lines):
        """Plays the lines and waits until the calculator has played them; answers the last hash."""
        self.clock += sum(int(line.split()[1]) for line in lines if line.startswith("advance "))
        self.p.stdin.write("\n".join(lines) + "\nhash\n")
        self.p.stdin.flush()
        line = self.p.stdout.readline()
        if not line.startswith("hash "):
            fail("the calculator ended: %r" % line)
        return line.split()[1]

    def settle(self, ms=40):
        """The clock moved on by ms, then the bus and the firmware at rest."""
        return self.run("advance %d" % ms, "usb quiet 10", "idle")

    def quit(self):
        self.p.stdin.write("quit\n")
        self.p.stdin.flush()
        return self.p.wait(60)


def fail(reason):
    sys.stderr.write("rf_classroom: " + reason + "\n")
    sys.exit(1)


def until(calculator, network, done, what, ms=41):
    """Steps until done: the network polls, then the calculator's clock moves on by ms."""
    for _ in range(STEP_LIMIT):
        if done():
            return
        with network.lock:
            if network.joined:
                network.poll()
        network.quiet(10)
        calculator.settle(ms)
    fail("%s did not come; the network saw: %s" % (what, network.lines[-20:]))


def program_of(size, seed):
    """A program whose stored form (UTF-16LE source) is size bytes: a function and comment lines."""
    source = "EXPORT Big()\nBEGIN\n RETURN %d;\nEND;\n" % seed
    units = size // 2
    while len(source) < units:
        line = "// " + "".join(chr(0x41 + (len(source) + i * seed) % 26) for i in range(56)) + "\n"
        source += line[:units - len(source)]
    return source.encode("utf-16-le")


def transfer(calculator, network, seed, size):
    """A program of size bytes as one computer-link message each way."""
    network.random.seed(seed)
    name = "Big%d" % seed
    data = program_of(size - 10 - 2 * len(name), seed)
    before = len(network.seen("message "))
    sent = len(network.seen("sent "))
    network.queue(pclink.object_message(pclink.OBJECT, PROGRAM_TYPE, pclink.name_field(name), data))
    chunks = -(-size // rfadapter.CHUNK)
    until(calculator, network, lambda: len(network.seen("sent ")) >= sent + chunks, "the program's channel messages")
    network.queue(pclink.object_message(pclink.REQUEST, PROGRAM_TYPE, pclink.name_field(name), b""))
    until(calculator, network, lambda: network.seen("object %d %s " % (PROGRAM_TYPE, name)), "the program's answer")
    answer = network.seen("object %d %s " % (PROGRAM_TYPE, name))[-1].split()
    if int(answer[3]) != len(data) or answer[4] != hashlib.sha256(data).hexdigest():
        fail("seed %d: the answer is %s, not the %d bytes sent" % (seed, answer, len(data)))
    sizes = [int(line.split()[2]) for line in network.seen("message ")[before:]]
    if sizes != [min(rfadapter.CHUNK, size - at) for at in range(0, size, rfadapter.CHUNK)]:
        fail("seed %d: channel messages of %s bytes" % (seed, sizes))
    print("transfer %d ok" % seed)
    sys.stdout.flush()


def rejoin(calculator, network):
    """The network stops polling: after 10 s of silence the calculator leaves, scans again and joins
    "Class1" by itself when it is next heard, with the same device text; the link then carries."""
    # Nothing in doubt first: every message of the network counted by the calculator, and the
    # calculator told that its own arrived (a message in doubt would rightly come again).
    until(calculator, network, lambda: not network.to_calc, "the calculator's count of the network's messages")
    for _ in range(2):
        with network.lock:
            network.poll()
        network.quiet(10)
        calculator.settle(41)
    joins, scans = len(network.seen("joined")), len(network.seen("tune 0"))
    with network.lock:
        network.joined = False
    for _ in range(95):
        network.quiet(10)
        calculator.settle(100)
    if len(network.seen("tune 0")) > scans:
        fail("the calculator scanned again before 10 s of silence")
    until(calculator, network, lambda: len(network.seen("joined")) > joins, "the join after the silence", 100)
    if len(network.seen("tune 0")) <= scans:
        fail("joined again without scanning: %s" % network.lines[-20:])
    if len(set(network.seen("announce "))) != 1:
        fail("the device text changed: %s" % network.seen("announce "))
    transfer(calculator, network, 6, 3000)
    print("rejoined ok")
    sys.stdout.flush()


def top_up(calculator, network, total):
    """Steps (the network polling) until the clock has moved on by exactly total ms since the start,
    so that the pictures show the same clock whatever the steps before took."""
    while calculator.clock < total:
        with network.lock:
            if network.joined:
                network.poll()
        network.quiet(10)
        calculator.settle(min(100, total - calculator.clock))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=("screens", "transfers"))
    parser.add_argument("devicefw")
    parser.add_argument("flash")
    parser.add_argument("pictures")
    parser.add_argument("socket")
    parser.add_argument("--size", type=int, default=45000, help="bytes of each program's message")
    parser.add_argument("--seeds", type=int, default=5)
    parser.add_argument("--loss", type=float, default=0.1)
    parser.add_argument("--hostile", action="store_true", help="the network sends malformed frames too")
    parser.add_argument("--rival", action="store_true", help="another calculator announces at the same moment")
    args = parser.parse_args()
    calculator = Calculator(args.devicefw, args.flash, args.socket)
    calculator.run("advance 1000", "key ENTER", "idle", "chord SHIFT+HOME", "idle")
    for _ in range(3):
        calculator.run("tap 185 230", "advance 100", "idle")
    network = Network(argparse.Namespace(path=args.socket, seed=1, loss=0.0, kind=1, refuse=False, rival=args.rival,
                                         hostile=args.hostile, timeout=10.0))
    network.plug()
    calculator.run("usb wait connected 20000")
    until(calculator, network, lambda: network.seen("tune 30"), "the tune to channel 30", 100)

    def snap(name, at=None):
        if at is not None:
            top_up(calculator, network, at)
        if args.mode == "screens":
            h = calculator.run("idle", "snap %s/%s.png" % (args.pictures, name))
            print("hash %s %s" % (name, h))

    # The choice's list shows the network; its second entry joins it.
    top_up(calculator, network, 8000)
    calculator.run("tap 79 230", "advance 100", "idle")
    snap("k4-list")
    calculator.run("key DOWN", "idle", "key ENTER", "advance 100", "idle")
    until(calculator, network, lambda: network.seen("joined"), "the join", 20)
    snap("k4-joined", 12000)
    if args.rival and len(network.seen("announce ")) < 2:
        fail("joined without announcing again after the rival: %s" % network.lines)
    if len(set(network.seen("announce "))) != 1:
        fail("the device text changed: %s" % network.seen("announce "))

    if args.mode == "transfers":
        network.args.loss = args.loss
        for seed in range(1, args.seeds + 1):
            transfer(calculator, network, seed, args.size)
        network.args.loss = 0.0
        rejoin(calculator, network)

    network.unplug()
    calculator.run("usb wait disconnected 20000")
    snap("k4-unplugged", calculator.clock + 1000 if args.mode == "transfers" else 14000)
    code = calculator.quit()
    if code != 0:
        fail("the calculator ended with %d" % code)


if __name__ == "__main__":
    main()
