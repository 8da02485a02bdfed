#!/usr/bin/env bash
# The held-out measure of the field extraction on drawn business forms (the
# keyword export, and the first- and second-generation logical trees with
# their data-area verification): 40 seeds of every layout from FIRST (seeds
# the tests do not use: 1001 and up), drawn in faces the dictionary builder
# does not train on, at 10 and 12 points, 300 dpi, through the engine of the
# optimised build. Not run by CI.
#
# Without PAIRS it runs the first held-out set (seeds 1001-1040 in Ume Gothic
# with Nimbus Sans, Hanazono Mincho with C059). The tests draw those faces
# too (the scanned business forms in Nimbus Sans and Ume Gothic, one field
# test in C059 on tuning seeds), so that set is no longer held out; its faces
# are installed for the comparison only:
#   apt-get install fonts-urw-base35 fonts-horai-umefont fonts-hanazono
# The fresh sets of docs/field-accuracy.md, whose faces nothing else draws,
# are the held-out measure: each section names its seeds and the Debian
# packages its faces were unpacked from (with `apt-get download` and
# `dpkg -x`, not installed). Give them as
#   FIRST=1801 PAIRS="JAPANESE_FACE LATIN_FACE;JAPANESE_FACE LATIN_FACE" \
#     ocr/KeyWord/compare/compare-fields.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
build="${1:-$root/build}"
first="${FIRST:-1001}"
if [ -n "${PAIRS:-}" ]; then
  IFS=';' read -ra pairs <<< "$PAIRS"
else
  pairs=(
    "/usr/share/fonts/truetype/horai-umefont/ume-tgo4.ttf /usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"
    "/usr/share/fonts/truetype/hanazono/HanaMinA.ttf /usr/share/fonts/opentype/urw-base35/C059-Roman.otf"
  )
fi
for pair in "${pairs[@]}"; do
  for f in $pair; do
    [ -e "$f" ] || { echo "compare-fields.sh: face $f is missing (see the packages above)" >&2; exit 1; }
  done
done
if [ -d "$build" ]; then
  cmake -S "$root" -B "$build" -DKORVANE_BENCHMARKS=ON >/dev/null
else
  cmake -S "$root" -B "$build" -G Ninja -DKORVANE_BENCHMARKS=ON >/dev/null
fi
cmake --build "$build" --target kvr_fieldcompare -j4 >/dev/null
dic="$build/bin/twain_32/Kvrvondra/OnxipCore/dic"
for pair in "${pairs[@]}"; do
  set -- $pair
  for points in 10 12; do
    for mode in keyword tree1 tree2; do
      echo "== $(basename "$1") and $(basename "$2"), $points points, $mode"
      "$build/bench/kvr_fieldcompare" "$dic" "$1" "$2" "$points" "$first" 40 "$mode"
    done
  done
done
