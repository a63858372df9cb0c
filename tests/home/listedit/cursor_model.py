"""The list editor's cursor rules written out on their own: each input line is a state (the list
lengths, the view and the cursor, the visible rows and the page size) and an action; each output
line the first visible list and row and the cursor afterwards."""
import sys

K_UP, K_LEFT, K_RIGHT, K_DOWN = 2, 7, 8, 12
KS, KA = 51, 102
LIST_COUNT, DRAG = 1000, 1001


def length(s):
    return s['lens'][s['fl'] + s['cc']]


def clamp(s):
    s['cc'] = max(0, min(s['cc'], s['li'], len(s['lens']) - 1 - s['fl']))
    s['cr'] = max(0, min(s['cr'], s['vis'] - 1, length(s) - s['fr']))


def follow(s):
    n = length(s)
    if n >= s['fr'] + s['cr']:
        return
    if n < s['fr']:
        s['fr'] = s['cr'] = 0
    else:
        s['cr'] = n - s['fr']


def right(s):
    if s['fl'] + s['cc'] >= len(s['lens']) - 1:
        return
    if s['cc'] < s['li']:
        s['cc'] += 1
    else:
        s['fl'] += 1
    follow(s)


def left(s):
    if s['fl'] + s['cc'] <= 0:
        return
    if s['cc'] > 0:
        s['cc'] -= 1
    else:
        s['fl'] -= 1
    follow(s)


def rounded(a, b):
    q = (2 * abs(a) + b) // (2 * b)
    return -q if a < 0 else q


def act(s, action, arg1, arg2):
    count, n, p = len(s['lens']), length(s), s['p']
    if action == K_UP:
        if s['cr'] > 0:
            s['cr'] -= 1
        elif s['fr'] > 0:
            s['fr'] -= 1
        return
    if action == K_DOWN:
        if s['fr'] + s['cr'] >= n:
            return
        if s['cr'] + 1 < s['vis']:
            s['cr'] += 1
        else:
            s['fr'] += 1
        return
    if action == K_RIGHT:
        return right(s)
    if action == K_LEFT:
        return left(s)
    if action == LIST_COUNT:
        current = s['fl'] + s['cc']
        s['li'] = arg1
        s['fl'] = min(s['fl'], max(0, count - 1 - s['li']))
        s['fl'] = min(s['fl'], current)
        s['fl'] = max(s['fl'], current - s['li'], 0)
        s['cc'] = current - s['fl']
    elif action == DRAG:
        dx, dy = arg1, arg2
        old_fl, old_fr = s['fl'], s['fr']
        s['fl'] = max(0, min(s['ofl'] - rounded(dx, s['w']), max(0, count - s['li'] - 1)))
        s['fr'] = max(0, min(s['ofr'] - rounded(dy, s['lh']), max(0, n - s['vis'] + 1)))
        s['cc'] -= s['fl'] - old_fl
        s['cr'] -= s['fr'] - old_fr
    elif action == K_UP + KS:
        s['cr'] = s['fr'] = 0
    elif action == K_LEFT + KS:
        s['fl'] = s['cc'] = 0
    elif action == K_RIGHT + KS:
        s['fl'] = max(0, count - s['li'] - 1)
        s['cc'] = count - 1 - s['fl']
    elif action == K_DOWN + KS:
        last = max(0, n - 1)
        s['cr'] = min(last, 3)
        s['fr'] = last - s['cr']
    elif action == K_UP + KA:
        if s['cr'] != 0:
            s['cr'] = 0
        else:
            s['fr'] = max(0, s['fr'] - p)
    elif action == K_DOWN + KA:
        limit = max(0, n - p)
        q = min(p, n - limit)
        if s['fr'] + q > n:
            q = n - s['fr']
        if q <= 0:
            return
        if s['cr'] != q - 1:
            s['cr'] = q - 1
        else:
            s['fr'] = min(s['fr'] + q, limit)
    clamp(s)


for line in open(sys.argv[1]):
    f = [int(x) for x in line.split()]
    count = f[0]
    lens = f[1:1 + count]
    fl, fr, cr, cc, li, vis, p, w, lh, ofl, ofr, action, arg1, arg2 = f[1 + count:]
    s = dict(lens=lens, fl=fl, fr=fr, cr=cr, cc=cc, li=li, vis=vis, p=p, w=w, lh=lh, ofl=ofl, ofr=ofr)
    act(s, action, arg1, arg2)
    print(s['fl'], s['fr'], s['cr'], s['cc'])
