#!/usr/bin/env bash
# Checks that each report page, and each SVG picture in it taken on its own,
# is well-formed XML. Usage: check_xml.sh REPORT.html...
set -euo pipefail
status=0
for page in "$@"; do
  if ! xmllint --noout "$page"; then
    echo "$page: not well-formed XML"
    status=1
    continue
  fi
  count=$(xmllint --xpath "count(//*[local-name()='svg'])" "$page")
  if [ "$count" -lt 4 ]; then
    echo "$page: $count SVG pictures, expected at least 4"
    status=1
  fi
  for ((i = 1; i <= count; i++)); do
    if ! xmllint --xpath "(//*[local-name()='svg'])[$i]" "$page" | xmllint --noout -; then
      echo "$page: SVG picture $i is not well-formed XML on its own"
      status=1
    fi
  done
  echo "$page: well-formed, $count SVG pictures each well-formed"
done
exit "$status"
