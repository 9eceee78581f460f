#!/usr/bin/env bash
# Fails, naming each file, when a C++ source differs from what the repository's
# .clang-format makes of it. Without arguments it checks every source under src/, tests/
# and bench/ (the fuzz corpus is data, not code); with arguments, just those files.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(find src tests bench -path tests/fuzz/corpus -prune -o \
                         -type f \( -name '*.cpp' -o -name '*.h' \) -print | sort)
fi
bad=()
for f in "${files[@]}"; do
  clang-format --style=file:"$root/.clang-format" --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  echo "Not formatted with .clang-format (run: clang-format -i <file>):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "${#files[@]} files formatted"
