#!/usr/bin/env bash
# Runs a test program on a display of its own: a virtual X server of a
# desktop's size (Xvfb, 1600 x 1000) with the openbox window manager, the
# program on Qt's xcb platform. What only a window manager decides (which
# window stays above which, what goes with the main window) is then there to
# check. Usage: on-display.sh <test program> [arguments...]
#
# The program reads the window manager's view with xprop and clicks as a
# user does with xdotool. Exits 77 (CTest's "skipped") when xvfb-run,
# openbox, xprop or xdotool is missing, except when ZQ_REQUIRE_DISPLAY is set
# (CI sets it: scripts/setup.sh installs xvfb, openbox, x11-utils and
# xdotool), where that fails.
set -euo pipefail

if [ "${1:-}" != "--inside" ]; then
  missing=()
  for tool in xvfb-run openbox xprop xdotool; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "on-display: not installed: ${missing[*]} (scripts/setup.sh installs xvfb, openbox, x11-utils and xdotool)"
    if [ -n "${ZQ_REQUIRE_DISPLAY:-}" ]; then exit 1; fi
    exit 77
  fi
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" --inside "$@"
fi
shift

openbox >/dev/null 2>&1 &
wm=$!
stop_wm() { kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; }
trap stop_wm EXIT

# The window manager announces itself on the root window once it runs.
for _ in $(seq 1 100); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then break; fi
  if ! kill -0 "$wm" 2>/dev/null; then echo "on-display: openbox did not start"; exit 1; fi
  sleep 0.1
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
  echo "on-display: openbox did not take the display within 10 s"
  exit 1
fi

QT_QPA_PLATFORM=xcb "$@"
