#!/bin/sh
# Runs a test program with per-user folders of its own: HOME, the XDG data, configuration and
# cache folders and the documents folder point into a fresh folder, which is removed afterwards,
# so no test reads or writes the real home folder. The temporary folder (TMPDIR, and TEST_TMPDIR
# for GoogleTest's TempDir) is one of its own too, so tests of the same name run by two builds at
# once never share a file. NAME=VALUE arguments before the program are set as well (env(1) takes
# the arguments).
# The pictures tests write for a person to look at stay where they were, outside the scratch folder.
ORVA_TEST_OUTPUT_DIR=${ORVA_TEST_OUTPUT_DIR:-${TMPDIR:-/tmp}}
export ORVA_TEST_OUTPUT_DIR
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orva_home_XXXXXX") || exit 1
mkdir -p "$scratch/home/Documents" "$scratch/data" "$scratch/config" "$scratch/cache" "$scratch/tmp" || exit 1
# The temporary folder keeps /tmp's modes, so a test that lets another user reach a file of it can.
chmod 0711 "$scratch" && chmod 1777 "$scratch/tmp" || exit 1
HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
  XDG_CACHE_HOME="$scratch/cache" XDG_DOCUMENTS_DIR="$scratch/home/Documents" \
  TMPDIR="$scratch/tmp" TEST_TMPDIR="$scratch/tmp" env "$@"
status=$?
rm -rf "$scratch"
exit $status
