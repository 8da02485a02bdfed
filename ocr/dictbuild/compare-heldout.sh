#!/usr/bin/env bash
# The held-out measure of the engine against Tesseract 5: pages of prose
# (dates, amounts, numbers; English words in the Japanese text; one vertical
# page) drawn in faces that neither the dictionary builder trains on nor
# anyone looks at while tuning, at 10 and 12 points, 300 dpi, 1 bit.
# Character accuracy per face and pooled; in Latin the word spaces count
# (each run of white space, line ends included, is one space), in Japanese
# white space is dropped. Not run by CI; the faces and Tesseract are
# installed for the comparison only:
#   apt-get install tesseract-ocr tesseract-ocr-eng tesseract-ocr-jpn tesseract-ocr-jpn-vert \
#     fonts-urw-base35 fonts-comic-neue fonts-horai-umefont fonts-hanazono fonts-motoya-l-maruberi
#   ocr/dictbuild/compare-heldout.sh [--gbk] [BUILD_DIR]   (default: build, the optimised build)
# --gbk reads the Latin pages alone, with the engine started under the GBK
# code page (no MQDF parameters there) and its codes decoded as GBK.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
gbk=()
if [ "${1:-}" = --gbk ]; then
  gbk=(--gbk)
  shift
fi
build="${1:-$root/build}"
# The Latin faces are of designs the builder does not train on: FreeSans and
# FreeSerif, which it does, take their Latin letters from the same foundry's
# sans and roman, so those designs are not held out.
latin_faces=(
  /usr/share/fonts/opentype/urw-base35/URWGothic-Book.otf          # sans (geometric)
  /usr/share/fonts/opentype/urw-base35/URWBookman-Light.otf        # serif
  /usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf       # handwriting-like
)
japanese_faces=(
  /usr/share/fonts/truetype/horai-umefont/ume-tgo4.ttf             # gothic
  /usr/share/fonts/truetype/hanazono/HanaMinA.ttf                  # mincho
  /usr/share/fonts/truetype/motoya-l-maruberi/MTLmr3m.ttf          # rounded
)
for f in "${latin_faces[@]}" "${japanese_faces[@]}"; do
  [ -e "$f" ] || { echo "compare-heldout.sh: face $f is missing (see the packages above)" >&2; exit 1; }
done
if ! command -v tesseract >/dev/null || [ ! -e /usr/share/tesseract-ocr/5/tessdata/jpn_vert.traineddata ]; then
  echo "compare-heldout.sh: Tesseract 5 with its English and Japanese data is needed (see above)" >&2
  exit 1
fi
if [ -d "$build" ]; then
  cmake -S "$root" -B "$build" -DKORVANE_BENCHMARKS=ON >/dev/null
else
  cmake -S "$root" -B "$build" -G Ninja -DKORVANE_BENCHMARKS=ON >/dev/null
fi
cmake --build "$build" --target kvr_ocrcompare -j4 >/dev/null
tool="$build/bench/kvr_ocrcompare"
dic="$build/bin/twain_32/Kvrvondra/OnxipCore/dic"
texts="$root/ocr/dictbuild/bench/heldout"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

run() {  # kind face points text lang psm
  local kind=$1 face=$2 points=$3 text=$4 lang=$5 psm=$6
  local base="$work/$(basename "$face" | tr . _)-$kind-$points"
  local t0 t1 t2
  # Both sides are timed from the page file to the text: the page is drawn
  # first, untimed, and the engine's whole run reads the .pbm as Tesseract does.
  "$tool" "${gbk[@]}" --draw "$dic" "$face" "$kind" "$points" "$text" "$base"
  t0=$(date +%s.%N)
  "$tool" "${gbk[@]}" --read "$dic" "$kind" "$base" >"$base.read"
  t1=$(date +%s.%N)
  OMP_THREAD_LIMIT=1 tesseract "$base.pbm" "$base.tess" -l "$lang" --psm "$psm" --dpi 300 >/dev/null 2>&1
  t2=$(date +%s.%N)
  echo "$kind $(basename "$face") $points $base $t0 $t1 $t2" >>"$work/runs"
}
for f in "${latin_faces[@]}"; do
  for p in 10 12; do run prose-latin "$f" $p "$texts/latin.txt" eng 6; done
done
if [ ${#gbk[@]} -eq 0 ]; then
  for f in "${japanese_faces[@]}"; do
    for p in 10 12; do run prose-japanese "$f" $p "$texts/japanese.txt" jpn 6; done
    run prose-vertical "$f" 12 "$texts/japanese.txt" jpn_vert 5
  done
fi
python3 - "$work/runs" <<'PY'
import sys, collections, unicodedata
def distance(a, b):
    prev = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        cur = [i] + [0] * len(b)
        for j, cb in enumerate(b, 1):
            cur[j] = min(prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (ca != cb))
        prev = cur
    return prev[-1]
def norm(path, latin):
    with open(path, encoding="utf-8", errors="replace") as f:
        t = f.read()
    return " ".join(t.split()) if latin else "".join(t.split())
pooled = collections.defaultdict(lambda: [0, 0, 0])
print("%-34s %9s %9s %8s %8s %6s" % ("page", "ours", "tesseract", "ours s", "tess s", "chars"))
for line in open(sys.argv[1]):
    kind, face, points, base, t0, t1, t2 = line.split()
    latin = kind == "prose-latin"
    truth = norm(base + ".truth.txt", latin)
    ours, tess = norm(base + ".engine.txt", latin), norm(base + ".tess.txt", latin)
    e_ours, e_tess = distance(truth, ours), distance(truth, tess)
    group = "Latin, spaces counted" if latin else ("Japanese, vertical" if kind == "prose-vertical" else "Japanese")
    for key in (group, group + " / " + face):
        pooled[key][0] += e_ours; pooled[key][1] += e_tess; pooled[key][2] += len(truth)
    if not latin:
        # A column's upright letters and digits fill their cells whatever
        # their width, so the vertical pages are scored with widths as one too.
        t, o, s = (unicodedata.normalize("NFKC", x) for x in (truth, ours, tess))
        key = group + ", widths as one"
        pooled[key][0] += distance(t, o); pooled[key][1] += distance(t, s); pooled[key][2] += len(t)
    print("%-34s %8.2f%% %8.2f%% %8.3f %8.3f %6d" % ("%s %s pt %s" % (face, points, kind[6:]),
          100 * (1 - e_ours / len(truth)), 100 * (1 - e_tess / len(truth)),
          float(t1) - float(t0), float(t2) - float(t1), len(truth)))
print()
print("%-44s %9s %9s %7s" % ("pooled", "ours", "tesseract", "chars"))
for key in sorted(pooled):
    e_o, e_t, n = pooled[key]
    print("%-44s %8.2f%% %8.2f%% %7d" % (key, 100 * (1 - e_o / n), 100 * (1 - e_t / n), n))
PY
