#!/usr/bin/env python3
"""Plays one long game on each build and loads every build's save on every
other: a player who moves to another phone keeps the game.

    tools/cross/records.py [--out DIR] [--corpus] NAME=BUILD_DIR ...
    tools/cross/records.py x86-64=build i686=build-i686 aarch64=build-aarch64

Each build plays the ending playthrough headless (one seed, one clock) and
saves. Its record must equal every other build's byte for byte, and the final
dumps must be equal. Then each build opens a copy of each build's store a
minute after the game ended and quits: the dumps it writes after loading, and
the record it saves again, must be the same for every pair. A difference is
reported by field name (tools/savereader's layout). A runner found as
BUILD_DIR/emulated/oden-stall (a cross build's wrapper) is started through it.

--corpus copies the 32-bit builds' records into fuzz/corpus/record as
"long-game-<NAME>" (the stored version as four bytes, then the record).
Exit status 0 when all is equal, 1 otherwise, 2 on bad arguments.
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "savereader"))
import savereader  # noqa: E402

SCRIPT = os.path.join(ROOT, "tests", "scripts", "ending-playthrough.txt")
SEED = "20240601"
CLOCK = 1767225600
THIRTY_TWO_BIT = ("i686", "armhf")


def runner_of(build):
    for path in (os.path.join(build, "emulated", "oden-stall"), os.path.join(build, "oden-stall")):
        if os.access(path, os.X_OK):
            return path
    raise SystemExit("records: no oden-stall in %s" % build)


def run(runner, data, script, clock, cwd):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy")
    done = subprocess.run([runner, "--headless", "--seed", SEED, "--clock", str(clock), "--data-dir", data,
                           "--script", script], cwd=cwd, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        raise SystemExit("records: %s failed (%d) on %s:\n%s" % (runner, done.returncode, script,
                                                              done.stdout[-2000:]))


def stored(data):
    version, blob = savereader.read_store(os.path.join(data, "store.sqlite"))
    if blob is None or len(blob) != savereader.RECORD_SIZE:
        raise SystemExit("records: %s holds no record" % data)
    return version, blob


def fields(blob):
    out = {}
    for offset, name, code, count in savereader.LAYOUT:
        out[name] = struct.unpack_from("<%d%s" % (count, code), blob, offset)
    return out


def differences(a, b):
    """Names of the fields whose bytes differ; "padding" for bytes between fields."""
    names, covered = [], set()
    for offset, name, code, count in savereader.LAYOUT:
        end = offset + struct.calcsize("<%d%s" % (count, code))
        covered.update(range(offset, end))
        if a[offset:end] != b[offset:end]:
            names.append(name)
    if any(a[i] != b[i] for i in range(len(a)) if i not in covered):
        names.append("padding")
    return names


def read(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", help="keep the records and dumps here (default: a temporary folder)")
    parser.add_argument("--corpus", action="store_true", help="add the 32-bit records to the fuzz corpus")
    parser.add_argument("builds", nargs="+", metavar="NAME=BUILD_DIR")
    args = parser.parse_args()
    builds = []
    for b in args.builds:
        name, sep, path = b.partition("=")
        if not sep or not name or not os.path.isdir(path):
            parser.error("not NAME=BUILD_DIR: " + b)
        builds.append((name, runner_of(os.path.abspath(path))))

    tmp = tempfile.mkdtemp(prefix="oden-records-")
    out = os.path.abspath(args.out) if args.out else tmp
    os.makedirs(out, exist_ok=True)
    failed = False
    try:
        written = {}
        for name, runner in builds:
            work = os.path.join(tmp, "write-" + name)
            os.makedirs(work)
            run(runner, os.path.join(work, "data"), SCRIPT, CLOCK, work)
            written[name] = stored(os.path.join(work, "data"))
            shutil.copy(os.path.join(work, "state.json"), os.path.join(out, "written-%s.json" % name))
            with open(os.path.join(out, "record-" + name), "wb") as f:
                f.write(struct.pack("<i", written[name][0]) + written[name][1])

        first = builds[0][0]
        print("records written (%d bytes), against %s's:" % (savereader.RECORD_SIZE, first))
        for name, _ in builds:
            diff = differences(written[first][1], written[name][1])
            dumps_equal = read(os.path.join(out, "written-%s.json" % first)) == read(
                os.path.join(out, "written-%s.json" % name))
            if written[name][0] != written[first][0]:
                diff.insert(0, "stored version")
            if not dumps_equal:
                diff.append("final dump")
            failed |= bool(diff)
            print("  %-8s %s" % (name, "equal, and the final dump too" if not diff else "differ: " + ", ".join(diff)))

        _, blob = written[first]
        ended = int(fields(blob)["lastRealTime"][0])
        reopen = os.path.join(tmp, "reopen.txt")
        with open(reopen, "w") as f:
            # Through the logo and the title into the stall, as a player returns.
            f.write("wait 1.1\nexpect scene == \"title\"\nwait 2.2\ntap 0 0\nwait 1.7\n"
                    "expect scene == \"game\"\ndump loaded.json\nquit\n")
        loaded = {}
        for reader, runner in builds:
            for writer, _ in builds:
                work = os.path.join(tmp, "read-%s-%s" % (writer, reader))
                shutil.copytree(os.path.join(tmp, "write-" + writer, "data"), os.path.join(work, "data"))
                run(runner, os.path.join(work, "data"), reopen, ended + 60, work)
                loaded[writer, reader] = (stored(os.path.join(work, "data"))[1],
                                          read(os.path.join(work, "loaded.json")))
                shutil.copy(os.path.join(work, "loaded.json"), os.path.join(out, "loaded-%s-on-%s.json" % (writer, reader)))

        ref_blob, ref_dump = loaded[first, first]
        names = [n for n, _ in builds]
        print("loaded a minute later and saved again, against %s on %s (rows written on, columns loaded on):"
              % (first, first))
        print("  %-8s %s" % ("", " ".join("%-8s" % n for n in names)))
        for writer in names:
            cells = []
            for reader in names:
                blob, dump = loaded[writer, reader]
                diff = differences(ref_blob, blob) + ([] if dump == ref_dump else ["dump"])
                failed |= bool(diff)
                cells.append("%-8s" % ("equal" if not diff else "/".join(diff)))
            print("  %-8s %s" % (writer, " ".join(cells)))

        if args.corpus:
            corpus = os.path.join(ROOT, "fuzz", "corpus", "record")
            for name, _ in builds:
                if name in THIRTY_TWO_BIT:
                    shutil.copy(os.path.join(out, "record-" + name), os.path.join(corpus, "long-game-" + name))
                    print("added fuzz/corpus/record/long-game-" + name)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print("records: " + ("DIFFER" if failed else "all equal"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
