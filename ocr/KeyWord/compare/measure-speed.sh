#!/usr/bin/env bash
# Pages a second of a form's structure on two cores: each page recognised
# once, then the tree of each generation and its data-area verification
# (kvr_fieldcompare's mode "both"), two processes sharing the two cores
# given, each on half of the seeds 101-140 of every layout, at 11 points,
# 300 dpi, in two pairs of tuning faces (VL Gothic with DejaVu Sans, IPA
# Mincho with DejaVu Serif). The figure is the pages of both processes over
# the seconds the slower of them spent on its pages.
#   ocr/KeyWord/compare/measure-speed.sh [BUILD_DIR] [CORES]   (defaults: build, 2,3)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
build="${1:-$root/build}"
cores="${2:-2,3}"
pairs=(
  "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"
)
cmake --build "$build" --target kvr_fieldcompare -j4 >/dev/null
dic="$build/bin/twain_32/Kvrvondra/OnxipCore/dic"
out="$(mktemp -d /tmp/measure-speed-XXXXXX)"
trap 'rm -rf "$out"' EXIT
for pair in "${pairs[@]}"; do
  set -- $pair
  for f in "$1" "$2"; do
    [ -e "$f" ] || { echo "measure-speed.sh: face $f is missing" >&2; exit 1; }
  done
  start=$(date +%s.%N)
  taskset -c "$cores" "$build/bench/kvr_fieldcompare" "$dic" "$1" "$2" 11 101 20 both >"$out/a" &
  a=$!
  taskset -c "$cores" "$build/bench/kvr_fieldcompare" "$dic" "$1" "$2" 11 121 20 both >"$out/b" &
  b=$!
  wait "$a" "$b"
  wall=$(echo "$(date +%s.%N) - $start" | bc)
  echo "== $(basename "$1") and $(basename "$2"), seeds 101-140, cores $cores"
  cat "$out/a" "$out/b"
  awk -v wall="$wall" '/^pages /{p += $2; s = ($3 > s ? $3 : s)}
    END {printf "both processes: %d pages in %.1f s, %.2f pages a second (%.1f s, %.2f a second with the drawing)\n",
         p, s, p / s, wall, p / wall}' "$out/a" "$out/b"
done
