"""The one reader of the includes of src/ for the scripts that check them
(include_layers.py, room_state.py): the quoted includes of every header and
source, the command line they share and the report they end with.

A file's includes are the names between the quotes of its #include lines,
as written (paths from src/: "keyer/messages.h"); the system headers in
angle brackets are not read.
"""

import os
import re

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def arguments(argv):
    """The options given (--strict...) and the folder read: the one argument
    that is no option, else the src/ next to this script's folder."""
    options = {a for a in argv if a.startswith("--")}
    args = [a for a in argv if not a.startswith("--")]
    src = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    return options, src


def read_includes(src):
    """Every header and source under src by its path from src
    ("keyer/messages.cpp"), with the files it includes in the order written."""
    includes = {}
    for folder, subfolders, files in os.walk(src):
        subfolders.sort()
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                includes[os.path.relpath(path, src)] = INCLUDE.findall(f.read())
    return includes


def module_of(path):
    """The module a file belongs to: its path without the extension, so that
    a header and its source are one module ("keyer/messages")."""
    return os.path.splitext(path)[0]


def report(failures, left, left_title, held, quiet):
    """Prints what is left to do (unless quiet), every failure, and the line
    of what holds when nothing failed. Returns the exit status: 1 when
    anything failed, else 0."""
    if not quiet and left:
        print(f"{left_title} ({len(left)}):")
        for line in left:
            print("  " + line)
    for line in failures:
        print("FAIL " + line)
    if failures:
        return 1
    print(held)
    return 0
