#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: a normal build, the same suite under
# AddressSanitizer + UndefinedBehaviorSanitizer, the tests of the threaded parts under
# ThreadSanitizer, and a short run of every fuzz target. Any failure fails the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/setup-debian.sh

# The test folders whose code runs threads: events, the localization and configuration
# instances, the port and the device session, the operations, the command-line mode.
threaded_test_folders=(platform settings link protocol operations app)

stage_start=$SECONDS
stage_done() { echo "== $1: done in $((SECONDS - stage_start)) s"; stage_start=$SECONDS; }

run_suite() {  # run_suite NAME BUILD-DIR [cmake options...]
  local name=$1 dir=$2; shift 2
  echo "== $name: building"
  scripts/build.sh "$dir" "$@"
  echo "== $name: testing"
  (cd "$dir" && ctest --output-on-failure -j "$(nproc)" --timeout 600)
  stage_done "$name"
}

run_threaded_suite() {  # run_threaded_suite NAME BUILD-DIR [cmake options...]
  local name=$1 dir=$2 folder; shift 2
  echo "== $name: building"
  scripts/build.sh "$dir" "$@"
  echo "== $name: testing ${threaded_test_folders[*]}"
  for folder in "${threaded_test_folders[@]}"; do
    [ -d "$dir/tests/$folder" ] || continue
    (cd "$dir/tests/$folder" && ctest --output-on-failure -j "$(nproc)" --timeout 900)
  done
  stage_done "$name"
}

run_suite "release" build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite "address+undefined sanitizers" build/asan -DCMAKE_BUILD_TYPE=Debug -DTRV340_SANITIZE=address,undefined
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  run_threaded_suite "thread sanitizer" build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRV340_SANITIZE=thread
scripts/fuzz.sh --smoke
stage_done "fuzz targets"
echo "== all test runs passed"
