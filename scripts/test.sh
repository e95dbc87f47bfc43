#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: a normal build, the same suite under
# AddressSanitizer + UndefinedBehaviorSanitizer, and a short run of every fuzz target. Any
# failure fails the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/setup-debian.sh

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

run_suite "release" build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite "address+undefined sanitizers" build/asan -DCMAKE_BUILD_TYPE=Debug -DTRV340_SANITIZE=address,undefined
scripts/fuzz.sh --smoke
stage_done "fuzz targets"
echo "== all test runs passed"
