#!/usr/bin/env bash
# Copies the server function libraries (libzqDbFuncs.so, libzqDbFiles.so) from
# the build into Firebird's UDF directory, only when they changed. The copy is
# made beside the old file and renamed over it, so a server that has the old
# library loaded keeps running on it.
# Usage: install-server-libs.sh [directory with the built libraries]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin="${1:-${ZQ_BUILD_DIR:-$root/build}/bin}"
udf_dir="${ZQ_FB_UDF_DIR:-/usr/lib/x86_64-linux-gnu/firebird/3.0/UDF}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ! -d "$udf_dir" ]; then
  echo "install-server-libs: no Firebird UDF directory $udf_dir" >&2
  exit 1
fi
for lib in libzqDbFuncs.so libzqDbFiles.so; do
  src="$bin/$lib"
  if [ ! -f "$src" ]; then
    echo "install-server-libs: $src is not built" >&2
    exit 1
  fi
  dst="$udf_dir/$lib"
  if [ -f "$dst" ] && cmp -s "$src" "$dst"; then
    continue
  fi
  tmp=$($SUDO mktemp "$udf_dir/.$lib.XXXXXX")
  if ! { $SUDO cp "$src" "$tmp" && $SUDO chmod 0644 "$tmp" && $SUDO mv -f "$tmp" "$dst"; }; then
    $SUDO rm -f "$tmp"
    echo "install-server-libs: cannot install $lib" >&2
    exit 1
  fi
  echo "install-server-libs: installed $lib"
done
