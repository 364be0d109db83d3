#!/usr/bin/env python3
"""Lists the modules of a source tree that depend on each other in a loop.

A module is a .h and its .cpp (NAME_internal.h counts as NAME's); one module depends on
another when one of its files includes the other's header. Every set of modules that
reach each other through such includes is printed on a line; the exit code is 1 when
there is one. Usage: include-loops.py [ROOT] (default: the tree this script is in).
"""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                       os.path.join(os.path.dirname(__file__), '..'))
SOURCE_DIRS = ['platform', 'format', 'display', 'game', 'editor', 'proto', 'keyscan', 'tools',
               'tests', 'bench', 'fuzz']
INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)"')


def module(path):
    name = os.path.splitext(os.path.relpath(path, ROOT))[0]
    return name[:-len('_internal')] if name.endswith('_internal') else name


def sources():
    for top in SOURCE_DIRS:
        for folder, _, files in os.walk(os.path.join(ROOT, top)):
            for name in files:
                if name.endswith(('.h', '.cpp')):
                    yield os.path.join(folder, name)


def graph():
    edges = {}
    for path in sources():
        own = module(path)
        edges.setdefault(own, set())
        with open(path, encoding='utf-8', errors='replace') as text:
            for line in text:
                found = INCLUDE.match(line)
                if not found:
                    continue
                for base in (ROOT, os.path.dirname(path)):
                    target = os.path.join(base, found.group(1))
                    if os.path.exists(target):
                        if module(target) != own:
                            edges[own].add(module(target))
                        break
    return edges


def loops(edges):
    """The strongly connected sets of more than one module (Tarjan's algorithm)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for other in edges.get(node, ()):
            if other not in index:
                visit(other)
                low[node] = min(low[node], low[other])
            elif other in on_stack:
                low[node] = min(low[node], index[other])
        if low[node] == index[node]:
            members = []
            while True:
                other = stack.pop()
                on_stack.discard(other)
                members.append(other)
                if other == node:
                    break
            if len(members) > 1:
                found.append(sorted(members))

    sys.setrecursionlimit(10000)
    for node in sorted(edges):
        if node not in index:
            visit(node)
    return found


def main():
    found = loops(graph())
    for members in found:
        print('modules in a loop: ' + ' '.join(members))
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
