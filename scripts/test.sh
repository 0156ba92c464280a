#!/usr/bin/env bash
# Builds and runs every test: the native suite (g++, warnings as errors), then the web version's tests in
# headless chromium. Each pass builds only what it needs.
#   bash scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
J=${JOBS:-$(nproc)}
step() { echo; echo "== $* ($(date -u +%H:%M:%S))"; }

step "native build and tests (g++, warnings as errors)"
bash scripts/build.sh --preset ci
ctest --preset ci -j"$J"

if [ -f scripts/fuzz.sh ]; then
    step "fuzz targets"
    bash scripts/fuzz.sh
fi

step "web version"
bash scripts/web-test.sh
