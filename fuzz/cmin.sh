#!/usr/bin/env bash
# Replaces fuzz/corpus by the smallest set of files from the queues under
# OUTDIR (and the current corpus) that keeps the coverage: fuzz/cmin.sh OUTDIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="${1:?usage: fuzz/cmin.sh OUTDIR}"
source "$here/env.sh"
binary="$("$here/build.sh")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
pool="$work/pool"
mkdir -p "$pool" "$work/cwd"
cp "$here"/corpus/* "$here"/seeds/* "$here"/../examples/*.txt "$pool"/ 2>/dev/null || true
for q in "$out"/*/queue; do
  for f in "$q"/id:*; do cp "$f" "$pool/$(basename "$(dirname "$q")")-${f##*/id:}"; done
done
(cd "$work/cwd" && afl-cmin -i "$pool" -o "$work/min" -m none \
  -t "$ZONAL_FUZZ_TIMEOUT_MS" -- "$binary" @@ </dev/null)
rm -rf "$here/corpus"
mkdir -p "$here/corpus"
n=0
for f in "$work/min"/*; do
  n=$((n + 1))
  cp "$f" "$here/corpus/$(printf '%03d' "$n")"
done
echo "fuzz/corpus: $n files"
