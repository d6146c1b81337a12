#!/usr/bin/env bash
# Sets up the machine, builds everything and starts zqDesk. On the first run
# scripts/first-run.sh creates an embedded database and a profile for it
# (asking for the profile password; nothing is built in), then zqDesk starts
# with that profile, whose login asks for the password again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${ZQ_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
"$root/scripts/install-server-libs.sh" "$build/bin"
if [ ! -x "$build/bin/zqDesk" ]; then
  echo "The program zqDesk is not built yet: the libraries and tools it will use are in $build/bin."
  exit 0
fi

data="${ZQ_DATA_DIR:-$HOME/.local/share/zqdesk}"
profile_file="$data/zqProfile.ini"
if [ ! -f "$profile_file" ]; then
  "$root/scripts/first-run.sh" "$data" "$build/bin"
fi
exec "$build/bin/zqDesk" -pfile "$profile_file" "$@"
