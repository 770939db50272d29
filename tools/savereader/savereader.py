#!/usr/bin/env python3
"""Prints the saved game held in a store database (or in a raw record file).

It knows the save record's layout and nothing else of the game:

    tools/savereader/savereader.py ~/.local/share/oden-stall/store.sqlite
    tools/savereader/savereader.py --raw record.bin

One field per line: its name, then its values separated by spaces (arrays of
two indexes row by row). Exit status 1, with one line saying why, when the
file cannot be read as a store or holds no record of 2424 bytes.
"""

import os
import sqlite3
import struct
import sys
import urllib.parse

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


class Unreadable(Exception):
    pass


def read_store(path):
    if not os.path.isfile(path):
        raise Unreadable("%s: no such file" % path)
    # Read-only, and a path is never taken for URI parameters.
    uri = "file:%s?mode=ro" % urllib.parse.quote(os.path.abspath(path))
    try:
        db = sqlite3.connect(uri, uri=True)
        try:
            # Past the key index, as the game's store reads a damaged file.
            rows = dict(db.execute("SELECT key, value FROM kv NOT INDEXED WHERE key IN ('version', 'savedata')")
                        .fetchall())
        finally:
            db.close()
    except sqlite3.Error as e:
        raise Unreadable("%s: not a readable store (%s)" % (path, e))
    blob = rows.get("savedata")
    if blob is not None and not isinstance(blob, bytes):
        kind = {str: "text", int: "an integer", float: "a real"}.get(type(blob), type(blob).__name__)
        raise Unreadable("%s: savedata is stored as %s, not as a record" % (path, kind))
    return rows.get("version"), blob


def read_raw(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError as e:
        raise Unreadable("%s: %s" % (path, e.strerror))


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
    try:
        if raw:
            stored_version, blob = None, read_raw(paths[0])
        else:
            stored_version, blob = read_store(paths[0])
    except Unreadable as e:
        sys.stderr.write("savereader: %s\n" % e)
        return 1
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
