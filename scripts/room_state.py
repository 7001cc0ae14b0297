#!/usr/bin/env python3
"""Who may write each room's state record.

Every room keeps its state in one record (gKeyer, gQso, gStations...). The
record's writable global is declared in the room's data header
(keyer/keyer_data.h); the record itself, its reset and a const accessor
(Keyer(), Stations()...) are declared in the room's state header
(keyer/keyer_state.h), which the other rooms read it through. The other
rooms change a record only by calling the room's functions.

A record is closed when it has a state header: then no source of src/
outside the room may include its data header, directly or through other
headers, and the compiler holds the rest (the others see a const record).
The tests and the benchmarks set state up and include the data headers as
they need.

For the records not closed yet the script lists the sources of other rooms
that reach the writable record, as what is left to do.

Usage: room_state.py [--quiet] [SRC_DIR]
Exit status 0 when every closed record is written only by its room.
"""

import sys

from src_includes import arguments, read_includes, report

# Each room's record: its data header (the writable global) and its state
# header (what the other rooms read), by room folder.
RECORDS = {
    "keyer": ("keyer/keyer_data.h", "keyer/keyer_state.h"),
    "log": ("log/qso_data.h", "log/qso_state.h"),
    "logfile": ("logfile/logfile_data.h", "logfile/logfile_state.h"),
    "scoring": ("scoring/scoring_data.h", "scoring/scoring_state.h"),
    "setup": ("setup/setup_data.h", "setup/setup_state.h"),
    "shell": ("shell/shell_data.h", "shell/shell_state.h"),
    "stations": ("stations/stations_data.h", "stations/stations_state.h"),
    "training": ("training/training_data.h", "training/training_state.h"),
}


def reached(includes, start):
    """Every header the file includes, directly or through other headers."""
    seen, todo = set(), list(includes.get(start, []))
    while todo:
        header = todo.pop()
        if header in seen:
            continue
        seen.add(header)
        todo.extend(includes.get(header, []))
    return seen


def main(argv):
    options, src = arguments(argv)
    includes = read_includes(src)
    failures, left = [], []
    closed = sorted(room for room, (_, state) in RECORDS.items() if state in includes)

    for room, (data, state) in sorted(RECORDS.items()):
        if data not in includes:
            failures.append(f"{data}: no such header (update scripts/room_state.py)")
            continue
        writers = sorted(
            path for path in includes if path.split("/")[0] != room and data in reached(includes, path)
        )
        if room in closed:
            failures.extend(f"{path} reaches {data}: the {room} room's record is written only by the room" for path in writers)
        elif writers:
            left.append(f"{data} ({len(writers)}): " + " ".join(writers))

    held = "records written only by their room: " + (", ".join(closed) if closed else "none yet")
    return report(failures, left, "records other rooms still reach writable", held, "--quiet" in options)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
