#!/bin/sh
# Runs a command on a private session bus whose keyring daemon has an unlocked login keyring,
# with its own home, so the user's real keyring is never touched.
set -e
root=$(mktemp -d "${TMPDIR:-/tmp}/web-keyring-XXXXXX")
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/home" "$root/data" "$root/runtime"
chmod 700 "$root/runtime"
export HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_RUNTIME_DIR="$root/runtime"
export WEB_ACCOUNT_KEYRING=1
exec dbus-run-session -- sh -c '
    printf "test-keyring" | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
    exec "$@"' keyring "$@"
