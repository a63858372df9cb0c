#!/usr/bin/env python3
# The form position record, built from its table: two caller words, pages before the current
# page, item index, item kind, edit byte, 3 bytes not written (zero here), cursor, text length + 1
# (0 when not editing), chooser selection, then the UTF-16 text and its terminator.
# Arguments: caller1 caller2 pages index kind edit cursor selection [text]; prints the hex bytes.
import struct
import sys

a = sys.argv[1:]
caller1, caller2, pages, index, kind, edit, cursor, selection = (int(v) for v in a[:8])
text = a[8] if len(a) > 8 and edit else ""
units = text.encode("utf-16-le")
record = struct.pack("<IIIIIB3xIII", caller1, caller2, pages, index, kind, edit, cursor,
                     len(units) // 2 + 1 if edit else 0, selection)
assert len(record) == 36
record += units + b"\0\0"
print(record.hex())
