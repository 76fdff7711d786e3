#!/usr/bin/env python3
"""Runs every benchmark of the project and prints one table: the scan against a plain walker (on
one thread and on as many reader threads as the scan uses) and find on a generated tree, warm and,
when run as root, with the caches dropped before each run; on a tree ten times larger the first
line of a streaming scan, its peak memory and the load of its saved list against a plain memchr
split; the save of an 8 MiB file against cp, the micro-benchmarks of the library, and the window
with a long list, offscreen. The trees are generated afresh in a temporary folder (seeded, so
always the same) and removed at the end.

Whole-process times are wall-clock, warm cache: one warm-up run, then --runs runs of each command,
interleaved so that a busy moment of the machine falls on all of them alike. The table gives the
median and the range (min-max); the CPU time (user + system) is given beside the scan, being
steadier than the wall clock on a loaded machine. Peak memory is the maximum resident set size
that /usr/bin/time -v reports for one more run.

usage: run_bench.py [--build DIR] [--runs N] [--files N] [--large-files N]
                    [--only scan|cold|large|save|micro|window|move|fix]
"""

import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_tree  # noqa: E402


def run_once(command, env=None):
    """Wall seconds and CPU seconds of one run, output discarded."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError(f"failed: {' '.join(command)}")
    return wall, usage.ru_utime + usage.ru_stime


def peak_kib(command, env=None):
    """Maximum resident set size in KiB, as /usr/bin/time -v reports it."""
    result = subprocess.run(["/usr/bin/time", "-v"] + command, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, env=env, check=True)
    match = re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr)
    return int(match.group(1)) if match else 0


class Series:
    def __init__(self):
        self.wall = []
        self.cpu = []

    def add(self, sample):
        self.wall.append(sample[0])
        self.cpu.append(sample[1])

    def median(self):
        return statistics.median(self.wall)

    def cpu_median(self):
        return statistics.median(self.cpu)

    def span(self):
        return min(self.wall), max(self.wall)


class Table:
    def __init__(self):
        self.rows = []

    def add(self, name, median, span="", memory="", goal="", met=None):
        self.rows.append((name, median, span, memory, goal,
                          "" if met is None else ("yes" if met else "NO")))

    def print(self):
        heads = ("measure", "median", "min-max", "peak RSS", "goal", "met")
        widths = [max(len(str(row[i])) for row in self.rows + [heads]) for i in range(6)]
        line = "  ".join(f"{{:<{w}}}" for w in widths)
        print(line.format(*heads))
        print("  ".join("-" * w for w in widths))
        for row in self.rows:
            print(line.format(*row))


def ms(seconds):
    return f"{seconds * 1000:.1f} ms"


def span_ms(series):
    low, high = series.span()
    return f"{low * 1000:.1f}-{high * 1000:.1f}"


def mib(kib):
    return f"{kib / 1024:.1f} MiB"


def machine_jobs(tree):
    """The number of readers the scan picks on its own (TFileFinder::MachineJobs): four a
    processor, 4 to 16, at most 4 on a disk that reports itself as rotational."""
    jobs = min(max(4 * len(os.sched_getaffinity(0)), 4), 16)
    device = os.stat(tree).st_dev
    base = f"/sys/dev/block/{os.major(device)}:{os.minor(device)}"
    for path in (f"{base}/queue/rotational", f"{base}/../queue/rotational"):
        try:
            with open(path) as flag:
                return min(jobs, 4) if flag.read(1) == "1" else jobs
        except OSError:
            continue
    return jobs


# The search runs its threads at a lowered CPU and I/O priority; the programs it is measured
# against run at the same, or on a machine busy with other work the figures would compare the
# scheduler's shares rather than the programs.
SEARCH_PRIORITY = ["nice", "-n", "10", "ionice", "-c", "2", "-n", "7"]


def scan_commands(cli, walker, tree, jobs):
    return {
        "baseline walker, one thread (4 KiB + 128 B per file)": SEARCH_PRIORITY + [walker, tree],
        f"baseline walker, {jobs} reader threads":
            SEARCH_PRIORITY + [walker, "--threads", str(jobs), tree],
        f"sorrelwright-cli scan ({jobs} readers, its default)": [cli, "scan", tree],
        "sorrelwright-cli scan --jobs 1": [cli, "scan", "--jobs", "1", tree],
        "find -iname '*.mp3' (walk only)": SEARCH_PRIORITY + ["find", tree, "-iname", "*.mp3"],
    }


def bench_scan(table, cli, walker, tree, runs):
    jobs = machine_jobs(tree)
    commands = scan_commands(cli, walker, tree, jobs)
    series = {name: Series() for name in commands}
    for command in commands.values():
        run_once(command)
    for _ in range(runs):
        for name, command in commands.items():
            series[name].add(run_once(command))
    memory = {name: peak_kib(command) for name, command in commands.items()}
    base, parallel, scan, scan_one, _ = series.values()
    for name, s in series.items():
        table.add(f"{name}", ms(s.median()), span_ms(s), mib(memory[name]),
                  f"cpu {ms(s.cpu_median())}")
    ratio = scan.median() / base.median()
    table.add("scan / one-thread baseline (wall)", f"{ratio:.2f}x", "", "", "<= 1.00x",
              ratio <= 1.0)
    ratio = scan.median() / parallel.median()
    table.add(f"scan / {jobs}-thread baseline (wall)", f"{ratio:.2f}x", "", "", "<= 1.10x",
              ratio <= 1.10)
    cpu_ratio = scan.cpu_median() / parallel.cpu_median()
    table.add(f"scan / {jobs}-thread baseline (cpu)", f"{cpu_ratio:.2f}x", "", "", "<= 1.15x",
              cpu_ratio <= 1.15)
    ratio = scan_one.median() / base.median()
    table.add("scan --jobs 1 / one-thread baseline (wall)", f"{ratio:.2f}x", "", "",
              "(for reference)")
    cpu_ratio = scan.cpu_median() / base.cpu_median()
    table.add("scan / one-thread baseline (cpu)", f"{cpu_ratio:.2f}x", "", "", "(for reference)")


def drop_caches():
    subprocess.run(["sync"], check=True)
    with open("/proc/sys/vm/drop_caches", "w") as control:
        control.write("3\n")


def bench_scan_cold(table, cli, walker, tree, runs):
    """The same commands with the page, dentry and inode caches dropped before every run."""
    if os.geteuid() != 0:
        table.add("cold cache: skipped (dropping the caches needs root)", "")
        return
    jobs = machine_jobs(tree)
    commands = scan_commands(cli, walker, tree, jobs)
    del commands["find -iname '*.mp3' (walk only)"]
    series = {name: Series() for name in commands}
    for _ in range(runs):
        for name, command in commands.items():
            drop_caches()
            series[name].add(run_once(command))
    base, parallel, scan, _ = series.values()
    for name, s in series.items():
        table.add(f"cold: {name}", ms(s.median()), span_ms(s), "", f"cpu {ms(s.cpu_median())}")
    ratio = scan.median() / parallel.median()
    table.add(f"cold: scan / {jobs}-thread baseline (wall)", f"{ratio:.2f}x", "", "", "<= 1.20x",
              ratio <= 1.2)
    ratio = scan.median() / base.median()
    table.add("cold: scan / one-thread baseline (wall)", f"{ratio:.2f}x", "", "", "(for reference)")


def first_line(command):
    """Seconds from the start to the first line on stdout, and the whole run's wall seconds."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    first = None
    while True:
        chunk = os.read(process.stdout.fileno(), 1 << 20)
        if first is None and b"\n" in chunk:
            first = time.perf_counter() - start
        if not chunk:
            break
    process.wait()
    if process.returncode != 0:
        raise RuntimeError(f"failed: {' '.join(command)}")
    return first if first is not None else float("nan"), time.perf_counter() - start


def bench_large(table, cli, walker, loader, tree, work, runs):
    """A tree ten times larger: the first line of a scan, its peak memory, the list load."""
    commands = {
        "baseline walker, one thread": SEARCH_PRIORITY + [walker, tree],
        "sorrelwright-cli scan": [cli, "scan", tree],
    }
    firsts = {name: [] for name in commands}
    walls = {name: [] for name in commands}
    for command in commands.values():
        first_line(command)
    for _ in range(runs):
        for name, command in commands.items():
            first, wall = first_line(command)
            firsts[name].append(first)
            walls[name].append(wall)
    memory = {name: peak_kib(command) for name, command in commands.items()}
    for name in commands:
        table.add(f"large: {name}, first line", ms(statistics.median(firsts[name])),
                  f"{min(firsts[name]) * 1000:.1f}-{max(firsts[name]) * 1000:.1f}",
                  mib(memory[name]), f"whole run {ms(statistics.median(walls[name]))}")
    first = statistics.median(firsts["sorrelwright-cli scan"])
    table.add("large: scan's first line", ms(first), "", "", "<= 50 ms", first <= 0.05)
    ratio = memory["sorrelwright-cli scan"] / memory["baseline walker, one thread"]
    table.add("large: scan's peak memory / baseline's", f"{ratio:.2f}x", "", "", "<= 2.00x",
              ratio <= 2.0)

    # The saved list of the whole tree, loaded by the library and by a plain memchr split.
    subprocess.run([cli, "scan", "--save", tree], cwd=work, stdout=subprocess.DEVNULL, check=True)
    saved = os.path.join(work, "LIST.LIST")
    with open(saved, "rb") as listed:
        count = listed.read().count(b"\n")
    loads = {"library": [loader, "--library", saved], "floor": [loader, "--floor", saved]}
    series = {name: Series() for name in loads}
    for command in loads.values():
        run_once(command)
    for _ in range(runs):
        for name, command in loads.items():
            series[name].add(run_once(command))
    library, floor = series["library"], series["floor"]
    table.add(f"large: load LIST.LIST of {count:,} lines", ms(library.median()), span_ms(library),
              "", f"cpu {ms(library.cpu_median())}")
    table.add("large: read it whole and split with memchr", ms(floor.median()), span_ms(floor),
              "", f"cpu {ms(floor.cpu_median())}")
    ratio = library.median() / floor.median()
    table.add("large: list load / memchr split", f"{ratio:.2f}x", "", "", "<= 1.30x", ratio <= 1.3)
    os.remove(saved)


def bench_save(table, cli, big, work, runs):
    save_series, cp_series, synced_series = Series(), Series(), Series()
    save_memory = cp_memory = 0
    for i in range(runs + 2):
        source = os.path.join(work, f"save-{i}.mp3")
        shutil.copyfile(big, source)
        save = [cli, "save", source, "--artist", "Kestrel", "--title", "Shoreline Run",
                "--album", "Shoreline", "--track", "7"]
        target = os.path.join(work, f"cp-{i}.mp3")
        cp = ["cp", big, target]
        # cp and then the same flushes to disk as a save makes: the file, then its folder.
        synced = ["sh", "-c", 'cp "$1" "$2" && sync "$2" "$3"', "sh", big, target + "s", work]
        if i == runs + 1:  # the last round measures memory
            save_memory, cp_memory = peak_kib(save), peak_kib(cp)
        else:
            sample_save, sample_cp, sample_synced = run_once(save), run_once(cp), run_once(synced)
            if i > 0:  # the first round warms up
                save_series.add(sample_save)
                cp_series.add(sample_cp)
                synced_series.add(sample_synced)
        for name in os.listdir(work):
            os.remove(os.path.join(work, name))
    table.add("sorrelwright-cli save (8 MiB, fsync, rename)", ms(save_series.median()),
              span_ms(save_series), mib(save_memory))
    table.add("cp (8 MiB)", ms(cp_series.median()), span_ms(cp_series), mib(cp_memory))
    table.add("cp, then sync of the copy and its folder", ms(synced_series.median()),
              span_ms(synced_series), "", "(for reference)")
    ratio = save_series.median() / cp_series.median()
    table.add("save / cp", f"{ratio:.2f}x", "", "", "<= 2.00x", ratio <= 2.0)
    synced_ratio = save_series.median() / synced_series.median()
    table.add("save / (cp + sync)", f"{synced_ratio:.2f}x", "", "", "(for reference)")


MICRO_NAMES = {
    "BM_LoadTrackLatin1": ("read one file's tags (Latin-1)", None),
    "BM_LoadTrackUtf16": ("read one file's tags (UTF-16)", None),
    "BM_EncodeListLine": ("encode a list line", None),
    "BM_DecodeListLine": ("decode a list line", None),
    "BM_SortListLines/200000": ("sort 200,000 list lines", 0.5),
    "BM_BuildTargetName": ("build a target name", None),
}


def bench_micro(table, program):
    result = subprocess.run([program, "--benchmark_format=json", "--benchmark_repetitions=5",
                             "--benchmark_report_aggregates_only=true"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, check=True)
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    for entry in json.loads(result.stdout)["benchmarks"]:
        if entry.get("aggregate_name") != "median":
            continue
        name, goal = MICRO_NAMES.get(entry["run_name"], (entry["run_name"], None))
        seconds = entry["real_time"] * scale[entry["time_unit"]]
        cpu = entry["cpu_time"] * scale[entry["time_unit"]]
        shown = ms(seconds) if seconds >= 1e-3 else f"{seconds * 1e9:.0f} ns"
        table.add(f"micro: {name}", shown, "", "",
                  f"< {goal} s" if goal else f"cpu {cpu * 1e9:.0f} ns" if cpu < 1e-3 else "",
                  None if goal is None else seconds < goal)


def window_values(program, arguments, env):
    result = subprocess.run([program] + arguments, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True, env=env, check=True)
    return {key: float(value) for key, value in (line.split() for line in result.stdout.splitlines())}


def bench_window(table, program, runs):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    samples = [window_values(program, [], env) for _ in range(max(3, runs // 2))]

    def column(key):
        values = [s[key] for s in samples]
        return statistics.median(values), min(values), max(values)

    def add(name, key, goal=None):
        median, low, high = column(key)
        table.add(name, ms(median), f"{low * 1000:.1f}-{high * 1000:.1f}", "",
                  f"< {goal} s" if goal else "", None if goal is None else median < goal)

    lines = int(samples[0]["lines"])
    add(f"window: load {lines:,} lines (quick load)", "load_s")
    add("window: first paint of the list", "first_paint_s")
    add("window: load + first paint", "load_and_paint_s", 0.5)
    add("window: sort from the menu", "sort_s", 0.5)
    add("window: sort + paint", "sort_and_paint_s")
    line_bytes = samples[0]["line_bytes"]
    over_idle = column("peak_over_idle_bytes")[0]
    peak = column("peak_rss_bytes")[0]
    goal = 2 * line_bytes + 32 * 1024 * 1024
    table.add(f"window: memory for the lines ({line_bytes / 2**20:.1f} MiB of text)",
              f"{over_idle / 2**20:.1f} MiB", "", f"{peak / 2**20:.1f} MiB",
              f"< {goal / 2**20:.1f} MiB", over_idle < goal)

    startup = Series()
    run_once([program, "--startup"], env)
    for _ in range(runs):
        startup.add(run_once([program, "--startup"], env))
    table.add("window: start-up to a painted window (whole process)", ms(startup.median()),
              span_ms(startup), mib(peak_kib([program, "--startup"], env)), "< 0.3 s",
              startup.median() < 0.3)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build-bench", help="the build folder (build-bench)")
    parser.add_argument("--runs", type=int, default=9, help="timed runs of each command (9)")
    parser.add_argument("--files", type=int, default=20_000, help="files in the tree (20000)")
    parser.add_argument("--large-files", type=int, default=200_000,
                        help="files in the large tree (200000)")
    parser.add_argument("--only", choices=["scan", "cold", "large", "save", "micro", "window", "move",
                                                "fix"],
                        help="run this part alone")
    args = parser.parse_args(argv)
    cli = os.path.join(args.build, "src", "sorrelwright-cli")
    walker = os.path.join(args.build, "bench", "baseline_walker")
    micro = os.path.join(args.build, "bench", "micro_bench")
    window = os.path.join(args.build, "bench", "window_bench")
    loader = os.path.join(args.build, "bench", "list_load_bench")

    work = tempfile.mkdtemp(prefix="sorrelwright-bench-")
    try:
        tree = os.path.join(work, "tree")
        big = os.path.join(work, "big.mp3")
        saves = os.path.join(work, "saves")
        os.makedirs(saves)
        written, others, folders = make_tree.make_tree(tree, args.files, 1_000, 1)
        make_tree.make_big_file(big, 1)
        print(f"tree: {written} MP3 files and {others} other files in {folders} folders; "
              f"{os.cpu_count()} CPUs; {args.runs} runs each")
        table = Table()
        wanted = lambda part: args.only in (None, part)  # noqa: E731
        if wanted("scan"):
            bench_scan(table, cli, walker, tree, args.runs)
        if wanted("cold"):
            bench_scan_cold(table, cli, walker, tree, max(3, args.runs // 2))
        if wanted("large"):
            large = os.path.join(work, "large")
            make_tree.make_tree(large, args.large_files, 10_000, 2)
            bench_large(table, cli, walker, loader, large, work, max(3, args.runs // 2))
            shutil.rmtree(large, ignore_errors=True)
        if wanted("save"):
            bench_save(table, cli, big, saves, args.runs)
        if wanted("micro"):
            bench_micro(table, micro)
        if wanted("window") and os.path.exists(window):
            bench_window(table, window, args.runs)
        if wanted("move"):
            import time_move  # noqa: E402
            time_move.bench_move(table, os.path.abspath(cli),
                                 os.path.abspath(os.path.join(args.build, "bench", "plain_mover")),
                                 args.runs, 2_000)
        if wanted("fix"):
            import time_fix  # noqa: E402
            bench = os.path.join(args.build, "bench")
            time_fix.bench_fix(table, os.path.abspath(cli),
                               os.path.abspath(os.path.join(bench, "durable_rewrite")),
                               os.path.abspath(os.path.join(bench, "tag_read")),
                               max(3, args.runs // 2), args.files)
        table.print()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
