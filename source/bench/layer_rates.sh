#!/usr/bin/env bash
# Pages per second of A4 300 dpi colour duplex sheets at each layer of the
# scan path, by memory transfer, and the peak memory of the whole stack over
# a 10- and a 100-sheet batch; each figure from the benchmark that measures it:
#   simulated scanner  tamorcap_bench       BM_DuplexSheetOfTheDevice/jpeg:0
#   support library    scanctl_bench        BM_PagesThroughTheLibrary/1
#   scanctl            scanctl_bench        BM_PagesThroughMemoryTransfer/1
#   whole stack        twsource_stack_bench BM_StackMemoryPages
#   peak memory        twsource_stack_bench BM_StackPeakMemory/10, /100 (one process each)
# Usage: source/bench/layer_rates.sh [BUILD_DIR]   (default build; MIN_TIME seconds per rate, default 3)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
bench="${1:-build}/bench"
min_time="${MIN_TIME:-3}"

# One counter of the first result line of a benchmark run.
counter() {  # counter NAME < output
  sed -n "s/.*[[:space:]]$1=\([0-9.]*[kMG]\{0,1\}\).*/\1/p" | head -n 1
}

rate() {  # rate PROGRAM FILTER, as a plain number (Google Benchmark writes 1.2k for 1200)
  "$bench/$1" --benchmark_filter="$2" --benchmark_min_time="$min_time" 2>/dev/null | counter pages_per_s |
    awk '{ v = $1; m = 1; s = substr(v, length(v)); if (s == "k") m = 1e3; else if (s == "M") m = 1e6; else if (s == "G") m = 1e9;
           if (m > 1) v = substr(v, 1, length(v) - 1); printf "%.1f\n", v * m }'
}

device=$(rate tamorcap_bench 'BM_DuplexSheetOfTheDevice/jpeg:0')
library=$(rate scanctl_bench 'BM_PagesThroughTheLibrary/1')
scanctl=$(rate scanctl_bench 'BM_PagesThroughMemoryTransfer/1')
stack=$(rate twsource_stack_bench 'BM_StackMemoryPages')

echo "machine: $(nproc) CPUs, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)"
echo "A4 300 dpi colour duplex, memory transfer    pages/s   share of the device"
for layer in device library scanctl stack; do
  value=${!layer}
  share=$(awk -v v="$value" -v d="$device" 'BEGIN { if (d > 0 && v != "") printf "%3.0f%%", 100 * v / d }')
  printf '  %-42s %7s   %s\n' "$layer" "${value:-failed}" "$share"
done

echo "peak memory of the process, colour duplex memory transfer (MB)"
for sheets in 10 100; do
  out=$("$bench/twsource_stack_bench" --benchmark_filter="BM_StackPeakMemory/$sheets/" 2>/dev/null)
  printf '  %3s sheets: before the batch %s, peak %s, peak above before %s\n' "$sheets" \
    "$(counter base_MB <<<"$out")" "$(counter peak_MB <<<"$out")" "$(counter batch_MB <<<"$out")"
done
