#!/usr/bin/env bash
# Compares the engine's recognition with Tesseract 5 on pages drawn in the
# faces the dictionary builder holds out (DejaVu Serif, VL Gothic) at 10 and
# 12 points, 300 dpi: character accuracy and seconds per page, side by side.
# Not run by CI; Tesseract (installed for the comparison only) must be there.
#   ocr/dictbuild/compare.sh [BUILD_DIR]   (default: build, the optimised build)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build}"
if ! command -v tesseract >/dev/null || [ ! -e /usr/share/tesseract-ocr/5/tessdata/jpn.traineddata ]; then
  echo "compare.sh: Tesseract 5 with its Japanese data is needed for the comparison" >&2
  echo "  (apt-get install tesseract-ocr tesseract-ocr-eng tesseract-ocr-jpn)" >&2
  exit 1
fi
# The engine's half of the comparison is a benchmark target.
if [ -d "$build" ]; then
  cmake -S "$root" -B "$build" -DKORVANE_BENCHMARKS=ON >/dev/null
else
  cmake -S "$root" -B "$build" -G Ninja -DKORVANE_BENCHMARKS=ON >/dev/null
fi
cmake --build "$build" --target kvr_ocrcompare -j4 >/dev/null
tool="$build/bench/kvr_ocrcompare"
dic="$build/bin/twain_32/Kvrvondra/OnxipCore/dic"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

serif=/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf
gothic=/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf
# Seconds: ours = the whole run of the engine's program on the page file
# (loading the dictionaries, reading; the page is drawn before, untimed);
# read = the reading alone; tess = the whole run of tesseract on the page
# file, on one thread.
printf '%-26s %9s %9s %8s %8s %8s %6s\n' page ours tesseract "ours s" "read s" "tess s" chars
for spec in "latin $serif 10 eng" "latin $serif 12 eng" "japanese $gothic 10 jpn" "japanese $gothic 12 jpn"; do
  read -r kind face points lang <<<"$spec"
  for seed in 1 2; do
    base="$work/$kind-$points-$seed"
    "$tool" --draw "$dic" "$face" "$kind" "$points" "$seed" "$base"
    t0=$(date +%s.%N)
    "$tool" --read "$dic" "$kind" "$base" >"$base.classify"
    t1=$(date +%s.%N)
    OMP_THREAD_LIMIT=1 tesseract "$base.pbm" "$base.tess" -l "$lang" --psm 6 --dpi 300 >/dev/null 2>&1
    t2=$(date +%s.%N)
    python3 - "$base" "$t0" "$t1" "$t2" "$(basename "$face" .ttf) $points pt #$seed" <<'PY'
import sys
base, t0, t1, t2, name = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
def text(path):
    with open(path, encoding="utf-8") as f:
        return "".join(f.read().split())
def distance(a, b):
    prev = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        cur = [i] + [0] * len(b)
        for j, cb in enumerate(b, 1):
            cur[j] = min(prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (ca != cb))
        prev = cur
    return prev[-1]
truth = text(base + ".truth.txt")
ours = text(base + ".engine.txt")
tess = text(base + ".tess.txt")
read = float(open(base + ".classify").read())
acc = lambda s: 100.0 * (1 - distance(truth, s) / len(truth))
print("%-26s %8.2f%% %8.2f%% %8.3f %8.3f %8.3f %6d" % (name, acc(ours), acc(tess), t1 - t0, read, t2 - t1, len(truth)))
PY
  done
done
