#!/usr/bin/env python3
"""The include graph of src/: the layers its modules stand in, the includes
that cross a layer upwards and the circles of modules that include each
other.

A module is a header and its source (keyer/messages.h and .cpp); it includes
another when either of its files does. The layers, from the bottom:

  platform   src/platform: the services, their backends and the helpers
             every room shares (texts, CP866, settings lines, key decoder)
  pure       the rooms' state records and the modules that draw nothing
             and know no screen: scoring arithmetic, locators, the stations
             list, the QSO record table, the QSO line of the log file and
             the names of the main screen's rectangles and colours
  toolkit    the drawing toolkit the rooms draw with (shell/text_toolkit)
  program    the rooms of the program: log, logfile, scoring, setup,
             keyer, training, stations
  shell      start-up, main loop, main screen, key map
  main       src/main.cpp

A module may include modules of its own layer and of the layers below it:
an include that crosses a layer upwards fails in every layer. No layer holds
a circle of modules that include each other. With --strict a circle among
the program rooms fails as well (the ctest runs it so); without it such a
circle is only listed, as what is left to do, which helps while one is
being broken. The program rooms include each other in one order, drawn in
docs/architecture.md; --order prints their modules by height, each above
every module it includes. --folders lists the pairs of the program rooms'
folders that include each other, counting the program modules, then the
pure modules of the folders as well: the folders follow the program's
layout, so a folder may hold modules of rows far apart, and such pairs are
accepted (docs/architecture.md names them).

Usage: include_layers.py [--strict] [--quiet] [--order | --folders] [SRC_DIR]
Exit status 0 when the layers hold, 1 otherwise.
"""

import sys

from src_includes import arguments, module_of, read_includes, report

# Modules of the rooms' folders that stand in the pure layer.
PURE_MODULES = {
    "log/qso_data",
    "log/qso_log",
    "log/qso_state",
    "logfile/logfile_data",
    "logfile/logfile_state",
    "logfile/qso_line",
    "scoring/locator",
    "scoring/qso_score",
    "scoring/real48",
    "scoring/scoring_data",
    "scoring/scoring_state",
    "setup/setup_data",
    "setup/setup_state",
    "shell/program_version",
    "shell/screen_layout",
    "shell/shell_data",
    "shell/shell_state",
    "shell/shell_calls",
    "stations/call_area_tables",
    "stations/station_list",
    "stations/stations_data",
    "stations/stations_state",
    "keyer/keyer_data",
    "keyer/keyer_state",
    "keyer/morse_table",
    "training/sim_station",
    "training/trainer_ini",
    "training/training_data",
    "training/training_state",
}
# Modules of the shell's folder that stand in the toolkit layer.
TOOLKIT_MODULES = {"shell/text_toolkit"}
PROGRAM_ROOMS = {"log", "logfile", "scoring", "setup", "keyer", "training", "stations"}
LAYERS = ["platform", "pure", "toolkit", "program", "shell", "main"]
# The layers held to no circle without --strict (with it, every layer).
HELD = {"platform", "pure", "toolkit", "shell", "main"}


def layer_of(module):
    room = module.split("/")[0] if "/" in module else ""
    if room == "platform":
        return "platform"
    if module in PURE_MODULES:
        return "pure"
    if module in TOOLKIT_MODULES:
        return "toolkit"
    if room in PROGRAM_ROOMS:
        return "program"
    if room == "shell":
        return "shell"
    if module == "main":
        return "main"
    return None


def read_graph(src):
    """Each module with the modules it includes, each by the first of its
    files that includes it."""
    graph = {}
    for path, targets in read_includes(src).items():
        module = module_of(path)
        edges = graph.setdefault(module, {})
        for target in targets:
            other = module_of(target)
            if other != module:
                edges.setdefault(other, path)
    return graph


def circles(graph):
    """The strongly connected components of more than one module (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in graph[v]:
            if w not in graph:
                continue
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    sys.setrecursionlimit(max(1000, 4 * len(graph)))
    for v in sorted(graph):
        if v not in index:
            visit(v)
    return sorted(found)


def heights(graph, layer):
    """The modules of a layer by height: 0 for one that includes no other of
    the layer, else one more than the highest it includes (a circle counts
    none of its own includes)."""
    height = {}

    def visit(m, path):
        if m in height:
            return height[m]
        below = [o for o in graph[m] if o in graph and layer_of(o) == layer and o not in path]
        height[m] = 1 + max((visit(o, path | {m}) for o in below), default=-1)
        return height[m]

    for m in sorted(graph):
        if layer_of(m) == layer:
            visit(m, frozenset())
    return height


def folder_pairs(graph, counted):
    """The pairs of the program rooms' folders whose modules include each
    other, each pair (a, b) with a before b, and for each direction the
    includes that make it: {(a, b): {(a, b): [...], (b, a): [...]}}. Only
    the modules of the layers counted count, on either end."""
    edges = {}
    for module in sorted(graph):
        for other in sorted(graph[module]):
            if other not in graph or layer_of(module) not in counted or layer_of(other) not in counted:
                continue
            mine, theirs = module.split("/")[0], other.split("/")[0]
            if mine != theirs and {mine, theirs} <= PROGRAM_ROOMS:
                edges.setdefault((mine, theirs), []).append(f"{module} -> {other}")
    return {
        (a, b): {(a, b): edges[(a, b)], (b, a): edges[(b, a)]}
        for (a, b) in sorted(edges)
        if a < b and (b, a) in edges
    }


def print_folder_pairs(pairs):
    for (a, b), sides in pairs.items():
        print(f"  {a} <-> {b}")
        for (x, y), includes in sides.items():
            print(f"    {x} -> {y}: " + ", ".join(includes))


def main(argv):
    options, src = arguments(argv)
    graph = read_graph(src)
    if "--order" in options:
        height = heights(graph, "program")
        for h in sorted(set(height.values()), reverse=True):
            print(f"{h:3}  " + " ".join(sorted(m for m in height if height[m] == h)))
        return 0
    if "--folders" in options:
        program = folder_pairs(graph, {"program"})
        print(f"folders of the program rooms whose program modules include each other ({len(program)}):")
        print_folder_pairs(program)
        pure = {k: v for k, v in folder_pairs(graph, {"program", "pure"}).items() if k not in program}
        print(f"and when the folders' pure modules (records, state headers...) count as well ({len(pure)} more):")
        print_folder_pairs(pure)
        return 0
    strict = "--strict" in options
    failures, left = [], []

    for module in sorted(graph):
        if layer_of(module) is None:
            failures.append(f"{module}: stands in no layer (add it to scripts/include_layers.py)")
    for module in sorted(graph):
        mine = layer_of(module)
        if mine is None:
            continue
        for other, path in sorted(graph[module].items()):
            theirs = layer_of(other)
            if other not in graph or theirs is None:
                continue
            if LAYERS.index(theirs) > LAYERS.index(mine):
                failures.append(f"{path} includes {other} ({mine} -> {theirs})")
    for component in circles(graph):
        held = all(layer_of(m) in HELD for m in component)
        line = f"circle of {len(component)} modules: " + " ".join(component)
        (failures if held or strict else left).append(line)

    holds = "include layers hold: " + " < ".join(LAYERS)
    if not strict:
        holds += f" (no circle: {', '.join(sorted(HELD))})"
    return report(failures, left, "still to do", holds, "--quiet" in options)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
