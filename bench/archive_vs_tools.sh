#!/usr/bin/env bash
# archive_vs_tools.sh [BENCH_BINARY] [MB] [TRV340]: compares the archive tools with the standard
# tools on the same generated, signed archive file (default 200 MB): sha256sum against the
# signature check (which hashes and filters the blocks), and an awk normalization against the block
# removal, first as the library functions (bench_archive), then, with the program given, as its
# check-sign, remove-sign and merge actions timed from start to exit. Every stripped output must
# equal awk's, and the check must find the file matched.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bench=${1:-$top/build-arch/bench/bench_archive}
mb=${2:-200}
program=${3:-}
work=$(mktemp -d)
export HOME=$work/home XDG_CONFIG_HOME=$work/home  # the program's settings stay in the scratch folder
trap 'rm -rf "$work"' EXIT

"$bench" generate "$work/2026-01-01.csv" "$mb"
file=$work/2026-01-01.csv
cat "$file" > /dev/null  # warm the page cache for every contender alike
bytes=$(stat -c %s "$file")
echo "file: $bytes bytes"

run() {  # run LABEL COMMAND...: prints wall time and MB/s
  local label=$1; shift
  local start end
  start=$(date +%s.%N)
  "$@" > /dev/null
  end=$(date +%s.%N)
  awk -v l="$label" -v s="$start" -v e="$end" -v b="$bytes" \
    'BEGIN { t = e - s; printf "%-30s %7.2f s  %8.1f MB/s\n", l, t, b / 1e6 / t }'
}

run "sha256sum" sha256sum "$file"
run "bench_archive check" "$bench" check "$file"
run "awk normalization" env LC_ALL=C awk '{
    sub(/\r$/, "")
    if (substr($0, length($0)) == "#" && length($0) >= 35) $0 = substr($0, 1, length($0) - 35)
    if ($0 != "") printf "%s\r\n", $0 > "'"$work/awk.csv"'"
  }' "$file"
run "bench_archive strip" "$bench" strip "$file" "$work/ours.csv"
cmp "$work/awk.csv" "$work/ours.csv" && echo "stripped outputs identical"
if [ -n "$program" ]; then
  run "trv340 check-sign" "$program" -a check-sign --key "$("$bench" key)" "$file"
  run "trv340 remove-sign" "$program" -a remove-sign -o "$work/removed" "$file"
  cmp "$work/awk.csv" "$work/removed/$(basename "$file")" && echo "remove-sign output identical"
  run "trv340 merge" "$program" -a merge -o "$work/merged.csv" "$file"
  cmp "$work/awk.csv" "$work/merged.csv" && echo "merge output identical"
fi
