"""The rows of a PNG image's decompressed data with the filters undone (zlib alone)."""


def unfilter(raw, width, height, bits_per_pixel):
    stride = (width * bits_per_pixel + 7) // 8
    step = max(1, bits_per_pixel // 8)  # bytes to the same sample of the pixel before
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = previous[i]
            c = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
            elif kind != 0:
                raise ValueError("bad filter %d" % kind)
        rows.append(line)
        previous = line
    return rows
