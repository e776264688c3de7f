#!/bin/sh
# replay_program.sh <libFuzzer program> <folder>...: runs a fuzz program of a fuzz build on every
# file of the folders that exist (its seeds and regression inputs), as fuzz_replay does in other
# builds: a crash, a sanitizer report or an input that takes longer than ORVA_FUZZ_INPUT_SECONDS
# (5 by default) fails, and so do the limits `make fuzz` runs with.
program=$1
shift
for folder in "$@"; do
	shift
	[ -d "$folder" ] && set -- "$@" "$folder"
done
[ $# -gt 0 ] || { echo "replay_program.sh: none of the input folders exists" >&2; exit 1; }
# A program given files runs each once and does not fuzz; a crash's copy goes to the scratch home.
find "$@" -type f ! -name '.*' -exec "$program" -timeout="${ORVA_FUZZ_INPUT_SECONDS:-5}" \
	-rss_limit_mb=2048 -malloc_limit_mb=1024 -artifact_prefix="${HOME:-/tmp}/" {} +
