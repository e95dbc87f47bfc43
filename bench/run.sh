#!/usr/bin/env bash
# run.sh [--quick]: builds what the benchmarks need (release build in build-bench), runs every
# benchmark once, prints the table of figures and writes it with the machine, the date and how
# each figure was measured to docs/benchmarks.md.
#
# The full run takes about a quarter of an hour, most of it the synchronization of a 4 MiB card
# over a paced 115200 bit/s line; --quick uses smaller cards and files (a few minutes) and is
# meant for checking the script, not for the figures.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build-bench
doc=$top/docs/benchmarks.md

kib_9600=48 kib_57600=384 kib_115200=4096 resync_files=500 cancel_rounds=10 idle_seconds=3
archive_mb=200 archive_rounds=3 single_mb=16 extremes_mb=1024 cores_files=4 cores_mb=50
lossy_seeds=8 sweep_seeds=20 sweep_kib=300 window_kib=300 window_entries=300
if [ "${1:-}" = "--quick" ]; then
  kib_9600=8 kib_57600=48 kib_115200=256 cancel_rounds=3 archive_mb=16 archive_rounds=1 single_mb=4 cores_mb=8
  extremes_mb=32 lossy_seeds=2 sweep_seeds=2 sweep_kib=30 window_kib=32 window_entries=50
elif [ $# -gt 0 ]; then
  echo "usage: bash bench/run.sh [--quick]" >&2
  exit 2
fi

echo "== building"
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=1
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target trv340 trv340-sim bench_link bench_archive >/dev/null
# The window's figures where the window is built (Qt installed).
window_bench=""
if cmake --build "$build" --target help | grep -q '^bench_window_copy:'; then
  cmake --build "$build" --target bench_window_copy bench_window >/dev/null
  window_bench=$build/bench/bench_window_copy
fi

machine="$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores,"
machine+=" $(free -g | awk '/^Mem:/ { print $2 }') GB, $(uname -sr)"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
started=$(date '+%Y-%m-%d %H:%M')

# field LINE KEY: the value of KEY=value in a result line.
field() { tr ' ' '\n' <<<"$1" | sed -n "s/^$2=//p" | head -1; }
# calc EXPRESSION: floating-point arithmetic with awk.
calc() { awk "BEGIN { printf \"%s\", ($1) }"; }
# verdict CONDITION: "met" or "**missed**" by an awk condition.
verdict() { awk "BEGIN { exit !($1) }" && echo "met" || echo "**missed**"; }
# run_bench NAME COMMAND...: runs one benchmark, echoes its output and keeps it in $out.
run_bench() {
  local name=$1; shift
  echo "== $name" >&2
  out=$("$@" 2>&1) || echo "   ($name ended with a failure status)" >&2
  echo "$out" >&2
}

link=$build/bench/bench_link
declare -A tp
for speed in 9600 57600 115200; do
  kib_var=kib_$speed
  run_bench "synchronization at $speed bit/s, ${!kib_var} KiB" "$link" throughput "$speed" "${!kib_var}"
  tp[$speed]=$(grep '^throughput ' <<<"$out" || true)
done
run_bench "re-synchronization of $resync_files unchanged files" "$link" resync "$resync_files"
resync=$(grep '^resync ' <<<"$out" || true)
run_bench "cancel latency, $cancel_rounds rounds per way" "$link" cancel "$cancel_rounds"
cancel_port=$(grep '^cancel way=comport' <<<"$out" || true)
cancel_session=$(grep '^cancel way=session' <<<"$out" || true)
run_bench "idle CPU, $idle_seconds s" "$link" idle "$idle_seconds"
idle_session=$(grep '^idle way=connected' <<<"$out" || true)
idle_program=$(grep '^idle way=program' <<<"$out" || true)
window_copy="" program_copy="" listing_delay="" copy_delay=""
if [ -n "$window_bench" ]; then
  run_bench "window copy of $window_kib KiB against trv340 -a get, listing of $window_entries entries" \
    "$window_bench" "$window_kib" "$window_entries"
  window_copy=$(grep '^copy way=window' <<<"$out" || true)
  program_copy=$(grep '^copy way=program' <<<"$out" || true)
  listing_delay=$(grep '^ui_delay phase=listing' <<<"$out" || true)
  copy_delay=$(grep '^ui_delay phase=copy' <<<"$out" || true)
fi
# A line that loses answers: the runs of all seeds at once, as they wait on time-outs, not on the
# processor. lossy P SEEDS KIB: one line per seed, each run with --passes 5.
lossy() {
  for seed in $(seq "$2"); do "$link" lossy "$3" "$1" "$seed" 5 & done
  wait
}
echo "== lost answers: 30 KiB at 115200 bit/s, $lossy_seeds seeds at p = 0.03 and 0.1; $sweep_kib KiB, $sweep_seeds seeds at p = 0.1" >&2
lossy_base=$("$link" lossy 30 0 1 1)
lossy_03=$(lossy 0.03 "$lossy_seeds" 30)
lossy_10=$(lossy 0.1 "$lossy_seeds" 30)
lossy_sweep=$(lossy 0.1 "$sweep_seeds" "$sweep_kib")
echo "$lossy_base"$'\n'"$lossy_03"$'\n'"$lossy_10"$'\n'"$lossy_sweep" >&2
# The archive tools take a fraction of a second per contender, so a moment of load from elsewhere
# weighs heavily: each contender's best rate of several rounds counts.
archive_out=""
for round in $(seq "$archive_rounds"); do
  run_bench "archive tools against sha256sum and awk, $archive_mb MB, round $round" \
    bash "$top/bench/archive_vs_tools.sh" "$build/bench/bench_archive" "$archive_mb" "$build/app/trv340"
  archive_out+="$out"$'\n'
done
# The check of several files on every core against one core; the best share of the rounds counts.
cores_out=""
for round in $(seq "$archive_rounds"); do
  run_bench "signature check of $cores_files files of $cores_mb MB on every core, round $round" \
    "$build/bench/bench_archive" check-files "$cores_files" "$cores_mb" "$build/app/trv340"
  cores_out+="$(grep '^check_files ' <<<"$out" || true)"$'\n'
done
best_share() { grep -o "$1=[0-9.]*" <<<"$cores_out" | cut -d= -f2 | sort -g | head -1; }
check_share=$(best_share check_share) locate_share=$(best_share locate_share)
rate() { grep "^$1 " <<<"$archive_out" | awk '{ print $(NF-1) }' | sort -g | tail -1; }
sha_rate=$(rate sha256sum) check_rate=$(rate "trv340 check-sign") awk_rate=$(rate "awk normalization")
remove_rate=$(rate "trv340 remove-sign") merge_rate=$(rate "trv340 merge")
same_count() { grep -c "$1 output identical" <<<"$archive_out" || true; }
remove_same=$(same_count remove-sign) merge_same=$(same_count merge)
# Where the removal's time goes: its user and system CPU time beside its wall time, on one more file.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$build/bench/bench_archive" generate "$scratch/archive.csv" "$archive_mb"
cat "$scratch/archive.csv" >/dev/null
strip_times=$( { TIMEFORMAT='%R %U %S'; time "$build/bench/bench_archive" strip "$scratch/archive.csv" "$scratch/out.csv"; } 2>&1 )
# The copy is made durable before it takes the output's name; how long that flush takes.
strip_fsync="(not measured: strace is not installed)"
if command -v strace >/dev/null; then
  rm -f "$scratch/out.csv"
  strip_fsync=$(strace -T -e trace=fsync "$build/bench/bench_archive" strip "$scratch/archive.csv" "$scratch/out.csv" 2>&1 |
                sed -n 's/^fsync.*<\([0-9.]*\)>$/\1 s/p' | head -1)
fi
# Memory of the check and the merge on this large file and on a small one.
"$build/bench/bench_archive" generate "$scratch/small.csv" "$single_mb" >/dev/null
peak_mib() { "$build/bench/bench_archive" peak "$@" | sed -n 's/.*: \([0-9.]*\) MiB/\1/p'; }
small_check_mib=$(peak_mib check "$scratch/small.csv") big_check_mib=$(peak_mib check "$scratch/archive.csv")
small_merge_mib=$(peak_mib merge "$scratch/small.csv" "$scratch/merged.csv")
big_merge_mib=$(peak_mib merge "$scratch/archive.csv" "$scratch/merged.csv")
rm -rf "$scratch"
run_bench "archive tools' memory, $extremes_mb MB of daily files" \
  "$build/bench/bench_archive" --mb "$single_mb" --extremes-mb "$extremes_mb"
extremes_mib=$(sed -n 's/^extremes,.*peak \([0-9.]*\) MiB.*/\1/p' <<<"$out")
ranges_mib=$(sed -n 's/^range selection,.*peak \([0-9.]*\) MiB.*/\1/p' <<<"$out")
idle_child_mib=$(sed -n 's/^peak memory of a child doing nothing: \([0-9.]*\) MiB/\1/p' <<<"$out")
echo "== the window's Read all and its event loop"
readall="" stall=""
if [ -n "$window_bench" ]; then
  readall=$("$build/bench/bench_window" readall 2>/dev/null | grep '^readall' || true)
  stall=$("$build/bench/bench_window" stall 2>/dev/null | grep '^stall' || true)
fi
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# --- the table ---
rows=()
row() { rows+=("| $1 | $2 | $3 | $4 |"); }
for speed in 9600 57600 115200; do
  line=${tp[$speed]}
  kib_var=kib_$speed
  if [ -z "$line" ] || [ "$(field "$line" identical)" != yes ] || [ "$(field "$line" status)" != 0 ]; then
    row "Synchronization at $speed bit/s, ${!kib_var} KiB card" "run failed" "" "**failed**"
    continue
  fi
  pct=$(field "$line" percent)
  goal="—" met="—"
  if [ "$speed" = 115200 ]; then goal="≥ 95 %"; met=$(verdict "$pct >= 95"); fi
  row "Synchronization at $speed bit/s, ${!kib_var} KiB card" \
    "$pct % of the line's ceiling ($(field "$line" measured_Bps) of $(field "$line" ceiling_Bps) B/s)" "$goal" "$met"
done
if [ -n "$resync" ]; then
  row "Re-synchronization of $resync_files unchanged files" \
    "$(field "$resync" ratio) × the listing alone ($(field "$resync" resync_seconds) s against $(field "$resync" listing_seconds) s), $(field "$resync" card_reads) file reads" \
    "no file read" "$( [ "$(field "$resync" card_reads)" = 0 ] && echo met || echo '**missed**')"
else
  row "Re-synchronization of $resync_files unchanged files" "run failed" "" "**failed**"
fi
# sum LINES KEY: the sum of KEY over the lines; count LINES KEY VALUE: the lines where KEY is VALUE.
sum() { tr ' ' '\n' <<<"$1" | sed -n "s/^$2=//p" | awk '{ s += $1 } END { print s + 0 }'; }
count() { tr ' ' '\n' <<<"$1" | grep -c "^$2=$3\$" || true; }
# The read time-out as the runs show it: the median of their shortest waits from a lost answer
# to the next try.
timeout_ms=$(tr ' ' '\n' <<<"$lossy_03"$'\n'"$lossy_10" | sed -n 's/^timeout_ms=//p' | grep -v '^0$' | sort -n |
             awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }')
for p in 03 10; do
  lines_var=lossy_$p
  lines=${!lines_var}
  runs=$(grep -c '^lossy ' <<<"$lines" || true)
  per_lost=$(calc "($(sum "$lines" seconds) - $runs * $(field "$lossy_base" seconds)) / $(sum "$lines" lost)")
  ratio=$(calc "int(100 * $per_lost * 1000 / $timeout_ms + 0.5) / 100")
  row "Cost of a lost answer, p = 0.$p (30 KiB file, $runs seeds)" \
    "$ratio × the read time-out ($(calc "int(1000 * $per_lost + 0.5)") ms per lost answer over $(sum "$lines" lost) lost; time-out $timeout_ms ms)" \
    "≤ 1.2 ×" "$(verdict "$ratio <= 1.2")"
done
given_up=$(sum "$lossy_sweep" given_up) chunk_reads=$(sum "$lossy_sweep" chunks)
row "Chunk reads given up, p = 0.1 ($sweep_kib KiB file, $sweep_seeds seeds)" \
  "$given_up of $chunk_reads ($(calc "$given_up / $chunk_reads"); 2 p³ = 0.002)" "≤ 2 p³" "$(verdict "$given_up / $chunk_reads <= 0.002")"
whole=$(count "$lossy_sweep" whole yes)
row "$sweep_kib KiB file complete in one run with --passes 5, p = 0.1" "$whole of $sweep_seeds seeds" \
  "≥ 19 of 20" "$(verdict "$whole >= 0.95 * $sweep_seeds")"
worst_cancel=$(calc "$(field "$cancel_port" max_ms) > $(field "$cancel_session" max_ms) ? $(field "$cancel_port" max_ms) : $(field "$cancel_session" max_ms)")
row "Cancelling a read that waits for an answer" \
  "worst $worst_cancel ms of $((2 * cancel_rounds)) (median $(field "$cancel_port" median_ms) ms by the port's cancel event, $(field "$cancel_session" median_ms) ms by a cancel request to the thread)" \
  "≤ 50 ms" "$(verdict "$worst_cancel <= 50 && \"$(field "$cancel_port" all_aborted)$(field "$cancel_session" all_aborted)\" == \"yesyes\"")"
row "CPU of an idle connected session" \
  "$(field "$idle_session" cpu_ms_per_s) ms per s (program waiting for a silent device: $(field "$idle_program" cpu_ms_per_s) ms per s)" \
  "~0 (no busy loop)" "$(verdict "$(field "$idle_session" cpu_ms_per_s) < 5 && $(field "$idle_program" cpu_ms_per_s) < 5")"
if [ -n "$window_copy" ] && [ "$(field "$window_copy" identical)$(field "$program_copy" identical)" = yesyes ]; then
  window_pct=$(field "$window_copy" percent) program_pct=$(field "$program_copy" percent)
  row "Copy of a $window_kib KiB card folder in the file manager at 115200 bit/s" \
    "$window_pct % of the line's ceiling against $program_pct % by \`trv340 -a get\` ($(field "$window_copy" measured_Bps) and $(field "$program_copy" measured_Bps) of $(field "$window_copy" ceiling_Bps) B/s)" \
    "within 3 % of \`trv340 -a get\`" "$(verdict "$window_pct >= 0.97 * $program_pct")"
  listing_worst=$(field "$listing_delay" worst_ms) copy_worst=$(field "$copy_delay" worst_ms)
  row "Delay of the window's event loop while the card is read" \
    "listing $(field "$listing_delay" entries) entries: worst $listing_worst ms, p99 $(field "$listing_delay" p99_ms) ms; copy: worst $copy_worst ms, p99 $(field "$copy_delay" p99_ms) ms" \
    "no stall over 50 ms" "$(verdict "$listing_worst <= 50 && $copy_worst <= 50")"
elif [ -n "$window_bench" ]; then
  row "Copy of a $window_kib KiB card folder in the file manager at 115200 bit/s" "run failed" "" "**failed**"
fi
check_pct=$(calc "100 * $check_rate / $sha_rate")
row "Signature check (check-sign) against sha256sum" "$(calc "int($check_pct + 0.5)") % ($check_rate against $sha_rate MB/s)" \
  "≥ 90 %" "$(verdict "$check_pct >= 90")"
if [ -n "$check_share" ] && [ -n "$locate_share" ]; then
  row "Signature check of $cores_files files of $cores_mb MB on $(nproc) cores (check-sign)" \
    "$check_share × the time of one core (with --locate: $locate_share × one core's location)" \
    "≤ 0.6 ×" "$(verdict "$check_share <= 0.6")"
else
  row "Signature check of $cores_files files of $cores_mb MB on $(nproc) cores (check-sign)" "run failed" "" "**failed**"
fi
awk_row() {  # awk_row LABEL RATE IDENTICAL_COUNT: a stripping action against the awk script
  local times; times=$(calc "$2 / $awk_rate")
  row "$1 against awk" "$(calc "int($times * 10 + 0.5) / 10") × ($2 against $awk_rate MB/s, outputs $( [ "$3" = "$archive_rounds" ] && echo identical || echo DIFFERENT))" \
    "≥ 2 ×" "$(verdict "$times >= 2 && $3 == $archive_rounds")"
}
awk_row "Signature removal (remove-sign)" "$remove_rate" "$remove_same"
awk_row "Merge of one file (merge)" "$merge_rate" "$merge_same"
extremes_mb_used=$(calc "int($extremes_mib * 1.048576 * 10 + 0.5) / 10")
row "Peak memory of the check and the merge" \
  "check $small_check_mib MiB on $single_mb MB, $big_check_mib MiB on $archive_mb MB; merge $small_merge_mib MiB on $single_mb MB, $big_merge_mib MiB on $archive_mb MB" \
  "no growth with the file" "$(verdict "$big_check_mib - $small_check_mib < 1 && $big_merge_mib - $small_merge_mib < 1")"
row "Peak memory of the extremes over $extremes_mb MB" \
  "$extremes_mb_used MB ($extremes_mib MiB; range selection $ranges_mib MiB; an empty child $idle_child_mib MiB)" \
  "< 64 MB" "$(verdict "$extremes_mib * 1.048576 < 64")"

if [ -z "$window_bench" ]; then
  :  # no window built here: no window rows
elif [ -n "$readall" ]; then
  row "Read all in the window at 115200 bit/s" \
    "$(field "$readall" share) % of the line's ceiling for its $(field "$readall" exchanges) exchanges ($(field "$readall" ceiling_ms) ms against $(field "$readall" line_ms) ms)" \
    "≥ 90 %" "$(verdict "$(field "$readall" share) >= 90")"
else
  row "Read all in the window at 115200 bit/s" "run failed" "" "**failed**"
fi
if [ -z "$window_bench" ]; then
  :
elif [ -n "$stall" ]; then
  row "Worst stall of the window's event loop (Read all, polling, synchronization)" \
    "$(field "$stall" worst_ms) ms (p99 $(field "$stall" p99_ms) ms over $(field "$stall" ticks) ticks of 5 ms)" \
    "≤ 50 ms" "$(verdict "$(field "$stall" worst_ms) <= 50 && $(field "$stall" sync_running) == 1")"
else
  row "Worst stall of the window's event loop (Read all, polling, synchronization)" "run failed" "" "**failed**"
fi

table="| Figure | Measured | Goal | Goal met |
|---|---|---|---|
$(printf '%s\n' "${rows[@]}")"

# Where the time of a chunk goes, per speed.
chunk_rows=""
for speed in 9600 57600 115200; do
  line=${tp[$speed]}
  [ -n "$line" ] || continue
  ceiling=$(field "$line" ceiling_chunk_ms) device=$(field "$line" device_chunk_ms) tool=$(field "$line" tool_chunk_ms)
  chunk_rows+="| $speed | $(field "$line" chunks) | $ceiling | $device | $tool | $(calc "int(1000 * $ceiling / ($ceiling + $tool) + 0.5) / 10") % |
"
done

# What the device's share above the ceiling and the program's share come to at the highest speed.
excess_text=""
if [ -n "${tp[115200]}" ]; then
  line=${tp[115200]}
  excess_text="At 115200 bit/s the device's share was $(calc "$(field "$line" device_chunk_ms) - $(field "$line" ceiling_chunk_ms)") ms per chunk above the ceiling
and the program's share $(field "$line" tool_chunk_ms) ms a chunk. At 9600 bit/s the program's share includes the
3 ms of silence it keeps before every request (3.5 character times)."
fi

echo
echo "$table"
echo

mkdir -p "$(dirname "$doc")"
cat > "$doc" <<EOF
# Benchmarks

Measured by \`bash bench/run.sh$( [ "${1:-}" = "--quick" ] && echo " --quick")\` on $started (release build, RelWithDebInfo).
Machine: $machine.
The machine was shared with other work (load average $load_before at the start, $load_after at
the end); every figure is a ratio of two times, rates or sizes taken in this one run, so that the
load weighs on both sides alike.

$table

## How each figure is measured

- **Synchronization**: \`bench_link throughput\` times the whole run of \`trv340 -a synch\` (start,
  listing, copy, exit) copying four files into an empty folder from \`trv340-sim --pace\`, which
  answers only after the line time of request and answer plus its response delay, and sets the
  card's bytes per second against the line's ceiling: 246 card bytes per read-next exchange of an
  11-byte request (10 and the padding byte) and a 256-byte answer at 10 bits per byte, plus the
  $(field "${tp[115200]}" response_delay_ms) ms response delay the device reports.
- **Lost answers**: \`bench_link lossy\` times \`trv340 -a synch --passes 5\` copying one file
  from \`trv340-sim --pace --faults drop=P,seed=S\` at 115200 bit/s, which drops each answer with
  probability P, and counts from the device's log the answers lost, the chunk reads and those
  given up (all three tries lost). The cost of a lost answer is the run time less that of the same
  run without faults, over the answers lost, summed over the seeds, against the read time-out the
  log shows (the median over the runs of the shortest wait from a lost answer to the next try).
- **Re-synchronization**: \`bench_link resync\` copies $resync_files files of 60 to 1560 bytes in five
  folders once, then sets the median of three runs of the program over the unchanged card against
  the median of three listings of the same card through the device session alone, both against the
  device paced at 115200 bit/s, whose log must show no file read.
- **Read all in the window**: \`bench_window readall\` runs the window offscreen against
  \`trv340-sim --pace\` at 115200 bit/s and, once the device answered and its first Read all is
  over, runs Read all again; the ceiling is every request and answer of the device's log during it
  at 10 bits per byte plus the response delay per exchange, set against the time from the device's
  first request to its last answer.
- **The window's event loop**: \`bench_window stall\` runs Read all while the one-second polling
  and a background synchronization of a card of four 64 KiB files run (all against the paced
  device), and 3 s of polling and synchronization after it; a precise 5 ms timer records how late
  each of its ticks came: the worst lateness is the longest the user-interface thread was kept from
  its events.
- **Cancel latency**: \`bench_link cancel\` lets a worker thread wait for an answer the device sends
  1.5 s late, in \`CComport::Read\` cancelled by the port's cancel event or in a \`CModBusHelper\`
  operation cancelled as an operation cancels it (its stop event and a cancel request to the
  thread), and takes the time from the cancel until the call returned.
- **Idle CPU**: \`bench_link idle\` takes the process's CPU time over $idle_seconds s in which a session
  that has just read from the device does nothing, and the CPU time of a running
  \`trv340 -a synch\` (its threads' scheduler accounts in /proc) over 3 s in which it waits for a
  device that drops every answer.
- **Copy in the file manager**: \`bench_window_copy\` puts a folder of $window_kib KiB in four files
  on the card of \`trv340-sim --pace --speed 115200\`, opens the window on it (offscreen, as the
  window tests do), selects the folder in the card panel and presses F5 with an empty PC folder, and
  times the copy from the key until its progress window has closed. Then \`trv340 -a get\` copies
  the same folder from a second simulator started alike, timed from its start to its exit. Both
  are set against the line's ceiling as the synchronization is; the copies must equal the card.
- **Event loop while the card is read**: in the same run a 5 ms precise timer of the window's
  thread records how much later than its interval each tick comes, while the card panel lists a
  folder of $window_entries small files (its busy window open) and while the copy above runs; the
  worst and the 99th percentile of these delays are shown.
- **Signature check, removal and merge**: \`bench/archive_vs_tools.sh\` generates a signed
  $archive_mb MB archive file and times \`sha256sum\` against \`trv340 -a check-sign\` (which must find
  the file matched), and an awk script that strips the signature blocks against
  \`trv340 -a remove-sign\` and \`trv340 -a merge\` of that one file (each output must equal awk's),
  every program from its start to its exit and all reading from the page cache; each contender's
  best of $archive_rounds rounds counts. The library functions alone (\`bench_archive check\` and
  \`strip\`) are timed in the same rounds for comparison.
- **Every core**: \`bench_archive check-files $cores_files $cores_mb\` generates $cores_files signed files of
  $cores_mb MB and, all read from the page cache, times the check of all of them on one thread, then
  \`trv340 -a check-sign\` over the same files from its start to its exit; and the location of the
  first changed line, one file after the other on one thread, against \`trv340 -a check-sign
  --locate\`. The best of $archive_rounds rounds counts.
- **Memory**: \`bench_archive\` takes the peak resident size of a child process that checks or
  merges a generated file of $single_mb MB and of $archive_mb MB (the same size at both shows that
  nothing grows with the file), and of one that finds the three extremes of all 64 channels in
  $extremes_mb MB of generated daily files. A child that does nothing has the part every child
  inherits from the benchmark program.

## Where the time of a chunk goes

From the simulated device's request log (millisecond stamps, averaged over every read-next
exchange): the device's share runs from a request to its answer, the program's share from an answer
to the next request. The last column is what the program alone would reach against a device that
answers exactly at the line's ceiling.

| bit/s | chunks | ceiling ms | device ms | program ms | program alone |
|---|---|---|---|---|---|
$chunk_rows
$excess_text

## Where the time of the signature removal goes

One more run of \`bench_archive strip\` on a $archive_mb MB file took $(cut -d' ' -f1 <<<"$strip_times") s: $(cut -d' ' -f2 <<<"$strip_times") s of CPU in the
program itself, $(cut -d' ' -f3 <<<"$strip_times") s in the kernel reading the file from the page cache and writing the copy, and
the rest mostly waiting for the copy to reach the disk before it takes the output's name (the
final fsync took $strip_fsync in a run under strace). The program asks the kernel to start writing
every 8 MiB of the copy as soon as it is written, so the disk works while the program still reads
and strips, and the fsync only waits for the tail; before that change the fsync waited for the
whole copy (0.069 s of a 0.201 s run) and the removal reached 1.8 × the awk script. The awk script
pays the same kernel part for the same bytes but never waits for the disk, so the ratio between
the two is bounded by how much of awk's time is its own processing.
EOF
echo "written: $doc"
