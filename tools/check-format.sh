#!/usr/bin/env bash
# Fails when a C++ file in one of the folders of tools/format-folders.txt differs from what
# clang-format makes of it. With --fix, formats those files in place instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
fix=0
[ "${1:-}" = --fix ] && fix=1
folders=()
while read -r line; do
  line=${line%%#*}; line=${line//[[:space:]]/}
  [ -n "$line" ] && folders+=("$line")
done < tools/format-folders.txt
mapfile -t files < <(git ls-files -- "${folders[@]/%//*.cpp}" "${folders[@]/%//*.h}" "${folders[@]/%//*.c}")
[ ${#files[@]} -eq 0 ] && exit 0
if [ $fix = 1 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -P4 -n50 clang-format -i --style=file
  exit 0
fi
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! printf '%s\0' "${files[@]}" | xargs -0 -P4 -n50 clang-format --dry-run --Werror --style=file 2>"$report"; then
  grep -oE '^[^ :][^:]*:[0-9]+:[0-9]+: error' "$report" | cut -d: -f1,2 | sort -u -t: -k1,1 | head -50 >&2
  echo "format check failed: run tools/check-format.sh --fix" >&2
  exit 1
fi
echo "format check: ${#files[@]} files follow .clang-format"
