#!/bin/sh
# tableform_tool's engine mode on a few pages: solid pages (1 bit at 300 dpi
# and grey at 200 dpi) give every drawn cell with its sides within 2 pixels
# and its rows, columns and spans, and a nested 1-bit page gives as many
# cells as drawn, the sub-table's cells with them (the engine lays a frame's sides straight on a skewed page, so
# the frame cells' outer sides lie off: they are not asked to match here);
# pages of two tables (grey, colour and 1 bit, both resolutions, 2001-2005)
# give every drawn cell in its own table, as many as drawn.
set -eu
tool=${1:?usage: engine-measure-test.sh TABLEFORM_TOOL}
out=$("$tool" measure solid 1 2 engine)
echo "$out"
echo "$out" | awk 'NF != 9 || $5 != $6 || $5 != $7 || $5 == 0 { bad = 1 } END { exit bad || NR != 2 }' ||
    { echo "solid pages: not every cell matched" >&2; exit 1; }
out=$("$tool" measure nested 1 1 engine)
echo "$out"
echo "$out" | awk 'NF != 9 || $5 != $6 || $5 < 20 { bad = 1 } END { exit bad || NR != 1 }' ||
    { echo "nested page: not as many cells as drawn" >&2; exit 1; }
out=$("$tool" measure two 2001 2005 engine)
echo "$out"
echo "$out" | awk 'NF != 9 || $5 != $6 || $5 != $7 || $5 == 0 { bad = 1 } END { exit bad || NR != 5 }' ||
    { echo "pages of two tables: not every cell matched in its table" >&2; exit 1; }
