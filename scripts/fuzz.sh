#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ with clang (AddressSanitizer and UndefinedBehaviorSanitizer, halting
# on the first error) and runs each for a fixed time on its seed corpus and its kept regression inputs.
# Fails when any target crashes, leaks, hangs or trips a sanitizer.
#
#   scripts/fuzz.sh                      every target, 30 s each
#   scripts/fuzz.sh store script         only these targets
#   FUZZ_SECONDS=600 scripts/fuzz.sh     longer runs
#
# Settings (environment): FUZZ_SECONDS (per target, default 30), FUZZ_JOBS (targets run at once, default
# the number of cores up to 4), FUZZ_BUILD_DIR (default build-fuzz), FUZZ_BUILD_JOBS (default up to 8),
# FUZZ_KEEP_GOING=1 (long runs: go on after a crash and keep every crash input; the run still fails).
# What a run finds is kept in $FUZZ_BUILD_DIR/findings/TARGET/; a crash input belongs in
# fuzz/regressions/TARGET/ once it is mended, so that every later run replays it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-30}
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
cores=$(nproc 2>/dev/null || echo 2)
jobs=${FUZZ_JOBS:-$((cores < 4 ? cores : 4))}
build_jobs=${FUZZ_BUILD_JOBS:-$((cores < 8 ? cores : 8))}

bash "$root/scripts/deps.sh"

# clang and its fuzzer runtime (Debian ships the runtime in libclang-rt-N-dev).
probe() {
    local out
    out=$(mktemp -d)
    echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
        >"$out/probe.cpp"
    clang++ -fsanitize=fuzzer,address,undefined "$out/probe.cpp" -o "$out/probe" >/dev/null 2>&1
    local ok=$?
    rm -rf "$out"
    return $ok
}
if ! command -v clang++ >/dev/null || ! probe; then
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq clang >/dev/null
    major=$(clang++ --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n1)
    probe || DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "libclang-rt-$major-dev" >/dev/null
    probe || { echo "fuzz.sh: clang cannot build libFuzzer targets" >&2; exit 1; }
fi

# The fuzz preset: clang, every target built with fuzzer-no-link, ASan and UBSan (halting on the first error).
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
(cd "$root" && cmake --preset fuzz -B "$build" "${launcher[@]}" >/dev/null)
cmake --build "$build" --target fuzz_all -j"$build_jobs"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for src in "$root"/fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

# A hang is an input that runs 30 s; more than 1 GB in one allocation is an input the parser trusted too far.
limits=(-timeout=30 -rss_limit_mb=2560 -malloc_limit_mb=1024)

json_targets="ads catalog options script texture ui"

# One target: the kept regression inputs first (each once), then fuzzing from the seeds for the set time.
run_one() {
    local t=$1 bin="$build/fuzz/fuzz_$1" found="$build/findings/$1" log="$build/findings/$1.log"
    rm -rf "$found/crashes"
    mkdir -p "$found/corpus" "$found/crashes"
    # Words that mutations rarely make up: the JSON ones for the JSON readers, the target's own.
    local dict="$build/findings/$t.dict"
    : >"$dict"
    case " $json_targets " in *" $t "*) cat "$root/fuzz/dict/json.dict" >>"$dict" ;; esac
    [ -f "$root/fuzz/dict/$t.dict" ] && cat "$root/fuzz/dict/$t.dict" >>"$dict"
    local words=()
    [ -s "$dict" ] && words=(-dict="$dict")
    local mode=()
    [ "${FUZZ_KEEP_GOING:-0}" = 1 ] && mode=(-fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1)
    local seeds=("$root/fuzz/corpus/$t")
    local kept=()
    if [ -d "$root/fuzz/regressions/$t" ]; then
        while IFS= read -r -d '' f; do kept+=("$f"); done \
            < <(find "$root/fuzz/regressions/$t" -type f -print0 | sort -z)
    fi
    {
        if [ ${#kept[@]} -gt 0 ]; then
            "$bin" "${limits[@]}" -artifact_prefix="$found/crashes/" "${kept[@]}" || return 1
        fi
        "$bin" "${limits[@]}" "${words[@]}" "${mode[@]}" -max_total_time="$seconds" -max_len=65536 \
            -print_final_stats=1 -artifact_prefix="$found/crashes/" "$found/corpus" "${seeds[@]}"
    } >"$log" 2>&1
}

pids=() names=()
status=0
wait_one() {
    local pid=${pids[0]} name=${names[0]}
    pids=("${pids[@]:1}") names=("${names[@]:1}")
    local log="$build/findings/$name.log"
    local ok=1 runs kept
    wait "$pid" || ok=0
    runs=$(grep -aoE '^#[0-9]+' "$log" | tail -n1 | tr -d '#')
    kept=$(find "$build/findings/$name/crashes" -type f | wc -l)
    if [ $ok -eq 1 ] && [ "$kept" -eq 0 ]; then
        echo "fuzz $name: ok, ${runs:-0} runs"
    else
        status=1
        echo "fuzz $name: FAILED after ${runs:-0} runs (log: $log, $kept inputs in $build/findings/$name/crashes/)"
        grep -m5 -E "ERROR|runtime error|Test unit written|SUMMARY" "$log" | sed 's/^/    /' || true
    fi
}
for t in "${targets[@]}"; do
    [ -x "$build/fuzz/fuzz_$t" ] || { echo "fuzz.sh: no target $t" >&2; exit 2; }
    run_one "$t" &
    pids+=($!) names+=("$t")
    [ ${#pids[@]} -ge "$jobs" ] && wait_one
done
while [ ${#pids[@]} -gt 0 ]; do wait_one; done
exit $status
