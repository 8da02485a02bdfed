#!/usr/bin/env bash
# Runs a window test program on a virtual X display (xvfb-run and its
# arguments, then the program) and starts it once more, on a new display
# server, where the server could not be reached before any test passed: under
# load a display server now and then is not ready, and Qt ends the program
# when its first window test makes the application, with no test of ours
# checked. Up to three starts; any other failure fails the run as it is.
#   XvfbRetry.sh xvfb-run [options] <program> [arguments...]
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/xvfbretry.XXXXXX") || exit 125
trap 'rm -rf "$dir"' EXIT
rc=1
for attempt in 1 2 3; do
  "$@" >"$dir/out" 2>&1
  rc=$?
  cat "$dir/out"
  if [ "$rc" -eq 0 ] || grep -q '^\[       OK \]' "$dir/out" || ! grep -q 'could not connect to display' "$dir/out"; then
    exit "$rc"
  fi
  echo "XvfbRetry: the display server was not reached (start $attempt of 3)" >&2
  sleep 1
done
exit "$rc"
