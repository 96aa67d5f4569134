#!/usr/bin/env bash
# Runs zonal on each measurement file with every export option, as a user
# would, and leaves NAME.html, NAME.json, NAME.csv and NAME.wft in OUT_DIR
# (each run in a directory of its own, for its MIRROR.GGP and MIRROR.PNG).
# NAME is the file's name without its extension (and "-sheet" for a sheet),
# then SUFFIX; the OPTIONS
# before -- are given to every run.
# Usage: write_export_files.sh ZONAL OUT_DIR [--suffix SUFFIX OPTION... --] MEASUREMENT_FILE...
set -euo pipefail
zonal=$1
out=$2
shift 2
suffix=""
options=()
if [ "${1:-}" = "--suffix" ]; then
  suffix=$2
  shift 2
  while [ "$1" != "--" ]; do
    options+=("$1")
    shift
  done
  shift
fi
mkdir -p "$out"
for file in "$@"; do
  name=$(basename "$file")
  case $name in
    *.toml) name=${name%.toml}-sheet ;;
    *) name=${name%.*} ;;
  esac
  name=$name$suffix
  mkdir -p "$out/run-$name"
  (cd "$out/run-$name" &&
    "$zonal" --batch "${options[@]}" --report "../$name.html" --json "../$name.json" \
      --csv "../$name.csv" --wft "../$name.wft" "$file" > transcript.txt)
done
