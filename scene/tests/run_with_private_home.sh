#!/bin/sh
# run_with_private_home.sh <homes folder> <image folder> <program> [arguments...]
# Runs a renderer test program on the software renderer of the surfaceless platform, with per-user
# folders of its own that are removed afterwards, and rendered images going to the image folder.
homes="$1"
images="$2"
shift 2
home="$homes/$$"
mkdir -p "$home"
HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
  LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 EGL_PLATFORM=surfaceless ORVA_TEST_OUTPUT_DIR="$images" "$@"
status=$?
rm -rf "$home"
exit $status
