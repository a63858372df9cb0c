#!/usr/bin/env python3
"""Turns the image sources of this folder into constant bitmap records.

Each *.img file describes one image:
  name SYMBOL            the record is IMAGE_SYMBOL (with "index N": element N of an array)
  size W H
  legend                 then lines "c R G B" (5-bit channels), "c none" (transparent, 0x8000)
                         or "c R G B @A" (alpha 0-255: the image becomes an alpha image)
  pixels                 then H rows of W legend characters
or, instead of pixels, "draw" and a few commands over a transparent ground, each pixel tested
at its centre (x + 0.5, y + 0.5):
  fill c                        every pixel
  disc CX CY R c                within R of the centre
  rect X Y W H c                the pixels of a rectangle
  line X1 Y1 X2 Y2 WIDTH c      within WIDTH / 2 of the segment (round ends)
  arc CX CY R WIDTH A0 A1 c     within WIDTH / 2 of the circle, angle A0..A1 degrees (0 right, clockwise)
Usage: make_images.py OUT.cpp OUT.h FILE.img...
"""
import math
import os
import sys


def parse(path):
    img = {"legend": {}, "rows": [], "draw": [], "index": None}
    mode = None
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if mode == "pixels":
                if line.strip():
                    img["rows"].append(line.strip())
                continue
            words = line.split("#", 1)[0].split()
            if not words:
                continue
            key = words[0]
            if mode == "legend" and len(key) == 1 and key not in ("pixels", "draw"):
                if words[1] == "none":
                    img["legend"][key] = (0x8000, None)
                else:
                    r, g, b = (int(w) for w in words[1:4])
                    if not all(0 <= c <= 31 for c in (r, g, b)):
                        raise SystemExit(f"{path}: channel out of range in {line!r}")
                    alpha = int(words[4][1:]) if len(words) > 4 else None
                    img["legend"][key] = ((r << 10) | (g << 5) | b, alpha)
                continue
            if mode == "draw":
                img["draw"].append(words)
                continue
            if key == "name":
                img["name"] = words[1]
            elif key == "index":
                img["index"] = int(words[1])
            elif key == "size":
                img["w"], img["h"] = int(words[1]), int(words[2])
            elif key in ("legend", "pixels", "draw"):
                mode = key
            else:
                raise SystemExit(f"{path}: unknown line {line!r}")
    return img


def segment_distance(px, py, x1, y1, x2, y2):
    dx, dy = x2 - x1, y2 - y1
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - x1) * dx + (py - y1) * dy) / length2))
    return math.hypot(px - (x1 + t * dx), py - (y1 + t * dy))


def render(img, path):
    w, h = img["w"], img["h"]
    if img["rows"]:
        if len(img["rows"]) != h or any(len(r) != w for r in img["rows"]):
            raise SystemExit(f"{path}: pixel rows do not match size {w} x {h}")
        return [list(r) for r in img["rows"]]
    grid = [[None] * w for _ in range(h)]
    for cmd in img["draw"]:
        op, args, c = cmd[0], [float(a) for a in cmd[1:-1]], cmd[-1]
        if c not in img["legend"]:
            raise SystemExit(f"{path}: colour {c!r} not in the legend")
        for y in range(h):
            for x in range(w):
                px, py = x + 0.5, y + 0.5
                if op == "fill":
                    hit = True
                elif op == "disc":
                    hit = math.hypot(px - args[0], py - args[1]) <= args[2]
                elif op == "rect":
                    hit = args[0] <= x < args[0] + args[2] and args[1] <= y < args[1] + args[3]
                elif op == "line":
                    hit = segment_distance(px, py, *args[:4]) <= args[4] / 2
                elif op == "arc":
                    cx, cy, r, width, a0, a1 = args
                    ang = math.degrees(math.atan2(py - cy, px - cx)) % 360
                    within = (a0 <= ang <= a1) if a0 <= a1 else (ang >= a0 or ang <= a1)
                    hit = within and abs(math.hypot(px - cx, py - cy) - r) <= width / 2
                else:
                    raise SystemExit(f"{path}: unknown drawing command {op!r}")
                if hit:
                    grid[y][x] = c
    transparent = [k for k, (v, a) in img["legend"].items() if v == 0x8000]
    if not transparent:
        raise SystemExit(f"{path}: a drawn image needs a transparent legend entry")
    return [[c if c is not None else transparent[0] for c in row] for row in grid]


def main():
    out_cpp, out_h, paths = sys.argv[1], sys.argv[2], sorted(sys.argv[3:])
    images = []
    for p in paths:
        img = parse(p)
        grid = render(img, p)
        for row in grid:
            for c in row:
                if c not in img["legend"]:
                    raise SystemExit(f"{p}: pixel {c!r} not in the legend")
        img["colours"] = [img["legend"][c][0] for row in grid for c in row]
        alphas = [img["legend"][c][1] for row in grid for c in row]
        img["alpha"] = alphas if any(a is not None for a in alphas) else None
        if img["alpha"]:
            img["alpha"] = [0 if a is None else a for a in alphas]
        img["stem"] = os.path.splitext(os.path.basename(p))[0]
        images.append(img)

    groups = {}
    for img in images:
        groups.setdefault(img["name"], []).append(img)
    for name, members in groups.items():
        indexed = [m["index"] for m in members]
        if len(members) > 1 and sorted(indexed) != list(range(len(members))):
            raise SystemExit(f"image {name}: indices {indexed} are not 0..{len(members) - 1}")
        members.sort(key=lambda m: m["index"] or 0)

    cpp = ["// Generated from ui/assets by make_images.py; edit the .img files instead.",
           '#include "ui/gfx/imageset.h"', "", "namespace {"]
    for img in images:
        vals = ", ".join(f"0x{v:04x}" for v in img["colours"])
        cpp.append(f"const uint16_t PIXELS_{img['stem']}[] = {{{vals}}};")
        if img["alpha"]:
            cpp.append(f"const uint8_t ALPHA_{img['stem']}[] = {{{', '.join(map(str, img['alpha']))}}};")
    cpp.append("}  // namespace")
    hdr = ["// Generated from ui/assets by make_images.py.", "#pragma once", ""]
    table = []
    for name, members in groups.items():
        is_alpha = members[0]["alpha"] is not None
        kind = "AlphaImage" if is_alpha else "TBitmap"
        array = len(members) > 1 or members[0]["index"] is not None
        decl = f"IMAGE_{name}" + (f"[{len(members)}]" if array else "")
        hdr.append(f"extern const {kind} {decl};")
        inits = []
        for m in members:
            if is_alpha:
                inits.append(f"{{{m['w']}, {m['h']}, PIXELS_{m['stem']}, ALPHA_{m['stem']}}}")
            else:
                inits.append(f"{{0, 0, {m['w']}, {m['h']}, const_cast<uint16_t*>(PIXELS_{m['stem']}), nullptr, "
                             f"nullptr, nullptr, 0, {2 * m['w']}, nullptr, 0}}")
            ref = f"&IMAGE_{name}" + (f"[{m['index']}]" if array else "")
            table.append(f'    {{"{m["stem"]}", {"nullptr" if is_alpha else ref}, {ref if is_alpha else "nullptr"}}},')
        body = ", ".join(inits)
        cpp.append(f"extern const {kind} {decl} = {{{body}}};" if array else f"extern const {kind} {decl} = {body};")
    hdr.append(f"constexpr int32_t IMAGE_SET_COUNT = {len(images)};")
    cpp.append("extern const ImageSetEntry IMAGE_SET[IMAGE_SET_COUNT] = {")
    cpp.extend(table)
    cpp.append("};")
    for path, lines in ((out_cpp, cpp), (out_h, hdr)):
        text = "\n".join(lines) + "\n"
        if not os.path.exists(path) or open(path, encoding="utf-8").read() != text:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)


if __name__ == "__main__":
    main()
