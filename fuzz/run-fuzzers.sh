#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, address and undefined-behaviour
# sanitizers) in BUILD_DIR and runs each for FUZZ_SECONDS, starting from the
# checked-in seed corpus and the saved crash inputs. New corpus entries go to
# BUILD_DIR/corpus/<target>, findings to BUILD_DIR/findings/<target>; a finding
# belongs in fuzz/crashes/<target> once its fault is mended.
#
#   fuzz/run-fuzzers.sh [BUILD_DIR] [target …]     (FUZZ_SECONDS=60 by default)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build-fuzz}
shift || true
seconds=${FUZZ_SECONDS:-60}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(ini language fr3 expression scramble money workbook)
fi

cmake -S "$root" -B "$build" -G Ninja -DTAVRIN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

export TMPDIR=${TMPDIR:-/tmp}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export QT_QPA_PLATFORM=offscreen

failed=()
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  seeds=("$here/corpus/$target")
  if [ -d "$here/crashes/$target" ]; then
    seeds+=("$here/crashes/$target")
  fi
  echo "== $target: ${seconds} s"
  if ! "$build/fuzz/fuzz_$target" "$corpus" "${seeds[@]}" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -artifact_prefix="$findings/" -print_final_stats=1 >"$build/fuzz-$target.log" 2>&1; then
    failed+=("$target")
    tail -n 40 "$build/fuzz-$target.log"
  else
    grep -E '^(stat::number_of_executed_units|stat::new_units_added|#[0-9]+ +DONE)' \
      "$build/fuzz-$target.log" || true
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "findings in: ${failed[*]} (inputs under $build/findings)"
  exit 1
fi
echo "no findings"
