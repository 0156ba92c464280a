#!/usr/bin/env bash
# Clean-build CPU time (user+sys of every compiler and linker process) of a fresh build folder, without
# ccache, N runs, min-median-max. Compare two builds interleaved, e.g. file by file against batches:
#   for i in 1 2 3; do for u in OFF ON; do bash scripts/build-time.sh --runs 1 --target memodraw -- -DMEMODRAW_UNITY=$u; done; done
#   bash scripts/build-time.sh [--runs N] [--jobs N] [--source DIR] [--target T]... [-- extra cmake args]
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=3 JOBS=8 SRC=$PWD TARGETS=() EXTRA=()
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) RUNS=$2; shift 2 ;;
        --jobs) JOBS=$2; shift 2 ;;
        --source) SRC=$(cd "$2" && pwd); shift 2 ;;
        --target) TARGETS+=(--target "$2"); shift 2 ;;
        --) shift; EXTRA=("$@"); break ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
results=()
for i in $(seq 1 "$RUNS"); do
    rm -rf "$OUT/b"
    CCACHE_DISABLE=1 cmake -S "$SRC" -B "$OUT/b" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${EXTRA[@]}" >/dev/null
    /usr/bin/time -f "%U %S %e" -o "$OUT/t" env CCACHE_DISABLE=1 \
        cmake --build "$OUT/b" -j"$JOBS" "${TARGETS[@]}" >/dev/null
    read -r u s e <"$OUT/t"
    echo "run $i: user $u s, sys $s s, user+sys $(echo "$u + $s" | bc) s, wall $e s" >&2
    results+=("$(echo "$u + $s" | bc)")
done
sorted=($(printf '%s\n' "${results[@]}" | sort -n))
n=${#sorted[@]}
echo "user+sys over $n clean builds: min ${sorted[0]} s, median ${sorted[$((n / 2))]} s, max ${sorted[$((n - 1))]} s"
