#!/usr/bin/env bash
# Runs a test program of the sanitizer build and forgives one kind of failure:
# leaks that LeakSanitizer reports at exit whose every frame lies in a system
# library (fontconfig's caches under Qt's font database, the accessibility bus
# client of the X11 platform plug-in). Our code cannot free those, and how
# much they leak depends on the fonts and packages of the machine. A leak with
# any frame of ours, any other sanitizer report and any failed test still
# fail the run.
#   SystemLeakFilter.sh <program> [arguments...]
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/leakfilter.XXXXXX") || exit 125
trap 'rm -rf "$dir"' EXIT
log=$dir/stderr
out=$dir/stdout
# The leak report ends the process with exit code 23 rather than an abort,
# so that the report is whole when the program ends.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}exitcode=23"
# The program's output passes through as it comes and is kept; the copies are
# complete once both tee processes have ended.
mkfifo "$dir/o" "$dir/e" || exit 125
tee "$out" <"$dir/o" &
tee_out=$!
tee "$log" <"$dir/e" >&2 &
tee_err=$!
"$@" >"$dir/o" 2>"$dir/e"
rc=$?
# A process the program left running may hold the pipes open: the copies
# are given five seconds to end after the program.
for _ in $(seq 50); do
  kill -0 "$tee_out" 2>/dev/null || kill -0 "$tee_err" 2>/dev/null || break
  sleep 0.1
done
kill "$tee_out" "$tee_err" 2>/dev/null
wait "$tee_out" "$tee_err" 2>/dev/null
[ "$rc" -eq 0 ] && exit 0
[ "$rc" -eq 23 ] || [ "$rc" -eq 134 ] || exit "$rc"
grep -q "ERROR: LeakSanitizer: detected memory leaks" "$log" || exit "$rc"
# Any other sanitizer report, or a failed test, keeps the failure.
if grep -qE "ERROR: (AddressSanitizer|UndefinedBehaviorSanitizer|ThreadSanitizer)|runtime error:|\[  FAILED  \]" "$log" "$out"; then
  exit "$rc"
fi
# Every frame after the allocator's (#0) of every leak must name a module
# under /lib or /usr/lib and no file of ours.
awk '
  /^(Direct|Indirect) leak of / { inleak = 1; next }
  inleak && /^ *#[0-9]+ / {
    if ($1 == "#0") { sys = 0; next }
    if ($0 ~ /\((\/usr)?\/lib\/[^)]*\)$/ && $0 !~ /\.(cpp|cc|cxx|c|h):[0-9]/) { sys = 1; next }
    # A frame the unwinder could not place comes after a system library
    # built without frame pointers: no module of ours is unknown to it.
    if (sys && $0 ~ /\(<unknown module>\)$/) next
    ours = 1; exit
  }
  inleak && !/^ *#[0-9]+ / { inleak = 0 }
  END { exit ours ? 1 : 0 }
' "$log" || exit "$rc"
echo "SystemLeakFilter: the leaks above lie wholly in system libraries; not counted as a failure" >&2
exit 0
