#!/usr/bin/env bash
# The render benchmark's frames in wasm (under node) next to the native figures: the same core
# (bench/render/RenderBenchScene with its own timing loop), compiled natively and with emscripten.
#
#   bash scripts/web-bench.sh [--frames N]
#
# Columns: native with AVX2 (as this machine runs it), native with SSE2 only (the kernels the wasm SIMD
# build translates), wasm SIMD, wasm without SIMD, and wasm SIMD over native SSE2. Medians of N frames.
set -euo pipefail
cd "$(dirname "$0")/.."
FRAMES=40
[ "${1:-}" = "--frames" ] && FRAMES="$2"
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
bash scripts/deps.sh
command -v emcc >/dev/null || { echo "no emscripten: run scripts/web-build.sh once (it installs it)" >&2; exit 1; }
GEN=()
command -v ninja >/dev/null && GEN=(-G Ninja)

echo "Building the native benchmark (build-web-bench) and the wasm one (build-web/wasm)"
mkdir -p build-web
cmake -S . -B build-web-bench "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMEMODRAW_TESTS=OFF \
    -DMEMODRAW_DESKTOP=OFF >build-web/bench-native-build.log 2>&1 ||
    { cat build-web/bench-native-build.log; exit 1; }
cmake --build build-web-bench --target bench_render -j"$(nproc)" >>build-web/bench-native-build.log 2>&1 ||
    { tail -30 build-web/bench-native-build.log; exit 1; }
cmake --preset web "${GEN[@]}" -DCMAKE_BUILD_TYPE=Release >build-web/bench-configure.log 2>&1 ||
    { cat build-web/bench-configure.log; exit 1; }
cmake --build build-web/wasm --target bench_render_simd bench_render_plain -j"$(nproc)" \
    >build-web/bench-build.log 2>&1 || { tail -30 build-web/bench-build.log; exit 1; }

NATIVE=build-web-bench/bench/render/bench_render
run() { # label command...
    echo "  $1" >&2
    shift
    "$@" --frames "$FRAMES" 2>&1
}
# The wasm builds cannot read the game's images under node: the native runs use the same synthetic ones.
run "native, AVX2" "$NATIVE" --assets "" >build-web/bench-native-avx2.txt
run "native, SSE2" "$NATIVE" --assets "" --sse2 >build-web/bench-native-sse2.txt
run "wasm SIMD" node --no-experimental-fetch build-web/wasm/bench_render_simd.js >build-web/bench-wasm-simd.txt
run "wasm plain" node --no-experimental-fetch build-web/wasm/bench_render_plain.js >build-web/bench-wasm-plain.txt

python3 - "$FRAMES" <<'EOF'
import re, sys
def read(path):
    scenes, scene = {}, None
    for line in open(path):
        m = re.match(r"^(game frame.*?|menu scene.*?): \d+ composites", line)
        if m:
            scene = m.group(1).split(" (")[0]
        m = re.match(r"^\s+ours, bands of \d+ rows\s+([\d.]+) ms", line)
        if m and scene:
            scenes[scene] = float(m.group(1))
    return scenes
cols = [read("build-web/bench-%s.txt" % n) for n in ("native-avx2", "native-sse2", "wasm-simd", "wasm-plain")]
print("\nRender benchmark, 1080 x 1920, median of %s frames (ms per frame):\n" % sys.argv[1])
print("| frame | native AVX2 | native SSE2 | wasm SIMD | wasm plain | wasm SIMD / native SSE2 |")
print("|---|---|---|---|---|---|")
for scene in cols[0]:
    v = [c.get(scene, float("nan")) for c in cols]
    print("| %s | %.2f | %.2f | %.2f | %.2f | %.2f |" % (scene, v[0], v[1], v[2], v[3], v[2] / v[1]))
EOF
