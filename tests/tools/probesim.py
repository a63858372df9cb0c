#!/usr/bin/env python3
"""The data-streamer sensor interface with its four probe ports, as a USB device 1F0C:2000 on the
virtual USB bus, written from the interface's frame tables.

  probesim.py [options] PATH

It answers the calculator's commands: 0x08 with 0x08; 0x04 with a status frame (the ports'
identification readings in bytes 5-12); a configuration 0xFA by echoing it as accepted; 0x01 with
0x01 and then data frames at the configured period (one 12-bit reading per configured port and
set, as many sets a frame as the configuration asks); the 32-byte 0x02 stops the data. 0x11 needs
no answer. Every frame each way goes to the log ('> HEX' written by the calculator, '< HEX' sent).

  --port K:READING      identification reading of port K (1-4); ports not given read 0 (empty);
                        without any, a voltage probe on port 1 (180) and a pH probe on port 2 (850)
  --wave ramp|sine|step the readings the probes deliver
  --seconds S           unplug and end after S seconds of streaming (default: at end of input)
  --silent              answer nothing
  --unplug K@MS, --plug K:READING@MS
                        port K loses its probe (or gets one) MS ms after the start; a status frame
                        reports it
  --short-every N       every Nth data frame is cut to 10 bytes (a short packet)
  --log FILE            the frame log (default standard output)
"""

import argparse
import math
import os
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import usbbus  # noqa: E402

VENDOR, PRODUCT = 0x1F0C, 0x2000
HEAD = bytes([0xBC, 0x9E])
# Timing by the configuration's bytes 21-25 (timer code, high word, low word) -> ms per set of
# readings of one port; the analog class reads its n ports in turn every 128/567 ms.
ANALOG_MS = 128.0 / 567.0
TIMED = {(3, 0, 30208): 10.0, (4, 0, 30208): 20.0, (5, 0, 30208): 40.0, (5, 1, 37504): 100.0, (5, 22, 32767): 1000.0}


def frame(code, payload=b""):
    return HEAD + bytes([3 + len(payload), code]) + bytes(payload)


def packet(data):
    """Frames travel in 64-byte packets."""
    return bytes(data) + bytes(max(0, 64 - len(data)))


class Interface:
    def __init__(self, args):
        self.args = args
        self.ids = [0, 0, 0, 0] if args.port else [180, 850, 0, 0]
        for spec in args.port:
            k, reading = spec.split(":")
            self.ids[int(k) - 1] = int(reading)
        self.lock = threading.Lock()
        self.log = open(args.log, "w") if args.log else sys.stdout
        self.sock = None
        self.config = None
        self.streaming = threading.Event()
        self.ended = threading.Event()
        self.sample = 0
        self.frames = 0
        self.started = time.monotonic()

    def note(self, direction, data):
        with self.lock:
            self.log.write("%s %s\n" % (direction, data.hex().upper()))
            self.log.flush()

    def send(self, data, pad=True):
        if self.args.silent or self.sock is None:
            return
        self.note("<", data)
        try:
            self.sock.send(usbbus.packet(packet(data) if pad else data))
        except OSError:
            self.ended.set()

    def status(self, code=0x04):
        payload = bytearray(49)
        for i, reading in enumerate(self.ids):
            payload[1 + 2 * i] = (reading >> 8) & 0x0F
            payload[2 + 2 * i] = reading & 0xFF
        return frame(code, payload)

    @staticmethod
    def written(data):
        """The frame the calculator wrote, without the packet's padding."""
        if len(data) >= 8 and data[3] in (0x02, 0x11) and data[4:8] == data[0:4]:
            return data[:32]
        return data[:data[2] + 1] if len(data) > 2 else data

    def command(self, data):
        data = self.written(data)
        self.note(">", data)
        if len(data) < 4 or data[0:2] != HEAD:
            return
        code = data[3]
        if code == 0x08:
            self.send(frame(0x08))
        elif code == 0x04:
            self.send(self.status())
        elif code == 0xFA and len(data) >= 27:
            self.config = bytes(data)
            self.send(data)
        elif code == 0x01:
            self.send(frame(0x01))
            self.streaming.set()
        elif code == 0x02:
            self.streaming.clear()

    def configured(self):
        c = self.config
        return [i for i in range(4) if not (c[5 + 2 * i] == 0x0F and c[6 + 2 * i] == 0xFF)]

    def set_period_ms(self, ports):
        c = self.config
        key = (c[21], (c[22] << 8) | c[23], (c[24] << 8) | c[25])
        return TIMED.get(key, ANALOG_MS * max(1, len(ports)))

    def reading(self, port, k):
        wave = self.args.wave
        if wave == "sine":
            value = 2048 + 1800 * math.sin(2 * math.pi * (k + 50 * port) / 400.0)
        elif wave == "step":
            value = 1000 if (k // 200) % 2 == 0 else 3000
        else:
            value = (k * 5 + 1000 * port) % 4096
        return int(value) & 0x0FFF

    def stream(self):
        next_at = time.monotonic()
        while not self.ended.is_set():
            if not self.streaming.wait(0.05) or self.config is None:
                next_at = time.monotonic()
                continue
            ports = self.configured()
            sets = self.config[26] + 1
            payload = bytearray()
            for _ in range(sets):
                for port in ports:
                    r = self.reading(port, self.sample)
                    payload += bytes([r >> 8, r & 0xFF])
                self.sample += 1
            data = frame(0x09, payload)
            self.frames += 1
            short = self.args.short_every and self.frames % self.args.short_every == 0
            # A short frame travels as a short packet.
            self.send(data[:10] if short else data, pad=not short)
            next_at += sets * self.set_period_ms(ports) / 1000.0
            delay = next_at - time.monotonic()
            if delay > 0:
                time.sleep(delay)
            elif delay < -0.5:
                next_at = time.monotonic()  # far behind: do not burst to catch up

    def events(self):
        plan = []
        for spec in self.args.unplug:
            k, at = spec.split("@")
            plan.append((int(at), int(k) - 1, 0))
        for spec in self.args.plug:
            what, at = spec.split("@")
            k, reading = what.split(":")
            plan.append((int(at), int(k) - 1, int(reading)))
        for at, port, reading in sorted(plan):
            delay = self.started + at / 1000.0 - time.monotonic()
            if delay > 0 and self.ended.wait(delay):
                return
            self.ids[port] = reading
            self.send(self.status())

    def read(self):
        while not self.ended.is_set():
            try:
                record = self.sock.recv(4096)
            except OSError:
                record = b""
            if not record:
                self.ended.set()
                return
            kind, value = usbbus.decode(record)
            if kind == "packet":
                self.command(value)

    def run(self):
        self.sock = usbbus.connect_as_device(self.args.path, VENDOR, PRODUCT, 64, 64, self.args.timeout)
        self.started = time.monotonic()
        for target in (self.read, self.stream, self.events):
            threading.Thread(target=target, daemon=True).start()
        if self.args.seconds is not None:
            while not self.ended.is_set() and not self.streaming.wait(0.05):
                if time.monotonic() - self.started > self.args.timeout:
                    break
            self.ended.wait(self.args.seconds)
        else:
            for _ in sys.stdin:
                pass
        self.ended.set()
        usbbus.hang_up(self.sock)
        return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", action="append", default=[], metavar="K:READING")
    parser.add_argument("--wave", choices=("ramp", "sine", "step"), default="ramp")
    parser.add_argument("--seconds", type=float)
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--unplug", action="append", default=[], metavar="K@MS")
    parser.add_argument("--plug", action="append", default=[], metavar="K:READING@MS")
    parser.add_argument("--short-every", type=int, default=0, metavar="N")
    parser.add_argument("--log")
    parser.add_argument("--timeout", type=float, default=20.0, help="seconds to wait for the host")
    parser.add_argument("path")
    args = parser.parse_args()
    sys.exit(Interface(args).run())


if __name__ == "__main__":
    main()
