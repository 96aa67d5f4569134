#!/usr/bin/env bash
# Long fuzzing run: fuzz/run.sh OUTDIR [MINUTES [JOBS]]
# Builds the instrumented program, then runs JOBS afl-fuzz instances (one main,
# the rest secondaries; default 4) for MINUTES (default 30) on the measurement
# file reader and every phase after it. OUTDIR keeps the queues, crashes and
# hangs; a second run with the same OUTDIR resumes. Each instance runs in a
# scratch directory of its own under OUTDIR, where the program writes its plot
# file and picture. Ends non-zero when a crash or hang has been saved.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="${1:?usage: fuzz/run.sh OUTDIR [MINUTES [JOBS]]}"
minutes="${2:-30}"
jobs="${3:-4}"
source "$here/env.sh"
ulimit -c 0

binary="$("$here/build.sh")"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
input=(-i "$here/corpus")
[ -d "$out/main/queue" ] && input=(-i -)

pids=()
for ((n = 0; n < jobs; ++n)); do
  name=$([ "$n" -eq 0 ] && echo main || echo "secondary$n")
  role=$([ "$n" -eq 0 ] && echo -M || echo -S)
  # Secondaries differ in how they spend their time on the queue.
  schedules=(fast explore coe rare exploit)
  schedule="${schedules[$((n % ${#schedules[@]}))]}"
  mkdir -p "$out/cwd-$name"
  (cd "$out/cwd-$name" &&
    exec afl-fuzz "${input[@]}" -o "$out" "$role" "$name" -p "$schedule" -m none -t "$ZONAL_FUZZ_TIMEOUT_MS" \
      -x "$here/zonal.dict" -V "$((minutes * 60))" -- "$binary" @@ \
      </dev/null >"$out/$name.log" 2>&1) &
  pids+=($!)
done
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done

for s in "$out"/*/fuzzer_stats; do
  echo "$(basename "$(dirname "$s")"):" \
    "$(grep -E '^(execs_done|bitmap_cvg|edges_found|total_edges|saved_crashes|saved_hangs)' "$s" |
      tr -s ' ' | tr '\n' ' ')"
done
faults="$(zonal_fuzz_faults "$out")"
if [ -n "$faults" ]; then
  echo "Faults found:"
  echo "$faults"
  exit 1
fi
exit "$status"
