#!/usr/bin/env bash
# The main job: twainapp drives the Korvane TWAIN data source through the data
# source manager in build/bin. Builds build/ first when needed.
#   ./run.sh                 how to scan, then the sources the manager finds
#   ./run.sh caps            every capability of the Korvane source with its value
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
korvane_source() {
  "$app" list | awk -F'\t' '$3 == "Korvane" { print $1; exit }'
}
if [ "$#" -eq 1 ] && [ "$1" = caps ]; then
  id="$(korvane_source)"
  [ -n "$id" ] || { echo "run.sh: no Korvane source in build/bin/twain_32" >&2; exit 1; }
  exec "$app" caps "$id"
fi
[ $# -gt 0 ] && exec "$app" "$@"
id="$(korvane_source)"
cat <<EOF
To scan from the simulated scanner through the Korvane source (the settings below turn off the
image processing that is not built yet; the README's limits list it):
  plain="--paper a4 --dpi 200 --set ICAP_AUTOMATICBORDERDETECTION=0 --set ICAP_AUTOBRIGHT=0"
  ./run.sh scan ${id:-<source>} --out pages --count 3 --pixel rgb \$plain
  ./run.sh scan ${id:-<source>} --out pages --count 2 --pixel gray --xfer memory --duplex on \$plain
  ./run.sh scan ${id:-<source>} --out pages --count 2 --pixel bw --set ICAP_BITDEPTHREDUCTION=0 \$plain
  ./run.sh scan ${id:-<source>} --out pages --pixel rgb --xfer file --format tiff \$plain
Every capability with its value: ./run.sh caps
All commands and scan options:   ./run.sh --help

Sources (Id, product, manufacturer, family, version, protocol):
EOF
"$app" list
