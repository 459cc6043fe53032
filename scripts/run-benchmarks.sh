#!/usr/bin/env bash
# Runs the benchmarks (make bench does this after building them).
#
#   scripts/run-benchmarks.sh BUILD_DIR [Google Benchmark flags …]
#
# The data — 100 000 notes with 2 000 000 lines, 50 000 products, 20 000
# customers — is generated once into BUILD_DIR/bench-data (about 10 s) and
# reused by later runs. Extra flags go to the benchmark program, after ours, so
# they win: e.g. --benchmark_filter=Picker or --benchmark_repetitions=1.
# TAVRIN_BENCH_DATA_ARGS passes sizes to the generator for a quick small run,
# e.g. TAVRIN_BENCH_DATA_ARGS="--notes 5000 --lines 100000".
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [benchmark flags …]" >&2
  exit 2
fi
build=$1
shift
bin="$build/bench"
data="$build/bench-data"

for program in tavrin-bench-data tavrin-bench; do
  if [ ! -x "$bin/$program" ]; then
    echo "$bin/$program is missing: build it with  cmake --build $build --target benchmarks" >&2
    exit 1
  fi
done

model=$(lscpu 2>/dev/null | sed -n 's/^Model name:[[:space:]]*//p' | head -n 1)
echo "== machine: $(nproc) cores, ${model:-unknown CPU}, load average $(cut -d' ' -f1-3 /proc/loadavg)"

echo "== data"
# shellcheck disable=SC2086 # the sizes are meant to split into words
"$bin/tavrin-bench-data" --out "$data" ${TAVRIN_BENCH_DATA_ARGS:-}

echo "== benchmarks"
QT_QPA_PLATFORM=offscreen "$bin/tavrin-bench" --data="$data" \
  --benchmark_min_time=0.5 \
  --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true \
  --benchmark_out="$build/bench-results.json" \
  --benchmark_out_format=json \
  "$@"
echo "== results also in $build/bench-results.json"
