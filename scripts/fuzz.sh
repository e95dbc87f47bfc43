#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang into build/fuzz and runs them.
#
#   scripts/fuzz.sh TARGET [SECONDS]   fuzzes one target (e.g. modbus_answer) for SECONDS (default
#                                      600), starting from its seeds in fuzz/corpus/TARGET and the
#                                      inputs earlier runs found (kept in build/fuzz/corpus/TARGET)
#   scripts/fuzz.sh --smoke            every target for a fixed number of runs from its seeds only,
#                                      with a fixed seed: the stage of the test command
#   scripts/fuzz.sh --list             the targets
#
# An input that crashes a target is written to build/fuzz/artifacts/ and its path printed; run
# build/fuzz/fuzz/fuzz_TARGET FILE to see it again. Fix the fault and add the input to
# fuzz/corpus/TARGET/ so that every later run checks it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
build=build/fuzz
artifacts=$build/artifacts

# Runs for the smoke stage, sized so that all targets together take about a minute on two idle
# cores and two minutes on loaded ones: the targets that read files or build the option table
# manage a few hundred inputs a second, the others thousands (the Modbus client on its scripted
# transport in memory some ten thousands).
declare -A smoke_runs=(
  [modbus_answer]=500000 [configuration]=4000 [language_file]=4000 [signature_check]=5000
  [card_answers]=50000 [register_codecs]=80000 [archive_line]=50000 [format_text]=150000
  [signature_key]=300000 [command_line]=10000
)

targets() { ls fuzz/corpus; }

build() {
  echo "== fuzz targets: building"
  scripts/build.sh "$build" -DCMAKE_CXX_COMPILER=clang++ -DTRV340_FUZZ=ON -DTRV340_WERROR=ON \
    -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
  mkdir -p "$artifacts"
}

# run TARGET WORK-DIR [libFuzzer options...]: new inputs go to WORK-DIR, the seeds are read only.
run() {
  local target=$1 work=$2; shift 2
  local exe=$build/fuzz/fuzz_$target
  [ -x "$exe" ] || { echo "no fuzz target '$target' (scripts/fuzz.sh --list)" >&2; return 1; }
  mkdir -p "$work"
  "$exe" -artifact_prefix="$artifacts/$target-" -timeout=60 "$@" "$work" "fuzz/corpus/$target"
}

smoke() {
  local failed=0 target log start
  mkdir -p "$build/logs"
  for target in $(targets); do
    log=$build/logs/$target.log
    rm -rf "$build/smoke/$target"
    start=$SECONDS
    if run "$target" "$build/smoke/$target" -runs="${smoke_runs[$target]:-10000}" -seed=1 \
         >"$log" 2>&1; then
      echo "   $target: ${smoke_runs[$target]:-10000} runs, $((SECONDS - start)) s"
    else
      echo "   $target: FAILED after $((SECONDS - start)) s; the end of $log:"
      tail -n 40 "$log"
      failed=1
    fi
  done
  return $failed
}

case "${1:-}" in
  --list) targets ;;
  --smoke) build; echo "== fuzz targets: smoke run"; smoke ;;
  ""|-h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//' ;;
  *)
    target=$1 seconds=${2:-600}
    build
    echo "== fuzzing $target for $seconds s"
    run "$target" "$build/corpus/$target" -max_total_time="$seconds" -print_final_stats=1 ;;
esac
