#!/usr/bin/env bash
# Builds the game (installing what is missing) and runs it. Extra arguments go to the game, e.g.
#   bash scripts/run.sh --headless --frames 300 --screenshot shot.png
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
exec ./build/memodraw "$@"
