#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what the project's .clang-format makes
# of it; prints the files. `bash scripts/check-format.sh --fix` formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h' 2>/dev/null || find src tests bench tools -name '*.cpp' -o -name '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
mapfile -t bad < <(printf '%s\0' "${files[@]}" |
  xargs -0 -n 16 -P "$(nproc)" clang-format --dry-run --Werror 2>&1 |
  grep -oE '^[^:]+\.(cpp|h):' | tr -d ':' | sort -u)
if ((${#bad[@]})); then
  printf 'not formatted with .clang-format (bash scripts/check-format.sh --fix):\n' >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
