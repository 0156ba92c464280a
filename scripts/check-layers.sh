#!/usr/bin/env bash
# Fails when a lower layer includes a higher one by a relative path, which the include roots cannot stop
# (the roots themselves make "core/..." or "services/..." unfindable from the engine; see CMakeLists.txt),
# and when the engine's code names the product: the window title, the store key and the data folder are
# the app's to give.
set -euo pipefail
cd "$(dirname "$0")/.."
found=$(grep -rnE '^\s*#\s*include\s*"[^"]*\.\./' src/engine src/services || true)
if [ -n "$found" ]; then
    echo "relative includes out of a layer (use the layer's own spelling, e.g. \"engine/World.h\"):"
    echo "$found"
    exit 1
fi
# The front ends in src/engine/platform/ are compiled with the program's include roots, which see every
# layer, so their includes are checked here: the engine includes only itself.
outside=$(grep -rnE '^\s*#\s*include\s*"' src/engine | grep -vE '#\s*include\s*"engine/' || true)
if [ -n "$outside" ]; then
    echo "the engine includes another layer (let the app install what it needs):"
    echo "$outside"
    exit 1
fi

# Comments may say whose engine it is; a literal "MemoDraw", or "memodraw" as a name of its own (a key, a
# folder: "memodraw", "memodraw.store"), may not. The store file's header tag and the page's JavaScript
# bridge names (memodraw_*, Module["memodrawAudio"]) are not matched.
named=$(grep -rnE 'MemoDraw|"memodraw["./]' src/engine | grep -vE '^[^:]+:[0-9]+:\s*(//|/?\*)' |
    grep -E '^[^:]+:[0-9]+:([^/]|/[^/])*(MemoDraw|"memodraw["./])' || true)
if [ -n "$named" ]; then
    echo "the engine names the product (let the app pass it in):"
    echo "$named"
    exit 1
fi
echo "layers: no relative includes in src/engine or src/services; the engine includes only itself and names no product"
