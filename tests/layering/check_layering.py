#!/usr/bin/env python3
"""Checks the include edges between the folders of src/ against the one-way flow:
command line -> run -> report -> data / engine stages -> prepared pages -> exporters.

    check_layering.py <src folder>

Prints every edge that goes against the flow (and any cycle between folders) and exits
with 1 when there is one; prints the folder graph and exits with 0 otherwise."""

import collections
import os
import re
import sys

# Which folders each folder may include, besides itself. A folder is a top folder of
# src/, a stage of src/engine/, or one exporter.
ENGINE_BASICS = {"base", "crypto", "engine/core"}
ALLOWED = {
    "base": set(),
    "crypto": {"base"},
    "platform": {"base", "crypto"},
    "engine/core": {"base"},
    "engine/prepared": ENGINE_BASICS,
    "engine/format": ENGINE_BASICS,
    "engine/text": ENGINE_BASICS | {"engine/prepared"},
    # The template model holds the value types of engine/core, not the output pages.
    "engine/model": ENGINE_BASICS,
    "engine/script": ENGINE_BASICS | {"engine/format"},
    "engine/graphics": ENGINE_BASICS | {"engine/prepared", "engine/text"},
    "engine/layout": ENGINE_BASICS | {"engine/prepared", "engine/format", "engine/text",
                                      "engine/model", "engine/script", "engine/graphics"},
    # Exporters see the prepared pages only, and the writer interface they share.
    "engine/export": ENGINE_BASICS | {"engine/prepared", "engine/export"},
    # The workbook shows pictures and barcodes as images drawn by the page images' painter.
    "engine/export/xlsx": ENGINE_BASICS | {"engine/prepared", "engine/export", "engine/export/jpeg"},
    "data": {"base", "crypto", "engine/core"},
    "report": {"base", "crypto", "platform", "data", "engine/"},
    "run": {"base", "crypto", "platform", "data", "report", "engine/format"},
    ".": {"run"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    parts = path.split("/")
    if len(parts) == 1:
        return "."
    if parts[0] == "engine" and len(parts) > 2:
        if parts[1] == "export" and len(parts) > 3:
            return "engine/export/" + parts[2]
        return "engine/" + parts[1]
    return parts[0]


def rule_of(folder):
    if folder in ALLOWED:
        return ALLOWED[folder]
    if folder.startswith("engine/export/"):
        return ALLOWED["engine/export"]
    return ALLOWED.get(folder)


def allowed(source, target):
    rule = rule_of(source)
    if rule is None:
        return False
    return any(target == r or (r.endswith("/") and target.startswith(r)) for r in rule)


def edges_of(src):
    edges = collections.defaultdict(list)
    for root, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            source = folder_of(os.path.relpath(path, src))
            with open(path, encoding="utf-8") as f:
                for included in INCLUDE.findall(f.read()):
                    if not os.path.exists(os.path.join(src, included)):
                        continue  # a sibling include or a system header
                    target = folder_of(included)
                    if target != source:
                        edges[(source, target)].append(os.path.relpath(path, src))
    return edges


def cycles_of(edges):
    graph = collections.defaultdict(set)
    for source, target in edges:
        graph[source].add(target)
    found, state = [], {}

    def visit(node, trail):
        state[node] = "open"
        for nxt in sorted(graph[node]):
            if state.get(nxt) == "open":
                found.append(trail[trail.index(nxt):] + [nxt])
            elif nxt not in state:
                visit(nxt, trail + [nxt])
        state[node] = "done"

    for node in sorted(graph):
        if node not in state:
            visit(node, [node])
    return found


def main():
    src = sys.argv[1]
    edges = edges_of(src)
    wrong = [(s, t, files) for (s, t), files in sorted(edges.items()) if not allowed(s, t)]
    for source, target, files in wrong:
        print(f"against the flow: {source} -> {target} in {', '.join(sorted(set(files)))}")
    cycles = cycles_of(edges)
    for cycle in cycles:
        print("cycle: " + " -> ".join(cycle))
    if wrong or cycles:
        return 1
    for (source, target), files in sorted(edges.items()):
        print(f"{source} -> {target} ({len(files)})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
