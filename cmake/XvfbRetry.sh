#!/usr/bin/env bash
# Runs a window test program on a virtual X display (xvfb-run and its
# arguments, then the program) and starts it once more, on a new display
# server, where the server could not be reached before any test passed: under
# load a display server now and then is not ready, and Qt ends the program
# when its first window test makes the application, with no test of ours
# checked. Up to five starts, each after a longer wait (a loaded machine
# may take seconds to start a server); any other failure fails the run as it is.
# Each start looks for its display from a number one higher than the last
# (the value after -n): a server that is being stopped removes its socket
# when it ends, and took the socket of a new server on its own number with it.
#   XvfbRetry.sh xvfb-run [options] <program> [arguments...]
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/xvfbretry.XXXXXX") || exit 125
trap 'rm -rf "$dir"' EXIT
args=("$@")
number_at=-1
for ((i = 1; i + 1 < ${#args[@]}; i++)); do
  if [ "${args[$i]}" = -n ]; then
    number_at=$((i + 1))
    break
  fi
done
rc=1
for attempt in 1 2 3 4 5; do
  "${args[@]}" >"$dir/out" 2>&1
  rc=$?
  cat "$dir/out"
  if [ "$rc" -eq 0 ] || grep -q '^\[       OK \]' "$dir/out" || ! grep -q 'could not connect to display' "$dir/out"; then
    exit "$rc"
  fi
  echo "XvfbRetry: the display server was not reached (start $attempt of 5)" >&2
  if [ "$number_at" -ge 0 ]; then
    args[$number_at]=$((args[number_at] + 1))
  fi
  sleep $((2 * attempt))
done
exit "$rc"
