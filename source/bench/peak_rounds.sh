#!/usr/bin/env bash
# The peak memory of the whole stack over batches of 10, 100 and 300 duplex
# sheets in each mode of BM_StackPeakMemoryModes, one process a run, in
# rounds, for one or more builds side by side (alternated: the order of the
# builds turned round every round). Each run's counters go to a table
# (TSV); at the end, per build, mode and batch, the median and range over the
# rounds of the peak above before (batch_MB), the level by the 20th page
# (at20_MB), the rise over the batch's second half (rise_MB,
# rise_KB_per_page) and the page by which the peak was reached (level_page).
# Usage: source/bench/peak_rounds.sh OUT.tsv BUILD...   (a build folder, or the
# benchmark program itself)
# ROUNDS (default 3), CORES (taskset list, default 6-9), MODES (default
# "0 1 3 4 5 6"), SHEETS (default "10 100 300").
set -euo pipefail
out="$1"
shift
rounds="${ROUNDS:-3}"
cores="${CORES:-6-9}"
modes="${MODES:-0 1 3 4 5 6}"
sheets="${SHEETS:-10 100 300}"
builds=("$@")
[ "${#builds[@]}" -gt 0 ] || { echo "usage: $0 OUT.tsv BUILD..." >&2; exit 2; }
program() {  # program BUILD
  if [ -f "$1" ]; then echo "$1"; else echo "$1/bench/twsource_stack_bench"; fi
}
json="$(mktemp)"
trap 'rm -f "$json"' EXIT
fields="batch_MB at20_MB half_MB rise_MB rise_KB_per_page level_page peak_shmem_MB peak_anon_MB heap_after_MB heap_arenas_MB"
printf 'round\tbuild\tmode\tsheets\tseconds\tload\t%s\n' "$(echo $fields | tr ' ' '\t')" >"$out"
for ((r = 1; r <= rounds; r++)); do
  order=("${builds[@]}")
  if ((r % 2 == 0)); then
    order=()
    for ((i = ${#builds[@]} - 1; i >= 0; i--)); do order+=("${builds[$i]}"); done
  fi
  for m in $modes; do
    for s in $sheets; do
      for b in "${order[@]}"; do
        load="$(cut -d' ' -f1 /proc/loadavg)"
        taskset -c "$cores" "$(program "$b")" --benchmark_format=json \
          --benchmark_filter="BM_StackPeakMemoryModes/sheets:$s/mode:$m/" >"$json" 2>/dev/null || true
        python3 - "$json" "$r" "$b" "$m" "$s" "$load" "$fields" >>"$out" <<'PY'
import json, sys
path, r, b, m, s, load, fields = sys.argv[1:]
try:
    run = json.load(open(path))["benchmarks"][0]
except Exception:
    run = {}
if run.get("error_occurred"):
    run = {}
vals = ["%.1f" % run[f] if f in run else "NA" for f in fields.split()]
secs = "%.2f" % (run["real_time"] / 1000.0) if "real_time" in run else "NA"
print("\t".join([r, b, m, s, secs, load] + vals))
PY
      done
    done
  done
done
python3 - "$out" <<'PY'
import csv, statistics, sys
rows = list(csv.DictReader(open(sys.argv[1]), delimiter="\t"))
keys = []
for row in rows:
    k = (row["build"], row["mode"], row["sheets"])
    if k not in keys:
        keys.append(k)
def cell(vals):
    vals = sorted(float(v) for v in vals if v != "NA")
    if not vals:
        return "NA"
    return "%.0f (%.0f-%.0f)" % (statistics.median(vals), vals[0], vals[-1])
print("build\tmode\tsheets\tbatch_MB\tat20_MB\trise_MB\trise_KB_per_page\tlevel_page   (median (range) of %d rounds)"
      % len({row["round"] for row in rows}))
for k in sorted(keys, key=lambda k: (int(k[1]), k[0], int(k[2]))):
    sel = [row for row in rows if (row["build"], row["mode"], row["sheets"]) == k]
    print("\t".join(list(k) + [cell(row[f] for row in sel) for f in ("batch_MB", "at20_MB", "rise_MB", "rise_KB_per_page", "level_page")]))
PY
