#!/usr/bin/env bash
# package_test.sh BUILD-DIR: the program as a user installs it. Installs into a temporary prefix
# and builds the Debian packages, then runs what was installed and what the packages hold, from
# where they were put: usage, language files found relative to the program, a synchronization
# against the installed simulator with the options the systemd unit passes, no Qt library in the
# command-line package, lintian (when present) without errors, and the systemd units verified.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
sim_pid=
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export XDG_CONFIG_HOME=$work/config

# A message of the English language file: the built-in texts are Russian, so English words prove
# that the program found its language files where it was installed.
check_languages() {  # check_languages BIN-DIR
  local out
  out=$("$1/trv340" -a synch -l English -m 1 -p "$work/no-such-port" -f "$work/unused" 2>&1) && fail "synch without a port succeeded"
  grep -q "Opening the connection" <<<"$out" || fail "$1/trv340 did not find its language files: $out"
}

# A card synchronized by the installed programs, with the options trv340-sync@.service passes.
check_synchronization() {  # check_synchronization BIN-DIR
  local card=$work/card folder=$work/copy-$RANDOM terminal
  mkdir -p "$card/ARCH"
  head -c 3000 /dev/urandom > "$card/2026-12-01.csv"
  head -c 700 /dev/urandom > "$card/ARCH/2026-11.zip"
  coproc SIM { exec "$1/trv340-sim" --card "$card" --stop-with-parent; }
  sim_pid=$SIM_PID
  read -r -t 10 terminal <&"${SIM[0]}" || fail "trv340-sim printed no terminal"
  "$1/trv340" -a synch -m 1 -p "$terminal" -b 9600 -A 16 -f "$folder" --filter 0 --phone "" \
    || fail "synchronization with the installed programs failed ($?)"
  diff -r "$card" "$folder" || fail "the copied card differs"
  kill "$sim_pid"; wait "$sim_pid" 2>/dev/null || true; sim_pid=
}

echo "== cmake --install into a temporary prefix"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" --component cli >/dev/null
for f in bin/trv340 bin/trv340-sim share/trv340/Localization/English.xml share/trv340/Localization/Russian.xml \
         share/man/man1/trv340.1.gz share/man/man1/trv340-sim.1.gz share/doc/trv340/README.md \
         share/doc/trv340/decisions.md share/doc/trv340/benchmarks.md share/trv340/examples/logger.conf \
         lib/systemd/system/trv340-sync@.service lib/systemd/system/trv340-sync@.timer; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
# Outputs are taken whole before grep -q looks at them: grep stops at its first match, and the
# writer's broken pipe would fail the pipeline under pipefail.
grep -q -- "--action" <<<"$("$prefix/bin/trv340" --help)" || fail "the installed usage lacks --action"
check_languages "$prefix/bin"

echo "== Debian packages"
(cd "$build" && cpack -B "$work/packages" >/dev/null) || fail "cpack failed"
cli=$work/packages/trv340_*_amd64.deb
# shellcheck disable=SC2086
[ -f $cli ] || fail "no trv340 package: $(ls "$work/packages")"
depends=$(dpkg-deb -f $cli Depends)
grep -qi "qt" <<<"$depends" && fail "the command-line package depends on Qt: $depends"
grep -q "libssl" <<<"$depends" || fail "dependencies not computed: $depends"
root=$work/root
dpkg-deb -x $cli "$root"
for program in "$root/usr/bin/trv340" "$root/usr/bin/trv340-sim"; do
  ldd "$program" | grep -qi "libQt" && fail "$program loads Qt"
done
"$root/usr/bin/trv340" --help >/dev/null || fail "the packaged trv340 --help failed"
check_languages "$root/usr/bin"
check_synchronization "$root/usr/bin"

window=$(ls "$work"/packages/trv340-window_*_amd64.deb 2>/dev/null || true)
if [ -n "$window" ]; then
  window_depends=$(dpkg-deb -f "$window" Depends)
  grep -q "trv340 (= " <<<"$window_depends" || fail "trv340-window does not depend on trv340: $window_depends"
  grep -q "libqt6widgets6" <<<"$window_depends" || fail "trv340-window lacks its Qt dependency: $window_depends"
  grep -q "usr/share/applications/trv340.desktop" <<<"$(dpkg-deb -c "$window")" || fail "no desktop entry in trv340-window"
fi

if command -v lintian >/dev/null; then
  echo "== lintian"
  # shellcheck disable=SC2086
  lintian --fail-on error $work/packages/*.deb || fail "lintian found errors"
fi

if command -v systemd-analyze >/dev/null; then
  echo "== systemd units"
  # The units of the package for an instance "north", their program taken from the package.
  units=$work/units
  mkdir -p "$units"
  for kind in service timer; do
    sed "s|/usr/bin/trv340|$root/usr/bin/trv340|" "$root/usr/lib/systemd/system/trv340-sync@.$kind" \
      > "$units/trv340-sync@north.$kind"
  done
  systemd-analyze verify --man=no "$units/trv340-sync@north.service" "$units/trv340-sync@north.timer" \
    || fail "systemd-analyze verify failed"
fi
echo "== packaging: all checks passed"
