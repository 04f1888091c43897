#!/usr/bin/env python3
"""Checks that includes follow the libraries' declared dependencies.

Every zz_library() and zz_executable() of a CMakeLists.txt is a target. A file
named in a target's SOURCES belongs to it (an executable's main.cpp to the
executable); any other file belongs to the library of the nearest folder above
it with a CMakeLists.txt (sub-folders without one of their own belong to it).
A target's DEPS (and PUBLIC_DEPS) name the libraries it may use, and through
them the libraries those use. The check fails when

  * a file of a library includes a header of a library that is neither the
    library itself nor one it depends on (directly or through others): the
    include climbs a layer, or reaches sideways into a library it does not
    declare;
  * the declared dependencies close a cycle between libraries.

Only quoted includes that name a file of the tree are looked at. The folders
checked are those given on the command line, else those listed in
tools/layer-folders.txt.

With --build DIR (a build folder of the tree), the built static libraries of
the checked folders are held to the same order at link time: the check also
fails when a library's object files use a symbol that only a library it does
not depend on defines (a call that climbs a layer links only by luck of the
link order).

Usage: check-layers.py [--root DIR] [--build DIR] [FOLDER...]
"""

import argparse
import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
CALL = re.compile(r'\b(zz_library|zz_executable)\s*\(([^)]*)\)', re.S)
INTERFACE = re.compile(r'\badd_library\s*\(\s*(\S+)\s+INTERFACE\s*\)')
ALIAS = re.compile(r'\badd_library\s*\(\s*(\S+)\s+ALIAS\s+(\S+)\s*\)')
LINKS = re.compile(r'\btarget_link_libraries\s*\(\s*(\S+)\s+INTERFACE\s+([^)]*)\)', re.S)
KEYWORDS = {'NAME', 'SOURCES', 'DEPS', 'PUBLIC_DEPS'}


class Target:
    """A library or an executable of one folder: its name, declared dependencies and the sources
    it names (None: every file of the folder that no other target of it names)."""

    def __init__(self, kind, name, folder, deps, sources):
        self.kind, self.name, self.folder, self.deps, self.sources = kind, name, folder, deps, sources


def library_name(root, folder):
    return os.path.relpath(folder, root).replace(os.sep, '_')


def read_targets(root):
    """Every zz_library and zz_executable of the tree (a library without NAME is named after its
    folder), the folders with a CMakeLists.txt, and name -> deps of the libraries that hold no
    files of their own (an INTERFACE library that stands for the ones it links, an ALIAS)."""
    targets = []
    listed = []
    bare = {}
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith('.') and not d.startswith('build')]
        if 'CMakeLists.txt' not in files:
            continue
        here = os.path.relpath(folder, root)
        listed.append(here)
        with open(os.path.join(folder, 'CMakeLists.txt'), encoding='utf-8') as f:
            text = re.sub(r'#[^\n]*', '', f.read())
        for call in CALL.finditer(text):
            kind = 'library' if call.group(1) == 'zz_library' else 'executable'
            name = library_name(root, folder) if kind == 'library' else None
            deps, sources = [], None
            section = None
            for word in call.group(2).split():
                if word in KEYWORDS:
                    section = word
                    if word == 'SOURCES' and sources is None:
                        sources = []
                elif section == 'NAME':
                    name = word
                elif section in ('DEPS', 'PUBLIC_DEPS'):
                    deps.append(word)
                elif section == 'SOURCES' and '${' not in word:
                    sources.append(os.path.normpath(os.path.join(here, word)))
            if name:
                targets.append(Target(kind, name, here, deps, sources))
        interfaces = set(INTERFACE.findall(text))
        for name, deps in LINKS.findall(text):
            if name in interfaces:
                bare.setdefault(name, []).extend(deps.split())
        for name in interfaces:
            bare.setdefault(name, [])
        for name, target in ALIAS.findall(text):
            bare.setdefault(name, []).append(target)
    return targets, listed, bare


class Owners:
    """Which target a file of the tree belongs to. A file named in a target's SOURCES belongs to
    that target (an executable's main.cpp to the executable, not to the folder's library). Any
    other file belongs to the nearest folder above it with a CMakeLists.txt: to its library (the
    one without a SOURCES list, else the first), or, in a folder of executables only, to the
    first of them."""

    def __init__(self, targets, listed):
        self.folders = listed
        self.named = {}
        self.by_folder = {}
        for target in targets:
            for source in target.sources or ():
                self.named.setdefault(source, target)
            self.by_folder.setdefault(target.folder, []).append(target)

    def folder_target(self, folder):
        candidates = self.by_folder.get(folder)
        if not candidates:
            return None
        libraries = [t for t in candidates if t.kind == 'library']
        for target in libraries:
            if target.sources is None:
                return target
        return (libraries or candidates)[0]

    def of(self, path):
        if path in self.named:
            return self.named[path]
        best = None
        for folder in self.folders:
            prefix = '' if folder == '.' else folder + os.sep
            if path.startswith(prefix) and (best is None or len(folder) > len(best)):
                best = folder
        return None if best is None else self.folder_target(best)


def closure(name, graph):
    seen, stack = set(), [name]
    while stack:
        for dep in graph.get(stack.pop(), ()):
            if dep not in seen:
                seen.add(dep)
                stack.append(dep)
    return seen


def find_cycle(graph):
    state = {}
    path = []

    def visit(node):
        state[node] = 1
        path.append(node)
        for dep in graph.get(node, ()):
            if dep not in graph:
                continue
            if state.get(dep) == 1:
                return path[path.index(dep):] + [dep]
            if dep not in state:
                found = visit(dep)
                if found:
                    return found
        path.pop()
        state[node] = 2
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def checked_folders(root, args):
    if args:
        return args
    listed = []
    with open(os.path.join(root, 'tools', 'layer-folders.txt'), encoding='utf-8') as f:
        for line in f:
            line = line.split('#', 1)[0].strip()
            if line:
                listed.append(line)
    return listed


def archive_symbols(archive):
    """(defined, used) symbol sets of a static library, from nm."""
    out = subprocess.run(['nm', '--format=posix', archive], capture_output=True, text=True, check=True).stdout
    defined, used = set(), set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) < 2 or line.endswith(':'):
            continue
        symbol, kind = parts[0], parts[1]
        if kind == 'U':
            used.add(symbol)
        elif kind not in 'Nn':
            defined.add(symbol)
    return defined, used - defined


def link_problems(build, libraries, graph):
    """Symbols a checked library uses that only libraries outside its dependencies define."""
    symbols = {}
    for target in libraries:
        archive = os.path.join(build, target.folder, f'lib{target.name}.a')
        if os.path.isfile(archive):
            symbols[target.name] = archive_symbols(archive)
    definers = {}
    for name, (defined, _) in symbols.items():
        for symbol in defined:
            definers.setdefault(symbol, set()).add(name)
    problems = []
    for name in sorted(symbols):
        allowed = closure(name, graph) | {name}
        for symbol in sorted(symbols[name][1]):
            where = definers.get(symbol)
            if not where or where & allowed:
                continue
            problems.append(f'{name}: uses {symbol} of {", ".join(sorted(where))}, '
                            f'which {name} does not depend on')
    return problems, len(symbols)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--root', default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument('--build', help='a build folder: check the built libraries\' symbols too')
    parser.add_argument('folders', nargs='*')
    args = parser.parse_args()
    root = os.path.abspath(args.root)

    targets, folders, bare = read_targets(root)
    graph = {}
    for target in targets:
        graph.setdefault(target.name, []).extend(target.deps)
    for name, deps in bare.items():
        graph.setdefault(name, []).extend(deps)
    owners = Owners(targets, folders)
    problems = []
    tops = checked_folders(root, args.folders)

    def under_checked(folder):
        return any(folder == t or folder.startswith(t.rstrip('/') + os.sep) for t in tops)

    checked_names = {t.name for t in targets if under_checked(t.folder)}
    cycle = find_cycle({n: d for n, d in graph.items() if n in checked_names})
    if cycle:
        problems.append('the libraries depend on each other in a cycle: ' + ' -> '.join(cycle))

    checked = 0
    for top in tops:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for file in sorted(files):
                if not file.endswith(('.h', '.hpp', '.c', '.cc', '.cpp')):
                    continue
                path = os.path.relpath(os.path.join(folder, file), root)
                own = owners.of(path)
                if own is None:
                    continue
                checked += 1
                allowed = closure(own.name, graph) | {own.name}
                with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = os.path.normpath(match.group(1))
                        if not os.path.isfile(os.path.join(root, target)):
                            target = os.path.normpath(os.path.join(os.path.dirname(path), match.group(1)))
                            if not os.path.isfile(os.path.join(root, target)):
                                continue
                        theirs = owners.of(target)
                        if theirs is None or theirs.name in allowed:
                            continue
                        problems.append(f'{path}:{number}: includes {match.group(1)} of {theirs.name}, '
                                        f'which {own.name} does not depend on')
    archives = 0
    if args.build:
        found, archives = link_problems(
            os.path.abspath(args.build),
            [t for t in targets if t.kind == 'library' and under_checked(t.folder)], graph)
        problems.extend(found)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f'layer check failed: {len(problems)} problem(s)', file=sys.stderr)
        return 1
    print(f'layer check: {checked} files include only what their libraries depend on')
    if args.build:
        print(f'layer check: {archives} libraries use only symbols of the libraries they depend on')
    return 0


if __name__ == '__main__':
    sys.exit(main())
