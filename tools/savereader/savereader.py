#!/usr/bin/env python3
"""Prints the saved game held in a store database (or in a raw record file).

It knows the save record's layout and nothing else of the game:

    tools/savereader/savereader.py ~/.local/share/oden-stall/store.sqlite
    tools/savereader/savereader.py --raw record.bin

One field per line: its name, then its values separated by spaces (arrays of
two indexes row by row). Exit status 1 when there is no record or its size is
not 2424 bytes.
"""

import sqlite3
import struct
import sys

RECORD_SIZE = 2424

# (offset, name, struct code, count); little-endian throughout.
LAYOUT = [
    (0x000, "version", "i", 1),
    (0x004, "firstPlay", "B", 1),
    (0x008, "money", "i", 1),
    (0x00C, "potTime", "f", 1),
    (0x010, "seatGuest", "i", 3),
    (0x01C, "seatStatus", "i", 3),
    (0x028, "seatTalksLeft", "i", 3),
    (0x034, "seatTalkCount", "i", 3),
    (0x040, "seatPhaseTime", "f", 3),
    (0x04C, "seatTalkTimer", "f", 3),
    (0x058, "seatBill", "i", 3),
    (0x064, "foodChosen", "B", 18),
    (0x076, "foodInPot", "B", 18),
    (0x088, "balloonDataId", "i", 30),
    (0x100, "balloonSeat", "i", 30),
    (0x178, "balloonAge", "f", 30),
    (0x1F0, "guestPoints", "i", 12),
    (0x220, "textCount", "i", 360),
    (0x7C0, "foodCount", "i", 1),
    (0x7C4, "profileSeen", "B", 12),
    (0x7D0, "endingOpen", "B", 12),
    (0x7DC, "textRead", "B", 360),
    (0x944, "ownerLineRead", "B", 40),
    (0x970, "lastRealTime", "d", 1),
]


def read_store(path):
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    try:
        rows = dict(db.execute("SELECT key, value FROM kv WHERE key IN ('version', 'savedata')").fetchall())
    finally:
        db.close()
    return rows.get("version"), rows.get("savedata")


def fmt(value):
    if isinstance(value, float):
        return "%.6f" % value
    return str(value)


def decode(blob):
    fields = []
    for offset, name, code, count in LAYOUT:
        values = struct.unpack_from("<%d%s" % (count, code), blob, offset)
        fields.append((name, values))
    return fields


def main(argv):
    raw = "--raw" in argv
    paths = [a for a in argv[1:] if not a.startswith("--")]
    if len(paths) != 1:
        sys.stderr.write(__doc__)
        return 2
    if raw:
        with open(paths[0], "rb") as f:
            stored_version, blob = None, f.read()
    else:
        stored_version, blob = read_store(paths[0])
    if stored_version is not None:
        print("stored version", stored_version)
    if blob is None:
        print("no savedata")
        return 1
    blob = bytes(blob)
    if len(blob) != RECORD_SIZE:
        print("savedata size %d, expected %d" % (len(blob), RECORD_SIZE))
        return 1
    for name, values in decode(blob):
        print(name, " ".join(fmt(v) for v in values))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
