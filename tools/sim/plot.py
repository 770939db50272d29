#!/usr/bin/env python3
"""Draws oden-sim's per-visit CSV as pictures: money, ingredients unlocked,
guests met, texts collected and endings over the days, one PNG each plus an
overview. Several runs (a sweep) are overlaid, one colour per run.

    plot.py --out DIR RUN.csv LABEL [RUN2.csv LABEL2 ...]
"""
import argparse
import csv
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.ticker import FuncFormatter, MaxNLocator  # noqa: E402

UNLOCK_AT = [10000, 20000, 30000, 40000, 50000, 60000, 100000, 150000, 200000, 300000, 400000, 500000]
TEXTS_TOTAL = 283


def read(path):
    with open(path, newline="") as f:
        rows = list(csv.DictReader(f))
    days = [float(r["hours"]) / 24 for r in rows]
    col = {k: [float(r[k]) for r in rows] for k in rows[0].keys()} if rows else {}
    return days, col


def money_fmt(v, _pos):
    if abs(v) >= 1e6:
        return f"{v / 1e6:g}M"
    if abs(v) >= 1e3:
        return f"{v / 1e3:g}k"
    return f"{v:g}"


def draw_money(ax, runs, single):
    for (label, days, c), colour in runs:
        ax.plot(days, c["money"], color=colour, lw=1.6, label=f"{label}: money held" if single else label)
        if single:
            earned, total = [], 0.0
            for e in c["earned"]:
                total += e
                earned.append(total)
            ax.plot(days, earned, color=colour, lw=1, ls="--", alpha=0.6, label=f"{label}: earned so far")
    top = max(max(c["money"]) for (_, _, c), _ in runs)
    for t in UNLOCK_AT:
        if t <= top * 1.05:
            ax.axhline(t, color="0.8", lw=0.6, zorder=0)
    # Logarithmic above 1000, so the early game and the thresholds stay readable.
    ax.set_yscale("symlog", linthresh=1000, linscale=0.5)
    ax.set_ylim(bottom=0)
    ax.yaxis.set_major_formatter(FuncFormatter(money_fmt))
    ax.set_title("Money, log scale (grey lines: unlock thresholds)")
    ax.set_ylabel("yuan")


def draw_step(ax, runs, key, title, ylabel, top):
    for (label, days, c), colour in runs:
        ax.step(days, c[key], where="post", color=colour, lw=1.6, label=label)
    ax.set_ylim(0 if top > 18 else (5.5 if key == "food_count" else -0.3), top + (top * 0.05 if top > 18 else 0.5))
    ax.axhline(top, color="0.7", lw=0.8, ls=":")
    ax.yaxis.set_major_locator(MaxNLocator(integer=True))
    ax.set_title(title)
    ax.set_ylabel(ylabel)


PANELS = [
    ("money", lambda ax, runs, single: draw_money(ax, runs, single)),
    ("unlocks", lambda ax, runs, _s: draw_step(ax, runs, "food_count", "Ingredients unlocked", "of 18", 18)),
    ("guests", lambda ax, runs, _s: draw_step(ax, runs, "guests_met", "Guests met", "of 12", 12)),
    ("texts", lambda ax, runs, _s: draw_step(ax, runs, "texts", "Texts collected", f"of {TEXTS_TOTAL}", TEXTS_TOTAL)),
    ("endings", lambda ax, runs, _s: draw_step(ax, runs, "endings", "Endings reached", "of 12", 12)),
]


def finish(ax, runs):
    ax.set_xlabel("day")
    ax.set_xlim(left=0)
    ax.grid(True, color="0.92")
    if len(runs) > 1 or ax.get_legend_handles_labels()[0][1:]:
        ax.legend(fontsize=8, loc="best")


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--out", required=True, help="directory for the PNGs")
    p.add_argument("runs", nargs="+", help="CSV LABEL pairs")
    a = p.parse_args()
    if len(a.runs) % 2:
        p.error("give each CSV a label")
    colours = plt.rcParams["axes.prop_cycle"].by_key()["color"]
    runs = []
    for k in range(0, len(a.runs), 2):
        days, c = read(a.runs[k])
        if not days:
            print(f"plot.py: {a.runs[k]} has no visits", file=sys.stderr)
            return 1
        runs.append(((a.runs[k + 1], days, c), colours[(k // 2) % len(colours)]))
    single = len(runs) == 1
    os.makedirs(a.out, exist_ok=True)

    for name, draw in PANELS:
        fig, ax = plt.subplots(figsize=(8, 4.5), dpi=100)
        draw(ax, runs, single)
        finish(ax, runs)
        fig.tight_layout()
        fig.savefig(os.path.join(a.out, f"{name}.png"))
        plt.close(fig)

    fig, axes = plt.subplots(2, 2, figsize=(12, 8), dpi=100)
    for (name, draw), ax in zip(PANELS[:4], axes.flat):
        draw(ax, runs, single)
        finish(ax, runs)
    title = runs[0][0][0] if single else f"{len(runs)} runs"
    fig.suptitle(f"oden-sim: {title}")
    fig.tight_layout()
    fig.savefig(os.path.join(a.out, "overview.png"))
    plt.close(fig)
    return 0


if __name__ == "__main__":
    sys.exit(main())
