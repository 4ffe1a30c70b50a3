#!/bin/sh
# CPU per mouse-wheel step over History: starts the program on a repository,
# waits for History, then sends wheel notches (down, then back up) through
# xdotool and reads the program's own CPU time (all its threads, not git's)
# before and after.
#   wheel_cpu.sh <tolvan binary> <repository> [notches=60]
# Needs a DISPLAY, xdotool and unshare (for a private single-instance port).
set -eu
bin=$1 repo=$2 n=${3:-60}
scratch=$(mktemp -d)
trap 'kill $pid 2>/dev/null; rm -rf "$scratch"' EXIT
TOLVAN_TRACE=$scratch/trace XDG_CONFIG_HOME=$scratch/config LIBGL_ALWAYS_SOFTWARE=1 \
  unshare -rn "$bin" "$repo" >/dev/null 2>&1 &
pid=$!
until grep -q history_frame "$scratch/trace" 2>/dev/null; do sleep 0.05; done
sleep 3  # the focus refresh and its redraws settle
win=$(xdotool search --pid $pid | head -1)
xdotool windowfocus "$win" mousemove --window "$win" 700 400
sleep 1
cpu() { awk '{print $14 + $15}' /proc/$pid/stat; }
before=$(cpu)
i=0
while [ $i -lt "$n" ]; do
  if [ $((i / 20 % 2)) -eq 0 ]; then button=5; else button=4; fi
  xdotool click $button
  sleep 0.05
  i=$((i + 1))
done
sleep 0.5
after=$(cpu)
ticks=$(getconf CLK_TCK)
echo "$n notches: $(( (after - before) * 1000 / ticks )) ms CPU, \
$(( (after - before) * 1000000 / ticks / n )) us per notch"
