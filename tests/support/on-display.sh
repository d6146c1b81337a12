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

wm=""
stop_wm() { if [ -n "$wm" ]; then kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; fi; }
trap stop_wm EXIT

# The window manager announces itself on the root window once it runs. One
# that ends before it does (seen now and then on a loaded machine, while
# other displays start beside this one) is started again, three times at most.
log=$(mktemp)
for attempt in 1 2 3; do
  openbox >"$log" 2>&1 &
  wm=$!
  for _ in $(seq 1 100); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then break 2; fi
    if ! kill -0 "$wm" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if kill -0 "$wm" 2>/dev/null; then break; fi
  echo "on-display: openbox ended before it took the display (try $attempt): $(tr '\n' ' ' <"$log")"
  wm=""
done
rm -f "$log"
if [ -z "$wm" ]; then echo "on-display: openbox did not start"; exit 1; fi
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
  echo "on-display: openbox did not take the display within 10 s"
  exit 1
fi

QT_QPA_PLATFORM=xcb "$@"
