#!/usr/bin/env python3
"""An independent model of the equation writer's layout rules.

Reads tree dumps (one node a line, two spaces of indent a level, text advances listed as
"adv=a,b,..."), each after a line "size N" with its font size index, lays every tree out again
from the rules alone and prints the same lines with every node's box ("@x,y wxh bB")
recomputed. Usage: layout_model.py DUMP_FILE.

Classes covered: rows, text nodes, brackets, powers and power texts, "where" bars, absolute
values, quotes, back quotes, strings, units, containers, fractions, roots, logarithms to a base,
integrals, sums, limits, derivatives and piecewise definitions; and documents: word runs
(" sp=S ls=L sz=Z": space after, line spacing, size index; advances taken from the characters),
paragraphs (" l=LEVEL a=ALIGN") word-wrapped again from all their children into lines of their
own, and documents (" w=WRAP"). A display-only tree ("edit 0") splits over-long runs. The output
is printed from the model's own tree.
A "size N" line may end in " edit E", the editing flag (0 when absent). Character advances are the
synthetic font's: 3 + code % 5.
"""
import re
import sys

# Line height of each font size index (the fonts' fixed table).
LINE_HEIGHTS = [8, 10, 12, 16, 20, 22, 24, 26]

LINE = re.compile(
    r"^(?P<indent> *)(?P<kind>\w+)(?P<rest>.*?)(?: adv=(?P<adv>[\d,]*))?"
    r" @(?P<x>-?\d+),(?P<y>-?\d+) (?P<w>-?\d+)x(?P<h>-?\d+) b(?P<b>-?\d+)$")


class Node:
    def __init__(self, m):
        self.depth = len(m.group("indent")) // 2
        self.kind = m.group("kind")
        self.rest = m.group("rest")
        self.adv = [int(a) for a in m.group("adv").split(",") if a] if m.group("adv") is not None else None
        self.dumped_width = int(m.group("w"))
        self.dumped_y = int(m.group("y"))
        self.children = []
        self.parent = None
        self.x = self.y = self.w = self.h = self.b = 0
        self.sp = self.ls = self.sz = 0
        q = re.search(r" sp=(-?\d+) ls=(-?\d+) sz=(\d+)", self.rest)
        if q:
            self.sp, self.ls, self.sz = int(q.group(1)), int(q.group(2)), int(q.group(3))
        q = re.search(r" l=(-?\d+) a=(-?\d+)", self.rest) if self.kind == "paragraph" else None
        self.level, self.align = (int(q.group(1)), int(q.group(2))) if q else (0, 0)
        q = re.search(r" w=(-?\d+)", self.rest) if self.kind == "document" else None
        self.wrap = int(q.group(1)) if q else 0

    def text_chars(self):
        q = re.match(r' "(.*)"', self.rest)
        return q.group(1).replace("|", "").replace("[", "").replace("]", "") if q else ""

    def writes_nothing(self):
        """Whether a row's text form is empty: only empty texts in it."""
        if self.kind == "text":
            return self.text_chars() == ""
        return self.kind == "line" and all(c.writes_nothing() for c in self.children)

    def placeholder(self):
        return re.search(r'" p(\d+)', self.rest) is not None

    def bracket(self):
        return self.rest.strip() if self.kind == "bracket" else None


def advance(code):
    return 3 + code % 5


def container_chars(n):
    q = re.match(r" o(\d+) c(\d+)", n.rest)
    return int(q.group(1)), int(q.group(2))


def text_baseline(size):
    return {2: 6, 3: 8}.get(size, 9)


def is_opening(n):
    return n.kind == "bracket" and n.bracket() in "({"


def is_closing(n):
    return n.kind == "bracket" and n.bracket() in ")}"


def family(n):
    return "paren" if n.bracket() in "()" else "brace"


def match_backward(kids, i):
    """The opening bracket that a closing one at i closes: same family, balanced in between."""
    depth = 1
    for j in range(i - 1, -1, -1):
        k = kids[j]
        if k.kind != "bracket" or family(k) != family(kids[i]):
            continue
        depth += -1 if is_opening(k) else 1
        if depth == 0:
            return j
    return None


def enclose(bracket, span):
    top = max([bracket.b] + [s.b for s in span])
    below = max([0] + [s.h - s.b for s in span])
    bracket.b = top + 1
    bracket.h = below + bracket.b + 1


def power_base(kids, i):
    base = kids[i - 1] if i > 0 else None
    if base is not None and base.kind == "text" and base.text_chars() == "" and i > 1:
        base = kids[i - 2]
    return base


def layout_row(row, size):
    h = LINE_HEIGHTS[size]
    kids = row.children
    for i, c in enumerate(kids):
        if is_closing(c):
            j = match_backward(kids, i)
            enclose(c, kids[j + 1:i] if j is not None else kids[:i])
            if j is not None:
                kids[j].h, kids[j].b = c.h, c.b
        elif c.kind == "power":
            base = power_base(kids, i)
            lift = c.children[0].h - (2 * h) // 5
            c.h = (base.h if base else 0) + lift
            c.b = lift + (base.b if base else 0)
        elif c.kind == "powertext":
            base = power_base(kids, i)
            c.h = (base.h if base else 0) + h // 2
            c.b = h // 2 + (base.b if base else 0)
        elif c.kind == "where":
            # The left side's y is the one from the dump (the previous layout).
            base = power_base(kids, i)
            w = c.children[0]
            w.y = (base.h if base else 0) - h // 2
            c.h = max((base.dumped_y + base.h) if base else 0, w.y + w.h)
            c.b = base.b if base else 0
    top = below = 0
    for i in range(len(kids) - 1, -1, -1):
        c = kids[i]
        if is_opening(c) and c.h == 0:
            enclose(c, kids[i + 1:])
        top = max(top, c.b)
        below = max(below, c.h - c.b)
    row.b = top
    row.h = top + below
    x = 0
    for c in kids:
        c.x = x
        x += c.w
        c.y = top - c.b
    row.w = x


def one_row(node, x, y, extra_w, extra_h, extra_b):
    r = node.children[0]
    r.x, r.y = x, y
    node.w = r.w + extra_w
    node.h = r.h + extra_h
    node.b = r.b + extra_b


def run_layout(r):
    r.adv = [advance(ord(c)) for c in r.chars]
    r.w = sum(r.adv)
    single = LINE_HEIGHTS[r.sz]
    r.h, r.b = single, text_baseline(r.sz)
    if r.ls == 1:
        r.h += single // 2
        r.b += single // 2
    elif r.ls == 2:
        r.h += single // 3
    r.sp = advance(ord(" ")) if r.sp > 0 else 0


def split_run(k, available):
    """The part of an over-long run that moves to a run of its own, or None."""
    left, cut = 0, len(k.adv)
    for i, a in enumerate(k.adv):
        if left + (a + 1) // 2 >= available:
            cut = i
            break
        left += a
    if cut != 0 and sum(k.adv[:cut]) > available:
        cut -= 1
    cut = max(cut, 1)
    if cut >= len(k.adv):
        return None
    rest = Node.__new__(Node)
    rest.__dict__.update(k.__dict__)
    rest.children = []
    rest.chars = k.chars[cut:]
    k.chars, k.sp = k.chars[:cut], 0
    run_layout(k)
    run_layout(rest)
    return rest


def new_line(depth):
    line = Node.__new__(Node)
    line.__dict__.update(dict(depth=depth, kind="paragraphline", rest="", adv=None, children=[], parent=None,
                              x=0, y=0, w=0, h=0, b=0, sp=0, ls=0, sz=0))
    return line


def layout_paragraph(p, editing):
    wrap = p.parent.wrap if p.parent is not None and p.parent.kind == "document" else 0
    kids = [c for line in p.children for c in line.children]
    indent = 16 * p.level
    available = wrap - indent
    lines = [kids] if wrap == 0 else [[]]
    if wrap != 0:
        x, i = 0, 0
        while i < len(kids):
            k = kids[i]
            if x != 0 and x + k.w > available:
                lines.append([])
                x = 0
            before = x
            x += k.w
            rest = split_run(k, available) if k.kind == "run" and k.w > available and not editing else None
            if rest is not None:
                kids.insert(i + 1, rest)
                x = before + k.w
            elif k.kind == "run":
                x += k.sp
            lines[-1].append(k)
            i += 1
    p.children = []
    p.w = p.h = 0
    for members in lines:
        line = new_line(p.depth + 1)
        line.children = members
        for c in members:
            c.parent = line
        p.children.append(line)
        line.b = max([0] + [c.b for c in members])
        line.h = line.b + max([0] + [c.h - c.b for c in members])
        for j, c in enumerate(members):
            c.x, c.y = line.w, line.b - c.b
            line.w += c.w + (c.sp if c.kind == "run" and j + 1 < len(members) else 0)
        if wrap != 0:
            line.x = {1: indent + int((available - line.w) / 2), 2: wrap - line.w}.get(p.align, indent)
            p.w = max(p.w, line.x + line.w)
        else:
            line.x = indent
            p.w = max(p.w, line.w)
        line.y = p.h
        p.h += line.h
    p.b = p.children[0].b


def layout(node, size, editing=False):
    for c in node.children:
        layout(c, size, editing)
    if node.kind == "run":
        run_layout(node)
    elif node.kind == "paragraphline":
        pass
    elif node.kind == "paragraph":
        layout_paragraph(node, editing)
    elif node.kind == "document":
        node.w = node.h = 0
        for p in node.children:
            p.x, p.y = 0, node.h
            node.h += p.h
            node.w = max(node.w, p.w)
        node.b = node.children[0].b if node.children else 0
    elif node.kind == "line":
        layout_row(node, size)
    elif node.kind == "text":
        node.w = node.dumped_width if node.placeholder() else sum(node.adv or [])
        node.h = LINE_HEIGHTS[size]
        node.b = text_baseline(size)
    elif node.kind == "bracket":
        node.w, node.h, node.b = 5, 0, 0
    elif node.kind == "power":
        node.w = node.children[0].w
        node.children[0].x = node.children[0].y = 0
    elif node.kind == "powertext":
        q = re.match(r' "(.*)"', node.rest)
        node.w = text_width(q.group(1) if q else "")
        node.h, node.b = LINE_HEIGHTS[size], text_baseline(size)
    elif node.kind == "where":
        w = node.children[0]
        w.x, w.y = 3, 0
        node.w, node.h, node.b = w.w + 3, w.h, w.b
    elif node.kind == "fraction":
        layout_fraction(node, size)
    elif node.kind == "root":
        layout_root(node, size)
    elif node.kind == "logb":
        layout_logb(node, size)
    elif node.kind == "integral":
        layout_integral(node, size, editing)
    elif node.kind == "sigma":
        layout_sigma(node, size)
    elif node.kind == "limit":
        layout_limit(node, size, editing)
    elif node.kind == "derivative":
        layout_derivative(node, size)
    elif node.kind == "piecewise":
        layout_piecewise(node, size)
    elif node.kind == "abs":
        one_row(node, 3, 1, 6, 2, 1)
    elif node.kind in ("quote", "backquote", "string"):
        d = advance(ord({"quote": "'", "backquote": "`", "string": '"'}[node.kind]))
        one_row(node, d, 0, 2 * d, 0, 0)
    elif node.kind == "unit":
        u = advance(ord("_"))
        if editing:
            one_row(node, u + 5, 1, u + 10, 2, 1)
        else:
            one_row(node, u, 0, u, 0, 0)
    elif node.kind == "container":
        o, c = container_chars(node)
        strokes = (ord("("), ord("{"), ord(")"), ord("}"))
        left = 0 if o == 0 else (5 if o in strokes[:2] else advance(o))
        right = 0 if c == 0 else (5 if c in strokes[2:] else advance(c))
        lifted = o in strokes[:2] or c in strokes[2:]
        one_row(node, left, 1 if lifted else 0, left + right, 2 if lifted else 0, 1 if lifted else 0)
    else:
        raise SystemExit("no rule for " + node.kind)


def text_width(s):
    return sum(advance(ord(ch)) for ch in s)


def lone_fraction(row):
    k = row.children
    return (len(k) == 3 and k[0].kind == "text" and k[0].text_chars() == "" and k[1].kind == "fraction"
            and k[2].kind == "text" and k[2].text_chars() == "")


def layout_fraction(node, size):
    n, d = node.children
    z = advance(ord("0"))
    node.w = max(n.w + (z if lone_fraction(n) else 0), d.w + (z if lone_fraction(d) else 0)) + 3
    node.h = n.h + d.h + 3
    node.b = n.h + 2
    n.x, n.y = (node.w - n.w) // 2, 0
    d.x, d.y = (node.w - d.w) // 2, n.h + 3


def layout_root(node, size):
    if len(node.children) == 1:
        r = node.children[0]
        r.x, r.y = 6, 2
        node.w, node.h, node.b = r.w + 8, r.h + 2, r.b + 2
        return
    i, r = node.children
    node.w = i.w + r.w + 8
    node.h = max(i.h, r.h) + 2
    i.x, i.y = 0, node.h - i.h - 2
    r.x, r.y = i.w + 6, node.h - r.h
    node.b = r.y + r.b


def layout_logb(node, size):
    a, b = node.children
    node.b = max(a.b + 1, text_baseline(size))
    b.x, b.y = text_width("logb"), node.b
    a.x, a.y = b.x + b.w + 5, 1
    node.w = a.x + a.w + 5
    node.h = max(node.b + b.h, a.h + 2, LINE_HEIGHTS[size])


def layout_integral(node, size, editing):
    e, v, lo, up = node.children
    d = advance(ord("d")) if editing or not v.writes_nothing() else 0
    sp = advance(ord(" "))
    node.b = e.b + 2 if e.b > up.h + 2 else up.h + 2
    node.h = node.b + e.h - e.b + 2 if e.h - e.b > lo.h + 2 else node.b + lo.h + 2
    lo.x, lo.y = 8, node.h - lo.h
    up.x, up.y = 10, 0
    e.x, e.y = max(lo.w - 2, up.w) + 10, node.b - e.b
    if e.y < up.h // 2 or e.y + e.h > lo.y + lo.h // 2:
        e.x += sp
    v.x, v.y = e.x + e.w + d, node.b - v.b
    node.w = v.x + v.w + (sp if editing else 0)


def layout_sigma(node, size):
    s, v, lo, up = node.children
    eq = advance(ord("="))
    low_w = v.w + eq + lo.w
    lim_w = max(up.w, low_w)
    g0 = max(lim_w, 20)
    node.b = max(up.h + 15, s.b + 1)
    a = max(v.b, lo.b)
    b = max(v.h - v.b, lo.h - lo.b)
    node.h = node.b + s.h - s.b + 1 if s.h - s.b + 1 > a + b + 15 else node.b + a + b + 15
    s.x, s.y = g0 + 5, node.b - s.b - 1
    node.w = g0 + s.w + 10
    r = node.b + 15 + a
    v.x, v.y = (lim_w - low_w) // 2, r - v.b
    lo.x, lo.y = v.x + v.w + eq, r - lo.b
    up.x, up.y = (lim_w - up.w) // 2, node.b - up.h - 15


def layout_limit(node, size, editing):
    f, v, t, d = node.children
    show_d = editing or not d.writes_nothing()
    arrow = text_width("\u2192")
    row_w = v.w + arrow + t.w + (d.w if show_d else 0)
    top_w = max(text_width("lim"), row_w)
    v.x = (top_w - row_w) // 2
    t.x = v.x + v.w + arrow
    d.x = t.x + t.w
    f.x, f.y = top_w + 5, 1
    node.w = top_w + 5 + f.w + 5
    node.b = max(f.b + 1, text_baseline(size))
    top = node.b - text_baseline(size)
    d.y = top + LINE_HEIGHTS[size]
    r = d.y + (d.h // 2 if show_d else 0) + max(v.b, t.b)
    v.y, t.y = r - v.b, r - t.b
    node.h = max(LINE_HEIGHTS[size], f.h + 2, v.y + v.h, t.y + t.h)


def layout_derivative(node, size):
    p = advance(ord("\u2202"))
    f = node.children[0]
    if len(node.children) == 1:
        node.w, node.h, node.b = p + f.w, f.h, f.b
        f.x, f.y = p, 0
        return
    v = node.children[1]
    node.w = p + max(f.w, v.w) + 3
    node.h = f.h + v.h + 3
    node.b = f.h + 2
    f.x, f.y = p + (node.w - (p + f.w)) // 2, 0
    v.x, v.y = p + (node.w - (p + v.w)) // 2, f.h + 3


def layout_piecewise(node, size):
    pairs = [(node.children[i], node.children[i + 1]) for i in range(0, len(node.children), 2)]
    val_w = max(v.w for v, _ in pairs)
    cond_w = max(k.w for _, k in pairs)
    if_w = text_width(" if ")
    node.w = text_width(" ") + val_w + if_w + cond_w + 4
    top = 1
    for v, k in pairs:
        a = max(v.b, k.b)
        v.x, v.y = 4, top + a - v.b
        k.x, k.y = val_w + if_w + 4, top + a - k.b
        top += a + max(v.h - v.b, k.h - k.b) + 1
    node.h = top
    node.b = node.h // 2


def answer(lines, size, editing, out):
    nodes, stack = [], []
    for l in lines:
        m = LINE.match(l)
        if not m:
            raise SystemExit("cannot read: " + l)
        n = Node(m)
        while stack and stack[-1].depth >= n.depth:
            stack.pop()
        if stack:
            stack[-1].children.append(n)
            n.parent = stack[-1]
        if n.kind == "run":
            n.chars = n.text_chars()
        stack.append(n)
        nodes.append((n, l))
    layout(nodes[0][0], size, editing)
    emit(nodes[0][0], 0, out)


def emit(n, depth, out):
    rest = n.rest
    if n.kind == "run":
        rest = ' "%s" sp=%d ls=%d sz=%d' % (n.chars, n.sp, n.ls, n.sz)
    adv = "" if n.adv is None else " adv=" + ",".join(str(a) for a in n.adv)
    out.append("  " * depth + n.kind + rest + adv + " @%d,%d %dx%d b%d" % (n.x, n.y, n.w, n.h, n.b))
    for c in n.children:
        emit(c, depth + 1, out)


def main():
    out, block, size, editing = [], [], None, False
    for l in open(sys.argv[1], encoding="utf-8"):
        l = l.rstrip("\n")
        if l.startswith("size "):
            if block:
                answer(block, size, editing, out)
            words = l.split()
            size, block = int(words[1]), []
            editing = len(words) > 3 and words[2] == "edit" and words[3] != "0"
            out.append(l)
        elif l.strip():
            block.append(l)
    if block:
        answer(block, size, editing, out)
    print("\n".join(out))


if __name__ == "__main__":
    main()
