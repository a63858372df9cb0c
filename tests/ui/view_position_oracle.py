#!/usr/bin/env python3
# The view position record of the apps' numeric views and forms, and the note object record of the
# link, built from their tables with struct. Prints the hex bytes.
#   numeric c1 c2 row column firstRow "p0,p1,...,p19" source flags firstCol cols after reopen open cursor [text]
#   form c1 c2 formByte pages index kind open cursor [text]
#   note NAME
import struct
import sys


def entry(open_, cursor, text):
    units = text.encode("utf-16-le") if open_ else b""
    count = len(units) // 2 + 1 if open_ else 0
    head = struct.pack("<B3xII", open_, cursor if open_ else 0, count)
    return head, (units + b"\0\0") if open_ else b""


a = sys.argv[1:]
if a[0] == "numeric":
    c1, c2, row, column, first = (int(v) for v in a[1:6])
    paint = [int(v) for v in a[6].split(",")]
    assert len(paint) == 20
    source, flags, first_col, cols, after, reopen, open_, cursor = (int(v) for v in a[7:15])
    text = a[15] if len(a) > 15 else ""
    record = struct.pack("<IIB3xiii20Iiiiii", c1, c2, 1, row, column, first, *paint, source, flags, first_col,
                         cols, after)
    record += struct.pack("<BB2x12x", reopen, 0)
    head, tail = entry(open_, cursor, text)
    record += head
    assert len(record) == 152
    print((record + tail).hex())
elif a[0] == "form":
    c1, c2, form_byte, pages, index, kind, open_, cursor = (int(v) for v in a[1:9])
    text = a[9] if len(a) > 9 else ""
    record = struct.pack("<IIB3x112x", c1, c2, 0)
    record += struct.pack("<BB2xIII", 0, form_byte, pages, index, kind)
    head, tail = entry(open_, cursor, text)
    record += head
    assert len(record) == 152
    print((record + tail).hex())
elif a[0] == "note":
    name = a[1].encode("utf-16-le")
    record = struct.pack("<ii", -1, 11) + name + b"\0\0"
    assert len(record) == 8 + 2 * (len(name) // 2 + 1)
    print(record.hex())
