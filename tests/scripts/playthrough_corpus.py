#!/usr/bin/env python3
"""Saves the records of three points of the ending playthrough into the record
fuzzer's corpus (fuzz/corpus/record/: the stored "version" as four bytes, then
the "savedata" record): a new game, a long game and the first ending reached.

    tests/scripts/playthrough_corpus.py build/oden-stall
"""

import os
import sqlite3
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
GEN = os.path.join(HERE, "make_ending_playthrough.py")
sys.path.insert(0, HERE)
import make_ending_playthrough  # noqa: E402

POINTS = [
    ("playthrough-new-game", 0),
    ("playthrough-long-game", 60),
    ("playthrough-ending", make_ending_playthrough.ROUNDS),
]


def record_after(runner, rounds, tmp):
    script = os.path.join(tmp, "stop-%d.txt" % rounds)
    data = os.path.join(tmp, "data-%d" % rounds)
    subprocess.run([sys.executable, GEN, "--stop-after", str(rounds), "-o", script], check=True)
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy")
    subprocess.run([runner, "--headless", "--seed", "20240601", "--clock", "1767225600",
                    "--data-dir", data, "--script", script],
                   cwd=tmp, env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    db = sqlite3.connect(os.path.join(data, "store.sqlite"))
    kv = dict(db.execute("SELECT key, value FROM kv WHERE key IN ('version', 'savedata')"))
    db.close()
    return struct.pack("<i", kv["version"]) + kv["savedata"]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: playthrough_corpus.py RUNNER")
    out = os.path.join(ROOT, "fuzz", "corpus", "record")
    with tempfile.TemporaryDirectory() as tmp:
        for name, rounds in POINTS:
            blob = record_after(os.path.abspath(sys.argv[1]), rounds, tmp)
            with open(os.path.join(out, name), "wb") as f:
                f.write(blob)
            print(name, len(blob))


if __name__ == "__main__":
    main()
