#!/usr/bin/env python3
"""Checks the include structure of src/ and prints every breach.

- A subsystem includes only itself and the subsystems below it.
- Within a subsystem, the rooms (its sub-folders, with the subsystem's own top-level files as
  one more room) include each other one way only: no circle, direct or through others.
- Only the platform adapters include SDL.

Usage: include_layers.py SRC_DIR
"""
import os
import re
import sys

# What each subsystem may include besides itself.
BELOW = {
    "runtime": set(),
    "system": {"runtime"},
    "graphics": {"runtime", "system"},
    "audio": {"runtime", "system"},
    "framework": {"runtime", "system", "graphics", "audio"},
    "game": {"runtime", "system", "graphics", "audio", "framework"},
}

# The three platform adapters, each by the files it is made of: only these include SDL.
SDL_ADAPTERS = {
    "system driver": {
        "system/sdl_system_driver.cpp",
        "system/sdl_event_pump.cpp",
        "system/sdl_key_table.cpp",
        "system/sdl_message_box.cpp",
    },
    "display driver": {"graphics/display/gl_graphics_driver.cpp"},
    "wave output": {"audio/output/sdl_wave_output.cpp"},
}
SDL_FILES = set().union(*SDL_ADAPTERS.values())

LOCAL = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SDL = re.compile(r"^\s*#\s*include\s+[<\"]SDL2?/|^\s*#\s*include\s+[<\"]SDL[_.]")

TOP = "(top level)"


def room_of(path):
    """(subsystem, room) of a path relative to src/."""
    parts = path.split("/")
    return parts[0], (parts[1] if len(parts) > 2 else TOP)


def find_circle(graph):
    """One circle of the directed graph as a list of nodes, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = 2
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def main():
    src = sys.argv[1]
    breaches = []
    rooms = {}  # subsystem -> room -> set of rooms it includes, with one example each
    examples = {}
    files = 0
    for dirpath, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            full = os.path.join(dirpath, name)
            rel = os.path.relpath(full, src).replace(os.sep, "/")
            subsystem, room = room_of(rel)
            files += 1
            rooms.setdefault(subsystem, {}).setdefault(room, set())
            with open(full, encoding="utf-8") as f:
                lines = f.readlines()
            for number, line in enumerate(lines, 1):
                if SDL.match(line) and rel not in SDL_FILES:
                    breaches.append(f"{rel}:{number}: includes SDL, which only the adapters may")
                m = LOCAL.match(line)
                if not m:
                    continue
                target = m.group(1)
                if "/" not in target:
                    continue
                if not os.path.exists(os.path.join(src, target)):
                    continue  # a header beside the file or outside src/
                t_subsystem, t_room = room_of(target)
                if t_subsystem != subsystem:
                    if t_subsystem not in BELOW.get(subsystem, set()):
                        breaches.append(f"{rel}:{number}: {subsystem} includes {target}, "
                                        f"which is not below it")
                    continue
                if t_room != room:
                    rooms[subsystem][room].add(t_room)
                    examples.setdefault((subsystem, room, t_room), f"{rel}:{number} -> {target}")
    if files == 0:
        breaches.append(f"no sources under {src}")
    for subsystem, graph in sorted(rooms.items()):
        circle = find_circle(graph)
        if circle:
            steps = [examples[(subsystem, a, b)] for a, b in zip(circle, circle[1:])]
            breaches.append(f"{subsystem}: rooms include each other in a circle: "
                            + " -> ".join(circle) + "\n    " + "\n    ".join(steps))
    for line in breaches:
        print(line)
    if breaches:
        return 1
    print(f"{files} files: layers and rooms include one way; SDL only in its adapters")
    return 0


if __name__ == "__main__":
    sys.exit(main())
