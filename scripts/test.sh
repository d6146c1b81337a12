#!/usr/bin/env bash
# Sets up the machine, starts the Firebird server, builds everything and runs
# every test. Exits non-zero when any test fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${ZQ_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"

started=0
if ! "$root/scripts/fbserver.sh" status >/dev/null 2>&1; then
  "$root/scripts/fbserver.sh" start
  started=1
fi
stop_server() { if [ "$started" = 1 ]; then "$root/scripts/fbserver.sh" stop || true; fi; }
trap stop_server EXIT

# CI always has the server, LibreOffice and a display with a window manager
# (Xvfb and openbox): tests that need them must not skip there.
if [ "${CI:-}" = "true" ]; then export ZQ_REQUIRE_SERVER=1 ZQ_REQUIRE_LIBREOFFICE=1 ZQ_REQUIRE_DISPLAY=1; fi

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths relative to the checkout, so another clone of the tree reuses the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
"$root/scripts/build.sh"
"$root/scripts/install-server-libs.sh" "$build/bin"

cd "$build"
ctest --output-on-failure --no-tests=error -j "$(nproc)" "$@"

# Every benchmark once on its smallest size, so none stops measuring unseen.
"$root/scripts/bench-smoke.sh"

# The fuzz targets, some seconds each (skipped where clang is missing).
"$root/scripts/fuzz.sh"
