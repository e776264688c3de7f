#!/bin/sh
# Runs a test program with per-user folders of its own: HOME, the XDG data, configuration and
# cache folders and the documents folder point into a fresh folder, which is removed afterwards,
# so no test reads or writes the real home folder. NAME=VALUE arguments before the program are
# set as well (env(1) takes the arguments).
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orva_home_XXXXXX") || exit 1
mkdir -p "$scratch/home/Documents" "$scratch/data" "$scratch/config" "$scratch/cache" || exit 1
HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
  XDG_CACHE_HOME="$scratch/cache" XDG_DOCUMENTS_DIR="$scratch/home/Documents" env "$@"
status=$?
rm -rf "$scratch"
exit $status
