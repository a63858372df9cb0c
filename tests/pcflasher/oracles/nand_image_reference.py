"""Reference builder of the NAND programmer images: rebuilds from the layout rules the files a run must
leave in the current directory and compares them byte for byte, and reads Mirelman.ini back.

argv[1] is the run's description, one line each:
  code HEX            the run's code word (ECC type in bits 0-15, 0x10000 DATAMAN, 0x100000 split)
  piece N             the split piece size
  chip D NAME PAGE SPARE BLOCK   the chip of drive D (decimal numbers)
  row D ADDRESS PATH  a row in order (address hexadecimal)
Prints "ok", or what differs first, and exits 1 then. The spare codes come from the Hamming and BCH
oracles beside this file; the Reed-Solomon codes are worked out here from their generator roots.
"""
import configparser
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def load(name):
    """The functions of an oracle script, without running its case loop."""
    src = open(os.path.join(HERE, name)).read()
    src = src[: src.rindex("\nmain()")]
    space = {"__name__": name}
    sys.path.insert(0, HERE)
    exec(compile(src, name, "exec"), space)
    return space


hamming = load("nand_hamming.py")
bch = load("nand_bch.py")


class Field:
    def __init__(self, bits, poly):
        self.n = (1 << bits) - 1
        self.exp = [0] * (2 * self.n)
        v = 1
        for i in range(self.n):
            self.exp[i] = self.exp[i + self.n] = v
            v <<= 1
            if v >> bits:
                v ^= poly
        self.log = {self.exp[i]: i for i in range(self.n)}

    def mul(self, a, b):
        return 0 if a == 0 or b == 0 else self.exp[self.log[a] + self.log[b]]

    def generator(self, first, count):
        g = [1]  # g[i]: coefficient of x^i
        for r in range(first, first + count):
            root = self.exp[r % self.n]
            nxt = [0] * (len(g) + 1)
            for i, c in enumerate(g):
                nxt[i + 1] ^= c
                nxt[i] ^= self.mul(c, root)
            g = nxt
        return g

    def remainder(self, symbols, g):
        """The parity cells p[0..k-1] (p[j] the coefficient of x^j) of the shift register."""
        k = len(g) - 1
        p = [0] * k
        for s in symbols:
            fb = s ^ p[k - 1]
            for j in range(k - 1, 0, -1):
                p[j] = p[j - 1] ^ self.mul(fb, g[j])
            p[0] = self.mul(fb, g[0])
        return p


GF10 = Field(10, 0x409)
GF9 = Field(9, 0x211)
TOSHIBA_G = GF10.generator(1, 8)
WINBOND_G = GF10.generator(508, 8)
SIGMATEL_G = {8: GF9.generator(1, 8), 16: GF9.generator(1, 16)}
MASK4 = bytes.fromhex("2813CC3996AC7F")
MASK8 = bytes.fromhex("EF512E09ED939AC29779E524B5")


def xor(a, b):
    return bytes(x ^ y for x, y in zip(a, b))


def rs9(data, roots):
    bits = int.from_bytes(data, "little")
    count = (len(data) * 8 + 8) // 9
    symbols = [(bits >> (9 * i)) & 0x1FF for i in range(count)]
    p = GF9.remainder(symbols, SIGMATEL_G[roots])
    value = sum(s << (9 * i) for i, s in enumerate(reversed(p)))  # the highest-order one first
    return value.to_bytes(roots * 9 // 8, "little")


CACHE = {}


def encode(kind, sector, slot):
    """Writes the code of a 512-byte sector into its slot as the controller of that type places it."""
    key = (kind, sector)
    if key not in CACHE:
        CACHE[key] = code_writes(kind, sector)
    for at, value in CACHE[key]:
        slot[at : at + len(value)] = value


def code_writes(kind, s):
    code = hamming["code"]
    if kind == 0x000:
        return [(13, code("sm", s[:256])), (8, code("sm", s[256:]))]
    if kind == 0x200:
        return [(13, code("wb22", s[:256])), (8, code("wb22", s[256:]))]
    if kind == 0x100:
        return [(0, code("samsung", s)), (11, b"\xff")]
    if kind in (0x101, 0x104):
        r = bch["remainder"](int.from_bytes(s, "big") << 53, bch["GENERATORS"][53])
        c = (r << 3).to_bytes(7, "big")
        return [(8, xor(c, MASK4) if kind == 0x104 else c), (15, b"\x00")]
    if kind == 0x102:
        r = bch["remainder"](int.from_bytes(s, "big") << 104, bch["GENERATORS"][104])
        return [(0, xor(r.to_bytes(13, "big"), MASK8))]
    if kind in (0x001, 0x004):
        p = GF10.remainder(list(s), TOSHIBA_G)
        bits = 0
        for c in reversed(p):
            bits = (bits << 10) | c
        return [(6, bits.to_bytes(10, "big"))]
    if kind == 0x201:
        p = GF10.remainder([(b << 2) ^ (b >> 5) for b in s], WINBOND_G)
        cells = sum((c ^ (c >> 7)) << (10 * j) for j, c in enumerate(p))
        slot = bytearray(b"\xff" * 16)
        slot[6:16] = cells.to_bytes(10, "little")
        return [(6, bytes(slot[6:16])), (4, code("slot16", bytes(slot)))]
    if kind == 0x401:
        return [(0, rs9(s, 8))]
    if kind == 0x402:
        return [(0, rs9(s, 16))]
    raise ValueError(hex(kind))


class Image:
    def __init__(self, chip, fls):
        self.name, self.page, self.spare, self.block = chip
        self.data = bytearray()
        self.spr = bytearray()
        self.pos = 0
        self.start = 0
        self.fls = fls
        self.cuts = []  # data positions where split pieces begin

    def put(self, page_data, page_spare):
        first = self.pos // self.page
        need = (first + 1) * self.page
        if len(self.data) < need:
            grow = need - len(self.data)
            self.data += b"\xff" * grow
            self.spr += b"\xff" * (grow // self.page * self.spare)
        self.data[first * self.page : need] = page_data
        self.spr[first * self.spare : (first + 1) * self.spare] = page_spare
        self.pos += self.page

    def erased_to(self, target):
        while self.pos < target:
            self.put(b"\xff" * self.page, b"\xff" * self.spare)


class Run:
    def __init__(self, desc):
        self.code, self.piece, self.chips, self.rows = 0, 0, {}, []
        for line in open(desc):
            f = line.split()
            if not f:
                continue
            if f[0] == "code":
                self.code = int(f[1], 16)
            elif f[0] == "piece":
                self.piece = int(f[1])
            elif f[0] == "chip":
                self.chips[int(f[1])] = (f[2], int(f[3]), int(f[4]), int(f[5]))
            elif f[0] == "row":
                self.rows.append((int(f[1]), int(f[2], 16), f[3]))
        self.type = self.code & 0xFFFF
        self.vendor, self.kind = self.type >> 8, self.type & 0xFF
        self.fls = bool(self.code & 0x10000)
        self.split = bool(self.code & 0x100000)
        self.images = {}
        self.counter = 0
        self.description = {}  # (section, key) -> value

    def page(self, img, data):
        P, S = img.page, img.page // 512
        spare = bytearray(b"\xff" * img.spare)
        if self.vendor == 4:
            four = self.kind == 1
            size, meta, per = (9, 19, 4) if four else (18, 65, 8)
            stream = bytearray()
            for s in range(S):
                slot = bytearray(b"\xff" * 32)
                encode(self.type, bytes(data[512 * s : 512 * s + 512]), slot)
                stream += data[512 * s : 512 * s + 512] + slot[:size]
                if (s + 1) % per == 0:
                    stream += b"\xff" * meta + rs9(b"\xff" * meta, 8)
            spare[: len(stream) - P] = stream[P:]
            return bytes(stream[:P]), bytes(spare)
        kind = self.type
        if self.vendor == 0 and self.kind in (1, 4) and img.pos < 2 * img.block:
            kind = 0x000
        for s in range(S):
            at = {0x100: 16 + 4 * s, 0x102: 13 * s}.get(kind, 16 * s)
            slot = spare[at : at + 16]
            slot += b"\xff" * (16 - len(slot))
            encode(kind, bytes(data[512 * s : 512 * s + 512]), slot)
            spare[at : at + 16] = slot[: len(spare[at : at + 16])]
        if self.vendor == 2 and img.pos < 16384:
            marker = (img.pos // P * 16 + 5) & 0xFF
            if self.kind != 1:
                spare[0] = marker
            else:
                for g in range((S + 3) // 4):
                    n = min(4, S - 4 * g)
                    codes = b"".join(bytes(spare[16 * (4 * g + k) + 6 : 16 * (4 * g + k) + 16]) for k in range(n))
                    spare[64 * g] = marker
                    spare[64 * g + 1 : 64 * g + 1 + len(codes)] = codes
        return bytes(data), bytes(spare)

    def pages(self, img, data):
        for at in range(0, len(data), img.page):
            d, s = self.page(img, data[at : at + img.page])
            img.put(d, s)

    def after_block(self, img):
        if self.split and img.pos - img.cuts[-1][1] >= self.piece:
            self.counter += 1
            img.cuts.append((self.counter, img.pos))

    def boot(self, img, path):
        f = open(path, "rb").read()
        n, b, P = len(f), img.block, img.page
        K = 1024
        if b == 16 * K:
            area = bytearray(b"\xff" * 32 * K)
            if n == 24 * K:
                area[8 * K : 16 * K] = f[: 8 * K]
                area[16 * K :] = f[8 * K :]
            else:
                assert n == 32 * K
                area[:] = f
        elif n == 32 * K:
            area = bytearray(b"\xff" * 2 * b)
            area[: 4 * K] = f[: 4 * K]
            if self.vendor == 0 and self.kind in (1, 4) and b > 128 * K:
                area[2 * P + 0x21000 : 2 * P + 0x24000] = f[4 * K : 16 * K]
                area[2 * P + 0x20000 : 2 * P + 0x21000] = f[16 * K : 20 * K]
                area[2 * P + 0x24000 : 2 * P + 0x27000] = f[20 * K :]
            area[b + 2 * P + 4 * K : b + 2 * P + 16 * K] = f[4 * K : 16 * K]
            area[b + 2 * P : b + 2 * P + 4 * K] = f[16 * K : 20 * K]
            area[b + 2 * P + 16 * K : b + 2 * P + 28 * K] = f[20 * K :]
        elif self.type == 0x201 and P == 4096 and n >= 128 * K:
            total = -(-(16 * K + n) // b) * b + (b if n == 128 * K else 0)
            area = bytearray(b"\xff" * total)
            for i in range(8):
                chunk = f[2 * K * i : 2 * K * (i + 1)]
                area[i * P : i * P + 2 * K] = chunk
                area[i * P + 2 * K] = i * 16 + 5
                for k in range(4):
                    slot = bytearray(b"\xff" * 16)
                    encode(0x201, chunk[512 * k : 512 * k + 512], slot)
                    area[i * P + 2 * K + 1 + 10 * k : i * P + 2 * K + 11 + 10 * k] = slot[6:16]
            area[32 * K : 32 * K + n - 16 * K] = f[16 * K :]
        elif n == 128 * K and b >= 128 * K:
            area = bytearray(b"\xff" * 2 * b)
            area[:n] = f
        elif self.vendor == 4:
            pieces = -(-n // 2048)
            area = bytearray(b"\xff" * (-(-(pieces * P) // b) * b))
            for i in range(pieces):
                area[i * P : i * P + len(f[2048 * i : 2048 * i + 2048])] = f[2048 * i : 2048 * i + 2048]
        else:
            area = bytearray(b"\xff" * (-(-n // b) * b))
            area[:n] = f
        if self.vendor == 4:
            self.description[("Settings", "BootCodeSize")] = "0x%x" % n
        for _ in range(3 if self.vendor == 4 else 1):
            for at in range(0, len(area), b):
                self.pages(img, area[at : at + b])
                self.after_block(img)
        if self.vendor == 0:
            img.start = 2 * b
        elif self.vendor == 4:
            img.start = 3 * (-(-(-(-n // 2048) * P) // b) * b) + b
        else:
            img.start = max(b, 0x40000)

    def write_file(self, img, address, path):
        target = address + img.start
        if target > len(img.data):
            img.pos = len(img.data)
            img.erased_to(target)
        else:
            img.pos = target
        f = open(path, "rb").read()
        for at in range(0, len(f), img.block):
            chunk = bytearray(f[at : at + img.block])
            chunk += b"\xff" * (-len(chunk) % img.page)
            self.pages(img, chunk)
            self.after_block(img)
        img.erased_to(-(-img.pos // img.block) * img.block)

    def build(self):
        for d, address, path in self.rows:
            if d not in self.images:
                img = self.images[d] = Image(self.chips[d], self.fls)
                img.cuts = [(0, 0)]
                if d == 0:
                    self.boot(img, path)
                    continue
                img.erased_to(img.block)
                img.start = img.block
            self.write_file(self.images[d], address, path)

    def stem(self, d, number):
        name = self.chips[d][0]
        if not self.split:
            return "S(%s)_%d" % (name, d)
        return "(%s)_%d/(%s)_%d_[%02d]" % (name, d, name, d, number)

    def expected_files(self):
        files = {}
        for d, img in self.images.items():
            bounds = img.cuts + [(None, len(img.data))]
            for (number, begin), (_, end) in zip(bounds, bounds[1:]):
                first, last = begin // img.page, end // img.page
                data = bytes(img.data[first * img.page : last * img.page])
                spr = bytes(img.spr[first * img.spare : last * img.spare])
                stem = self.stem(d, number)
                if self.fls:
                    files[stem + ".fls"] = b"".join(
                        data[i * img.page : (i + 1) * img.page] + spr[i * img.spare : (i + 1) * img.spare]
                        for i in range(last - first))
                    main = stem + ".fls"
                else:
                    files[stem + ".img"], files[stem + ".spr"] = data, spr
                    main = stem + ".img"
                self.description[("Image Files", "Image%02d" % number)] = '"%s\t\t0x%x"' % (main, begin)
            self.description[("Settings", "NAND%d" % d)] = img.name
        vendor = {0: "TOSHIBA", 1: "SAMSUNG", 2: "WINBOND", 4: "SIGMATEL"}[self.vendor]
        ecc = {0: "ECC_2_BIT", 1: "ECC_4_BIT", 2: "ECC_8_BIT", 4: "ECC2_4_BIT" if self.vendor == 1 else "ECC_4_BIT"}
        self.description[("Settings", "CPUVendor")] = vendor
        self.description[("Settings", "ECC")] = ecc[self.kind]
        self.description[("Settings", "IMAGE")] = "FLS" if self.fls else "IMG"
        self.description[("Image Files", "ImageNum")] = str(self.counter + 1)
        return files


def main():
    run = Run(sys.argv[1])
    run.build()
    problems = []
    for name, want in sorted(run.expected_files().items()):
        if not os.path.exists(name):
            problems.append("missing " + name)
            continue
        got = open(name, "rb").read()
        if got != want:
            at = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b), min(len(got), len(want)))
            problems.append("%s differs at %d (size %d, expected %d)" % (name, at, len(got), len(want)))
    raw = open("Mirelman.ini", "rb").read()
    if b"\n" in raw.replace(b"\r\n", b""):
        problems.append("Mirelman.ini has a line not ending in CR LF")
    ini = configparser.ConfigParser(interpolation=None)
    ini.optionxform = str
    ini.read_string(raw.decode())
    for (section, key), want in sorted(run.description.items()):
        got = ini.get(section, key, fallback=None)
        if got != want:
            problems.append("[%s] %s = %r, expected %r" % (section, key, got, want))
    print("\n".join(problems) if problems else "ok")
    sys.exit(1 if problems else 0)


main()
