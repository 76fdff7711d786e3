#!/usr/bin/env python3
"""Times `sorrelwright-cli fix` of a tree of MP3 files against its two floors.

- The fix against durable_rewrite: per file a copy beside it, a flush, a rename over it and a
  flush of the folder, the least a rewrite may do without risking the file. `fix` runs as a user
  gets it, with its undo journal (kept in a folder of the bench's own, XDG_STATE_HOME). Goal: the
  fix within 1.15x the floor.
- The preview (`fix --dry-run`, every file planned and printed, nothing written) against
  tag_read, a bare read of the same files' tags by the library. Goal: within 1.3x.
- The fix's peak memory on the tree and on a tree a tenth of its size: it must stay flat.

The tree comes from make_tree.py (seed 1): ID3v2.3 tags, ID3v1 trailers on about 70 % of the
files, names that disagree with the tags. Before every run of a rewriting command a fresh copy of
the tree is made and flushed to the disk, untimed. Runs alternate between the commands so that a
busy moment of the machine falls on all alike.

usage: time_fix.py CLI DURABLE_REWRITE TAG_READ [--runs N] [--files N]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_tree  # noqa: E402
import run_bench  # noqa: E402


def fresh(pristine, tree, state):
    """A new copy of the tree, written through to the disk, and an empty journal."""
    shutil.rmtree(tree, ignore_errors=True)
    shutil.rmtree(state, ignore_errors=True)
    shutil.copytree(pristine, tree)
    os.sync()


def series_of(commands, runs, before):
    """Each command `runs` times after one warm-up round, alternating; `before` runs untimed
    ahead of each run."""
    series = {key: run_bench.Series() for key in commands}
    for round_number in range(runs + 1):
        for key, (command, env) in commands.items():
            before()
            sample = run_bench.run_once(command, env)
            if round_number > 0:
                series[key].add(sample)
    return series


def add_ratio(table, name, top, bottom, goal):
    ratio = top.median() / bottom.median()
    table.add(name, f"{ratio:.2f}x", "", "", f"<= {goal:.2f}x", ratio <= goal)


def bench_fix(table, cli, rewrite, read, runs, files):
    work = tempfile.mkdtemp(prefix="sorrelwright-bench-")
    try:
        pristine, tree = os.path.join(work, "pristine"), os.path.join(work, "tree")
        state = os.path.join(work, "state")
        written, _, _ = make_tree.make_tree(pristine, files, max(1, files // 20), 1)
        print(f"fix: {written} MP3 files; load average {os.getloadavg()[0]:.1f}")
        env = dict(os.environ, XDG_STATE_HOME=state)
        env.pop("SORRELWRIGHT_JOURNAL", None)
        fix = [cli, "fix", "--format", "json", tree]
        rewriting = {"sorrelwright-cli fix": (fix, env), "durable rewrite": ([rewrite, tree], None)}
        timed = series_of(rewriting, runs, lambda: fresh(pristine, tree, state))
        fresh(pristine, tree, state)
        reading = {"fix --dry-run (preview)": ([cli, "fix", "--dry-run", "--format", "json", tree],
                                               env),
                   "bare tag read": ([read, tree], None)}
        timed.update(series_of(reading, runs, lambda: None))
        for key, s in timed.items():
            table.add(key, run_bench.ms(s.median()), run_bench.span_ms(s), "",
                      f"cpu {run_bench.ms(s.cpu_median())}")
        add_ratio(table, "fix / durable rewrite", timed["sorrelwright-cli fix"],
                  timed["durable rewrite"], 1.15)
        add_ratio(table, "preview / bare read", timed["fix --dry-run (preview)"],
                  timed["bare tag read"], 1.3)
        fresh(pristine, tree, state)
        whole = run_bench.peak_kib(fix, env)
        small = os.path.join(work, "small")
        make_tree.make_tree(small, max(1, files // 10), max(1, files // 200), 1)
        part = run_bench.peak_kib([cli, "fix", "--format", "json", small], env)
        table.add(f"fix's peak memory, {files} / {files // 10} files", f"{whole / part:.2f}x", "",
                  f"{whole / 1024:.1f} / {part / 1024:.1f} MiB", "<= 1.20x", whole / part <= 1.2)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("cli", help="path of sorrelwright-cli")
    parser.add_argument("rewrite", help="path of durable_rewrite")
    parser.add_argument("read", help="path of tag_read")
    parser.add_argument("--runs", type=int, default=5, help="timed runs of each command (5)")
    parser.add_argument("--files", type=int, default=20_000, help="files in the tree (20000)")
    args = parser.parse_args(argv)
    table = run_bench.Table()
    bench_fix(table, *(os.path.abspath(p) for p in (args.cli, args.rewrite, args.read)), args.runs,
              args.files)
    table.print()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
