#!/usr/bin/env python3
"""Fails when an #include (or the device library's link) crosses the layers the wrong way.

Rules:
- platform/ includes nothing outside platform/ (it knows no application);
- app/devices/ includes nothing of app/shell/ and its CMake files link no
  corvexa_shell library (the device layer has no GUI);
- streaming/ includes nothing of platform/ui/ (the streaming libraries know no window);
- viewer/ includes nothing of app/shell/ or plugin/ (the quick viewer uses the
  program's paths, language files and model list only, and no setup plug-in);
- the folders of app/shell/ (its top level counted as one folder) include each
  other in no cycle.

Usage: check_layers.py [source root]; prints each fault, exit status 1 when there is one.
"""

import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SOURCES = ("*.h", "*.hpp", "*.cpp", "*.cc")
SHELL = "app/shell"

# (folder whose files are checked, include prefix they must not use, or None for
# "anything outside the folder", why)
FORBIDDEN = [
    ("platform", None, "platform/ knows no application"),
    ("app/devices", "app/shell/", "the device layer must not depend on the shell"),
    ("streaming", "platform/ui/", "the streaming libraries must not depend on the window layer"),
    ("viewer", "app/shell/", "the quick viewer must not depend on the program's shell"),
    ("viewer", "plugin/", "the quick viewer must not depend on the setup plug-ins"),
]


def source_files(root, folder):
    base = root / folder
    for pattern in SOURCES:
        yield from base.rglob(pattern)


def includes(path):
    try:
        text = path.read_text(encoding="utf-8", errors="replace")
    except OSError:
        return []
    return INCLUDE.findall(text)


def forbidden_includes(root):
    faults = []
    for folder, prefix, why in FORBIDDEN:
        for path in sorted(source_files(root, folder)):
            for name in includes(path):
                outside = not name.startswith(folder + "/") and "/" in name
                if (prefix is None and outside) or (prefix and name.startswith(prefix)):
                    faults.append(f"{path.relative_to(root)} includes {name}: {why}")
    return faults


def shell_links(root):
    faults = []
    for path in sorted((root / "app/devices").rglob("CMakeLists.txt")):
        text = path.read_text(encoding="utf-8", errors="replace")
        for name in sorted(set(re.findall(r"\bcorvexa_shell\w*", text))):
            faults.append(f"{path.relative_to(root)} links {name}: the device layer must not depend on the shell")
    return faults


def shell_folder(name):
    """The app/shell folder an include names ("app/shell" for its top level), or None."""
    if not name.startswith(SHELL + "/"):
        return None
    rest = name[len(SHELL) + 1 :]
    return SHELL + "/" + rest.split("/")[0] if "/" in rest else SHELL


def shell_graph(root):
    """folder -> {included folder: first file that includes it}."""
    graph = {}
    for path in sorted(source_files(root, SHELL)):
        here = shell_folder(str(path.relative_to(root)))
        for name in includes(path):
            there = shell_folder(name)
            if there and there != here:
                graph.setdefault(here, {}).setdefault(there, str(path.relative_to(root)))
    return graph


def find_cycle(graph):
    """One cycle as a list of folders (first == last), or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(graph.get(node, {})):
            if state.get(nxt) == "open":
                return stack[stack.index(nxt) :] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def shell_cycles(root):
    graph = shell_graph(root)
    cycle = find_cycle(graph)
    if not cycle:
        return []
    steps = [f"{a} -> {b} ({graph[a][b]})" for a, b in zip(cycle, cycle[1:])]
    return ["app/shell folders include each other in a cycle: " + "; ".join(steps)]


def check(root):
    return forbidden_includes(root) + shell_links(root) + shell_cycles(root)


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    faults = check(root.resolve())
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
