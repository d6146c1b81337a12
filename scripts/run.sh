#!/usr/bin/env bash
# Sets up the machine, builds everything and starts zqDesk.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${ZQ_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
"$root/scripts/install-server-libs.sh" "$build/bin"
if [ -x "$build/bin/zqDesk" ]; then
  exec "$build/bin/zqDesk" "$@"
fi
echo "The program zqDesk is not built yet: the libraries and tools it will use are in $build/bin."
