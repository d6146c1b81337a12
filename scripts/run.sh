#!/usr/bin/env bash
# Sets up the machine, builds everything and starts zqDesk. On the first run
# it creates an embedded database and a profile for it (asking for the
# profile password; nothing is built in), then starts zqDesk with that
# profile, whose login asks for the password again.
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
user=$(id -un | tr '[:lower:]' '[:upper:]' | tr -c 'A-Z0-9_\n' '_')
if [ ! -f "$profile_file" ]; then
  echo "First run: creating an embedded database and a profile in $data"
  mkdir -p "$data"
  chmod 700 "$data"
  if [ ! -f "$data/desk.fdb" ]; then
    "$build/bin/zqCreateDb" --admin "$user" "$data/desk.fdb"
  fi
  "$build/bin/zqProfileTool" --file "$profile_file" --name "$user" --db "$data/desk.fdb" --user "$user" \
    --config "$data/config" --temp "$data/temp"
  echo "Start zqDesk and log in with the profile password you just chose."
fi
exec "$build/bin/zqDesk" -pfile "$profile_file" "$@"
