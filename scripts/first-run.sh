#!/usr/bin/env bash
# The first run of a new installation: an embedded database and a profile
# for it in DATA_DIR, made with the program's own tools from BIN_DIR. The
# profile password is asked for on the terminal (twice), or read from the
# file given with --password-file (mode 600), as an unattended install does;
# it is never taken from the command line. Nothing else is written: the
# program makes its settings itself when it first runs.
set -euo pipefail

usage() {
  echo "usage: first-run.sh DATA_DIR BIN_DIR [--password-file FILE]" >&2
  exit 2
}

[ $# -ge 2 ] || usage
data=$1
bin=$2
shift 2
tool_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --password-file)
      [ $# -ge 2 ] || usage
      tool_args+=(--password-file "$2")
      shift 2
      ;;
    *) usage ;;
  esac
done

profile_file="$data/zqProfile.ini"
if [ -f "$profile_file" ]; then
  echo "first-run.sh: $profile_file exists already; nothing was changed" >&2
  exit 1
fi
user=$(id -un | tr '[:lower:]' '[:upper:]' | tr -c 'A-Z0-9_\n' '_')
echo "First run: creating an embedded database and a profile in $data"
mkdir -p "$data"
chmod 700 "$data"
if [ ! -f "$data/desk.fdb" ]; then
  "$bin/zqCreateDb" --admin "$user" "$data/desk.fdb"
fi
# A desk.fdb of an earlier run that is no whole database (a creation cut
# short) gets no profile: the tool says what it is (exit code 3).
status=0
"$bin/zqProfileTool" --file "$profile_file" --name "$user" --db "$data/desk.fdb" --user "$user" \
  --config "$data/config" --temp "$data/temp" "${tool_args[@]}" || status=$?
if [ "$status" -eq 3 ]; then
  echo "first-run.sh: remove $data/desk.fdb and run scripts/run.sh again" >&2
  exit 1
fi
[ "$status" -eq 0 ] || exit "$status"
echo "Start zqDesk and log in with the profile password you just chose."
