#!/usr/bin/env python3
"""Start-up and memory of the real game, measured from outside the process.

    tools/startup/measure.py build/oden-stall [--runs N] [--no-window]

Prints the median (and min-max) wall time of N runs of each case, and the peak
resident memory from /usr/bin/time -v:

- cold start to the first drawn frame: the runner started on a saved game,
  the splash's first frame drawn (headless: one frame and its screenshot; in a
  window: one frame), then saved and quit. The whole process is timed, so the
  figure is an upper bound of the time to the first frame.
- the hand-over: a touch on the splash's first frame, then 0.6 s of frames,
  which take it through the 0.5 s fade to the title's first frame, against the
  same 0.6 s left on the splash. The difference is what the hand-over costs
  beyond the fade's own time (the picture sheets load there). Headless, where
  frames cost nothing but their work. Both runs also wait at exit for any
  picture still decoding in the background, so the same hand-over is also
  timed inside the run: from the splash's last log line before its first frame
  to the title's first (the title is built in the hand-over's frame), by when
  the lines reach this script.
- peak memory of the session from the logo to a purchase
  (tests/scripts/playthrough.txt), headless and in a window; where valgrind
  is installed, the headless session's heap at its peak and late in the run
  by category (massif, every allocation by the calls that made it): pictures
  (decoded pictures and the renderer's copies), font (FreeType's faces,
  HarfBuzz, the atlas pages and the labels' own pictures), audio (decoded
  sounds, the Ogg decoders), the rest.
- where valgrind is installed, the same cold start and hand-over counted in
  the main thread's instructions (callgrind, one run each), which the
  machine's load does not move (the cold start without its screenshot); with
  --floor PROGRAM, the minimal SDL program of bench/floor (SDL_Init, a
  640x1136 software renderer, the splash's picture through SDL_image, one
  frame) counted the same way beside it.

Window cases run on one Xvfb server started here (640x1136 window), the
window session in real time (about six minutes); they are left out when Xvfb
is missing.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PLAYTHROUGH = os.path.join(ROOT, "tests", "scripts", "playthrough.txt")
CLOCK = ["--seed", "20240601", "--clock", "1767225600"]


def write(path, text):
    with open(path, "w") as f:
        f.write(text)
    return path


def timed(cmd, env, cwd, runs):
    subprocess.run(cmd, env=env, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    times = []
    for _ in range(runs):
        t0 = time.perf_counter()
        subprocess.run(cmd, env=env, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append((time.perf_counter() - t0) * 1000)
    return times


def peak_kb(cmd, env, cwd):
    r = subprocess.run(["/usr/bin/time", "-v"] + cmd, env=env, cwd=cwd, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", r.stderr).group(1))


def between(cmd, env, cwd, runs, first, last):
    """Wall time from the line containing `first` to the one containing `last`."""
    out = []
    for _ in range(runs + 1):
        p = subprocess.Popen(cmd, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             text=True, bufsize=1)
        t0 = t1 = None
        for line in p.stderr:
            if t0 is None and first in line:
                t0 = time.perf_counter()
            elif t0 is not None and t1 is None and last in line:
                t1 = time.perf_counter()
        p.wait()
        if t0 is None or t1 is None:
            raise SystemExit("the run did not log %r then %r" % (first, last))
        out.append((t1 - t0) * 1000)
    return out[1:]


def main_thread_instructions(cmd, env, cwd):
    """Instructions of the main thread of one run, by callgrind; None without valgrind."""
    if not shutil.which("valgrind"):
        return None
    out = tempfile.mkdtemp(prefix="oden-cg-")
    try:
        subprocess.run(["valgrind", "--tool=callgrind", "--separate-threads=yes",
                        "--callgrind-out-file=" + os.path.join(out, "cg.out")] + cmd,
                       env=env, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Thread 1 is the main thread: cg.out-01.
        for name in sorted(os.listdir(out)):
            if name.endswith("-01"):
                with open(os.path.join(out, name)) as f:
                    for line in f:
                        if line.startswith("summary:") or line.startswith("totals:"):
                            return int(line.split()[1])
        return None
    finally:
        shutil.rmtree(out, ignore_errors=True)


# A heap allocation's category, by the calls on its stack (the first listed wins).
CATEGORIES = [
    ("font", ("libfreetype", "libharfbuzz", "FontAtlas", "Label.cpp", "TTF_")),
    ("audio", ("libvorbis", "libogg", "Mix_", "SimpleAudioEngine", "libSDL2_mixer")),
    ("pictures", ("Image.cpp", "Texture2D", "TextureCache", "SdlRenderer.cpp", "IMG_", "libpng")),
]


def heap_categories(text):
    """Massif's output: {"peak": ..., "late": ...}, each (MB of heap, {category: MB}) for the
    snapshot at the heap's peak and the largest in the run's second half."""
    snaps, cur = [], None
    for line in text.splitlines():
        if line.startswith("snapshot="):
            cur = {"lines": []}
            snaps.append(cur)
        elif cur is not None and "=" in line and not line.startswith(" ") and not line.startswith("n"):
            k, _, v = line.partition("=")
            cur[k] = v
        elif cur is not None and cur.get("heap_tree") in ("detailed", "peak"):
            cur["lines"].append(line)
    detailed = [s for s in snaps if s.get("heap_tree") in ("detailed", "peak") and s["lines"]]
    if not detailed:
        return None
    node = re.compile(r"^ *n(\d+): (\d+) (.*)$")

    def split(snap):
        out = {name: 0 for name, _ in CATEGORIES}
        out["rest"] = 0
        lines, pos = snap["lines"], [0]

        def walk(path):
            m = node.match(lines[pos[0]])
            pos[0] += 1
            here = path + [m.group(3)]
            inside = sum(walk(here) for _ in range(int(m.group(1))))
            own = int(m.group(2)) - inside
            if own > 0 and len(here) > 1:
                calls = " ".join(here)
                name = next((n for n, keys in CATEGORIES if any(k in calls for k in keys)), "rest")
                out[name] += own
            return int(m.group(2))

        walk([])
        return int(snap["mem_heap_B"]) / 1048576, {k: v / 1048576 for k, v in out.items()}

    end = max(int(s["time"]) for s in detailed)
    peak = next((s for s in detailed if s["heap_tree"] == "peak"), detailed[-1])
    late = max((s for s in detailed if int(s["time"]) > end / 2), key=lambda s: int(s["mem_heap_B"]))
    return {"peak": split(peak), "late": split(late)}


def heap_by_category(cmd, env, cwd):
    """The heap of one run by category (see heap_categories); None without valgrind."""
    if not shutil.which("valgrind"):
        return None
    out = tempfile.mkdtemp(prefix="oden-massif-")
    try:
        f = os.path.join(out, "massif.out")
        subprocess.run(["valgrind", "--tool=massif", "--depth=60", "--threshold=0.1", "--max-snapshots=300",
                        "--massif-out-file=" + f] + cmd,
                       env=env, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(f) as fh:
            return heap_categories(fh.read())
    finally:
        shutil.rmtree(out, ignore_errors=True)


def show_heap(name, split):
    total, parts = split
    print("%-46s %7.1f MB: %s" % (name, total, ", ".join("%s %.1f" % kv for kv in parts.items())))


def show_count(name, n):
    if n is not None:
        print("%-46s %7.1f M instructions (main thread)" % (name, n / 1e6))


def show(name, times):
    print("%-46s median %7.1f ms  (min %.1f, max %.1f, %d runs)"
          % (name, statistics.median(times), min(times), max(times), len(times)))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("runner")
    ap.add_argument("--runs", type=int, default=15)
    ap.add_argument("--no-window", action="store_true", help="headless figures only")
    ap.add_argument("--floor", help="the minimal SDL program (build/startup-floor), counted beside the game")
    args = ap.parse_args()
    runner = os.path.abspath(args.runner)
    tmp = tempfile.mkdtemp(prefix="oden-startup-")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy")
    data = os.path.join(tmp, "data")
    # A saved game to start on (the playthrough's).
    subprocess.run([runner, "--headless", "--data-dir", data, "--script", PLAYTHROUGH] + CLOCK,
                   env=env, cwd=tmp, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    fresh = lambda: ["--data-dir", data]

    first = [runner, "--headless", "--frames", "1", "--screenshot", os.path.join(tmp, "first.png")]
    show("cold start to the splash's first frame, headless", timed(first + fresh(), env, tmp, args.runs))

    touch = write(os.path.join(tmp, "touch.txt"), "tap 0 0\nwait 0.6\nshot t.png\nquit\n")
    stay = write(os.path.join(tmp, "stay.txt"), "wait 0.633\nshot t.png\nquit\n")
    a = timed([runner, "--headless", "--script", touch] + fresh(), env, tmp, args.runs)
    b = timed([runner, "--headless", "--script", stay] + fresh(), env, tmp, args.runs)
    show("splash touched, 0.6 s: the title's first frame", a)
    show("splash left alone, 0.6 s", b)
    print("%-46s %7.1f ms" % ("hand-over beyond the fade (median difference)",
                              statistics.median(a) - statistics.median(b)))
    show("hand-over inside the run (splash to title)",
         between([runner, "--headless", "--script", touch] + fresh(), env, tmp, args.runs,
                 "Display resolution", "ShowSplash"))

    cold = main_thread_instructions([runner, "--headless", "--frames", "1"] + fresh(), env, tmp)
    show_count("cold start to the splash's first frame", cold)
    if cold is not None and args.floor:
        logo = os.path.join(ROOT, "Resources", "drawable", "hdpi", "system", "logobg.png")
        floor = main_thread_instructions([os.path.abspath(args.floor), logo], env, tmp)
        show_count("the same first frame, minimal SDL program", floor)
        if floor:
            print("%-46s %7.2f" % ("cold start against the floor", cold / floor))
    ta = main_thread_instructions([runner, "--headless", "--script", touch] + fresh(), env, tmp)
    tb = main_thread_instructions([runner, "--headless", "--script", stay] + fresh(), env, tmp)
    if ta is not None and tb is not None:
        show_count("hand-over beyond the fade (difference)", ta - tb)

    session = [runner, "--headless", "--script", PLAYTHROUGH] + CLOCK
    print("%-46s %7.1f MB" % ("peak RSS, logo to a purchase, headless",
                              peak_kb(session + ["--data-dir", os.path.join(tmp, "s1")], env, tmp) / 1024))

    heap = heap_by_category(session + ["--data-dir", os.path.join(tmp, "s3")], env, tmp)
    if heap:
        show_heap("heap at its peak, headless (massif)", heap["peak"])
        show_heap("heap at its late peak (second half)", heap["late"])

    xvfb = shutil.which("Xvfb")
    if args.no_window:
        return
    if not xvfb:
        print("Xvfb not found: no window figures")
        return
    display = ":%d" % (90 + os.getpid() % 100)
    server = subprocess.Popen([xvfb, display, "-screen", "0", "800x1200x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1.0)
        wenv = dict(os.environ, SDL_AUDIODRIVER="dummy", DISPLAY=display)
        wenv.pop("SDL_VIDEODRIVER", None)
        one = write(os.path.join(tmp, "one.txt"), "wait 0.016\nquit\n")
        win = [runner, "--size", "640x1136", "--script", one]
        show("cold start to the splash's first frame, window", timed(win + fresh(), wenv, tmp, args.runs))
        wsession = [runner, "--size", "640x1136", "--script", PLAYTHROUGH] + CLOCK
        print("%-46s %7.1f MB" % ("peak RSS, logo to a purchase, window",
                                  peak_kb(wsession + ["--data-dir", os.path.join(tmp, "s2")], wenv, tmp) / 1024))
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
