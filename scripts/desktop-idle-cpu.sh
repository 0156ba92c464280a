#!/usr/bin/env bash
# CPU the desktop build uses while the player does nothing: the program runs in its window on a virtual X
# server (xvfb-run, Debian package xvfb), is left to settle, then its CPU time (user + system, from
# /proc/PID/stat) is read over a window of wall time.
#
#   scripts/desktop-idle-cpu.sh [PROGRAM] [SECONDS] [fresh|onboarded]
#
# fresh: a new data folder, so the main menu with its tutorial guide; onboarded: a data folder on which
# scripts/full-play.jsonl has been played headless first, so the level list. Prints one line:
#   <data> cpu_s=<CPU seconds> wall_s=<seconds> cpu_percent=<share of one core>
# Xvfb's renderer has no vsync, so a program that spins runs as fast as it can here.
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/memodraw}")
repo=$PWD
seconds=${2:-10}
data=${3:-fresh}
settle=${SETTLE_SECONDS:-5}
command -v xvfb-run >/dev/null || { echo "xvfb-run not found (apt-get install xvfb)" >&2; exit 2; }

work=$(mktemp -d)
trap '[ -n "${KEEP_LOG:-}" ] && cat "$work/log" >&2; rm -rf "$work"' EXIT
if [ "$data" = onboarded ]; then
    (cd "$work" && "$program" --headless --script "$repo/scripts/full-play.jsonl" \
        --data-dir "$work/data" >/dev/null 2>&1)
elif [ "$data" != fresh ]; then
    echo "data must be fresh or onboarded" >&2
    exit 2
fi

# The program writes its own pid, so that only it is measured and stopped.
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c 'echo $$ > "$1/pid"; exec "$2" --data-dir "$1/data"' \
    sh "$work" "$program" >"$work/log" 2>&1 &
runner=$!
for _ in $(seq 50); do [ -s "$work/pid" ] && break; sleep 0.1; done
pid=$(cat "$work/pid")
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
sleep "$settle"
kill -0 "$pid" 2>/dev/null || { echo "the program ended early:" >&2; cat "$work/log" >&2; exit 1; }
t0=$(ticks)
sleep "$seconds"
t1=$(ticks)
kill "$pid"
wait "$runner" || true
hz=$(getconf CLK_TCK)
awk -v d="$data" -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$seconds" \
    'BEGIN { c = (b - a) / hz; printf "%s cpu_s=%.2f wall_s=%d cpu_percent=%.1f\n", d, c, s, 100 * c / s }'
