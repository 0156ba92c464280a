#!/usr/bin/env bash
# Builds the content tool on its own (it needs only the compiler, nlohmann-json and stb), so the assets can
# be rebuilt even while the game itself does not build. Prints the path of the tool.
# Set CONTENTTOOL=/path/to/contenttool to use a tool built by CMake instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
if [ -n "${CONTENTTOOL:-}" ]; then
    echo "$CONTENTTOOL"
    exit 0
fi
out="$root/build-contenttool"
mkdir -p "$out"
cxx="${CXX:-g++}"
flags=(-std=c++20 -O2 -Wall -Wextra -I"$root/tools/content" -isystem /usr/include/stb)
newest_header=$(ls -t "$root"/tools/content/*.h | head -1)
pids=()
for src in "$root"/tools/content/*.cpp; do
    obj="$out/$(basename "$src" .cpp).o"
    if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ] || [ "$newest_header" -nt "$obj" ]; then
        "$cxx" "${flags[@]}" -c "$src" -o "$obj" >&2 &
        pids+=($!)
    fi
done
for p in "${pids[@]}"; do wait "$p"; done
objs=()
for src in "$root"/tools/content/*.cpp; do objs+=("$out/$(basename "$src" .cpp).o"); done
if [ ! -f "$out/contenttool" ] || [ -n "$(find "${objs[@]}" -newer "$out/contenttool")" ]; then
    "$cxx" "${objs[@]}" -o "$out/contenttool" >&2
fi
echo "$out/contenttool"
