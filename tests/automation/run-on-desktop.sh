#!/usr/bin/env bash
# Runs a program on a desktop of its own: a private X server (Xvfb, which
# picks a free display itself and names it) and a private session bus
# (dbus-run-session), with no desktop named so that Qt takes its generic
# theme; exits with the program's code.
# Usage: run-on-desktop.sh PROGRAM [ARGS...]
set -uo pipefail

dir="$(mktemp -d)"
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb_pid=$!
cleanup() {
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

if ! read -r -t 30 display <"$dir/display" || [[ -z "$display" ]]; then
  echo "Xvfb did not start:"
  cat "$dir/xvfb.log"
  exit 1
fi

export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
unset XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION \
  GNOME_DESKTOP_SESSION_ID WAYLAND_DISPLAY QT_QPA_PLATFORMTHEME
dbus-run-session -- "$@"
