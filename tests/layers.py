"""The include order of src/: every unit includes only units below it.

A unit is a header and its source files of the same name (x.h, x.cc). A
unit uses another when one of its files includes the other's header;
`"name.h"` is looked for beside the including file, then in the other
folders of its program, then in src/shared. The uses must form no cycle:
a cycle is an include that runs from a lower unit back up to a higher one.

The tape's halves keep one direction besides: src/tape/write uses neither
src/tape/read nor the front (src/tape itself); src/tape/read does not use
the front.

    python3 tests/layers.py SRC
Prints each fault and exits 1, or exits 0 when there are none.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def files_of(src):
    found = []
    for folder, _, names in os.walk(src):
        for name in names:
            if name.endswith(('.h', '.cc', '.c')):
                found.append(os.path.join(folder, name))
    return sorted(found)


def program_of(src, path):
    return os.path.relpath(path, src).split(os.sep)[0]


def resolve(src, path, name, headers):
    here = os.path.normpath(os.path.join(os.path.dirname(path), name))
    if here in headers:
        return here
    program = program_of(src, path)
    for where in [program, 'shared']:
        hits = [h for h in headers
                if program_of(src, h) == where and os.path.basename(h) == os.path.basename(name)]
        if len(hits) == 1:
            return hits[0]
    return None  # a generated header (version.h) or a system one


def unit(path):
    return os.path.splitext(path)[0]


def cycles(uses):
    """Each unit on a cycle, with one cycle through it."""
    found, state, stack = [], {}, []

    def visit(u):
        state[u] = 1
        stack.append(u)
        for v in sorted(uses.get(u, ())):
            if state.get(v) == 1:
                found.append(stack[stack.index(v):] + [v])
            elif v not in state:
                visit(v)
        stack.pop()
        state[u] = 2

    for u in sorted(uses):
        if u not in state:
            visit(u)
    return found


def half(src, path):
    parts = os.path.relpath(path, src).split(os.sep)
    if parts[0] != 'tape':
        return None
    return parts[1] if len(parts) > 2 else 'front'


def main():
    src = os.path.normpath(sys.argv[1])
    files = files_of(src)
    headers = set(f for f in files if f.endswith('.h'))
    uses, faults = {}, []
    for path in files:
        with open(path, encoding='utf-8') as f:
            text = f.read()
        for name in INCLUDE.findall(text):
            target = resolve(src, path, name, headers)
            if target is None:
                continue
            if unit(target) != unit(path):
                uses.setdefault(unit(path), set()).add(unit(target))
            a, b = half(src, path), half(src, target)
            if (a == 'write' and b in ('read', 'front')) or (a == 'read' and b == 'front'):
                faults.append('%s includes %s: the %s half uses the %s' % (
                    os.path.relpath(path, src), os.path.relpath(target, src), a,
                    'front' if b == 'front' else b + ' half'))
    for cycle in cycles(uses):
        faults.append('a cycle of includes: ' +
                      ' -> '.join(os.path.relpath(u, src) for u in cycle))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
