#!/usr/bin/env bash
# Builds the game (only the game: the tests, benchmarks and content tool are built by scripts/test.sh) and
# runs it. Extra arguments go to the game, e.g.
#   bash scripts/run.sh --headless --frames 300 --screenshot shot.png
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --target memodraw
exec ./build/memodraw "$@"
