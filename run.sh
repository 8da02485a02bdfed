#!/usr/bin/env bash
# The main job: twainapp drives the Korvane TWAIN data source through the data
# source manager in build/bin. Builds build/ first when needed.
#   ./run.sh                 lists the sources, then the Korvane source's identity
#   ./run.sh <command> ...   any twainapp command (./run.sh --help lists them)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
log=build/run-build.log
if [ ! -f build/build.ninja ]; then
  scripts/setup.sh
  mkdir -p build
  cmake -S . -B build -G Ninja >"$log" 2>&1 || { tail -n 30 "$log" >&2; exit 1; }
fi
cmake --build build -j "$(nproc)" >"$log" 2>&1 || { tail -n 30 "$log" >&2; exit 1; }
app=build/bin/twainapp
[ $# -gt 0 ] && exec "$app" "$@"
sources="$("$app" list)"
printf '%s\n' "$sources"
id="$(printf '%s\n' "$sources" | awk -F'\t' '$3 == "Korvane" { print $1; exit }')"
[ -n "$id" ] || { echo "run.sh: no Korvane source in build/bin/twain_32" >&2; exit 1; }
exec "$app" identity "$id"
