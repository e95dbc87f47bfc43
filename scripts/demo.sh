#!/usr/bin/env bash
# Sets everything up and shows the tool against the simulated device: a card with nested folders,
# a few days of archives and a .zip is synchronized into a fresh folder; then one file grows and
# one appears on the card, and a second run moves only the new bytes. Then a device that writes
# signed archive lines gets a new key from the tool, and the archive copied from its card is
# checked, located when changed, stripped of its signatures and evaluated.
# With --window, the window is opened against the simulated device instead.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/setup-debian.sh
echo "== building"
scripts/build.sh build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

work=$(mktemp -d /tmp/trv340-demo.XXXXXX)
sim_pid=
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A card as a logger leaves it: a folder per month, daily files, an archived month. Each line as
# the logger writes it: the time, then 64 fields (two channels measured, the others empty), a
# decimal comma; the day is in the file's name.
card="$work/card"
mkdir -p "$card/ARCHIVE/2026-10" "$card/ARCHIVE/2026-11"
empty_fields=$(printf ';%.0s' $(seq 62))
data_line() {  # data_line MINUTE-OF-DAY: one archive line a minute
  local m=$1
  printf '%02d:%02d:00;%d,%d;%d%s\r\n' $((m / 60 % 24)) $((m % 60)) $((m % 97)) $((m % 10)) $((100 + m % 13)) "$empty_fields"
}
day_file() {  # day_file PATH LINES
  {
    printf 'Time;Flow 1;Pressure 2%s\r\n' "$empty_fields"
    for m in $(seq 0 $(($2 - 1))); do data_line "$m"; done
  } > "$1"
}
for d in 01 02 03; do day_file "$card/ARCHIVE/2026-11/2026-11-$d.csv" 1440; done
day_file "$card/ARCHIVE/2026-10/2026-10-31.csv" 1440
(cd "$card/ARCHIVE" && head -c 40000 /dev/urandom > 2026-09.zip)
day_file "$card/2026-11-04.csv" 600

# start_sim CARD [OPTIONS...]: starts the simulated device at 115200 bit/s and sets $terminal.
start_sim() {
  local folder=$1; shift
  coproc SIM { exec build/release/sim/trv340-sim --card "$folder" --speed 115200 "$@" 2>&1; }
  sim_pid=$SIM_PID
  read -r terminal <&"${SIM[0]}"
  terminal=${terminal##* }
  echo "   device terminal: $terminal"
}
stop_sim() {
  kill "$sim_pid" && wait "$sim_pid" 2>/dev/null || true
  sim_pid=
}

export XDG_CONFIG_HOME="$work/config"   # the demo leaves the user's own settings alone

# --window: the window against the simulated device (it needs a display), until it is closed.
if [ "${1:-}" = "--window" ]; then
  echo "== starting the simulated device (115200 bit/s) with a card that is written on"
  start_sim "$card" --archive-every 5
  settings="$XDG_CONFIG_HOME/Norvix/TRV340 Configurator"
  mkdir -p "$settings"
  printf '<config><com_port>%s</com_port><port_speed>9</port_speed><device_address>16</device_address></config>' \
    "$terminal" > "$settings/settings.cfg"
  echo "== trv340 (no arguments: the window); close it to end the demo"
  build/release/app/trv340 || echo "(exit status $?)"
  exit 0
fi

echo "== starting the simulated device (115200 bit/s, line pacing on)"
start_sim "$card" --pace
# show ARGUMENTS...: prints a trv340 command line, runs it and prints its exit status.
show() {
  echo
  echo "\$ trv340 $*"
  build/release/app/trv340 "$@" && status=0 || status=$?
  echo "(exit status $status)"
}
sync_run() { show -a synch -p "$terminal" -b 115200 -A 16 -f "$work/copy"; }

sync_run
echo "== the device writes on: one file grows, one appears"
{ data_line 600; data_line 601; } >> "$card/2026-11-04.csv"
day_file "$card/2026-11-05.csv" 10
sync_run

echo
if diff -r "$card" "$work/copy" >/dev/null; then
  echo "== the local copy is identical to the card"
else
  echo "== the local copy differs from the card" >&2
  exit 1
fi
stop_sim

echo
echo "== a device that signs its archive lines (one line a second)"
mkdir -p "$work/logger"
start_sim "$work/logger" --archive-every 1 --clock "2026-11-05 10:00:00" --log "$work/logger.log"
link=(-p "$terminal" -b 115200 -A 16)
key=0F1E2D3C4B5A69788796A5B4C3D2E1F0
show -a write-key "${link[@]}" --key "$key"
# Waits for two more lines, signed with the new key, as the device's log reports them.
wanted=$(( $(grep -c "archive " "$work/logger.log" || true) + 2 ))
seen=$(grep -m "$wanted" -c "archive " < <(timeout 15 tail -n +1 -f "$work/logger.log") || true)
[ "$seen" -eq "$wanted" ] || { echo "== the device wrote no archive lines" >&2; exit 1; }
show -a get "${link[@]}" /ARCH -o "$work/signed"
stop_sim
day="$work/signed/ARCH/2026-11-05.csv"
show -a check-sign --key "$key" "$work/signed/ARCH"
show -a extremes -c 1-3 "$day"
show -a range -c 1,2 --warning 0:50 --failure 50:1000 "$day"
show -a remove-sign -o "$work/plain" "$day"
# line_end FILE: the last 50 characters of the file's last line (the files are in code page 1251).
line_end() { tail -n 1 "$1" | tr -d '\r\n' | iconv -f CP1251 -t UTF-8 | tail -c 50; }
echo "   the last line ended in ...$(line_end "$day")"
echo "   now it ends in         ...$(line_end "$work/plain/2026-11-05.csv")"

echo
echo "== one digit of the third line changed on the PC"
sed -i '3s/^1/2/' "$day"
show -a check-sign --key "$key" --locate "$day"
