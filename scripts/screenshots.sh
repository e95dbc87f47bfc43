#!/usr/bin/env bash
# Writes PNG pictures of every window, in English and Russian, into docs/screenshots/ (and the
# same at twice the scale into docs/screenshots/scale-2/), on the offscreen platform: no display
# needed. Builds the release variant first.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/setup-debian.sh
scripts/build.sh build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
shots=build/release/tests/ui/trv340-screenshots
QT_QPA_PLATFORM=offscreen "$shots" docs/screenshots
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 "$shots" docs/screenshots/scale-2
