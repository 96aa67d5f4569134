#!/usr/bin/env python3
"""Where a whole run's time goes: the phases of `zonal --batch FILE` between
the system calls that mark them, as medians over several runs, in us.

    bench/trace_phases.py ZONAL FILE [RUNS]

`perf trace` records the marking calls from the kernel's tracepoints, which
stop nothing (so the workers start as they would). Phases of the run's own
thread: reading and reduction (from the input file's open to the plot file's
creation), the surface pass and the far field with the surface table's text
and the picture made meanwhile (to the plot file's sync), the plot file's sync
and rename, the summary and the picture's rename, the rest of the run (to
exit_group). The start of the process before the input's open compares with
`hyperfine -N './zonal missing.txt' bench/bare_process`.
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile

CALLS = "openat,fdatasync,rename,exit_group"
LINE = re.compile(r"^\s*([\d.]+) \(\s*([\d.]*)(?: ms)?\s*\): \S+/(\d+) (\w+)\((.*)$")


def trace(zonal, path, work):
    out = os.path.join(work, "trace.txt")
    subprocess.run(["perf", "trace", "-e", CALLS, "-o", out, zonal, "--batch", path], cwd=work,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    events = []
    for line in open(out):
        m = LINE.match(line)
        if m:
            start = float(m.group(1)) * 1000
            length = float(m.group(2)) * 1000 if m.group(2) else 0.0
            events.append((int(m.group(3)), m.group(4), m.group(5), start, start + length))
    return events


def phases(events):
    main = events[0][0]
    mine = [e for e in events if e[0] == main]
    ggp = next(i for i, e in enumerate(mine) if e[1] == "openat" and "CREAT" in e[2])
    t_open = mine[ggp - 1][3]  # the input file, the last file opened before the plot file
    t_ggp = mine[ggp][3]
    sync = next(e for e in mine[ggp:] if e[1] == "fdatasync")
    renames = [e for e in mine if e[1] == "rename"]
    t_exit = next(e for e in mine if e[1] == "exit_group")[3]
    marks = [t_open, t_ggp, sync[3], renames[0][4], renames[1][4], t_exit]
    return [b - a for a, b in zip(marks, marks[1:])] + [t_exit - t_open]


NAMES = ["reading and reduction (the pool's workers starting meanwhile)",
         "plot file header, surface pass, far field (surface table written and picture made "
         "meanwhile)",
         "plot file: fdatasync + rename", "summary, picture joined and renamed",
         "rest of the run (to exit_group)", "input's open to exit_group"]


def main():
    zonal, path = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 30
    rows = []
    with tempfile.TemporaryDirectory() as work:
        for _ in range(runs):
            rows.append(phases(trace(zonal, path, work)))
    print("| phase | us (median of %d) |" % runs)
    print("|---|---|")
    for i, name in enumerate(NAMES):
        print("| %s | %.0f |" % (name, statistics.median(r[i] for r in rows)))


if __name__ == "__main__":
    main()
