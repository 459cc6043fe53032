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
#
# tavrin-bench then runs again on a PostgreSQL server: a throwaway cluster
# (tests/pg-cluster.sh, in a temporary folder, socket only) gets the same data
# (the program makes its schema there, the rows are copied in with COPY, about a
# minute) and is stopped at the end, also when something fails. Missing server
# binaries skip it; TAVRIN_BENCH_PG=0 skips it, TAVRIN_BENCH_PG=only runs it
# (after the data) and nothing else.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [benchmark flags …]" >&2
  exit 2
fi
build=$1
shift
bin="$build/bench"
data="$build/bench-data"
root=$(cd "$(dirname "$0")/.." && pwd)
pg_mode=${TAVRIN_BENCH_PG:-1}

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

bench_flags=(--benchmark_min_time=0.5 --benchmark_repetitions=5 --benchmark_report_aggregates_only=true)

if [ "$pg_mode" != "only" ]; then
  echo "== benchmarks"
  QT_QPA_PLATFORM=offscreen "$bin/tavrin-bench" --data="$data" "${bench_flags[@]}" \
    --benchmark_out="$build/bench-results.json" --benchmark_out_format=json "$@"
  echo "== results also in $build/bench-results.json"
fi

# ---- the same cases on a PostgreSQL server ----------------------------------------

pg_info="$build/bench-pg-cluster.info"
pg_data="$build/bench-data-pg"

stop_cluster() {
  "$root/tests/pg-cluster.sh" stop "$pg_info" || true
}

# The cluster starts with fsync off, which makes loading quick; the cases run
# after a restart with fsync on, so that a commit waits for the disk as
# SQLite's synchronous=FULL does.
restart_synced() {
  local dir port _user bindir
  read -r dir port _user < "$pg_info"
  bindir=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
  local as_owner=()
  [ "$(id -u)" -eq 0 ] && as_owner=(runuser -u postgres --)
  "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null &&
    "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses='' -c unix_socket_directories='$dir' -p $port -c fsync=on" start >/dev/null
}

run_postgres() {
  echo "== the same cases on PostgreSQL"
  if ! ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1; then
    echo "PostgreSQL server binaries are not installed (scripts/install-deps.sh installs them): skipped"
    return 0
  fi
  if [ ! -x "$bin/tavrin-bench-pgdata" ]; then
    echo "$bin/tavrin-bench-pgdata is missing: build it with  cmake --build $build --target benchmarks" >&2
    return 1
  fi
  trap stop_cluster EXIT
  "$root/tests/pg-cluster.sh" start "$pg_info" || return 1
  "$bin/tavrin-bench-pgdata" --from "$data" --cluster "$pg_info" --out "$pg_data" || return 1
  restart_synced || return 1
  QT_QPA_PLATFORM=offscreen "$bin/tavrin-bench" --data="$pg_data" "${bench_flags[@]}" \
    --benchmark_out="$build/bench-pg-results.json" --benchmark_out_format=json "$@" || return 1
  echo "== results also in $build/bench-pg-results.json"
  stop_cluster
  trap - EXIT
}

pg_failed=0
if [ "$pg_mode" = "0" ]; then
  echo "== PostgreSQL: skipped (TAVRIN_BENCH_PG=0)"
elif ! run_postgres "$@"; then
  pg_failed=1
  stop_cluster
  trap - EXIT
  echo "== the PostgreSQL cases failed (see above)" >&2
fi
if [ "$pg_mode" = "only" ]; then
  exit $pg_failed
fi

ux_flags=("${bench_flags[@]}")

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
# The list's searches scan every note and line, seconds each there: with their
# check they add about 7 minutes.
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
exit $pg_failed
