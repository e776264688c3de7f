#!/bin/sh
# Runs a screen test on one X display of its own: x11_screen.sh <lock folder> <command...>.
# The tests of the real backend move the pointer and type keys, which would reach the windows of
# another test on the same display, so the tests of one display take turns through a lock of that
# display. When CTest hands out displays as resources (a resource specification with "displays",
# as .ci/run writes one), the display given to the test is used, and tests on different displays
# run at once; otherwise every test takes $DISPLAY and its lock.
lock_folder=$1
shift
# A test of the real desktop program asks for a display with a window manager ("wm_displays"),
# the others for one without ("displays").
given=${CTEST_RESOURCE_GROUP_0_WM_DISPLAYS:-${CTEST_RESOURCE_GROUP_0_DISPLAYS:-}}
if [ -n "$given" ]; then
  # "id:<display number>,slots:1"
  number=${given#id:}
  number=${number%%,*}
  DISPLAY=":$number"
  export DISPLAY
fi
name=$(printf '%s' "${DISPLAY:-none}" | tr -c 'A-Za-z0-9' '_')
exec flock "$lock_folder/x11-screen-$name.lock" "$@"
