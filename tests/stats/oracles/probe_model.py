#!/usr/bin/env python3
"""The sensor interface's tables and the collection's arithmetic, transcribed a second time from
their description, one answer line per case line:

  id R                  -> probe type of identification reading R
  gain T | timing T     -> gain code / timing class of type T
  sensor T              -> "CONVERSION UNIT LENGTH" (unit "-" for none)
  convert C R           -> the value of raw reading R under conversion C, 4 decimals, plain text
  reduce MODE N R...    -> the samples stored from the readings, N at a time
  filter R...           -> the live value read after each reading (k 5, from 4095)
  ms2s NUM DEN MS       -> samples in MS ms
  s2ms NUM DEN N M C    -> ms of C stored samples;  s2tms ... the same in tenths of ms
"""
import sys
from decimal import Decimal, Context, ROUND_HALF_UP

ID_ROWS = """0 255; 133 0; 165 34; 195 1; 263 2; 311 3; 380 4; 437 5; 503 6; 556 7; 606 8; 700 9;
761 10; 826 11; 872 12; 939 13; 1062 14; 1150 15; 1209 16; 1266 17; 1270 65; 1313 66; 1412 20;
1471 21; 1537 22; 1606 23; 1669 24; 1791 26; 1797 25; 1854 27; 1885 28; 1987 29; 2146 18;
2364 35; 2438 36; 2501 37; 2530 38; 2618 39; 2685 40; 2752 41; 2813 42; 2873 43; 2876 44;
2943 45; 3057 46; 3122 47; 3162 48; 3259 49; 3307 50; 3352 51; 3435 52; 3513 53; 3564 54;
3610 55; 3663 56; 3734 57; 3817 58; 3820 31; 3822 30; 3823 32; 3826 33; 65535 255"""
ID = [tuple(int(x) for x in row.split()) for row in ID_ROWS.replace("\n", " ").split(";")]


def probe_type(r):
    for bound, t in ID:
        if bound >= r:
            return t
    return 255


def gain(t):
    special = {19: 7, 22: 4, 30: 3, 32: 3, 60: 3, 66: 3, 34: 2, 67: 0}
    return special.get(t, 1)


def timing(t):
    if t == 22:
        return 4
    if t in (26, 34):
        return 1
    if t in (30, 31, 32, 57, 58, 60, 66):
        return 5
    return 0


# type: (conversion, unit, default length)
SENSORS = """Voltage 2 V 10000; Voltage 1 V 10000; Voltage 3 V 10000; Voltage 4 mV 10000;
Light 5 klx 5000; Light 6 lx 5000; Microphone 3 - 100; Acceleration 7 g 5000; Force 8 N 5000;
Current 9 mA 10000; Current 10 A 10000; Current 11 mA 10000; pH 12 pH 30000;
T 13 °C 60000; T 14 °C 60000; T 15 °C 60000; T 16 °C 60000; T 17 °C 60000; T 18 °C 60000;
Drop 19 - 60000; Pressure 20 mbar 10000; EKG 1 V 5000; Distance 21 m 45000; Humidity 22 % 30000;
EEG 1 V 5000; Oxygen 23 % 10000; Pulse 1 V 10000; Conductivity 24 mS 10000; Spirometer 25 L/m 10000;
T 26 °C 60000; GM 27 Bq 60000; Rain 28 mm 60000; Wind 29 Km/h 60000; Direction 30 ° 30000;
Pulley 31 m/s 10000; Color 32 % 30000; Force 33 N 5000; MagLow 34 mT 5000; Humidity2 22 % 60000;
Pressure 35 kPa 10000; Force 36 N 5000; MagHigh 37 mT 5000; Light 38 lx 5000; DO2 39 mg/L 10000;
O2 40 % 10000; Force 41 N 5000; Rotary 42 ° 10000; Pressure 43 kPa 10000; Magnetic 44 V 5000;
Sound 45 dB 5000; CO2 46 ppm 10000; Charge 47 uC 60000; Light 48 klx 5000; Light 49 lx 5000;
Light 50 lx 5000; Turbidity 51 NTU 30000; ISE 1 V 30000; Soil 52 cbar 60000; Charge 53 uC 10000;
User 1 V 10000; User 1 V 60000; User 1 V 10000; User 1 V 10000; User 1 V 10000;
Photogate 0 - 10000; Heat 54 Wm 10000; Flow 55 m/s 60000"""
SENSOR = [row.split()[1:] for row in SENSORS.replace("\n", " ").split(";")]
assert len(SENSOR) == 67

LINEAR_TEXT = """0: 2048, 98, 80, 100; 1: 0, 83, 68, 1000; 2: 2048, 83, 68, 1000; 3: 2048, 39, 16, 100;
4: 0, 27, 8, 100; 5: 0, 33, 204, 100; 6: 2048, 83, 68, 1000; 7: 2048, 49, 156, 100;
8: 796, 24, 20, 100; 9: 2048, 83, 68, 10; 10: 2048, 83, 68, 1000; 11: 0, 39, 80, 100;
12: 2048, 82, 160, 100; 13: 624, 16, 4, 100; 14: 0, 61, 28, 100; 15: 656, 97, 64, 100;
19: 0, 1, 1, 1; 20: 0, 50, 184, 1; 21: 0, 83, 68, 1000; 22: 0, 228, 625, 100; 23: 0, 33, 84, 10;
24: 0, 83, 68, 1000; 25: 0, 49, 80, 10; 26: 0, 83, 17, 1000; 27: 152, 50, 92, 100;
28: 2048, 17, 56, 1; 30: 0, 1, 1, 1; 31: 0, 2, 1, 10; 32: 0, 225, 100, 1; 33: 0, 71, 80, 10;
34: 0, 997, 1120, 100; 35: 0, 50, 164, 10; 36: 2048, 50, 84, 100; 37: 2048, 49, 100, 100;
38: 0, 63, 52, 10; 39: 208, 50, 28, 10; 40: 2048, 71, 24, 100; 41: 2048, 25, 256, 1000;
42: 0, 50, 68, 10; 43: 0, 25, 80, 100; 44: 0, 100, 132, 100; 45: 2048, 49, 12, 100;
46: 2048, 25, 40, 10; 47: 124, 1, 4, 100; 48: 2048, 99, 100, 1; 49: 0, 83, 68, 100;
50: 0, 166, 68, 10; 51: 2048, 104, 852, 1000; 52: 0, 10, 273, 1; 53: 0, 400, 273, 1;
54: 0, 40, 273, 1; 55: 819, 188, 308, 10; 56: 2048, 89, 588, 1000; 57: 1966, 166, 164, 10;
58: 2050, 2, 164, 1000; 59: 2048, 61, 40, 10; 60: 0, 29, 36, 1000; 61: 0, 83, 68, 1000;
62: 0, 83, 68, 1000"""
LINEAR = {}
for part in LINEAR_TEXT.replace("\n", " ").split(";"):
    k, v = part.split(":")
    LINEAR[int(k)] = [int(x) for x in v.split(",")]

# Only the rows the description gives.
CURVES = {
    16: ([72, 128, 188, 244], [102, 103, 104, 104]),
    17: ([0, 36, 76, 116], [55, 55, 54, 54]),
    18: ([0, 28, 52, 80], [80, 79, 78, 78]),
    29: ([4092, 3580, 3312, 2976, 2584, 2172], [146, 104, 83, 71, 68, 71]),
}

C12 = Context(prec=12, rounding=ROUND_HALF_UP)


def d(n):
    return Decimal(n)


def curve(c, raw):
    b, s = CURVES[c]
    if c == 29:
        i = 0
        for k, bk in enumerate(b):
            if bk > raw:
                i = k
        if raw < b[1]:
            v = C12.add(C12.divide(d((b[i] - raw) * s[i]), d(28)), d((i - 1) * 1000))
        else:
            v = C12.add(C12.divide(d((b[i + 1] - raw) * s[i]), d(28)), d(1))
        v = min(max(v, d(-2500)), d(11000))
        return C12.divide(v, d(100))
    i = 0
    for k, bk in enumerate(b):
        if bk <= raw:
            i = k
    if c == 16:
        return C12.add(C12.divide(d((raw - b[i]) * s[i]), d(600)), d(10 * i - 200))
    v = C12.add(C12.divide(d((raw - b[i]) * s[i]), d(200)), d(10 * i))
    return min(v, d(750 if c == 17 else 1200))


def convert(c, raw):
    if c in CURVES:
        v = curve(c, raw)
    else:
        c0, c1, c2, c3 = LINEAR.get(c, [0, 0, 0, 0])
        v = C12.divide(C12.divide(C12.multiply(d(raw - c0), d(c1)), d(c2)), d(c3))
    if v == 0 or v.adjusted() < -4:
        return "0"
    v = v.quantize(Decimal("0.0001"), rounding=ROUND_HALF_UP)
    if v == 0:
        return "0"
    text = format(v.normalize(), "f")
    return text


def reduce(mode, n, readings):
    out = []
    for at in range(0, len(readings) - n + 1, n):
        group = [min(r, 4095) for r in readings[at:at + n]]
        out.append([sum(group) // n, group[0], min(group), max(group)][mode])
    return out


def live(readings):
    k, a, v = 5, 4095 * 65536, 4095
    out = []
    for r in readings:
        a = a - a // k + (r * 65536) // k
        if abs(v * 65536 - a) >= 0xC000:
            v = a // 65536 + ((a >> 15) & 1)
        out.append(v)
    return out


def rounded(a, b):
    return (a + b // 2) // b if b else 0


def main():
    for line in open(sys.argv[1]):
        w = line.split()
        if not w:
            continue
        op, n = w[0], [int(x) for x in w[1:]]
        if op == "id":
            print(probe_type(n[0]))
        elif op == "gain":
            print(gain(n[0]))
        elif op == "timing":
            print(timing(n[0]))
        elif op == "sensor":
            print(" ".join(SENSOR[n[0]]))
        elif op == "convert":
            print(convert(n[0], n[1]))
        elif op == "reduce":
            print(" ".join(str(x) for x in reduce(n[0], n[1], n[2:])))
        elif op == "filter":
            print(" ".join(str(x) for x in live(n)))
        elif op == "ms2s":
            num, den, ms = n
            print(rounded(ms * den, num))
        elif op in ("s2ms", "s2tms"):
            num, den, nn, m, count = n
            print(rounded(count * nn * m * num * (10 if op == "s2tms" else 1), den))
        else:
            print("?")


if __name__ == "__main__":
    main()
