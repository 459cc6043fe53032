#!/usr/bin/env bash
# Fails, naming the files, when a C++ file under src/, tests/, bench/ or fuzz/
# differs from what clang-format makes of it with the repository's .clang-format.
set -uo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) | sort)
if output=$(clang-format --dry-run -Werror "${files[@]}" 2>&1); then
  exit 0
fi
echo "Not formatted (run clang-format -i on them):"
grep -oE '^[^ :]+\.(cpp|h):[0-9]+' <<<"$output" | cut -d: -f1 | sort -u | sed 's/^/  /'
exit 1
