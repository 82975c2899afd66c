#!/usr/bin/env bash
# CPU time a program takes while it stands idle: it starts, settles, and then the user and system
# time it uses over a measuring window is read from /proc, as a share of one core.
#   bench/idle_cpu.sh [--seconds N] [--settle N] [--x11] -- PROGRAM [ARGUMENTS...]
# Default: SDL's offscreen driver. --x11 runs it under a private Xvfb display instead (the driver
# with a native event wait). Example, from the repository root after a build:
#   bench/idle_cpu.sh -- build/bin/stage_demo --still
set -euo pipefail
seconds=10
settle=3
x11=no
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    --x11) x11=yes; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--seconds N] [--settle N] [--x11] -- PROGRAM [ARGS...]" >&2; exit 2; }

scratch=$(mktemp -d)
xserver=
program=
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null || true
  [ -n "$xserver" ] && kill "$xserver" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} LIBGL_ALWAYS_SOFTWARE=1

if [ "$x11" = yes ]; then
  display=:$((90 + RANDOM % 9))
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xserver=$!
  sleep 1
  export DISPLAY=$display SDL_VIDEODRIVER=x11
else
  export SDL_VIDEODRIVER=offscreen
fi

"$@" >"$scratch/out" 2>&1 &
program=$!
sleep "$settle"
ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$program/stat"; }
before=$(cpu_ticks)
start=$(date +%s.%N)
sleep "$seconds"
after=$(cpu_ticks)
end=$(date +%s.%N)
kill -0 "$program" 2>/dev/null || { echo "the program ended early:" >&2; cat "$scratch/out" >&2; exit 1; }
awk -v t=$((after - before)) -v hz="$ticks_per_second" -v s="$start" -v e="$end" \
  -v driver="$SDL_VIDEODRIVER" 'BEGIN {
    cpu = t / hz; wall = e - s;
    printf "idle CPU (%s): %.2f s of CPU over %.1f s = %.2f %% of a core\n", driver, cpu, wall, 100 * cpu / wall
  }'
