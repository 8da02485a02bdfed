#!/usr/bin/env bash
# The main job: twainapp drives the Korvane TWAIN data source through the data
# source manager in build/bin. Builds build/ first when needed, showing the
# build's progress. Runs in the caller's folder: paths such as --out are the
# caller's.
#   ./run.sh                 how to scan, then the sources the manager finds
#   ./run.sh caps            every capability of the Korvane source with its value
#   ./run.sh <command> ...   any twainapp command (./run.sh --help lists them)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$root/build"
log="$build/run-build.log"

# Shows the build's progress lines ("[12/830] Building ...") on the error
# stream: one line kept up to date on a terminal, a line every 5% elsewhere.
# Says nothing until the build has a step to do: the check of the source
# folders and a re-run of CMake that changes nothing are no building.
progress() {
  local line n m step last=-1 shown=0 started=0 cols=${COLUMNS:-100}
  [ -t 2 ] && cols=$(tput cols 2>/dev/null || echo "$cols")
  while IFS= read -r line; do
    [[ "$line" =~ ^\[([0-9]+)/([0-9]+)\]\ (.*)$ ]] || continue
    n=${BASH_REMATCH[1]} m=${BASH_REMATCH[2]}
    case "${BASH_REMATCH[3]}" in
      "Re-checking globbed directories..."*|"Re-running CMake..."*) continue ;;
    esac
    if [ "$started" = 0 ]; then
      echo "run.sh: building $build (the whole output in $log)" >&2
      started=1
    fi
    if [ -t 2 ]; then
      printf '\r\033[K%s' "${line:0:$((cols - 1))}" >&2
      shown=1
    else
      step=$((n * 20 / m))
      if [ "$step" != "$last" ]; then
        printf 'run.sh: built %d of %d build steps\n' "$n" "$m" >&2
        last=$step
      fi
    fi
  done
  [ "$shown" = 0 ] || printf '\r\033[K' >&2
}

# Builds what the main job runs (the installation tree in build/bin, not the
# tests and benchmarks); silent when it is up to date.
build_tree() {
  if [ ! -f "$build/build.ninja" ]; then
    "$root/scripts/setup.sh"
    mkdir -p "$build"
    echo "run.sh: configuring $build (the first run builds the driver, which takes several minutes)" >&2
    cmake -S "$root" -B "$build" -G Ninja >"$log" 2>&1 || { tail -n 30 "$log" >&2; exit 1; }
  fi
  if ! cmake --build "$build" --target korvane_product -j "$(nproc)" 2>&1 | tee "$log" | progress; then
    echo "run.sh: the build failed; the end of $log:" >&2
    tail -n 30 "$log" >&2
    exit 1
  fi
}

build_tree
app="$build/bin/twainapp"
korvane_source() {
  "$app" list | awk -F'\t' '$3 == "Korvane" { print $1; exit }'
}
if [ "$#" -eq 1 ] && [ "$1" = caps ]; then
  id="$(korvane_source)"
  [ -n "$id" ] || { echo "run.sh: no Korvane source in $build/bin/twain_32" >&2; exit 1; }
  exec "$app" caps "$id"
fi
[ $# -gt 0 ] && exec "$app" "$@"
# The Korvane source is named "Korvane" (a part of its manufacturer's name).
name=Korvane
[ -n "$(korvane_source)" ] || name="<source>"
cat <<EOF
To scan from the simulated scanner through the Korvane source:
  ./run.sh scan $name --out pages --count 3
  ./run.sh scan $name --out pages --count 2 --pixel gray --xfer memory --duplex on
  ./run.sh scan $name --out pages --count 2 --pixel bw
  ./run.sh scan $name --out pages --pixel rgb --xfer file --format tiff
  ./run.sh scan $name --out pages --ui      (the source's settings window)
Every capability with its value: ./run.sh caps
All commands and scan options:   ./run.sh --help

Sources (Id, product, manufacturer, family, version, protocol):
EOF
"$app" list
