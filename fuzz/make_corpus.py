#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets: fuzz/corpus/record/* (a stored
"version" as four bytes, then the "savedata" record) and fuzz/corpus/store/*
(whole database files). Run it again after a change of the record's layout."""
import math
import os
import sqlite3
import struct
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
VERSION = 9
SIZE = 2424

# (name, struct code, count) in record order; padding included.
LAYOUT = [
    ("version", "i", 1), ("firstPlay", "B", 1), ("padding0", "B", 3), ("money", "i", 1),
    ("potTime", "f", 1), ("seatGuest", "i", 3), ("seatStatus", "i", 3), ("seatTalksLeft", "i", 3),
    ("seatTalkCount", "i", 3), ("seatPhaseTime", "f", 3), ("seatTalkTimer", "f", 3),
    ("seatBill", "i", 3), ("foodChosen", "B", 18), ("foodInPot", "B", 18),
    ("balloonDataId", "i", 30), ("balloonSeat", "i", 30), ("balloonAge", "f", 30),
    ("guestPoints", "i", 12), ("textCount", "i", 360), ("foodCount", "i", 1),
    ("profileSeen", "B", 12), ("endingOpen", "B", 12), ("textRead", "B", 360),
    ("ownerLineRead", "B", 40), ("padding1", "B", 4), ("lastRealTime", "d", 1),
]
FORMAT = "<" + "".join(f"{n}{c}" for _, c, n in LAYOUT)
assert struct.calcsize(FORMAT) == SIZE


def new_game():
    r = {name: [0] * n for name, _, n in LAYOUT}
    r["version"] = [VERSION]
    r["firstPlay"] = [1]
    r["seatGuest"] = [-1] * 3
    r["foodChosen"] = [1] * 6 + [0] * 12
    r["guestPoints"] = [-1] * 12
    r["foodCount"] = [6]
    return r


def pack(r):
    values = []
    for name, _, n in LAYOUT:
        v = r[name]
        assert len(v) == n, name
        values.extend(v)
    return struct.pack(FORMAT, *values)


def long_game():
    r = new_game()
    r["firstPlay"] = [0]
    r["money"] = [123456]
    r["potTime"] = [7321.5]
    r["seatGuest"] = [2, 5, 9]
    r["seatStatus"] = [1, 2, 1]
    r["seatTalksLeft"] = [3, 0, 5]
    r["seatTalkCount"] = [4, 9, 1]
    r["seatPhaseTime"] = [12.5, 80.0, 3.0]
    r["seatTalkTimer"] = [4.0, 9.5, 0.5]
    r["seatBill"] = [340, 1200, 60]
    r["foodChosen"] = [1] * 18
    r["foodInPot"] = [1] * 14 + [0] * 4
    guests = [2, 5, 9]
    for i in range(30):
        g = guests[i % 3]
        r["balloonDataId"][i] = (g + 1) * 1000 + 1 + i // 3
        r["balloonSeat"][i] = i % 3
        r["balloonAge"][i] = float(i)
    r["guestPoints"] = [50 * (g + 1) for g in range(12)]
    r["textCount"] = [(g * 7 + t) % 5 for g in range(12) for t in range(30)]
    r["foodCount"] = [18]
    r["profileSeen"] = [1] * 12
    r["endingOpen"] = [1, 1, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0]
    r["textRead"] = [(g + t) % 2 for g in range(12) for t in range(30)]
    r["ownerLineRead"] = [1] * 25 + [0] * 15
    r["lastRealTime"] = [1.7e9 - 5000.0]
    return r


def legal_negatives():
    # Ages below zero are balloons still waiting to rise; a talk timer below zero is overdue.
    r = long_game()
    r["balloonAge"] = [-float(i * 50 // 29) for i in range(30)]
    r["balloonAge"][1] = -1.0
    r["seatTalkTimer"] = [-0.25, -3.0, 0.0]
    return r


def non_finite():
    r = long_game()
    r["potTime"] = [math.nan]
    r["seatPhaseTime"] = [math.inf, -math.inf, math.nan]
    r["seatTalkTimer"] = [math.nan, math.inf, -math.inf]
    r["balloonAge"] = [[math.nan, math.inf, -math.inf][i % 3] for i in range(30)]
    r["lastRealTime"] = [math.inf]
    return r


def out_of_range():
    r = long_game()
    r["money"] = [-5]
    r["seatGuest"] = [12, -2, 11]
    r["seatStatus"] = [7, -1, 4]
    r["seatBill"] = [-1, 2**31 - 1, 5]
    r["balloonDataId"][0] = 13001
    r["balloonSeat"][1] = 3
    r["guestPoints"] = [2**31 - 1] * 12
    r["foodCount"] = [99]
    r["lastRealTime"] = [1e300]
    return r


def stored(r, version=VERSION):
    return struct.pack("<i", version) + (pack(r) if isinstance(r, dict) else r)


def record_seeds():
    full = pack(long_game())
    return {
        "new-game": stored(new_game()),
        "long-game": stored(long_game()),
        "legal-negatives": stored(legal_negatives()),
        "non-finite": stored(non_finite()),
        "out-of-range": stored(out_of_range()),
        "truncated-header": stored(full[:40]),
        "truncated-last-byte": stored(full[:-1]),
        "oversized": stored(full + bytes(range(256)) * 4),
        "empty-savedata": stored(b""),
        "old-version": stored(long_game(), 8),
    }


def database(values):
    """A store file as the game leaves it: the kv table, WAL mode, checkpointed."""
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "store.sqlite")
        db = sqlite3.connect(path)
        db.execute("PRAGMA journal_mode=WAL")
        db.execute("CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)")
        for key, kind, value in values:
            db.execute("INSERT OR REPLACE INTO kv(key, type, value) VALUES(?, ?, ?)", (key, kind, value))
        db.commit()
        db.close()
        with open(path, "rb") as f:
            return f.read()


def store_seeds():
    saved = [("version", 2, VERSION), ("savedata", 3, pack(long_game())), ("sound", 1, 1)]
    whole = database(saved)
    return {
        "empty-store": database([]),
        "saved-game": whole,
        "wrong-types": database([("version", 3, b"\x09"), ("savedata", 2, 7), ("sound", 3, None)]),
        "truncated": whole[: len(whole) // 2],
        "header-only": whole[:100],
    }


def write(folder, seeds):
    out = os.path.join(HERE, "corpus", folder)
    os.makedirs(out, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    write("record", record_seeds())
    write("store", store_seeds())
