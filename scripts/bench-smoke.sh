#!/usr/bin/env bash
# Runs every benchmark of the build once on its smallest size
# (ZQ_BENCH_SMOKE=1), side by side, so that a benchmark that no longer
# measures fails here instead of rotting unseen: each must exit 0 within the
# time limit. Prints a line per benchmark and the total; the output of each
# is kept in <build>/bench-smoke/<name>.log (shown for those that failed).
# Usage: scripts/bench-smoke.sh [jobs]   (default: the number of processors)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${ZQ_BUILD_DIR:-$root/build}"
list="$build/bench/benchmarks.txt"
jobs="${1:-$(nproc)}"
limit="${ZQ_BENCH_SMOKE_TIMEOUT:-600}"
if [ ! -s "$list" ]; then
  echo "no benchmark list at $list (configure and build first)" >&2
  exit 1
fi
logs="$build/bench-smoke"
rm -rf "$logs"
mkdir -p "$logs"

# As the tests run: offscreen, the build's ODBC registration and templates.
export ZQ_BENCH_SMOKE=1 QT_QPA_PLATFORM=offscreen ZQ_SOURCE_DIR="$root" ZQ_BINARY_DIR="$build" \
       ODBCSYSINI="$build/odbc" BENCH_LOGS="$logs" BENCH_LIMIT="$limit"

run_one() {
  local bench="$1" name rc start
  name=$(basename "$bench")
  start=$(date +%s%N)
  if [ ! -x "$bench" ]; then
    echo "missing" > "$BENCH_LOGS/$name.log"
    rc=127
  else
    rc=0
    (cd "$BENCH_LOGS" && timeout --kill-after=10 "$BENCH_LIMIT" "$bench" > "$name.log" 2>&1) || rc=$?
  fi
  local tenths=$(( ($(date +%s%N) - start) / 100000000 ))
  printf '%-34s %-12s %5d.%d s\n' "$name" "$([ "$rc" = 0 ] && echo ok || echo "FAILED($rc)")" \
    $((tenths / 10)) $((tenths % 10))
  echo "$rc" > "$BENCH_LOGS/$name.rc"
}
export -f run_one

started=$(date +%s)
xargs -a "$list" -d '\n' -P "$jobs" -I{} bash -c 'run_one "$1"' _ {}
failed=0
while read -r bench; do
  name=$(basename "$bench")
  if [ "$(cat "$logs/$name.rc" 2>/dev/null || echo 1)" != 0 ]; then
    failed=$((failed + 1))
    echo "---- $name ($logs/$name.log, last lines)"
    tail -n 30 "$logs/$name.log" || true
  fi
done < "$list"
echo "benchmark smoke run: $(wc -l < "$list") benchmarks, $failed failed, $(( $(date +%s) - started )) s with $jobs jobs"
[ "$failed" = 0 ]
