#!/usr/bin/env bash
# Runs zonal on each measurement file with every export option, as a user
# would, and leaves NAME.html, NAME.json, NAME.csv and NAME.wft in OUT_DIR
# (each run in a directory of its own, for its MIRROR.GGP and MIRROR.PNG).
# Usage: write_export_files.sh ZONAL OUT_DIR MEASUREMENT_FILE...
set -euo pipefail
zonal=$1
out=$2
shift 2
mkdir -p "$out"
for file in "$@"; do
  name=$(basename "${file%.*}")
  mkdir -p "$out/run-$name"
  (cd "$out/run-$name" &&
    "$zonal" --batch --report "../$name.html" --json "../$name.json" --csv "../$name.csv" \
      --wft "../$name.wft" "$file" > transcript.txt)
done
