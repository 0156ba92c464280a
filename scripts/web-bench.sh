#!/usr/bin/env bash
# The web build's frames under a phone-like CPU: the frame benchmark's scenes (scripts/bench-*.jsonl) played
# by the page in Debian's headless chromium, a 390 x 844 page at 3x, the CPU throttled 4x through the
# DevTools protocol (Emulation.setCPUThrottlingRate); each scene redrawing only what changed and with
# --full-redraw, presented with putImageData and with WebGL, interleaved (tests/web/frames-bench.js). The
# onboarded player's progress is the native runner's after scripts/full-play.jsonl, put into localStorage.
# A report, not a test.
#
#   bash scripts/web-bench.sh [--no-build] [--rounds N] [--throttle RATE] [--scenes a,b] [--present 2d,webgl]
#   bash scripts/web-bench.sh --render-core [--frames N]
#   bash scripts/web-bench.sh --put-cost [--throttle RATE]
#
# --render-core: instead, the render benchmark's core (bench/render) compiled natively and to wasm, run
# under node: native with AVX2, native SSE2 only (the kernels the wasm SIMD build translates), wasm SIMD,
# wasm without SIMD; medians of N frames.
# --put-cost: instead, what putImageData costs a call and a pixel on a canvas of the game screen's size, with
# the 2D context's options (tests/web/put-cost.js).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
FRAMES=40 CORE=0 BUILD=1
while [ $# -gt 0 ]; do
    case "$1" in
    --frames) FRAMES="$2"; shift ;;
    --render-core) CORE=1 ;;
    --put-cost) CORE=2 ;;
    --no-build) BUILD=0 ;;
    --rounds) export MEMODRAW_BENCH_ROUNDS="$2"; shift ;;
    --throttle) export MEMODRAW_BENCH_THROTTLE="$2"; shift ;;
    --scenes) export MEMODRAW_BENCH_SCENES="$2"; shift ;;
    --present) export MEMODRAW_BENCH_PRESENT="$2"; shift ;;
    -h|--help) sed -n '2,18p' "$0"; exit 0 ;;
    *) echo "unknown option $1 (see --help)" >&2; exit 2 ;;
    esac
    shift
done
bash scripts/deps.sh
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
if [ "$CORE" = 2 ]; then
    (cd tests/web && node -e 'require("playwright-core")' 2>/dev/null) ||
        (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
    echo "putImageData in chromium (machine: $(nproc --all) cores, shared; load: $(cut -d" " -f1-3 /proc/loadavg))"
    exec node tests/web/put-cost.js
fi
GEN=()
command -v ninja >/dev/null && GEN=(-G Ninja)
JOBS=$(( $(nproc) < 8 ? $(nproc) : 8 ))
mkdir -p build-web

# The native runner (for the onboarded progress) and, with --render-core, the native render benchmark.
cmake -S . -B build-web-bench "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMEMODRAW_TESTS=OFF \
    -DMEMODRAW_DESKTOP=OFF >build-web/bench-native-build.log 2>&1 ||
    { cat build-web/bench-native-build.log; exit 1; }

if [ "$CORE" = 0 ]; then
    echo "Building the native runner (build-web-bench) and the page (build-web/site)"
    cmake --build build-web-bench --target memodraw -j"$JOBS" >>build-web/bench-native-build.log 2>&1 ||
        { tail -30 build-web/bench-native-build.log; exit 1; }
    [ "$BUILD" = 1 ] && bash scripts/web-build.sh >/dev/null
    (cd tests/web && node -e 'require("playwright-core")' 2>/dev/null) ||
        (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)

    # An onboarded player: the native runner plays the full play, its progress goes into localStorage's item.
    DATA=$(mktemp -d)
    # (in its own folder: the full play writes screenshots)
    (cd "$DATA" && "$ROOT/build-web-bench/memodraw" --headless --seed 1 --script "$ROOT/scripts/full-play.jsonl" \
        --data-dir "$DATA/store" --assets "$ROOT/assets" >"$DATA/log.txt" 2>&1) || { tail "$DATA/log.txt"; exit 1; }
    ./build-web-bench/memodraw --dump-store --data-dir "$DATA/store" | python3 -c '
import json, struct, sys
ints, floats = {}, {}
# The store takes a float only as the exact value of a 32-bit float.
for line in sys.stdin:
    key, kind, value = line.rstrip("\n").split("\t")
    if kind == "int":
        ints[key] = int(value)
    else:
        floats[key] = struct.unpack("f", struct.pack("f", float(value)))[0]
print(json.dumps({"format": 1, "ints": ints, "floats": floats}))' >"$DATA/store.json"
    export MEMODRAW_BENCH_STORE="$DATA/store.json" MEMODRAW_BENCH_JSON=build-web/web-bench.json

    # shellcheck source=scripts/web-serve-lib.sh
    source scripts/web-serve-lib.sh
    web_serve_for_this_run
    echo "Playing the scenes in chromium (machine: $(nproc --all) cores, shared; load: $(cut -d" " -f1-3 /proc/loadavg))"
    node tests/web/frames-bench.js
    rm -rf "$DATA"
    exit 0
fi

command -v emcc >/dev/null || { echo "no emscripten: run scripts/web-build.sh once (it installs it)" >&2; exit 1; }
echo "Building the native benchmark (build-web-bench) and the wasm one (build-web/wasm)"
cmake --build build-web-bench --target bench_render -j"$JOBS" >>build-web/bench-native-build.log 2>&1 ||
    { tail -30 build-web/bench-native-build.log; exit 1; }
cmake --preset web "${GEN[@]}" -DCMAKE_BUILD_TYPE=Release >build-web/bench-configure.log 2>&1 ||
    { cat build-web/bench-configure.log; exit 1; }
cmake --build build-web/wasm --target bench_render_simd bench_render_plain -j"$JOBS" \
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
