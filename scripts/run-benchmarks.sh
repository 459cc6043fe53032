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

ux_flags=(--benchmark_min_time=0.5 --benchmark_repetitions=5 --benchmark_report_aggregates_only=true)

echo "== what the user waits for, on the same data"
QT_QPA_PLATFORM=offscreen "$bin/tavrin-bench-ux" --data="$data" "${ux_flags[@]}" \
  --benchmark_out="$build/bench-ux-results.json" --benchmark_out_format=json "$@"

echo "== start-up to the login window (five runs, seconds)"
if [ -x "$build/tavrin" ]; then
  for run in 1 2 3 4 5; do
    start=$(date +%s.%N)
    TAVRIN_HOME="$data" TAVRIN_QUIT_AT_LOGIN=1 QT_QPA_PLATFORM=offscreen "$build/tavrin" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
  done | sort -n | awk '{ t[NR] = $1 } END { printf "median %.3f s (min %.3f, max %.3f)\n", t[3], t[1], t[5] }'
else
  echo "$build/tavrin is missing: build it first"
fi

# A million notes and 200 000 products (about 2.4 GB, generated once in a few
# minutes). TAVRIN_BENCH_LARGE=0 skips it; TAVRIN_BENCH_LARGE_ARGS changes the sizes.
if [ "${TAVRIN_BENCH_LARGE:-1}" != "0" ]; then
  large="$build/bench-data-large"
  echo "== the large data set"
  # shellcheck disable=SC2086 # the sizes are meant to split into words
  "$bin/tavrin-bench-data" --out "$large" \
    ${TAVRIN_BENCH_LARGE_ARGS:---notes 1000000 --lines 20000000 --products 200000 --customers 50000}
  QT_QPA_PLATFORM=offscreen "$bin/tavrin-bench-ux" --data="$large" "${ux_flags[@]}" \
    --benchmark_filter='Save|List|Picker' \
    --benchmark_out="$build/bench-ux-large-results.json" --benchmark_out_format=json "$@"
fi
