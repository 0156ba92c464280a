#!/usr/bin/env bash
# Plays the first onboarding round many times over, each run on a fresh data folder with its own random
# seed and a time limit, and reports every run that does not end normally (a crash, a sanitizer report, a
# non-zero status or a run over the limit). Meant for a sanitizer build of the runner:
#   bash scripts/soak.sh build-asan/memodraw 5000 6
# Arguments: the runner, the number of runs (default 100), runs at once (default 6; the machine is shared),
# the limit of one run in seconds (default 30). Exits 0 when every run ended normally.
set -euo pipefail
cd "$(dirname "$0")/.."
runner=$(realpath "${1:?the runner to soak, e.g. build-asan/memodraw}")
runs=${2:-100}
parallel=${3:-6}
limit=${4:-30}

work=$(mktemp -d "${TMPDIR:-/tmp}/memodraw-soak.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The round of scripts/round-demo.jsonl without its screenshots, then idling on into the next round until
# about 60 s of game time have passed.
grep -v '"screenshot"' scripts/round-demo.jsonl > "$work/round.jsonl"
echo '{"wait": 45}' >> "$work/round.jsonl"

export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

one_run() {
    local i=$1 seed=$((SRANDOM % 4294967296)) dir="$work/run-$1"
    mkdir -p "$dir"
    local status=0
    timeout -k 5 "$limit" "$runner" --headless --data-dir "$dir/data" --assets assets --scene 1 --level 1 \
        --piece 0,0 --script "$work/round.jsonl" --seed "$seed" > "$dir/out.txt" 2>&1 || status=$?
    if [ "$status" -ne 0 ] || grep -q -E "ERROR: (Address|Leak|Thread)Sanitizer|runtime error:" "$dir/out.txt"; then
        echo "run $i seed $seed: status $status (124: over ${limit} s)"
        tail -n 20 "$dir/out.txt" | sed 's/^/    /'
        cp "$dir/out.txt" "$work/../memodraw-soak-failed-$i-$seed.txt" 2>/dev/null || true
    fi
    rm -rf "$dir"
}
export -f one_run
export runner work limit

start=$(date +%s)
seq 1 "$runs" | xargs -P "$parallel" -I{} bash -c 'one_run {}' | tee "$work/failures.txt"
failed=$(grep -c '^run ' "$work/failures.txt" || true)
echo "soak: $runs runs, $failed did not end normally, $(( $(date +%s) - start )) s (${parallel} at once)"
[ "$failed" -eq 0 ]
