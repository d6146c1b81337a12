#!/usr/bin/env bash
# Starts, stops or checks the Firebird 3 server (loopback only) without systemd.
set -uo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
INIT=/etc/init.d/firebird3.0

running() { pidof /usr/sbin/fbguard >/dev/null 2>&1 || pidof fbguard >/dev/null 2>&1; }

wait_port() {
  for _ in $(seq 1 50); do
    if (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; then return 0; fi
    sleep 0.2
  done
  return 1
}

case "${1:-status}" in
  start)
    if ! running; then $SUDO "$INIT" start >/dev/null; fi
    if wait_port; then echo "firebird: running on 127.0.0.1:3050"; else echo "firebird: did not start" >&2; exit 1; fi ;;
  stop)
    if running; then $SUDO "$INIT" stop >/dev/null; fi
    echo "firebird: stopped" ;;
  restart)
    "$0" stop && "$0" start ;;
  status)
    if running; then echo "firebird: running"; else echo "firebird: not running"; exit 3; fi ;;
  *)
    echo "usage: $0 start|stop|restart|status" >&2; exit 2 ;;
esac
