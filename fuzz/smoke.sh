#!/usr/bin/env bash
# Fuzzing smoke test for CI: builds the instrumented program and fuzzes it for
# SECONDS (default 60) from fuzz/corpus, in a temporary directory; with the
# second argument "sheets", it fuzzes measurement sheets instead (files named
# *.toml), from the bundled example sheets and fuzz/sheets/seeds (literal,
# multi-line and non-ASCII strings) with fuzz/sheet.dict, after replaying
# every input of fuzz/sheets/regressions (sheets that once crashed the
# reader), each of which must end without a signal. Fails when afl-fuzz cannot
# run or when it saves a crash (a sanitizer report or a fatal signal) or a
# hang; each fault is then replayed so the log shows its report.
# ZONAL_FUZZ_BINARY, when set, is fuzzed instead of a fresh build (to show
# what the fuzzer finds in another build). Needs afl++ and clang
# (scripts/install-deps --test); installs nothing.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
seconds="${1:-60}"
mode="${2:-classic}"
source "$here/env.sh"
ulimit -c 0

for tool in afl-fuzz afl-clang-fast++; do
  command -v "$tool" >/dev/null || { echo "fuzz/smoke.sh: $tool not found (package afl++)" >&2; exit 1; }
done

binary="${ZONAL_FUZZ_BINARY:-$("$here/build.sh")}"
# A build without the sanitizers would let memory faults pass unseen.
flags="$(ASAN_OPTIONS=help=1 "$binary" </dev/null 2>&1 >/dev/null || true)"
if [[ "$flags" != *"Available flags for AddressSanitizer"* ]]; then
  echo "fuzz/smoke.sh: $binary is not built with AddressSanitizer" >&2
  exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/cwd"
corpus=("-i" "$here/corpus" "-x" "$here/zonal.dict")
timeout_ms="$ZONAL_FUZZ_TIMEOUT_MS"
options=()
if [ "$mode" = sheets ]; then
  # The reader is what is fuzzed here: a few confidence trials run every path
  # after it, where the default 2000 (and the sessions' sheets among the
  # seeds) would spend the whole time calibrating the seeds in this build.
  options=("--trials" "20")
  mkdir -p "$work/sheets"
  cp "$here"/../examples/*.toml "$here"/sheets/seeds/*.toml "$work/sheets/"
  corpus=("-i" "$work/sheets" "-x" "$here/sheet.dict" "-e" "toml")
  timeout_ms="$ZONAL_FUZZ_SHEET_TIMEOUT_MS"
  regressions=0
  for f in "$here"/sheets/regressions/*.toml; do
    [ -e "$f" ] || continue
    replay=0
    cp "$f" "$work/replay.toml"
    (cd "$work/cwd" && timeout 20 "$binary" "$work/replay.toml" </dev/null >"$work/replay.log" 2>&1) ||
      replay=$?
    if [ "$replay" -gt 128 ] || [ "$replay" -eq 124 ]; then
      echo "fuzz/smoke.sh: regression case $(basename "$f") fails again (exit status $replay):" >&2
      tail -n 30 "$work/replay.log" >&2
      regressions=1
    fi
  done
  [ "$regressions" -eq 0 ] || exit 1
fi

status=0
(cd "$work/cwd" &&
  timeout --kill-after=30 "$((seconds + 120))" \
    afl-fuzz "${corpus[@]}" -o "$work/out" -m none -t "$timeout_ms" \
      -V "$seconds" -- "$binary" "${options[@]}" @@ \
      </dev/null >"$work/afl.log" 2>&1) || status=$?

stats="$work/out/default/fuzzer_stats"
if [ "$status" -ne 0 ] || [ ! -f "$stats" ]; then
  echo "fuzz/smoke.sh: afl-fuzz did not complete (status $status):" >&2
  tail -n 40 "$work/afl.log" >&2
  exit 1
fi
grep -E '^(execs_done|execs_per_sec|corpus_count|bitmap_cvg|edges_found|total_edges|saved_crashes|saved_hangs)' "$stats"

faults="$(zonal_fuzz_faults "$work/out")"
[ -z "$faults" ] && exit 0
echo "fuzz/smoke.sh: faults found" >&2
export ASAN_OPTIONS="${ASAN_OPTIONS/symbolize=0/symbolize=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS/symbolize=0/symbolize=1}"
while IFS= read -r f; do
  echo "== $f" >&2
  od -c "$f" | head -n 20 >&2
  replay=0
  case_file="$f"
  if [ "$mode" = sheets ]; then case_file="$work/replay.toml" && cp "$f" "$case_file"; fi
  (cd "$work/cwd" && timeout 10 "$binary" "$case_file" </dev/null >"$work/replay.log" 2>&1) || replay=$?
  tail -n 30 "$work/replay.log" >&2
  if [ "$replay" -eq 124 ]; then echo "(still running after 10 s)" >&2; else echo "(exit status $replay)" >&2; fi
done < <(head -n 5 <<<"$faults")
exit 1
