#!/usr/bin/env bash
# build.sh DIR [cmake options...]: configures (once) and builds one variant of the project into DIR.
# Compiles go through ccache, keyed on paths relative to the checkout, so that a fresh clone in
# another folder reuses what an earlier build compiled.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
cmake -S "$top" -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
