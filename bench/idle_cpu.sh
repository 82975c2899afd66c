#!/usr/bin/env bash
# CPU time a program takes while it stands idle: it starts, settles, and then the user and system
# time it uses over a measuring window is read from /proc, as a share of one core.
#   bench/idle_cpu.sh [--seconds N] [--settle N] [--x11] [--display :N] -- PROGRAM [ARGUMENTS...]
# Default: SDL's offscreen driver. --x11 runs it under a private Xvfb display instead (the driver
# with a native event wait). Example, from the repository root after a build:
#   bench/idle_cpu.sh -- build/bin/stage_demo --still
exec python3 "$(dirname "$0")/xsession.py" idle "$@"
