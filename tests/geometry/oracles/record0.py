#!/usr/bin/env python3
"""Builds the Geometry app's 352-byte record 0 with struct from the offset table of its state block.

Each case line: 'name key=value ...' with the block's settings (missing keys take the defaults);
prints 'name HEX' per case. Pointer and CAS fields stay 0."""
import struct
import sys

DEFAULT = {
    "displayFlags": 0x45, "window": [-14.3, 14.3, -10.1, 10.1, 0, 5, 2, 2.0625, -1],
    "previous": [-14.3, 14.3, -10.1, 10.1, 0, 5, 2, 2.0625, -1], "mark": 0, "pickRadius": 4, "axes": 1,
    "labelMode": 1, "option": 0.0, "anchor": [143, 101], "cursor": [143, 101], "pending": 0, "paintCount": 0,
    "xColour": 2, "yColour": 4, "direct": 1, "busy": 0, "plotFlags": 0, "shortcuts": 0, "current": 0,
    "undoPos": 0, "evaluated": 0, "menuCount": 0, "renamePending": 0,
}


def image(fields):
    b = bytearray(352)
    struct.pack_into("<I", b, 12, fields["displayFlags"])
    struct.pack_into("<9d", b, 16, *fields["window"])
    struct.pack_into("<9d", b, 88, *fields["previous"])
    struct.pack_into("<iIII", b, 160, fields["mark"], fields["pickRadius"], fields["axes"], fields["labelMode"])
    struct.pack_into("<d", b, 256, fields["option"])
    struct.pack_into("<2i2i", b, 264, *fields["anchor"], *fields["cursor"])
    struct.pack_into("<iIII", b, 280, fields["pending"], fields["paintCount"], fields["xColour"], fields["yColour"])
    struct.pack_into("<BB", b, 296, fields["direct"], fields["busy"])
    struct.pack_into("<I", b, 300, fields["plotFlags"])
    struct.pack_into("<B", b, 304, fields["shortcuts"])
    struct.pack_into("<iI", b, 308, fields["current"], fields["undoPos"])
    struct.pack_into("<B", b, 316, fields["evaluated"])
    struct.pack_into("<I", b, 324, fields["menuCount"])
    struct.pack_into("<B", b, 328, fields["renamePending"])
    return bytes(b)


def main():
    for line in open(sys.argv[1]):
        parts = line.split()
        if not parts:
            continue
        fields = {k: (list(v) if isinstance(v, list) else v) for k, v in DEFAULT.items()}
        for item in parts[1:]:
            key, value = item.split("=")
            values = [float(v) if "." in v or "e" in v else int(v, 0) for v in value.split(",")]
            fields[key] = values if isinstance(DEFAULT[key], list) else values[0]
        print(parts[0], image(fields).hex())


if __name__ == "__main__":
    main()
