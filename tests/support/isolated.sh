#!/bin/sh
# Runs a test program in an environment of its own: a fresh HOME and XDG folders (so no test
# reads the user's settings, dconf included, or writes the user's caches) and no session or
# accessibility bus inherited from the user's desktop. The folders are removed afterwards.
set -u
root=$(mktemp -d "${TMPDIR:-/tmp}/orbel-test.XXXXXX") || exit 1
mkdir -p "$root/home" "$root/config" "$root/cache" "$root/data" "$root/state" "$root/runtime"
chmod 700 "$root/runtime"
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_CACHE_HOME="$root/cache" \
  XDG_DATA_HOME="$root/data" XDG_STATE_HOME="$root/state" XDG_RUNTIME_DIR="$root/runtime"
# Python test scripts leave no byte code in the source tree.
export PYTHONDONTWRITEBYTECODE=1
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS \
  ORBEL_SCALE ORBEL_BACKEND ORBEL_ACCESSIBILITY ORBEL_ACCESSIBILITY_MODULE
"$@"
status=$?
rm -rf "$root"
exit $status
