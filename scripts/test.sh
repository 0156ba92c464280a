#!/usr/bin/env bash
# Builds and runs every test: the native unit tests, then the web version's tests in headless chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
(cd build && ctest --output-on-failure -j"$(nproc)")
bash scripts/web-test.sh
