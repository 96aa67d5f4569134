#!/usr/bin/env python3
"""Where a whole run's time goes: the phases of `zonal --batch FILE` between
the system calls that mark them, as medians over several runs, in us.

    bench/trace_phases.py ZONAL FILE [RUNS]

strace (--seccomp-bpf, so that only the marking calls stop the program) records
the calls; each traced call costs some microseconds, which the phases include.
Phases of the run's own thread: exec to the input file's open (loading, the
start-up tables, the command line), reading (to the pool's first thread),
reduction (to the plot file's creation), surface pass (to the picture's
thread), far field with the surface table's text (to the plot file's sync),
plot file sync and rename, summary and the picture's rename, the rest of the
run, and the end of the process (exit_group until the last thread has gone).
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile

CALLS = "execve,openat,clone3,clone,fdatasync,rename,exit_group"
LINE = re.compile(r"^(\d+)\s+(\d+\.\d+)\s+(.*)$")


def trace(zonal, path, work):
    out = os.path.join(work, "trace.txt")
    subprocess.run(["strace", "--seccomp-bpf", "-f", "-ttt", "-e", "trace=" + CALLS, "-o", out,
                    zonal, "--batch", path], cwd=work, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    events = []
    for line in open(out):
        m = LINE.match(line)
        if m:
            events.append((int(m.group(1)), float(m.group(2)) * 1e6, m.group(3)))
    return events


def phases(events):
    main = events[0][0]
    start = events[0][1]

    def first(pred, after=0.0):
        for pid, t, text in events:
            if t >= after and pred(pid, text):
                return t
        raise LookupError

    on_main = lambda f: (lambda pid, text: pid == main and f(text))
    t_open = first(on_main(lambda s: s.startswith("openat(") and (".txt" in s or ".toml" in s)))
    t_pool = first(on_main(lambda s: s.startswith("clone")), t_open)
    t_ggp = first(on_main(lambda s: s.startswith("openat(") and "MIRROR.GGP" in s), t_pool)
    t_pic = first(on_main(lambda s: s.startswith("clone")), t_ggp)
    t_write = first(on_main(lambda s: s.startswith("fdatasync(")), t_pic)
    t_ggp_done = first(lambda pid, s: "rename(" in s and "MIRROR.GGP" in s, t_write)
    t_png_done = first(on_main(lambda s: s.startswith("rename(") and "MIRROR.PNG" in s), t_ggp_done)
    t_exit = first(on_main(lambda s: s.startswith("exit_group")), t_png_done)
    t_gone = max(t for pid, t, text in events if "+++ exited" in text)
    marks = [start, t_open, t_pool, t_ggp, t_pic, t_write, t_ggp_done, t_png_done,
             t_exit, t_gone]
    return [b - a for a, b in zip(marks, marks[1:])] + [t_gone - start]


NAMES = ["exec to the input's open (loading, start-up tables, command line)",
         "reading the input",
         "reduction (pool starting meanwhile)", "plot file header, surface pass, pupil integrals",
         "far field (surface table written and picture made meanwhile)",
         "plot file: fdatasync + rename",
         "summary, picture joined and renamed", "rest of the run",
         "end of the process (exit_group to last thread gone)", "total"]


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
