#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang, libFuzzer and the address and
# undefined-behaviour sanitizers in a build folder of their own, and runs each
# for a few seconds from its seed corpus. A finding stops that target; the
# input that caused it is kept in <build>/artifacts/, the other targets still
# run, and the script exits non-zero at the end.
#
#   scripts/fuzz.sh                 # every target, ZQ_FUZZ_SECONDS (8) each
#   ZQ_FUZZ_SECONDS=300 scripts/fuzz.sh stored_text
#
# Without clang it says so and does nothing (exit 0).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${ZQ_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${ZQ_FUZZ_SECONDS:-8}"
jobs="${ZQ_FUZZ_JOBS:-$(nproc)}"

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ is not installed; the fuzz run is skipped"
  exit 0
fi

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths relative to the checkout, so another clone of the tree reuses the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# Only what the targets need: the libraries they link and fuzz/ itself.
subdirs="platform/crunch;platform/qtlayer;core;platform/xmldom;platform/docx;platform/mailclient"
if [ ! -f "$build/build.ninja" ]; then
  # -O1: the usual level for fuzzing, and the quickest build with the sanitizers.
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DZQ_FUZZ=ON -DZQ_BUILD_TESTS=OFF -DZQ_BUILD_BENCH=OFF \
    -DZQ_SUBDIRS="$subdirs" >/dev/null
elif ! grep -qx "ZQ_SUBDIRS:STRING=$subdirs" "$build/CMakeCache.txt"; then
  # A folder made before a target needed more libraries.
  cmake -S "$root" -B "$build" -DZQ_SUBDIRS="$subdirs" >/dev/null
fi
cmake --build "$build" -j "$jobs"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(stored_text profile_text connection_string odbc_convert crunch server_text
           expression docx_fill mime_message drag_blocks)
fi

mkdir -p "$build/artifacts"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
failed=()
for t in "${targets[@]}"; do
  seeds="$root/fuzz/corpus/$t"
  # New inputs go to a scratch corpus; the seeds in the repository stay as they are.
  work=$(mktemp -d "${TMPDIR:-/tmp}/zqfuzz-$t-XXXXXX")
  echo "fuzz: $t for ${seconds}s"
  if "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
      -artifact_prefix="$build/artifacts/$t-" -print_final_stats=1 "$work" "$seeds" \
      >"$build/artifacts/$t.log" 2>&1; then
    grep -E '^Done ' "$build/artifacts/$t.log" || true
  else
    tail -n 60 "$build/artifacts/$t.log"
    echo "fuzz: $t found a fault; the input is in $build/artifacts/"
    failed+=("$t")
  fi
  rm -rf "$work"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]}"
  exit 1
fi
echo "fuzz: no findings"
