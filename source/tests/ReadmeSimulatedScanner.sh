#!/usr/bin/env bash
# The README's simulated-scanner example as a user runs it, on a fresh state
# root without KORVANE_ROOT (so under ~/.local/state/korvane, with HOME a
# fresh folder): its lines that make the control file and raise a jam at the
# third sheet, then a scan that stops there, and its reset line, after which
# the feeder is full again.
#   ReadmeSimulatedScanner.sh README TWAINAPP
set -euo pipefail
readme="$1" twainapp="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
unset KORVANE_ROOT XDG_STATE_HOME
mkdir -p "$HOME"
# The example's lines: the indented lines of the section after its heading.
section="$(awk '/^## The simulated scanner/ {on = 1; next} /^## / {on = 0} on' "$readme")"
root_line="$(grep -m1 '^    root=' <<<"$section")"
mkdir_line="$(grep -m1 '^    mkdir -p' <<<"$section")"
jam_line="$(grep -m1 'Commands=at 3 jam' <<<"$section")"
reset_line="$(grep -m1 'Commands=reset' <<<"$section")"
for line in "$root_line" "$mkdir_line" "$jam_line" "$reset_line"; do
  [ -n "$line" ] || { echo "the README's example lines are missing" >&2; exit 1; }
done
eval "$root_line"
eval "$mkdir_line"
eval "$jam_line"
[ -f "$HOME/.local/state/korvane/simscanner/control.ini" ] || { echo "no control file where the README says" >&2; exit 1; }
status=0
"$twainapp" scan Korvane --out "$work/pages" --quiet >"$work/out" 2>"$work/err" || status=$?
grep -q "the scan stopped at sheet 3" "$work/err" || { cat "$work/out" "$work/err" >&2; echo "no jam at sheet 3" >&2; exit 1; }
[ "$status" = 1 ] || { echo "exit $status after the jam" >&2; exit 1; }
eval "$reset_line"
"$twainapp" scan Korvane --out "$work/again" --quiet --count 3 >"$work/out" 2>"$work/err" ||
  { cat "$work/out" "$work/err" >&2; echo "the scan after the reset failed" >&2; exit 1; }
grep -q "scanned 3 page(s)" "$work/out" || { cat "$work/out" >&2; exit 1; }
