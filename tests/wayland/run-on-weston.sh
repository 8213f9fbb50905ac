#!/usr/bin/env bash
# Runs a program as a Wayland client of a private weston (headless backend,
# its own runtime folder and socket) and exits with the program's code.
# Usage: run-on-weston.sh [--expect REGEX] PROGRAM [ARGS...]
# With --expect the program must also print a line matching REGEX.
set -uo pipefail

expect=
if [[ "${1:-}" == --expect ]]; then
  expect="$2"
  shift 2
fi

runtime="$(mktemp -d)"
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
socket=veltrix-test
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 \
  >"$runtime/weston.log" 2>&1 &
weston_pid=$!
cleanup() {
  kill "$weston_pid" 2>/dev/null
  wait "$weston_pid" 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT

for _ in $(seq 100); do
  [[ -S "$runtime/$socket" ]] && break
  sleep 0.1
done
if [[ ! -S "$runtime/$socket" ]]; then
  echo "weston did not start:"
  cat "$runtime/weston.log"
  exit 1
fi

export WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland
if [[ -z "$expect" ]]; then
  "$@"
  exit
fi
"$@" >"$runtime/out" 2>&1
code=$?
cat "$runtime/out"
if ! grep -Eq "$expect" "$runtime/out"; then
  echo "no line matching: $expect"
  exit 1
fi
exit "$code"
