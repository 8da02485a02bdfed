#!/usr/bin/env bash
# The leak filter of the sanitizer build's test programs: which reports it
# forgives and which it keeps failing.
#   SystemLeakFilterTests.sh <filter> [<leak probe program>]
set -u
filter=$1
probe=${2:-}
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
fails=0

# A stand-in program: prints the named report on standard error, the named
# test summary on standard output, and exits with the given code.
fake() {  # name, exit code, summary, report
  printf '#!/usr/bin/env bash\nprintf "%%s\\n" "%s"\ncat >&2 <<"R"\n%s\nR\nexit %s\n' "$3" "$4" "$2" >"$work/$1"
  chmod +x "$work/$1"
}

system_only='==1==ERROR: LeakSanitizer: detected memory leaks

Direct leak of 4096 byte(s) in 8 object(s) allocated from:
    #0 0x7f68e0ab78d5 in __interceptor_realloc ../../../../src/libsanitizer/asan/asan_malloc_linux.cpp:85
    #1 0x7f68df1e74d8  (/lib/x86_64-linux-gnu/libfontconfig.so.1+0x234d8)

Indirect leak of 1032 byte(s) in 1 object(s) allocated from:
    #0 0x7fcd68cb78d5 in __interceptor_realloc ../../../../src/libsanitizer/asan/asan_malloc_linux.cpp:85
    #1 0x7fcd64746a64  (/lib/x86_64-linux-gnu/libdbus-1.so.3+0x34a64)
    #2 0x7ffffffff  (<unknown module>)

SUMMARY: AddressSanitizer: 5128 byte(s) leaked in 9 allocation(s).'
ours='==1==ERROR: LeakSanitizer: detected memory leaks

Direct leak of 64 byte(s) in 1 object(s) allocated from:
    #0 0x7f68e0ab78d5 in operator new[](unsigned long) ../../../../src/libsanitizer/asan/asan_new_delete.cpp:102
    #1 0x55d1 in Widget::Make /work/main/gui/Widget.cpp:12
    #2 0x7f68df1e74d8  (/lib/x86_64-linux-gnu/libQt6Widgets.so.6+0x234d8)

SUMMARY: AddressSanitizer: 64 byte(s) leaked in 1 allocation(s).'
through_ours='==1==ERROR: LeakSanitizer: detected memory leaks

Direct leak of 64 byte(s) in 1 object(s) allocated from:
    #0 0x7f68e0ab78d5 in __interceptor_malloc ../../../../src/libsanitizer/asan/asan_malloc_linux.cpp:69
    #1 0x7f68df1e74d8 in FcPatternCreate (/lib/x86_64-linux-gnu/libfontconfig.so.1+0x234d8)
    #2 0x7f6800001234  (/work/build-san/bin/twain_32/Kvrvondra/OnxipCore/OnxipCore.so+0x1234)

SUMMARY: AddressSanitizer: 64 byte(s) leaked in 1 allocation(s).'
asan_error='==1==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010
'"$system_only"

fake system_only 23 "[  PASSED  ] 3 tests." "$system_only"
fake system_only_aborted 134 "[  PASSED  ] 3 tests." "$system_only"
fake ours 23 "[  PASSED  ] 3 tests." "$ours"
fake through_ours 23 "[  PASSED  ] 3 tests." "$through_ours"
fake failed_test 23 "[  FAILED  ] Suite.Case" "$system_only"
fake asan_error 1 "[  PASSED  ] 3 tests." "$asan_error"
fake plain_failure 1 "[  FAILED  ] Suite.Case" ""
fake clean 0 "[  PASSED  ] 3 tests." ""

# name, whether the filter passes it
cases="system_only 0
system_only_aborted 0
ours 1
through_ours 1
failed_test 1
asan_error 1
plain_failure 1
clean 0"
while read -r name expect; do
  "$filter" "$work/$name" >/dev/null 2>&1
  rc=$?
  if { [ "$expect" = 0 ] && [ "$rc" != 0 ]; } || { [ "$expect" = 1 ] && [ "$rc" = 0 ]; }; then
    echo "FAIL: $name gave exit $rc"
    fails=1
  fi
done <<<"$cases"

# A real leak of a function of ours keeps failing, and a clean run passes.
if [ -n "$probe" ]; then
  if "$filter" "$probe" leak >/dev/null 2>"$work/probe.err"; then
    echo "FAIL: a leak of our own was forgiven"; cat "$work/probe.err"; fails=1
  elif ! grep -q "KeepABlock" "$work/probe.err"; then
    echo "FAIL: the probe's report does not name its function"; cat "$work/probe.err"; fails=1
  fi
  "$filter" "$probe" >/dev/null 2>&1 || { echo "FAIL: a clean probe run failed"; fails=1; }
fi
[ "$fails" = 0 ] && echo "all cases passed"
exit "$fails"
