#!/usr/bin/env python3
"""A peer on the virtual USB bus (see usbbus.py for the records).

  usbpeer.py --device VID:PID PATH   connect to the host listening at PATH as a USB device
  usbpeer.py --host PATH             listen at PATH as the USB host of one device

Standard input, one command a line: a line of hex digits is sent as one PACKET; 'unplug' closes
the connection; 'plug' connects again (--device); 'wait MS' sleeps; 'expect N [MS]' waits (at most
MS, default 10000) until N packets in all have been received; 'quit' ends. Standard output:
'hello ROLE VID:PID IN OUT' when the other side's HELLO arrives, 'packet HEX' for every packet
received, 'closed' when the other side ended the connection. '--echo' sends every received packet back.
"""

import argparse
import os
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import usbbus  # noqa: E402


class Peer:
    def __init__(self, args):
        self.args = args
        self.sock = None
        self.lock = threading.Lock()
        self.listener = None
        self.out = sys.stdout
        self.received = 0
        self.arrived = threading.Condition(self.lock)

    def say(self, line):
        with self.lock:
            self.out.write(line + "\n")
            self.out.flush()

    def plug(self):
        if self.args.device:
            vendor, product = usbbus.parse_pair(self.args.device)
            self.sock = usbbus.connect_as_device(self.args.path, vendor, product, self.args.in_size,
                                                 self.args.out_size, self.args.timeout)
        else:
            if self.listener is None:
                self.listener = usbbus.listen(self.args.path)
            sock, _ = self.listener.accept()
            self.sock = sock
        threading.Thread(target=self.read, args=(self.sock,), daemon=True).start()

    def read(self, sock):
        seen_hello = False
        while True:
            try:
                record = sock.recv(4096)
            except OSError:
                record = b""
            if not record:
                if sock is self.sock:  # not when this side closed it
                    self.say("closed")
                return
            kind, value = usbbus.decode(record)
            if kind == "hello":
                role, vendor, product, in_size, out_size = value
                if not self.args.device and not seen_hello:
                    sock.send(usbbus.hello(usbbus.ROLE_HOST, 0, 0, 64, 64))
                seen_hello = True
                self.say("hello %d %04X:%04X %d %d" % (role, vendor, product, in_size, out_size))
            elif kind == "packet":
                self.say("packet " + value.hex())
                with self.lock:
                    self.received += 1
                    self.arrived.notify_all()
                if self.args.echo:
                    sock.send(usbbus.packet(value))
            else:
                self.say("bad " + value.hex())

    def unplug(self):
        sock, self.sock = self.sock, None
        if sock is not None:
            usbbus.hang_up(sock)

    def run(self):
        self.plug()
        for line in sys.stdin:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if line == "quit":
                break
            if line == "unplug":
                self.unplug()
            elif line == "plug":
                self.plug()
            elif line.startswith("expect "):
                words = line.split()
                want = int(words[1])
                limit = int(words[2]) / 1000.0 if len(words) > 2 else 10.0
                with self.lock:
                    if not self.arrived.wait_for(lambda: self.received >= want, timeout=limit):
                        sys.stderr.write("usbpeer: %d packets of %d arrived\n" % (self.received, want))
                        sys.exit(1)
            elif line.startswith("wait "):
                time.sleep(int(line.split()[1]) / 1000.0)
            else:
                self.sock.send(usbbus.packet(bytes.fromhex(line)))
        self.unplug()
        if self.listener is not None:
            self.listener.close()
            os.unlink(self.args.path)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--device", metavar="VID:PID", help="connect as a device with this vendor and product")
    parser.add_argument("--host", action="store_true", help="listen as the host")
    parser.add_argument("--echo", action="store_true", help="send every received packet back")
    parser.add_argument("--in-size", type=int, default=64)
    parser.add_argument("--out-size", type=int, default=64)
    parser.add_argument("--timeout", type=float, default=10.0, help="seconds to wait for the host")
    parser.add_argument("path")
    args = parser.parse_args()
    if bool(args.device) == bool(args.host):
        parser.error("give --device VID:PID or --host")
    Peer(args).run()


if __name__ == "__main__":
    main()
