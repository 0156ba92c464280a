#!/usr/bin/env bash
# Configures and builds into build/ (the dev preset: RelWithDebInfo with the tests, benchmarks and content
# tool), installing what is missing first. Arguments go to the build, e.g. --target memodraw.
#   bash scripts/build.sh [--preset NAME] [cmake --build options]
set -euo pipefail
cd "$(dirname "$0")/.."
PRESET=dev
if [ "${1:-}" = "--preset" ]; then PRESET=$2; shift 2; fi
bash scripts/deps.sh
LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake --preset "$PRESET" "${LAUNCHER[@]}" >/dev/null
cmake --build --preset "$PRESET" -j"${JOBS:-$(nproc)}" "$@"
