#!/usr/bin/env bash
# Builds and runs every test, each pass building only what it needs:
#   1. the native suite (g++, warnings as errors), everything built;
#   2. the native suite and the shipped scripts again under AddressSanitizer + UndefinedBehaviorSanitizer
#      (clang, warnings as errors, halting on the first error): only the test programs, the runner and the
#      content tool;
#   3. the tests that use threads (the store's writer, the ads stand-in's worker thread) under
#      ThreadSanitizer (clang): only thread_tests;
#   4. the fuzz targets, about 30 s each (scripts/fuzz.sh);
#   5. the web version in headless chromium (scripts/web-test.sh).
#   bash scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
J=${JOBS:-$(nproc)}
step() { echo; echo "== $* ($(date -u +%H:%M:%S))"; }

step "native build and tests (g++, warnings as errors)"
bash scripts/build.sh --preset ci
ctest --preset ci -j"$J"

step "AddressSanitizer + UndefinedBehaviorSanitizer: the native suite"
bash scripts/build.sh --preset asan
ctest --preset asan -j"$J"

step "AddressSanitizer + UndefinedBehaviorSanitizer: the shipped scripts"
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
runner=$PWD/build-asan/memodraw
work=$(mktemp -d)
play() { # name, data folder, runner options...
    local name=$1 data=$2
    shift 2
    mkdir -p "$work/$name"
    if ! (cd "$work/$name" && "$runner" --headless --data-dir "$data" "$@" >log 2>&1); then
        cat "$work/$name/log"
        echo "$name failed under the sanitizers"
        exit 1
    fi
    echo "$name: ok"
}
play round-demo "$work/fresh" --scene 1 --level 1 --seed 1 --script "$PWD/scripts/round-demo.jsonl"
# The ads demo plays a regular piece: after the onboarding that the full play goes through.
play full-play "$work/played" --script "$PWD/scripts/full-play.jsonl"
play ads-demo "$work/played" --scene 1 --level 3 --clock 2026-01-01T12:00:00 --script "$PWD/scripts/ads-demo.jsonl"
rm -rf "$work"
unset ASAN_OPTIONS UBSAN_OPTIONS

step "ThreadSanitizer: the tests that use threads"
bash scripts/build.sh --preset tsan
ctest --preset tsan -j"$J"

if [ -f scripts/fuzz.sh ]; then
    step "fuzz targets"
    bash scripts/fuzz.sh
fi

step "web version"
bash scripts/web-test.sh
