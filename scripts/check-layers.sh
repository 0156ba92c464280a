#!/usr/bin/env bash
# Fails when a lower layer includes a higher one by a relative path, which the include roots cannot stop
# (the roots themselves make "core/..." or "services/..." unfindable from the engine; see CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
found=$(grep -rnE '^\s*#\s*include\s*"[^"]*\.\./' src/engine src/services || true)
if [ -n "$found" ]; then
    echo "relative includes out of a layer (use the layer's own spelling, e.g. \"engine/World.h\"):"
    echo "$found"
    exit 1
fi
echo "layers: no relative includes in src/engine or src/services"
