#!/bin/sh
# The table library against a ruled-line baseline on OpenCV, on the form
# pages of tableform_tool: cell recall and precision by kind (a cell counts
# when its sides lie within 2 pixels of a drawn cell's and its rows, columns
# and spans are the drawn cell's, the rows and columns up to one offset a
# found table) and seconds per page of the table step. The ninth column of
# both sides' lines counts the cells matched by their sides alone.
# Not run by the tests. Needs Debian's python3-opencv (installed for this
# comparison only) and a build with tableform_tool:
#
#   cmake --build build --target tableform_tool
#   ocr/tableocr/compare/compare-baseline.sh build [FIRST LAST] [CPUS] [main|main2|cells|engine] [drawn|scanned] [all|KIND]
#
# Seeds 1001 to 2000 are held out (the default 1001-1010, ten pages of each
# of the twelve kinds; docs/table-accuracy.md measures them in samples of 40,
# each chosen at a session's start before any tuning); tuning uses seeds
# 2001 and up. CPUS (for
# example 0,1) pins both sides to those processors with taskset. EXPORT is
# the tool's measure mode for the library side: main (TableMain, the
# default), main2 (TableMain2 in its own ruled-line mode, 3), cells (main,
# then TableMain again on each found cell: the tool's stand-in for the OCR
# engine's pass over the cells) or engine. engine measures what a caller of
# the OCR engine gets: the whole page, at its depth, through the engine's
# document flow (the build's orientocr and dictionaries), the cells of every
# table block and of the sub-tables in their cells; its seconds a page are
# those of the flow's call, which also reads the page's text, so they are
# not the table step's alone. TABLEFORM_FACES="LATIN JAPANESE" (two font
# files, exported) draws the cells' text as words in those faces, as the
# table stack tests do, on both sides' pages.
# PAGES scanned hands both sides the pages as a user's come, in place of the
# generator's ideal pages (drawn, the default): each page is printed into
# the simulated scanner's picture folder and scanned through the data
# source with its defaults for a form, at the page's resolution, in black
# and white, grey or colour as the page was drawn, by the table stack tests'
# folder scan (the build's twsource_table_form_stack_tests); the library's
# modes read the 1-bit reading of the delivered page, the engine its DIB as
# it came, the baseline its grey. The truth is the drawn page's.
# KIND measures one kind's pages in place of the twelve of all; two (a page
# of two tables) only so: both sides give each table its own cells.
set -eu
build=${1:?usage: compare-baseline.sh BUILD [FIRST LAST] [CPUS] [main|main2|cells|engine] [drawn|scanned] [all|KIND]}
first=${2:-1001}
last=${3:-1010}
cpus=${4:-}
export=${5:-main}
source=${6:-drawn}
kind=${7:-all}
case $export in main|main2|cells|engine) ;; *) echo "no such export mode: $export" >&2; exit 2 ;; esac
case $source in drawn|scanned) ;; *) echo "no such page source: $source" >&2; exit 2 ;; esac
stack="$build/tests/twsource_table_form_stack_tests"
[ "$source" = drawn ] || [ -x "$stack" ] || { echo "no $stack: build the twsource_table_form_stack_tests target" >&2; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
tool="$build/bench/tableform_tool"
[ -x "$tool" ] || { echo "no $tool: build the tableform_tool target" >&2; exit 1; }
/usr/bin/python3 -c 'import cv2' 2>/dev/null || { echo "python3-opencv is not installed" >&2; exit 1; }
pin=""
[ -n "$cpus" ] && pin="taskset -c $cpus"
pages=$(mktemp -d)
trap 'rm -rf "$pages"' EXIT
"$tool" write "$pages" "$kind" "$first" "$last"
measured="$pages"
if [ "$source" = scanned ]; then
  measured="$pages/scanned"
  mkdir "$measured"
  stack=$(cd "$(dirname "$stack")" && pwd)/$(basename "$stack")
  if ! (cd "$build/source/tests" && QT_QPA_PLATFORM=offscreen TABLEFORM_SCAN_FROM="$pages" TABLEFORM_SCAN_TO="$measured" \
        $pin "$stack" --gtest_also_run_disabled_tests --gtest_filter=TableForms.DISABLED_ScanTheComparisonsPages) \
        > "$pages/scan.log" 2>&1; then
    cat "$pages/scan.log" >&2
    echo "the scan of the pages failed" >&2
    exit 1
  fi
  export TABLEFORM_PAGES="$measured"
fi
$pin "$tool" measure "$kind" "$first" "$last" "$export" > "$pages/library.txt"
$pin /usr/bin/python3 "$here/ruled_baseline.py" "$measured" > "$pages/baseline.txt"
echo "seeds $first-$last; pages $source; library through $export; ${TABLEFORM_FACES:+words in $TABLEFORM_FACES; }$(nproc) processors${cpus:+, pinned to $cpus}; $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2)"
awk '
  FNR == 1 { side++ }
  { k = $1; seen[k] = 1; t[side, k] += $5; f[side, k] += $6; m[side, k] += $7; s[side, k] += $8; n[side, k]++
    t[side, "all"] += $5; f[side, "all"] += $6; m[side, "all"] += $7; s[side, "all"] += $8; n[side, "all"]++ }
  function pct(a, b) { return b ? 100.0 * a / b : (a ? 0 : 100) }
  END {
    printf "%-10s %7s | %8s %8s %8s | %8s %8s %8s\n", "kind", "cells", "lib rec", "lib prec", "lib s/pg", "cv rec", "cv prec", "cv s/pg"
    seen["all"] = 1
    for (k in seen) order[++N] = k
    for (i = 1; i <= N; i++) for (j = i + 1; j <= N; j++) if (order[j] < order[i]) { x = order[i]; order[i] = order[j]; order[j] = x }
    for (i = 1; i <= N; i++) { k = order[i]; if (k == "all") continue; line(k) }
    line("all")
  }
  # Precision without a cell found is shown as "-".
  function prec(a, b) { return b ? sprintf("%7.1f%%", 100.0 * a / b) : sprintf("%8s", "-") }
  function line(k) {
    printf "%-10s %7d | %7.1f%% %s %8.4f | %7.1f%% %s %8.4f\n", k, t[1, k],
      pct(m[1, k], t[1, k]), prec(m[1, k], f[1, k]), s[1, k] / n[1, k],
      pct(m[2, k], t[2, k]), prec(m[2, k], f[2, k]), s[2, k] / n[2, k]
  }' "$pages/library.txt" "$pages/baseline.txt"
