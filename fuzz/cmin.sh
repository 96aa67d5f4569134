#!/usr/bin/env bash
# Replaces fuzz/corpus by the smallest set of files from the queues under each
# OUTDIR, the current corpus, the seeds and the examples that keeps their edge
# coverage: fuzz/cmin.sh OUTDIR...
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
[ $# -ge 1 ] || { echo "usage: fuzz/cmin.sh OUTDIR..." >&2; exit 2; }
source "$here/env.sh"
binary="$("$here/build.sh")"
# afl-cmin refuses to work under /tmp, so the scratch space is in build/.
work="$here/../build/fuzz-cmin"
rm -rf "$work"
trap 'rm -rf "$work"' EXIT
pool="$work/pool"
mkdir -p "$pool" "$work/cwd"
cp "$here"/corpus/* "$here"/seeds/* "$here"/../examples/*.txt "$pool"/ 2>/dev/null || true
n=0
for out in "$@"; do
  for f in "$out"/*/queue/id:*; do
    n=$((n + 1))
    cp "$f" "$pool/queue-$n"
  done
done
# Edge coverage only (-e), without hit counts: a few dozen files keep every
# edge the queues reached.
(cd "$work/cwd" && afl-cmin -e -i "$pool" -o "$work/min" -m none \
  -t "$ZONAL_FUZZ_TIMEOUT_MS" -- "$binary" @@ </dev/null)
rm -rf "$here/corpus"
mkdir -p "$here/corpus"
n=0
for f in "$work/min"/*; do
  n=$((n + 1))
  cp "$f" "$here/corpus/$(printf '%03d' "$n")"
done
echo "fuzz/corpus: $n files"
