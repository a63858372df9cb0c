#!/usr/bin/env python3
"""Checks a simulated device's phase log against the vendor command protocol's framing and timing.

Records (292 bytes): u32 connection, u8 drive, u8 direction (0 OUT, 1 IN), u8 flags (1 went
through, 2 no data, 4 before identify), u8 pad, 10s CDB, u64 time ms, u16 length, 264s data.
Usage: device_wire.py LOG [END_MS]. Prints one line per command: CODE PARAMETER [reply STATUS VALUE].
With END_MS (the clock when the run ended) the pauses after the OUT phases are checked too; a log
stamped by a real clock is read without that check.
"""
import struct
import sys

RECORD = struct.Struct('<IBBBx10sQH264s')
REPLYLESS = {0xBEC1, 0xBEC2}
OUT_CDB = bytes([0x88]) + bytes(9)
IN_CDB = bytes([0x89]) + bytes(9)


def fail(message):
    print('FAIL ' + message)
    sys.exit(1)


def main():
    data = open(sys.argv[1], 'rb').read()
    end = int(sys.argv[2]) if len(sys.argv) > 2 else None
    if len(data) % RECORD.size:
        fail('log length %d is not a whole number of records' % len(data))
    records = [RECORD.unpack_from(data, i) for i in range(0, len(data), RECORD.size)]
    lines = []
    i = 0
    while i < len(records):
        conn, drive, direction, flags, cdb, t, length, payload = records[i]
        next_time = records[i + 1][5] if i + 1 < len(records) else end
        timed = end is not None
        if flags & 4:
            fail('record %d: command before identify' % i)
        if direction != 0:
            fail('record %d: IN phase without an OUT phase before it' % i)
        if cdb != OUT_CDB or length != 264:
            fail('record %d: OUT phase CDB %s length %d' % (i, cdb.hex(), length))
        code, parameter = struct.unpack_from('<II', payload)
        through = flags & 1
        pause = 20 if (through or code in REPLYLESS) else 0
        if timed and next_time - t != pause:
            fail('record %d (%04X): %d ms after the OUT phase, expected %d' % (i, code, next_time - t, pause))
        line = '%04X %08X' % (code, parameter)
        i += 1
        if code in REPLYLESS or not through:
            if not through:
                line += ' out-failed'
            lines.append(line)
            continue
        if i >= len(records) or records[i][2] != 1 or records[i][0] != conn:
            fail('command %04X has no IN phase' % code)
        conn2, _, _, flags2, cdb2, t2, length2, payload2 = records[i]
        if cdb2 != IN_CDB:
            fail('record %d: IN phase CDB %s' % (i, cdb2.hex()))
        if flags2 & 1 and length2 == 264:
            status, value = struct.unpack_from('<II', payload2)
            line += ' reply %08X %08X' % (status, value)
        elif flags2 & 1:
            line += ' no-data'
        else:
            line += ' in-failed'
        lines.append(line)
        i += 1
    print('\n'.join(lines))


main()
