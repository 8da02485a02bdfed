#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   ./test.sh             the normal build, in build/
#   ./test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer build, in build-san/ (what CI runs)
#   ./test.sh --thread    ThreadSanitizer build, in build-tsan/ (by hand, not in CI: docs/thread-sanitizer.md)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

build=build
sanitize=OFF
for a in "$@"; do
  case "$a" in
    --sanitize) build=build-san; sanitize=ON ;;
    --thread) build=build-tsan; sanitize=thread ;;
    *) echo "unknown option: $a" >&2; exit 2 ;;
  esac
done

scripts/setup.sh
jobs="$(nproc)"
cmake -S . -B "$build" -G Ninja -DKORVANE_SANITIZE="$sanitize"
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-suppressions=$PWD/cmake/ThreadSanitizer.supp second_deadlock_stack=1}"
# One test more than the cores: the tests spend a part of their time waiting
# (for a child process, a window's timer, a file), which the extra test fills.
ctest --test-dir "$build" --output-on-failure -j "$((jobs + 1))"
