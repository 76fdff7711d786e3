#!/usr/bin/env python3
"""Times `sorrelwright-cli move` against plain_mover, a plain mkdir + no-replace rename mover that
performs the same plan (printed beforehand by `move --dry-run`, so it pays for no planning).

A tree of --files MP3 files (make_tree.py, seed 1) is searched once with `scan --save`; before
every run a fresh copy of it is made and the root emptied, untimed. Two cases: the root on the
file system of the tree, and the root on another one (/dev/shm when it is a file system of its
own beside the temporary folder; else that case is left out). Runs alternate between the two
movers so that a busy moment of the machine falls on both alike; the wall clock's median and
range, and the median CPU time (user + system), are given.

`move` runs as a user gets it: with its undo journal, which the bench keeps in a folder of its own
(XDG_STATE_HOME), so that no run touches the journal of the user running the bench. The journal
starts empty for each case and keeps the runs of that case, as a user's journal keeps earlier
moves. For reference, `move` also runs with the journal off (SORRELWRIGHT_JOURNAL=off).

The goals are set against the floor of a move that can be undone (`plain_mover --undoable`): the
plain mover, plus a bare read of each file's tags and one look at it, plus the journal-sized
record written and flushed before the first file moves and a line flushed at the end. Each `move`
is followed by a timed `undo` of it, set against the same floor run backwards (`--backwards`).

usage: time_move.py CLI PLAIN_MOVER [--runs N] [--files N]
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


def other_file_system(work):
    """A folder on another file system than `work`, or None."""
    if os.path.isdir("/dev/shm") and os.stat("/dev/shm").st_dev != os.stat(work).st_dev:
        return tempfile.mkdtemp(prefix="sorrelwright-bench-", dir="/dev/shm")
    return None


def fresh(pristine, source, root):
    """A new copy of the tree and an empty root, written through to the disk: a flush in the
    timed run (the journal's) would otherwise pay for writing out the copy."""
    shutil.rmtree(source, ignore_errors=True)
    shutil.rmtree(root, ignore_errors=True)
    shutil.copytree(pristine, source)
    os.makedirs(root)
    os.sync()


def time_case(table, name, cli, plain, work, root, runs):
    pristine, source = os.path.join(work, "pristine"), os.path.join(work, "tree")
    state = os.path.join(work, "state")
    shutil.rmtree(state, ignore_errors=True)
    with_journal = dict(os.environ, XDG_STATE_HOME=state)
    with_journal.pop("SORRELWRIGHT_JOURNAL", None)
    without_journal = dict(with_journal, SORRELWRIGHT_JOURNAL="off")
    fresh(pristine, source, root)
    plan = subprocess.run([cli, "move", "--root", root, "--dry-run"], cwd=work, check=True,
                          stdout=subprocess.PIPE, env=without_journal).stdout
    plan_path = os.path.join(work, "plan.txt")
    with open(plan_path, "wb") as out:
        out.write(plan)
    floor_journal = os.path.join(work, "floor-journal")
    shutil.rmtree(floor_journal, ignore_errors=True)
    # Each entry: the command, its environment, and the command timed right after it on the tree
    # it left (the undo of a move), or None.
    commands = {
        "sorrelwright-cli move": ([cli, "move", "--root", root], with_journal,
                                  ("sorrelwright-cli undo", [cli, "undo"])),
        "move, journal off": ([cli, "move", "--root", root], without_journal, None),
        "plain mkdir + rename": ([plain, plan_path], None, None),
        "undoable floor": ([plain, "--undoable", floor_journal, plan_path], None,
                           ("undoable floor backwards",
                            [plain, "--undoable", floor_journal, "--backwards", plan_path])),
    }
    series = {}
    for round_number in range(runs + 1):
        for key, (command, env, after) in commands.items():
            fresh(pristine, source, root)
            os.chdir(work)
            timed = [(key, command)] + ([after] if after else [])
            for label, line in timed:
                sample = run_bench.run_once(line, env)
                if round_number > 0:  # the first round warms up
                    series.setdefault(label, run_bench.Series()).add(sample)
    for key, s in series.items():
        table.add(f"{key} ({name})", run_bench.ms(s.median()), run_bench.span_ms(s), "",
                  f"cpu {run_bench.ms(s.cpu_median())}")
    base, floor = series["plain mkdir + rename"], series["undoable floor"]
    for label, ratio, goal in (
            ("move / undoable floor", series["sorrelwright-cli move"].median() / floor.median(),
             1.15),
            ("undo / undoable floor backwards", series["sorrelwright-cli undo"].median() /
             series["undoable floor backwards"].median(), 1.15)):
        table.add(f"{label} ({name})", f"{ratio:.2f}x", "", "", f"<= {goal:.2f}x", ratio <= goal)
    table.add(f"move / plain ({name})",
              f"{series['sorrelwright-cli move'].median() / base.median():.2f}x", "", "",
              "(for reference)")
    table.add(f"move, journal off / plain ({name})",
              f"{series['move, journal off'].median() / base.median():.2f}x", "", "",
              "(for reference)")


def bench_move(table, cli, plain, runs, files):
    work = tempfile.mkdtemp(prefix="sorrelwright-bench-")
    other = other_file_system(work)
    start = os.getcwd()
    try:
        tree = os.path.join(work, "tree")
        written, _, _ = make_tree.make_tree(tree, files, max(1, files // 20), 1)
        subprocess.run([cli, "scan", tree, "--save"], cwd=work, check=True,
                       stdout=subprocess.DEVNULL)
        os.rename(tree, os.path.join(work, "pristine"))
        print(f"move: {written} MP3 files; roots on {'two file systems' if other else 'one'}")
        time_case(table, "one file system", cli, plain, work, os.path.join(work, "root"), runs)
        if other:
            time_case(table, "two file systems", cli, plain, work, os.path.join(other, "root"),
                      runs)
    finally:
        os.chdir(start)
        shutil.rmtree(work, ignore_errors=True)
        if other:
            shutil.rmtree(other, ignore_errors=True)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("cli", help="path of sorrelwright-cli")
    parser.add_argument("plain", help="path of plain_mover")
    parser.add_argument("--runs", type=int, default=9, help="timed runs of each mover (9)")
    parser.add_argument("--files", type=int, default=2_000, help="files in the tree (2000)")
    args = parser.parse_args(argv)
    table = run_bench.Table()
    bench_move(table, os.path.abspath(args.cli), os.path.abspath(args.plain), args.runs,
               args.files)
    table.print()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
