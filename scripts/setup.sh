#!/usr/bin/env bash
# Installs everything the project needs on Debian 12 and prepares Firebird 3.
# Idempotent and non-interactive: a second run on a ready machine changes nothing.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

PACKAGES=(
  g++ cmake ninja-build ccache pkg-config git
  clang libclang-rt-14-dev lld
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev
  unixodbc unixodbc-dev python3-pyodbc
  firebird3.0-server firebird3.0-utils firebird-dev libib-util
  zlib1g-dev libssl-dev libjpeg62-turbo-dev libzip-dev libdeflate-dev libpugixml-dev libgmime-3.0-dev
  fonts-liberation2 xvfb xauth xdg-utils openbox x11-utils xdotool
  iso-codes tzdata libreoffice-writer-nogui poppler-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# --- Firebird 3 -----------------------------------------------------------
FB_CONF=/etc/firebird/3.0/firebird.conf
FB_PWFILE=/etc/firebird/3.0/SYSDBA.password

set_fb_conf() { # key value: one active line per key
  local key=$1 value=$2
  if ! grep -Eq "^[[:space:]]*${key}[[:space:]]*=[[:space:]]*${value}[[:space:]]*$" "$FB_CONF"; then
    $SUDO sed -i -E "/^[[:space:]]*${key}[[:space:]]*=/d" "$FB_CONF"
    echo "${key} = ${value}" | $SUDO tee -a "$FB_CONF" >/dev/null
    FB_CONF_CHANGED=1
  fi
}
FB_CONF_CHANGED=0
set_fb_conf UdfAccess "Restrict UDF"   # the server function libraries of the project
set_fb_conf RemoteBindAddress "localhost"  # the server listens on loopback only

# The administrator login for the server. Debian generates a random SYSDBA
# password at install; if that file is missing or empty, make a new one. The
# password never appears on a command line or in output.
if ! $SUDO grep -Eq '^ISC_PASSWORD=.+' "$FB_PWFILE" 2>/dev/null; then
  echo "setup: creating the Firebird administrator password"
  pw=$(head -c 18 /dev/urandom | base64 | tr -d '/+=' | head -c 20)
  "$(dirname "$0")/fbserver.sh" stop >/dev/null 2>&1 || true
  printf "CREATE OR ALTER USER SYSDBA PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\n" "$pw" \
    | $SUDO isql-fb -q -user SYSDBA /var/lib/firebird/3.0/system/security3.fdb >/dev/null
  printf 'ISC_USER=sysdba\nISC_PASSWORD=%s\n' "$pw" | $SUDO tee "$FB_PWFILE" >/dev/null
  $SUDO chmod 600 "$FB_PWFILE"
  FB_CONF_CHANGED=1
fi

# A copy for the user who runs the tests, readable by that user only.
cfg_dir="${XDG_CONFIG_HOME:-$HOME/.config}/zqdesk"
mkdir -p "$cfg_dir"
( umask 077; $SUDO sed -n -E 's/^ISC_PASSWORD="?([^"]*)"?$/\1/p' "$FB_PWFILE" > "$cfg_dir/fbadmin.tmp" )
mv "$cfg_dir/fbadmin.tmp" "$cfg_dir/fbadmin"
chmod 600 "$cfg_dir/fbadmin"

# Databases that tests put on the server live here, writable by the server.
$SUDO mkdir -p /var/tmp/zqdesk-fb
$SUDO chmod 1777 /var/tmp/zqdesk-fb

if [ "$FB_CONF_CHANGED" = 1 ] && "$(dirname "$0")/fbserver.sh" status >/dev/null 2>&1; then
  "$(dirname "$0")/fbserver.sh" restart
fi
echo "setup: ready"
