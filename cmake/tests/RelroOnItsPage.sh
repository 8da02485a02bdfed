#!/usr/bin/env bash
# Every program and module of the build must start: the loader write-protects
# the read-only-after-relocation range (GNU_RELRO) after relocating, and a
# range that begins before the writable segment holding it, in the segment
# before, makes that fail ("cannot apply additional memory protection after
# relocation"). Checks each ELF file below the folders given, and the ELF
# files directly in the folder given with --top (the test programs, not the
# trees the tests install there as they run).
set -euo pipefail
dirs=()
tops=()
while [ $# -gt 0 ]; do
  if [ "$1" = --top ]; then tops+=("$2"); shift 2; else dirs+=("$1"); shift; fi
done
files() {
  local d
  for d in "${dirs[@]}"; do [ -d "$d" ] && find "$d" -type f \( -perm -u+x -o -name '*.so' \) -print0; done
  for d in "${tops[@]}"; do [ -d "$d" ] && find "$d" -maxdepth 1 -type f -perm -u+x -print0; done
  return 0
}
bad=0
checked=0
while IFS= read -r -d '' f; do
  head -c 4 "$f" 2>/dev/null | grep -q $'\x7fELF' || continue
  relro=$(readelf -lW "$f" 2>/dev/null | awk '$1 == "GNU_RELRO" { print $3 }')
  [ -n "$relro" ] || continue
  checked=$((checked + 1))
  if ! readelf -lW "$f" | awk -v r="$relro" '$1 == "LOAD" && $3 == r { found = 1 } END { exit !found }'; then
    echo "$f: GNU_RELRO at $relro starts no loadable segment" >&2
    bad=$((bad + 1))
  fi
done < <(files)
echo "$checked programs and modules checked, $bad with a misplaced GNU_RELRO"
[ "$bad" -eq 0 ] && [ "$checked" -gt 0 ]
