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
# One run over all files; its diagnostics name each file that differs.
out="$(clang-format --style=file:"$root/.clang-format" --dry-run -Werror "${files[@]}" 2>&1)"
rc=$?
mapfile -t bad < <(printf '%s\n' "$out" |
                   sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: \(warning\|error\):.*/\1/p' | sort -u)
if [ $rc -ne 0 ] && [ ${#bad[@]} -eq 0 ]; then
  echo "clang-format could not check the sources:"
  printf '%s\n' "$out" | head -20
  exit 1
fi
if [ ${#bad[@]} -gt 0 ]; then
  echo "Not formatted with .clang-format (run: clang-format -i <file>):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "${#files[@]} files formatted"
