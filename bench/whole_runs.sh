#!/bin/bash
# Whole runs against their yardsticks, as ratios of medians: the 1000 mm run on
# every CPU and on two (CPUs 0 and 1) against the single-core far-field floor
# (BareFarFieldLoop), 2000 trials of the 16-inch sheet against the same run
# with --trials 0, and, given an earlier program as SERIAL=path (run without
# options, standard input at its end), the 5000 mm
# run against it. Each group's commands take turns, so that a machine whose
# load changes meanwhile weighs on all of them alike.
#   bench/whole_runs.sh [BUILD_DIR] [RUNS]      (default build/release, 60)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build/release}" && pwd)
runs=${2:-60}
zonal=$build/zonal
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

"$build/bench/zonal_bench" --benchmark_filter='^BM_BareFarFieldLoop$' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=json > floor.json 2>/dev/null

# A group's commands take turns in rounds of a tenth of the runs each, so that
# a change of the machine's load between rounds falls on all of them.
group() {  # name, commands...
  local name=$1
  shift
  local round
  for round in $(seq 1 10); do
    hyperfine -N --warmup 3 --runs $(( (runs + 9) / 10 )) --export-json "$name.$round.json" "$@" \
      > /dev/null
  done
}
big=$here/bench/mirror-1000mm-48-zones.txt
sheet=$here/bench/mirror-16inch-7-zones.toml
group runs "$zonal --batch $big" "taskset -c 0,1 $zonal --batch $big"
group trials "$zonal --batch $sheet" "$zonal --batch --trials 0 $sheet"
if [ -n "${SERIAL:-}" ]; then
  huge=$here/bench/mirror-5000mm-48-zones.txt
  # An earlier program may have no options: it runs as SERIAL FILE, its waits
  # for Enter ended by the end of its standard input.
  group serial "$SERIAL $huge" "$zonal --batch $huge"
fi

python3 - "$work" <<'PY'
import json, statistics, sys, os
work = sys.argv[1]
floor = next(b for b in json.load(open(f"{work}/floor.json"))["benchmarks"]
             if b["aggregate_name"] == "median")
floor_ms = floor["real_time"] if floor["time_unit"] == "ms" else floor["real_time"] / 1e6
def medians(name):
    times = None
    for round in range(1, 11):
        results = json.load(open(f"{work}/{name}.{round}.json"))["results"]
        times = [r["times"] for r in results] if times is None else \
            [t + r["times"] for t, r in zip(times, results)]
    return [statistics.median(t) * 1000 for t in times]
print(f"single-core far-field floor (BareFarFieldLoop, median of 5): {floor_ms:.2f} ms")
run, two = medians("runs")
print(f"1000 mm run, every CPU: {run:.2f} ms = {run / floor_ms:.3f} x the floor")
print(f"1000 mm run, CPUs 0,1:  {two:.2f} ms = {two / floor_ms:.3f} x the floor")
trials, none = medians("trials")
print(f"16-inch sheet, 2000 trials {trials:.2f} ms, --trials 0 {none:.2f} ms: {trials / none:.2f} x")
if os.path.exists(f"{work}/serial.1.json"):
    serial, new = medians("serial")
    print(f"5000 mm run: serial {serial:.2f} ms, now {new:.2f} ms: {serial / new:.2f} x faster")
PY
