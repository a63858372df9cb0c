"""The matrix editor's cursor rules, written out on their own: each input line is a state and a key,
each output line the first visible row and column and the cursor after the key."""
import sys

K_UP, K_LEFT, K_RIGHT, K_DOWN = 2, 7, 8, 12
KS, KA = 51, 102


def clamp(s):
    s['cc'] = max(0, min(s['cc'], s['ci'], s['cols'] - s['fc']))
    s['cr'] = max(0, min(s['cr'], s['vis'] - 1, s['rows'] - s['fr']))


def row_down(s):
    if s['fr'] + s['cr'] == s['rows']:
        return
    if s['cr'] + 1 < s['vis']:
        s['cr'] += 1
    else:
        s['fr'] += 1


def row_up(s):
    if s['cr'] > 0:
        s['cr'] -= 1
    elif s['fr'] > 0:
        s['fr'] -= 1


def col_right(s):
    if s['vec'] or s['fc'] + s['cc'] == s['cols']:
        return
    if s['cc'] < s['ci']:
        s['cc'] += 1
    else:
        s['fc'] += 1


def col_left(s):
    if s['vec']:
        return
    if s['cc'] > 0:
        s['cc'] -= 1
    elif s['fc'] > 0:
        s['fc'] -= 1


def press(s, key):
    rows, cols, ci, painted = s['rows'], s['cols'], s['ci'], s['painted']
    column_key = key in (K_LEFT + KS, K_RIGHT + KS, K_LEFT + KA, K_RIGHT + KA)
    if column_key and s['vec']:
        return
    if key == K_UP:
        row_up(s)
    elif key == K_DOWN:
        row_down(s)
    elif key == K_LEFT:
        col_left(s)
    elif key == K_RIGHT:
        col_right(s)
    elif key == K_UP + KS:
        s['fr'] = s['cr'] = 0
    elif key == K_LEFT + KS:
        s['fc'] = s['cc'] = 0
    elif key == K_RIGHT + KS:
        s['fc'] = max(0, cols - ci)
        s['cc'] = max(0, min(ci - 1, cols - s['fc'] - 1))
    elif key == K_DOWN + KS:
        s['fr'] = max(0, rows - painted)
        s['cr'] = min(painted - 1, rows - s['fr'])
    elif key == K_UP + KA:
        if s['cr'] != 0:
            s['cr'] = 0
        else:
            s['fr'] = max(0, s['fr'] - painted)
    elif key == K_LEFT + KA:
        if s['cc'] != 0:
            s['cc'] = 0
        else:
            s['fc'] = max(0, s['fc'] - ci)
    elif key == K_DOWN + KA:
        p = min(painted, rows - max(0, rows - painted), rows - s['fr'])
        if s['cr'] != p - 1:
            s['cr'] = p - 1
        else:
            s['fr'] = min(s['fr'] + p, max(0, rows - painted))
    elif key == K_RIGHT + KA:
        n = min(ci + 1, cols - s['fc'])
        last = max(0, cols - ci - 1)
        if s['cc'] != n - 1:
            s['cc'] = n - 1
        else:
            s['fc'] = min(s['fc'] + n, last)
    clamp(s)


def main():
    names = ['rows', 'cols', 'vec', 'fr', 'fc', 'cr', 'cc', 'ci', 'painted', 'vis', 'key']
    with open(sys.argv[1]) as f:
        for line in f:
            if not line.strip():
                continue
            s = dict(zip(names, map(int, line.split())))
            press(s, s['key'])
            print(s['fr'], s['fc'], s['cr'], s['cc'])


main()
