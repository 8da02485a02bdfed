#!/usr/bin/env bash
# Worn barcodes through the whole scan against zbar: the worn-code sheets
# (kvr_worn_code_pages: eight A4 sheets, one code each, turned, blurred,
# grainy and through JPEG at 40) drawn at 200 and 300 dpi, fed through the
# simulated scanner's picture folder and scanned by twainapp with barcode
# detection on, in grey, colour and black and white at 200, 240, 300 and
# 400 dpi. Counts the codes the source read right, and the codes zbarimg
# reads right on the very pages the source delivered (and on the sheets as
# drawn).
# Not run by CI; zbar (Debian zbar-tools) serves the comparison only and
# must already be installed: this script installs nothing.
#   recognition/barreader/bench/compare.sh [BUILD_DIR]   (default: build, the optimised build)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
build="${1:-$root/build}"
if ! command -v zbarimg >/dev/null; then
  echo "compare.sh: zbarimg is missing (Debian zbar-tools); nothing compared" >&2
  exit 1
fi
cmake --build "$build" --target kvr_worn_code_pages korvane_product -j4 >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Whether a code's text is the sheet's: NW7 is reported without its start
# and stop characters, EAN-13 by zbar with UPC-A's leading 0.
matches() {
  local got="$1" want="$2"
  [ -n "$got" ] && { [ "$got" = "$want" ] || [ "$got" = "${want:1:${#want}-2}" ] || [ "0$want" = "$got" ]; }
}

zbar_text() { zbarimg -q --nodbus --raw "$1" 2>/dev/null | head -n 1 || true; }

printf '%-8s %-6s %4s %10s %10s\n' sheets pixel dpi "ours" "zbar"
for drawn in 200 300; do
  sheets="$work/sheets$drawn"
  mkdir -p "$sheets"
  "$build/bench/kvr_worn_code_pages" "$sheets" "$drawn" >"$work/truth$drawn.txt"
  n=0
  while IFS=$'\t' read -r file kind text turn; do
    matches "$(zbar_text "$sheets/$file")" "$text" && n=$((n + 1))
  done <"$work/truth$drawn.txt"
  printf '%-8s %-6s %4s %10s %7d/8\n' "$drawn dpi" drawn - - "$n"
  for pixel in gray rgb bw; do
    for dpi in 200 240 300 400; do
      export KORVANE_ROOT="$work/root"
      rm -rf "$KORVANE_ROOT" "$work/out"
      mkdir -p "$KORVANE_ROOT/simscanner"
      printf '[Device0]\nCommands=pages folder %s\n' "$sheets" >"$KORVANE_ROOT/simscanner/control.ini"
      "$build/bin/twainapp" scan Korvane --out "$work/out" --quiet --pixel "$pixel" --dpi "$dpi" --paper a4 \
        --set ICAP_BARCODEDETECTIONENABLED=TRUE >"$work/log" 2>&1 || true
      ours=0 theirs=0 page=0
      while IFS=$'\t' read -r file kind text turn; do
        page=$((page + 1))
        line="$(grep "^page $page: " "$work/log" || true)"
        got="$(sed -n 's/.*  barcode: \(.*\) (TWBT_[A-Z0-9]*)$/\1/p' <<<"$line")"
        matches "$got" "$text" && ours=$((ours + 1))
        delivered="$(printf '%s/page_%04d.bmp' "$work/out" "$page")"
        [ -f "$delivered" ] && matches "$(zbar_text "$delivered")" "$text" && theirs=$((theirs + 1))
      done <"$work/truth$drawn.txt"
      printf '%-8s %-6s %4d %8d/8 %7d/8\n' "$drawn dpi" "$pixel" "$dpi" "$ours" "$theirs"
    done
  done
done
