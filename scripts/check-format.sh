#!/usr/bin/env bash
# Fails when a C++ source or header differs from what clang-format makes of it
# with the repository's .clang-format, and names the files. Fix them with:
#   scripts/check-format.sh --fix
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

clang_format="${CLANG_FORMAT:-clang-format}"
command -v "$clang_format" >/dev/null || { echo "$clang_format is not installed (scripts/setup.sh installs it)"; exit 2; }

# The tracked sources when this is a git checkout, else every source outside
# the build trees.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.c')
else
  mapfile -t files < <(find . -path './build*' -prune -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print | sort)
fi
# A file deleted but not yet committed is no longer there to check.
existing=()
for f in "${files[@]}"; do [[ -f "$f" ]] && existing+=("$f"); done

if [[ "${1:-}" == --fix ]]; then
  "$clang_format" -i "${existing[@]}"
  exit 0
fi

if ! report="$("$clang_format" --dry-run -Werror "${existing[@]}" 2>&1)"; then
  grep -o '^[^:]*:[0-9]*:[0-9]*: error' <<<"$report" | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
  echo "Run scripts/check-format.sh --fix (or clang-format -i FILE) and commit the result."
  exit 1
fi
echo "clang-format: ${#existing[@]} files formatted"
