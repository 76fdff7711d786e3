#!/usr/bin/env python3
"""Times `sorrelwright-cli scan DIR` against `find DIR -iname '*.mp3'` on a warm cache.

Each command runs once to warm the cache, then --runs times; the table gives the median, the
minimum and the maximum wall-clock time of the whole process, output going to /dev/null.

usage: time_scan.py CLI DIR [--runs N]
"""

import argparse
import statistics
import subprocess
import sys
import time


def time_command(command, runs):
    subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
        times.append(time.perf_counter() - start)
    return times


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("cli", help="path of sorrelwright-cli")
    parser.add_argument("dir", help="the tree to search")
    parser.add_argument("--runs", type=int, default=7, help="timed runs per command (7)")
    args = parser.parse_args(argv)
    commands = {
        "sorrelwright-cli scan": [args.cli, "scan", args.dir],
        "find -iname '*.mp3'": ["find", args.dir, "-iname", "*.mp3"],
    }
    results = {name: time_command(command, args.runs) for name, command in commands.items()}
    print(f"{'command':<24} {'median s':>9} {'min s':>8} {'max s':>8}")
    for name, times in results.items():
        print(f"{name:<24} {statistics.median(times):9.3f} {min(times):8.3f} {max(times):8.3f}")
    scan, walk = (statistics.median(times) for times in results.values())
    print(f"scan / find: {scan / walk:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
