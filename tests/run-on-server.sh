#!/usr/bin/env bash
# Runs a Qt Test program on the PostgreSQL test cluster: every test function
# except those named after the program, which look at the SQLite file itself
# (its bytes, journals, permissions, SQLite's own statements).
#   run-on-server.sh CLUSTER_INFO TEST_PROGRAM [EXCLUDED_FUNCTION ...]
set -euo pipefail
info=${1:?cluster info file}
program=${2:?test program}
shift 2
if [ ! -s "$info" ]; then
  echo "The PostgreSQL test cluster is not running ($info missing): the server tests cannot run" >&2
  exit 1
fi
declare -A excluded=()
for name in "$@"; do excluded[$name]=1; done
functions=()
while IFS= read -r line; do
  name=${line%%(*}
  [ -n "$name" ] || continue
  [ -n "${excluded[$name]:-}" ] && continue
  functions+=("$name")
done < <("$program" -functions)
for name in "$@"; do
  found=0
  while IFS= read -r line; do [ "${line%%(*}" = "$name" ] && found=1; done < <("$program" -functions)
  if [ $found -eq 0 ]; then
    echo "Excluded test function $name does not exist in $program" >&2
    exit 1
  fi
done
export TAVRIN_TEST_SERVER="$info"
exec "$program" "${functions[@]}"
