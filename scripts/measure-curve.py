#!/usr/bin/python3
"""Measures the difficulty curve of the shipped levels.

Every level is played from a new game (5 lives) by the level-tuning player of the
runner (zelvorn-sim --tune SEED), once per seed. The script prints a table per level
(completion rate, time to finish, lives lost, causes and screens of the deaths), checks
the curve the campaign aims at, and draws completion rate and time per level as a PNG.

Usage: scripts/measure-curve.py [--build build] [--seeds 20] [--levels 1-10] [--jobs 2]
                                [--results FILE] [--plot docs/levels-curve.png]
       scripts/measure-curve.py --from FILE [--plot ...]    (table and plot from saved results)
       scripts/measure-curve.py --levels 6-8 --merge FILE --results FILE ...
                                (play some levels, keep the other levels' games from FILE)
The plot needs python3-cairo (scripts/deps.sh measure). Runs at nice 10.
"""
import argparse
import collections
import concurrent.futures
import json
import os
import statistics
import subprocess
import sys
import tempfile

FPS = 30  # frames per second of play (33 ms each)


def parse_range(text):
    lo, _, hi = text.partition("-")
    return list(range(int(lo), int(hi or lo) + 1))


def run_one(sim, level, seed, frames):
    with tempfile.TemporaryDirectory(prefix="zv-curve-") as home:
        out = subprocess.run(["nice", "-n", "10", sim, "--home", home, "--play", str(level),
                              "--tune", str(seed), "--frames", str(frames)],
                             check=True, capture_output=True, text=True)
    return json.loads(out.stdout.strip().splitlines()[-1])


def measure(args):
    sim = os.path.join(args.build, "tools", "sim", "zelvorn-sim")
    if not os.access(sim, os.X_OK):
        sys.exit(f"{sim} is missing: build the target zelvorn-sim first")
    jobs = [(lv, s) for lv in parse_range(args.levels) for s in range(1, args.seeds + 1)]
    results = []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = [pool.submit(run_one, sim, lv, s, args.frames) for lv, s in jobs]
        for n, fut in enumerate(concurrent.futures.as_completed(futures), 1):
            results.append(fut.result())
            print(f"\r{n}/{len(jobs)} games", end="", file=sys.stderr, flush=True)
    print(file=sys.stderr)
    results.sort(key=lambda r: (r["level"], r["seed"]))
    return results


def summarise(results):
    by_level = collections.defaultdict(list)
    for r in results:
        by_level[r["level"]].append(r)
    rows = []
    for level in sorted(by_level):
        games = by_level[level]
        won = [g for g in games if g["done"]]
        causes = collections.Counter(d["cause"] for g in games for d in g["deaths"])
        screens = collections.Counter(d["screen"] for g in games for d in g["deaths"])
        rows.append({
            "level": level,
            "games": len(games),
            "rate": 100.0 * len(won) / len(games),
            "minutes": statistics.median(g["frames"] for g in won) / FPS / 60 if won else None,
            "lost": statistics.mean(g["livesLost"] for g in games),
            "lost_won": statistics.mean(g["livesLost"] for g in won) if won else None,
            "causes": causes,
            "screens": screens,
            "unfinished": sum(1 for g in games if not g["done"] and g["livesLost"] < 6),
            # out of time with every key taken: the way to the exit was the trouble
            "keys_all": sum(1 for g in games if not g["done"] and g["livesLost"] < 6 and g.get("keysLeft") == 0),
        })
    return rows


def table(rows):
    lines = ["| Level | Completed | Time to finish (median) | Lives lost (all / finished games) "
             "| Deaths by cause | Screens with most deaths |",
             "|---|---|---|---|---|---|"]
    for r in rows:
        minutes = "-" if r["minutes"] is None else f"{int(r['minutes'])}:{round(r['minutes'] % 1 * 60):02d}"
        lost_won = "-" if r["lost_won"] is None else f"{r['lost_won']:.1f}"
        causes = ", ".join(f"{c} {n}" for c, n in r["causes"].most_common()) or "-"
        screens = ", ".join(f"{s} ({n})" for s, n in r["screens"].most_common(3)) or "-"
        done = f"{r['rate']:.0f} % ({round(r['rate'] * r['games'] / 100)}/{r['games']})"
        if r["unfinished"]:
            done += f", {r['unfinished']} out of time"
            if r["keys_all"]:
                done += f" ({r['keys_all']} with every key)"
        lines.append(f"| {r['level']} | {done} | {minutes} | {r['lost']:.1f} / {lost_won} | {causes} | {screens} |")
    return "\n".join(lines)


def verdict(rows):
    """What the campaign aims at: level 1 at least 95 %, the last level 30-40 %, falling
    without a step above 20 points, and a gentle second level."""
    notes = []
    rates = [r["rate"] for r in rows]
    if rows and rows[0]["level"] == 1 and rates[0] < 95:
        notes.append(f"level 1 completes {rates[0]:.0f} %, below 95 %")
    if rows and rows[-1]["level"] == 10 and not 30 <= rates[-1] <= 40:
        notes.append(f"level 10 completes {rates[-1]:.0f} %, outside 30-40 %")
    for a, b in zip(rows, rows[1:]):
        if abs(a["rate"] - b["rate"]) > 20:
            notes.append(f"levels {a['level']} and {b['level']} differ by {abs(a['rate'] - b['rate']):.0f} points")
        if b["rate"] > a["rate"] + 10:
            notes.append(f"level {b['level']} is easier than level {a['level']}")
    return notes


def plot(rows, path):
    import cairo  # python3-cairo; scripts/deps.sh measure

    w, h = 760, 420
    left, right, top, bottom = 70, 70, 50, 60
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, w, h)
    cr = cairo.Context(surface)
    cr.set_source_rgb(1, 1, 1)
    cr.paint()
    cr.select_font_face("DejaVu Sans")
    pw, ph = w - left - right, h - top - bottom
    n = len(rows)
    slot = pw / max(n, 1)
    max_min = max([r["minutes"] or 0 for r in rows] + [1])
    max_min = (int(max_min / 5) + 1) * 5

    def text(x, y, s, size=12, align=0.0, colour=(0.15, 0.15, 0.15)):
        cr.set_font_size(size)
        ext = cr.text_extents(s)
        cr.set_source_rgb(*colour)
        cr.move_to(x - ext.width * align - ext.x_bearing * (align == 0), y)
        cr.show_text(s)

    # Grid and the left axis (completion rate).
    cr.set_line_width(1)
    for pct in range(0, 101, 20):
        y = top + ph - ph * pct / 100
        cr.set_source_rgb(0.88, 0.88, 0.88)
        cr.move_to(left, y)
        cr.line_to(left + pw, y)
        cr.stroke()
        text(left - 8, y + 4, f"{pct} %", 11, 1.0, (0.15, 0.35, 0.6))
        text(left + pw + 8, y + 4, f"{max_min * pct / 100:g}", 11, 0.0, (0.7, 0.3, 0.1))
    # The aimed band of the last level.
    cr.set_source_rgba(0.2, 0.6, 0.2, 0.12)
    cr.rectangle(left + slot * (n - 1), top + ph * 0.6, slot, ph * 0.1)
    cr.fill()
    # Completion rate: bars.
    for i, r in enumerate(rows):
        x = left + slot * i + slot * 0.2
        bh = ph * r["rate"] / 100
        cr.set_source_rgb(0.3, 0.55, 0.85)
        cr.rectangle(x, top + ph - bh, slot * 0.6, bh)
        cr.fill()
        label_y = top + ph - bh - 5
        if r["minutes"] is not None and bh > 30 and \
                abs(top + ph - ph * r["minutes"] / max_min - (label_y - 4)) < 14:
            # the time point sits on the label: write it inside the bar instead
            text(x + slot * 0.3, top + ph - bh + 14, f"{r['rate']:.0f}", 10, 0.5, (1, 1, 1))
        else:
            text(x + slot * 0.3, label_y, f"{r['rate']:.0f}", 10, 0.5, (0.15, 0.35, 0.6))
        text(left + slot * i + slot / 2, top + ph + 18, str(r["level"]), 12, 0.5)
    # Time to finish: a line with points.
    cr.set_source_rgb(0.85, 0.4, 0.1)
    cr.set_line_width(2.5)
    pts = [(left + slot * i + slot / 2, top + ph - ph * r["minutes"] / max_min)
           for i, r in enumerate(rows) if r["minutes"] is not None]
    for j, (x, y) in enumerate(pts):
        (cr.line_to if j else cr.move_to)(x, y)
    cr.stroke()
    for x, y in pts:
        cr.arc(x, y, 4, 0, 6.2832)
        cr.fill()
    # Frame and titles.
    cr.set_source_rgb(0.3, 0.3, 0.3)
    cr.set_line_width(1)
    cr.rectangle(left, top, pw, ph)
    cr.stroke()
    games = rows[0]["games"] if rows else 0
    text(w / 2, 28, f"Levels played by the tuning player, {games} seeds each, 5 lives", 15, 0.5)
    text(left + pw / 2, h - 18, "level", 12, 0.5)
    cr.save()
    cr.translate(22, top + ph / 2)
    cr.rotate(-1.5708)
    text(0, 0, "completed (bars)", 12, 0.5, (0.15, 0.35, 0.6))
    cr.restore()
    cr.save()
    cr.translate(w - 18, top + ph / 2)
    cr.rotate(1.5708)
    text(0, 0, "minutes to finish, median (line)", 12, 0.5, (0.7, 0.3, 0.1))
    cr.restore()
    surface.write_to_png(path)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build")
    ap.add_argument("--seeds", type=int, default=20)
    ap.add_argument("--levels", default="1-10")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--frames", type=int, default=36000, help="longest game in frames (default 20 minutes)")
    ap.add_argument("--results", help="write every game's result here (JSON lines)")
    ap.add_argument("--from", dest="source", help="read results written with --results instead of playing")
    ap.add_argument("--merge", help="results (JSON lines) whose games of the levels not played now are kept")
    ap.add_argument("--plot", help="write the plot here (PNG)")
    args = ap.parse_args()
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    if args.source:
        with open(args.source) as f:
            results = [json.loads(line) for line in f if line.strip()]
    else:
        results = measure(args)
        if args.merge:
            played = {r["level"] for r in results}
            with open(args.merge) as f:
                kept = [json.loads(line) for line in f if line.strip()]
            results = sorted([r for r in kept if r["level"] not in played] + results,
                             key=lambda r: (r["level"], r["seed"]))
        if args.results:
            with open(args.results, "w") as f:
                f.writelines(json.dumps(r) + "\n" for r in results)
    rows = summarise(results)
    print(table(rows))
    notes = verdict(rows)
    print("\ncurve: " + ("as aimed" if not notes else "; ".join(notes)))
    if args.plot:
        plot(rows, args.plot)
        print(f"plot: {args.plot}")


if __name__ == "__main__":
    main()
