#!/usr/bin/env bash
# Compares the orientation decision with Tesseract's orientation detection
# (tesseract --psm 0) on the same pages: pages drawn in the faces held out of
# the models' training (DejaVu Serif, VL Gothic), Latin and Japanese, one and
# two columns, 200 and 300 dpi, clean, blurred, noisy and through JPEG, each
# turned by 0, 90, 180 and 270 degrees. Prints the share of pages each reads
# right and the seconds per page.
# Not run by CI; Tesseract (tesseract-ocr with tesseract-ocr-osd) is used for
# the comparison only and must already be installed: this script installs
# nothing.
#   plugins/OnxipDetectOrientation/bench/compare.sh [BUILD_DIR]   (default: build, the optimised build)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
build="${1:-$root/build}"
if ! command -v tesseract >/dev/null; then
  echo "compare.sh: tesseract is missing (Debian tesseract-ocr with tesseract-ocr-osd); nothing compared" >&2
  exit 1
fi
if ! tesseract --list-langs 2>/dev/null | grep -qx osd; then
  echo "compare.sh: Tesseract's orientation data is missing (Debian tesseract-ocr-osd); nothing compared" >&2
  exit 1
fi
if [ -d "$build" ]; then
  cmake -S "$root" -B "$build" -DKORVANE_BENCHMARKS=ON >/dev/null
else
  cmake -S "$root" -B "$build" -G Ninja -DKORVANE_BENCHMARKS=ON >/dev/null
fi
cmake --build "$build" --target kvr_orientcompare -j4 >/dev/null
dic="$build/bin/twain_32/Kvrvondra/OnxipCore/dic"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$build/bench/kvr_orientcompare" "$dic" /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf \
  /usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf "$work" >"$work/ours.txt"
# Tesseract on one thread, the whole run per page timed.
while read -r file truth ours seconds; do
  t0=$(date +%s.%N)
  rotate=$(OMP_THREAD_LIMIT=1 tesseract "$file" - --psm 0 2>/dev/null | awk '/^Rotate:/ {print $2}')
  t1=$(date +%s.%N)
  echo "$file $truth $ours $seconds ${rotate:--1} $(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')"
done <"$work/ours.txt" >"$work/both.txt"

python3 - "$work/both.txt" <<'PY'
import collections, os, sys
rows = [l.split() for l in open(sys.argv[1])]
groups = collections.OrderedDict()
for file, truth, ours, s_ours, tess, s_tess in rows:
    name = os.path.basename(file)[:-4]
    script, cols, dpi, degrade, _ = name.split("-")
    for key in ("all", script, f"{script} {cols}", f"{dpi} dpi", degrade):
        g = groups.setdefault(key, [0, 0, 0, 0.0, 0.0])
        g[0] += 1
        g[1] += ours == truth
        # Tesseract's "Rotate" is the clockwise turn that makes the page upright.
        g[2] += tess == truth
        g[3] += float(s_ours)
        g[4] += float(s_tess)
print(f"{'pages':<16} {'n':>4} {'ours right':>11} {'tesseract right':>16} {'ours s/page':>12} {'tess s/page':>12} {'speed-up':>9}")
for key, (n, a, b, sa, sb) in groups.items():
    print(f"{key:<16} {n:>4} {100.0 * a / n:>10.1f}% {100.0 * b / n:>15.1f}% {sa / n:>12.3f} {sb / n:>12.3f} {sb / sa:>8.1f}x")
wrong = [(os.path.basename(r[0]), r[1], r[2], r[4]) for r in rows if r[2] != r[1]]
for w in wrong:
    print("ours wrong:", *w)
PY
