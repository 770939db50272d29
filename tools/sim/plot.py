#!/usr/bin/env python3
"""Draws oden-sim's per-visit CSV as pictures: money, ingredients unlocked,
guests met, texts collected, endings, income per visit and texts collected by
feel level over the days, one PNG each plus an overview of them all. Several
runs (a sweep) are overlaid, one colour per run. A run longer than a month is
drawn on a broken day axis: the first fifteen days, where the unlocks and the
first guests come, take the left half.

    plot.py --out DIR [--title T] [--unlocks 10000,...] [--feel-totals A,B,C,D] RUN.csv LABEL [...]
"""
import argparse
import csv
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.ticker import FixedLocator, FuncFormatter, MaxNLocator  # noqa: E402

# Money at which ingredients 6..17 unlock, and the texts by the lowest feel
# level they can be said at; oden-sim passes the game's own.
UNLOCK_AT = [10000, 20000, 30000, 40000, 50000, 60000, 100000, 150000, 200000, 300000, 400000, 500000]
FEEL_TOTALS = None
TEXTS_TOTAL = 283
EARLY = 15  # days drawn on their own half of the axis


def read(path):
    with open(path, newline="") as f:
        rows = list(csv.DictReader(f))
    days = [float(r["hours"]) / 24 for r in rows]
    col = {k: [float(r[k]) if r[k] != "" else 0.0 for r in rows] for k in rows[0].keys()} if rows else {}
    return days, col


def money_fmt(v, _pos):
    if abs(v) >= 1e6:
        return f"{v / 1e6:g}M"
    if abs(v) >= 1e3:
        return f"{v / 1e3:g}k"
    return f"{v:g}"


def day_axis(ax, last):
    """Linear up to a month; beyond that the first EARLY days take the left
    half and the rest the right half, with the break marked."""
    ax.set_xlabel("day")
    if last <= 2 * EARLY:
        ax.set_xlim(0, last * 1.02)
        return
    far = last * 1.01

    def fwd(x):
        import numpy as np

        x = np.asarray(x, dtype=float)
        return np.where(x <= EARLY, x, EARLY + (x - EARLY) * EARLY / (far - EARLY))

    def inv(y):
        import numpy as np

        y = np.asarray(y, dtype=float)
        return np.where(y <= EARLY, y, EARLY + (y - EARLY) * (far - EARLY) / EARLY)

    ax.set_xscale("function", functions=(fwd, inv))
    ax.set_xlim(0, far)
    step = 50 if far > 150 else 10
    ticks = [0, 5, 10, 15] + [d for d in range(step, int(far) + 1, step) if d > EARLY + step / 2]
    ax.xaxis.set_major_locator(FixedLocator(ticks))
    ax.xaxis.set_major_formatter(FuncFormatter(lambda v, _p: f"{v:g}"))
    ax.axvline(EARLY, color="0.45", lw=0.8, ls=(0, (4, 3)), zorder=1)
    ax.set_xlabel(f"day (days 0-{EARLY} on the left half, the rest on the right)")


def draw_money(ax, runs, single):
    for (label, days, c), colour in runs:
        ax.plot(days, c["money"], color=colour, lw=1.6, label="money held" if single else label)
        if single:
            earned, total = [], 0.0
            for e in c["earned"]:
                total += e
                earned.append(total)
            ax.plot(days, earned, color=colour, lw=1, ls="--", alpha=0.6, label="earned so far")
    top = max(max(max(c["money"]), sum(c["earned"])) for (_, _, c), _ in runs)
    # Each threshold a grey line; the names at the left edge, those too close
    # on the log scale to be told apart named together ("#10-12 40k-60k").
    shown = [(k + 6, t) for k, t in enumerate(UNLOCK_AT) if t <= top * 1.05]
    groups = []
    for n, t in shown:
        ax.axhline(t, color="0.82", lw=0.6, zorder=0)
        if groups and t < groups[-1][0][1] * 1.45:
            groups[-1].append((n, t))
        else:
            groups.append([(n, t)])
    for g in groups:
        (n0, t0), (n1, t1) = g[0], g[-1]
        name = f"#{n0} {money_fmt(t0, None)}" if n0 == n1 else f"#{n0}-{n1} {money_fmt(t0, None)}-{money_fmt(t1, None)}"
        ax.text(0.005, t0, name, transform=ax.get_yaxis_transform(), fontsize=6, color="0.4", va="bottom",
                ha="left")
    # Logarithmic above 1000, so the early game and the thresholds stay readable.
    ax.set_yscale("symlog", linthresh=1000, linscale=0.5)
    ax.set_ylim(bottom=0)
    ax.yaxis.set_major_formatter(FuncFormatter(money_fmt))
    ax.set_title("Money, log scale (grey: the ingredient that unlocks at that much)")
    ax.set_ylabel("yuan")


def draw_step(ax, runs, key, title, ylabel, top, top_label):
    for (label, days, c), colour in runs:
        ax.step(days, c[key], where="post", color=colour, lw=1.6, label=label)
    ax.set_ylim(0 if top > 18 else (5.5 if key == "food_count" else -0.3), top + (top * 0.08 if top > 18 else 0.8))
    ax.axhline(top, color="0.6", lw=0.8, ls=":")
    ax.text(0.995, top, top_label, transform=ax.get_yaxis_transform(), fontsize=7, color="0.4", ha="right",
            va="bottom")
    ax.yaxis.set_major_locator(MaxNLocator(integer=True))
    ax.set_title(title)
    ax.set_ylabel(ylabel)


def draw_income(ax, runs, single):
    for (label, days, c), colour in runs:
        ax.scatter(days, [max(e, 1) for e in c["earned"]], s=4, color=colour, alpha=0.45, lw=0,
                   label="one visit" if single else None)
        # The mean of each day's visits.
        by_day = {}
        for d, e in zip(c["day"], c["earned"]):
            by_day.setdefault(int(d), []).append(e)
        xs = sorted(by_day)
        ax.plot([x + 0.5 for x in xs], [max(sum(by_day[x]) / len(by_day[x]), 1) for x in xs], color=colour, lw=1.4,
                label="mean of the day's visits" if single else label)
    ax.set_yscale("log")
    ax.yaxis.set_major_formatter(FuncFormatter(money_fmt))
    ax.set_title("Income per visit, log scale (bills taken in the visit)")
    ax.set_ylabel("yuan")


FEEL_COLOURS = ["#4c72b0", "#55a868", "#dd8452", "#c44e52"]


def draw_feel(ax, runs, single):
    # One run: a line per feel level with its total. Several: only the top
    # level, one colour per run.
    levels = range(4) if single else [3]
    for (label, days, c), colour in runs:
        for f in levels:
            key = f"texts_f{f}"
            if key not in c:
                continue
            ax.step(days, c[key], where="post", lw=1.6, color=FEEL_COLOURS[f] if single else colour,
                    label=f"feel {f}: collected" if single else f"{label}: feel 3")
    if FEEL_TOTALS:
        # The totals as dotted lines, named in the legend (their values lie too
        # close together for labels on the lines).
        for f in levels:
            ax.axhline(FEEL_TOTALS[f], color=FEEL_COLOURS[f] if single else "0.6", lw=0.8, ls=":",
                       label=f"all {FEEL_TOTALS[f]} of feel {f}" if single else None)
        if not single:
            ax.text(0.995, FEEL_TOTALS[3], f"all {FEEL_TOTALS[3]} of feel 3", transform=ax.get_yaxis_transform(),
                    fontsize=7, color="0.3", ha="right", va="bottom")
        ax.set_ylim(0, max(FEEL_TOTALS[f] for f in levels) * 1.12)
    ax.yaxis.set_major_locator(MaxNLocator(integer=True))
    ax.set_title("Texts collected by the lowest feel level that says them")
    ax.set_ylabel("texts")


PANELS = [
    ("money", draw_money),
    ("unlocks", lambda ax, runs, _s: draw_step(ax, runs, "food_count", "Ingredients unlocked", "of 18", 18, "all 18")),
    ("guests", lambda ax, runs, _s: draw_step(ax, runs, "guests_met", "Guests met", "of 12", 12, "all 12")),
    ("texts", lambda ax, runs, _s: draw_step(ax, runs, "texts", "Texts collected", f"of {TEXTS_TOTAL}", TEXTS_TOTAL,
                                             f"all {TEXTS_TOTAL}")),
    ("endings", lambda ax, runs, _s: draw_step(ax, runs, "endings", "Endings reached", "of 12", 12, "all 12")),
    ("income", draw_income),
    ("feel", draw_feel),
]


# Where each panel's legend sits clear of its curves and labels.
LEGEND_AT = {"money": ("lower right", None, 1), "income": ("lower right", None, 1),
             "feel": ("lower right", (1.0, 0.22), 2)}


def first_day(days, values, at_least):
    for d, v in zip(days, values):
        if v >= at_least:
            return f"day {d:.1f}"
    return "not reached"


def draw_figures(ax, run):
    """A single run's milestones, as text."""
    _label, days, c = run
    lines = [
        f"{days[-1]:.1f} days, {len(days)} visits",
        f"first unlock: {first_day(days, c['food_count'], 7)}",
        f"last unlock: {first_day(days, c['food_count'], 18)}",
        f"all guests met: {first_day(days, c['guests_met'], 12)}",
        f"first ending: {first_day(days, c['endings'], 1)}",
        f"texts at the end: {int(c['texts'][-1])} of {TEXTS_TOTAL}",
        f"endings at the end: {int(c['endings'][-1])} of 12",
        f"earned: {money_fmt(sum(c['earned']), None)}, held at the end: {money_fmt(c['money'][-1], None)}",
    ]
    ax.axis("off")
    ax.text(0.05, 0.95, "The run in figures (as each visit ends)", fontsize=11, va="top",
            transform=ax.transAxes)
    ax.text(0.05, 0.82, "\n".join(lines), fontsize=10, va="top", linespacing=1.7, transform=ax.transAxes)


def finish(ax, name, runs, last):
    day_axis(ax, last)
    ax.grid(True, color="0.92")
    _handles, labels = ax.get_legend_handles_labels()
    if len(runs) > 1 or len(labels) > 1:
        loc, anchor, columns = LEGEND_AT.get(name, ("lower right", None, 1)) if len(runs) == 1 else ("best", None, 1)
        ax.legend(fontsize=7, loc=loc, bbox_to_anchor=anchor, ncol=columns)


def ints(text):
    return [int(v) for v in text.split(",") if v]


def main():
    global UNLOCK_AT, FEEL_TOTALS, TEXTS_TOTAL
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--out", required=True, help="directory for the PNGs")
    p.add_argument("--title", help="the overview's title (default: the run's label)")
    p.add_argument("--unlocks", help="money at which ingredients 6..17 unlock, comma-separated")
    p.add_argument("--feel-totals", help="texts said from feel level 0, 1, 2 and 3 on, comma-separated")
    p.add_argument("runs", nargs="+", help="CSV LABEL pairs")
    a = p.parse_args()
    if len(a.runs) % 2:
        p.error("give each CSV a label")
    if a.unlocks:
        UNLOCK_AT = ints(a.unlocks)
    if a.feel_totals:
        FEEL_TOTALS = ints(a.feel_totals)
        if len(FEEL_TOTALS) != 4:
            p.error("--feel-totals takes four numbers")
        TEXTS_TOTAL = sum(FEEL_TOTALS)
    colours = plt.rcParams["axes.prop_cycle"].by_key()["color"]
    runs = []
    for k in range(0, len(a.runs), 2):
        days, c = read(a.runs[k])
        if not days:
            print(f"plot.py: {a.runs[k]} has no visits", file=sys.stderr)
            return 1
        runs.append(((a.runs[k + 1], days, c), colours[(k // 2) % len(colours)]))
    single = len(runs) == 1
    last = max(days[-1] for (_, days, _), _ in runs)
    os.makedirs(a.out, exist_ok=True)

    for name, draw in PANELS:
        fig, ax = plt.subplots(figsize=(8, 4.5), dpi=100)
        draw(ax, runs, single)
        finish(ax, name, runs, last)
        fig.tight_layout()
        fig.savefig(os.path.join(a.out, f"{name}.png"))
        plt.close(fig)

    fig, axes = plt.subplots(4, 2, figsize=(13, 15), dpi=90)
    for (name, draw), ax in zip(PANELS, axes.flat):
        draw(ax, runs, single)
        finish(ax, name, runs, last)
    if single:
        draw_figures(axes.flat[-1], runs[0][0])
    else:
        axes.flat[-1].axis("off")
    title = a.title or (runs[0][0][0] if single else f"{len(runs)} runs")
    fig.suptitle(f"oden-sim: {title}")
    fig.tight_layout()
    fig.savefig(os.path.join(a.out, "overview.png"))
    plt.close(fig)
    return 0


if __name__ == "__main__":
    sys.exit(main())
