#!/usr/bin/env bash
# Pages per second of A4 300 dpi colour duplex sheets at each layer of the
# scan path, by memory transfer, and the peak memory of the whole stack over
# a 10-, a 100- and a 300-sheet batch; each figure from the benchmark that measures it:
#   simulated scanner  tamorcap_bench       BM_DuplexSheetOfTheDevice/jpeg:0
#   support library    scanctl_bench        BM_PagesThroughTheLibrary/1
#   scanctl            scanctl_bench        BM_PagesThroughMemoryTransfer/1
#   whole stack        twsource_stack_bench BM_StackMemoryPages
#   bounds             twsource_page_memory_bench BM_PagesThroughMemory/stages:2, /stages:3
#                      (a page written to memory once and read once by another
#                      thread; and copied once more between them: the least
#                      a layer that keeps whole pages can take, the simulated
#                      scanner alone writes none to memory)
#   peak memory        twsource_stack_bench BM_StackPeakMemory/10, /100, /300 (one process each)
# Beside each rate, where the benchmark gives them, what one page costs the
# process: page faults, system calls (counted where the process may trace
# them: root or perf_event_paranoid -1) and the CPU time of all threads in
# plain copies of the page.
# Usage: source/bench/layer_rates.sh [BUILD_DIR]   (default build; MIN_TIME seconds per rate, default 3;
# TMPDIR the folder of the whole stack's state root, whose file system holds its named objects and
# page mappings, default /tmp)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
bench="${1:-build}/bench"
min_time="${MIN_TIME:-3}"

# One counter of the first result line of a benchmark run.
counter() {  # counter NAME < output
  sed -n "s/.*[[:space:]]$1=\([0-9.]*[kMG]\{0,1\}\).*/\1/p" | head -n 1
}

# A counter as a plain number (Google Benchmark writes 1.2k for 1200).
plain() {
  awk '{ v = $1; m = 1; s = substr(v, length(v)); if (s == "k") m = 1e3; else if (s == "M") m = 1e6; else if (s == "G") m = 1e9;
         if (m > 1) v = substr(v, 1, length(v) - 1); printf "%.1f\n", v * m }'
}

# Runs one benchmark; its pages per second and, where it gives them, what a
# page costs the process (faults, system calls, CPU time in plain copies of
# the page) land in the variables NAME, NAME_faults, NAME_syscalls, NAME_copies.
run() {  # run NAME PROGRAM FILTER
  local out
  out=$("$bench/$2" --benchmark_filter="$3" --benchmark_min_time="$min_time" 2>/dev/null || true)
  printf -v "$1" '%s' "$(counter pages_per_s <<<"$out" | plain)"
  printf -v "$1_faults" '%s' "$(counter faults_per_page <<<"$out" | plain)"
  printf -v "$1_syscalls" '%s' "$(counter syscalls_per_page <<<"$out" | plain)"
  printf -v "$1_copies" '%s' "$(counter copies_per_page <<<"$out" | plain)"
}

run device tamorcap_bench 'BM_DuplexSheetOfTheDevice/jpeg:0'
run library scanctl_bench 'BM_PagesThroughTheLibrary/1'
run scanctl scanctl_bench 'BM_PagesThroughMemoryTransfer/1/0'
run stack twsource_stack_bench 'BM_StackMemoryPages'
run bound2 twsource_page_memory_bench 'BM_PagesThroughMemory/stages:2'
run bound3 twsource_page_memory_bench 'BM_PagesThroughMemory/stages:3'

echo "machine: $(nproc --all) CPUs ($(nproc) for these runs), $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1), load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "A4 300 dpi colour duplex, memory transfer    pages/s   share of the device   per page: faults  system calls  CPU in copies"
for layer in device library scanctl stack bound2 bound3; do
  value=${!layer}
  faults=${layer}_faults syscalls=${layer}_syscalls copies=${layer}_copies
  share=$(awk -v v="$value" -v d="$device" 'BEGIN { if (d > 0 && v != "") printf "%3.0f%%", 100 * v / d }')
  name=$layer
  case $layer in
    bound2) name='bound: page written once, read once' ;;
    bound3) name='bound: and copied once between' ;;
  esac
  printf '  %-42s %7s   %-19s %16s %13s %14s\n' "$name" "${value:-failed}" "$share" "${!faults:--}" "${!syscalls:--}" "${!copies:--}"
done

awk -v s="$stack" -v b2="$bound2" -v b3="$bound3" 'BEGIN { if (s != "" && b2 > 0 && b3 > 0)
  printf "whole stack: %.2f of the first bound, %.2f of the second\n", s / b2, s / b3 }'

echo "peak memory of the process, colour duplex memory transfer (MB)"
for sheets in 10 100 300; do
  out=$("$bench/twsource_stack_bench" --benchmark_filter="BM_StackPeakMemory/$sheets/" 2>/dev/null)
  printf '  %3s sheets: before the batch %s, peak %s, peak above before %s\n' "$sheets" \
    "$(counter base_MB <<<"$out")" "$(counter peak_MB <<<"$out")" "$(counter batch_MB <<<"$out")"
done
