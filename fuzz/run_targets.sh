#!/bin/bash
# Runs the libFuzzer programs of a fuzz build: run_targets.sh <build folder> <seconds> <jobs>
# [targets...]. At most <jobs> targets run at a time (those named in their order, else all), each for <seconds> from its seed corpus and
# regression inputs; what a target finds new is kept in <build>/corpus/<target>, and a crash, leak,
# hang or oversized allocation is written as <build>/findings/<target>/crash-* (or leak-*, timeout-*,
# oom-*) beside the target's log. Prints each target's executions as it ends; fails when any found
# something.
set -u
build=$1 seconds=$2 jobs=$3
shift 3
here=$(dirname "$0")
status=$(mktemp -d)
trap 'rm -rf "$status"' EXIT

run_one() {
	t=$1 program=$2
	mkdir -p "$build/corpus/$t" "$build/findings/$t"
	regressions=""
	[ -d "$here/regressions/$t" ] && regressions="$here/regressions/$t"
	# What system libraries keep for the life of the process is no finding (the sanitizer pass's list).
	if LSAN_OPTIONS=suppressions="$here/../scripts/lsan-suppressions.txt" ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		"$program" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=10 \
		-print_final_stats=1 -artifact_prefix="$build/findings/$t/" \
		"$build/corpus/$t" "$here/corpus/$t" $regressions >"$build/findings/$t/log.txt" 2>&1; then
		result=ok
	else
		result=FOUND
		touch "$status/$t"
	fi
	runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/findings/$t/log.txt")
	rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$build/findings/$t/log.txt")
	if [ "$result" = ok ]; then
		echo "== fuzz $t: ok, ${runs:-?} executions in $seconds s, peak RSS ${rss:-?} MB"
	else
		echo "== fuzz $t: FOUND after ${runs:-?} executions, peak RSS ${rss:-?} MB"
	fi
	[ "$result" = ok ] || tail -n 30 "$build/findings/$t/log.txt"
}

# The targets named, in their order; else every one built.
if [ $# -gt 0 ]; then
	programs=()
	for t in "$@"; do
		programs+=("$build/fuzz-bin/fuzz_$t")
	done
else
	programs=("$build"/fuzz-bin/fuzz_*)
fi
running=0
for program in "${programs[@]}"; do
	t=${program##*/fuzz_}
	if [ ! -x "$program" ]; then
		echo "== fuzz $t: no such target in $build/fuzz-bin" >&2
		touch "$status/$t"
		continue
	fi
	if [ "$running" -ge "$jobs" ]; then
		wait -n
		running=$((running - 1))
	fi
	run_one "$t" "$program" &
	running=$((running + 1))
done
wait
found=$(ls "$status")
if [ -n "$found" ]; then
	echo "fuzz: findings in:" $found "(see $build/findings/)" >&2
	exit 1
fi
