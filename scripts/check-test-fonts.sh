#!/usr/bin/env bash
# Every font file the tests read by path must come from a package that
# scripts/packages.txt (or the CI list) installs; a face that is only on the
# machine by chance would fail the tests on a fresh one.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
listed=$(cat scripts/packages.txt scripts/ci-packages.txt | grep -vE '^\s*(#|$)')
status=0
while read -r face; do
  package=$(dpkg -S "$face" 2>/dev/null | head -1 | cut -d: -f1 || true)
  if [ -z "$package" ]; then
    echo "check-test-fonts: $face is read by a test but no installed package has it" >&2
    status=1
  elif ! grep -qx "$package" <<<"$listed"; then
    echo "check-test-fonts: $face comes from $package, which scripts/packages.txt does not list" >&2
    status=1
  fi
done < <(git ls-files | grep -E '(/tests/.*\.(cpp|h)$)|CMakeLists\.txt$' |
           xargs grep -ho '/usr/share/fonts/[A-Za-z0-9_./+-]*\.\(ttf\|otf\|ttc\)' | sort -u)
exit $status
