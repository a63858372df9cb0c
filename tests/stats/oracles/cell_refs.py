#!/usr/bin/env python3
"""Cell references read as the reference rules describe them, step by step.

Input lines: "name|TEXT|ROW|COLUMN" (a record name: a cell, a row when COLUMN is 0, a column when
ROW is 0) and "case|TEXT". Output, one line per case:
"TEXT UNITS FIRSTROW FIRSTCOLUMN LASTROW LASTCOLUMN RELATIVE" where RELATIVE is four 0/1 digits
(first row, first column, last row, last column), or "TEXT 0" when no reference is there.
A name that begins the text is taken over letters; the longest one wins, and among names of one
length cells come before rows before columns.
"""
import sys

MAX_ROWS, MAX_COLUMNS = 10000, 702


def is_letter(c):
    return ('a' <= c <= 'z') or ('A' <= c <= 'Z')


def letter_value(c):
    return ord(c.upper()) - ord('A') + 1


def name_at(names, text, i, kinds):
    best = None
    for kind in ('cell', 'row', 'column'):
        if kind not in kinds:
            continue
        for (name, row, column) in names[kind]:
            if text.startswith(name, i) and (best is None or len(name) > len(best[0])):
                best = (name, row, column, kind)
    return best


def row_step(names, text, i, ref):
    """Step 5: the position after the row, or None when the part fails."""
    dollar = i < len(text) and text[i] == '$'
    if dollar:
        i += 1
    if names is not None:
        found = name_at(names, text, i, ('row',))
        if found:
            ref['row'] = found[1]
            ref['row_abs'] = ref['row_abs'] or dollar
            ref['by_name'] = True
            return i + len(found[0])
    if i >= len(text) or text[i] not in '123456789':
        if dollar:
            return None
        ref['row'] = 0
        return i
    j = i
    while j < len(text) and j - i < 5 and text[j].isdigit():
        j += 1
    row = int(text[i:j])
    if row > MAX_ROWS:
        return None
    ref['row'] = row
    ref['row_abs'] = ref['row_abs'] or dollar
    return j


def part(names, text, i, mode):
    """One reference part at i: (units, ref) or None."""
    start = i
    ref = dict(row=0, column=0, row_abs=False, column_abs=False, by_name=False)
    # 1.
    dollar = i < len(text) and text[i] == '$'
    if dollar:
        i += 1
    # 2.
    found = name_at(names, text, i, ('cell', 'row', 'column'))
    if found:
        name, row, column, kind = found
        ref['by_name'] = True
        end = i + len(name)
        if kind == 'cell':
            ref.update(row=row, column=column, row_abs=dollar, column_abs=dollar)
            return end - start, ref
        if kind == 'row':
            ref.update(row=row, row_abs=dollar)
            return end - start, ref
        ref.update(column=column, column_abs=dollar)
        after = row_step(names, text, end, ref)
        return None if after is None else (after - start, ref)
    # 3.
    column, j = 0, i
    if j < len(text) and is_letter(text[j]):
        column = letter_value(text[j])
        j += 1
        if mode == 0 and j < len(text) and is_letter(text[j]):
            column = column * 26 + letter_value(text[j])
            j += 1
        elif not dollar and text[i] in 'LMZ':
            column, j = 0, i
    if column > MAX_COLUMNS:
        return None
    if column:
        ref.update(column=column, column_abs=dollar)
        after = row_step(names, text, j, ref)
        return None if after is None else (after - start, ref)
    # 4.
    if i >= len(text) or text[i] not in '123456789':
        return None
    after = row_step(None, text, i, ref)
    if after is None or after == i:
        return None
    ref['row_abs'] = dollar
    return after - start, ref


def reference(names, text, i):
    one, zero = part(names, text, i, 1), part(names, text, i, 0)
    if zero and (not one or zero[0] >= one[0]):
        return zero
    return one


def cell_range(names, text):
    first = reference(names, text, 0)
    if not first:
        return None
    units, a = first
    b, single = a, True
    if units < len(text) and text[units] == ':':
        second = reference(names, text, units + 1)
        if second:
            m, b = second
            if (a['row'] == 0) != (b['row'] == 0) or (a['column'] == 0) != (b['column'] == 0):
                return None
            units += 1 + m
            single = False
    if single and not a['by_name'] and (a['row'] == 0 or a['column'] == 0):
        return None
    rel = lambda ref, key: '1' if (not ref[key + '_abs'] or ref[key] == 0) else '0'
    return (units, a['row'], a['column'], b['row'], b['column'],
            rel(a, 'row') + rel(a, 'column') + rel(b, 'row') + rel(b, 'column'))


def main():
    names = {'cell': [], 'row': [], 'column': []}
    for line in open(sys.argv[1], encoding='utf-8'):
        line = line.rstrip('\n')
        kind, _, rest = line.partition('|')
        if kind == 'name':
            name, row, column = rest.split('|')
            row, column = int(row), int(column)
            names['cell' if row and column else 'row' if row else 'column'].append((name, row, column))
        elif kind == 'case':
            r = cell_range(names, rest)
            print(rest + ' ' + ('0' if r is None else ' '.join(str(x) for x in r)))


main()
