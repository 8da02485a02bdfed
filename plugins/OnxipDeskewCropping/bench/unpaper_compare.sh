#!/bin/sh
# Compares the deskew-and-crop unit with unpaper (a Debian package, installed
# by hand for the comparison only) on the benchmark's A4 pages: the seconds
# unpaper takes per page with its defaults (its deskew needs its mask scan
# and filters: without them it leaves the page skewed), and the skew left in
# each result, measured on the top edge of the first line of text near both
# of its ends. The unit's own pages per second come from
# OnxipDeskewCropping_bench.
#
#   plugins/OnxipDeskewCropping/bench/unpaper_compare.sh build-rel
set -eu
build=${1:-build-rel}
bench="$build/bench/OnxipDeskewCropping_bench"
command -v unpaper >/dev/null || { echo "unpaper is not installed" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$bench" --write-pages "$dir"

# Skew left in an image (degrees) whose document's top-left corner lies at
# (x, y): the text lines are 2 mm high every 8 mm from 35 mm, in words of
# 11 mm every 14 mm from 15 mm, on an A4 document at 300 dpi.
measure() {
    python3 - "$1" "$2" "$3" <<'EOF'
import math, sys
path, ox, oy = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
data = open(path, 'rb').read()
fields, pos = [], 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace(): pos += 1
    start = pos
    while not data[pos:pos + 1].isspace(): pos += 1
    fields.append(data[start:pos])
pos += 1
width, height = int(fields[1]), int(fields[2])
channels = 1 if fields[0] == b'P5' else 3
pixels = data[pos:]
mm = 300 / 25.4
def first(x, y): return pixels[(int(y) * width + int(x)) * channels]
def top_edge(x):
    level = (24 + 236) / 2
    for y in range(int(oy + 25 * mm), int(oy + 45 * mm)):
        a, b = first(x, y), first(x, y + 1)
        if a > level >= b: return y + (a - level) / (a - b)
    return float('nan')
last_word = 15 * mm + math.floor((2480 - 41 * mm) / (14 * mm)) * 14 * mm
x0, x1 = ox + 20 * mm, ox + last_word + 5 * mm
print('%.3f' % math.degrees(math.atan2(top_edge(x1) - top_edge(x0), x1 - x0)))
EOF
}

printf '%-6s %10s %16s %13s\n' page "unit skew" "unpaper seconds" "unpaper skew"
for page in 8_0 8_5 24_0 24_5; do
    unit=$(measure "$dir/cropped_$page.pnm" 0 0)
    start=$(date +%s.%N)
    unpaper --overwrite "$dir/a4_$page.pnm" "$dir/up_$page.pnm" >/dev/null 2>&1
    end=$(date +%s.%N)
    # unpaper turns the sheet about its centre, where the document's centre
    # lies: its corner stays 2 cm in.
    printf '%-6s %10s %16.2f %13s\n' "$page" "$unit" "$(echo "$end - $start" | bc)" \
        "$(measure "$dir/up_$page.pnm" 236 236)"
done
