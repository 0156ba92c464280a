#!/usr/bin/env bash
# Builds the web version into build-web/site/ (serve it with scripts/web-serve.sh).
#
# Two programs from the same C++ core with Debian's emscripten: one with wasm SIMD, one without for
# browsers that lack it (the page picks one when it loads; see cmake/Web.cmake). The content is packed
# once into memodraw.data, which the page preloads into the program's virtual file system. Ends with the
# page's download size.
#
#   bash scripts/web-build.sh [--debug]
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
OUT=build-web
SITE=$OUT/site
BUILD_TYPE=Release
[ "${1:-}" = "--debug" ] && BUILD_TYPE=Debug

# Packages: emscripten links with Debian's acorn; the headers come from the host's header-only packages.
pkgs=(emscripten node-acorn cmake libstb-dev nlohmann-json3-dev python3)
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

GEN=()
command -v ninja >/dev/null && GEN=(-G Ninja)

mkdir -p "$SITE/icons"
# A build folder configured from elsewhere (the former web/CMakeLists.txt) is made afresh.
if [ -f "$OUT/wasm/CMakeCache.txt" ] && ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$ROOT" "$OUT/wasm/CMakeCache.txt"; then
    rm -rf "$OUT/wasm"
fi
# The web preset: the one build description (CMakeLists.txt, cmake/Web.cmake) with emscripten's toolchain.
cmake --preset web "${GEN[@]}" -DCMAKE_BUILD_TYPE=$BUILD_TYPE >"$OUT/configure.log" 2>&1 ||
    { cat "$OUT/configure.log"; exit 1; }
echo "Compiling (with and without wasm SIMD)"
cmake --build "$OUT/wasm" --target memodraw memodraw-nosimd -j"$(( $(nproc) < 8 ? $(nproc) : 8 ))" >"$OUT/build.log" 2>&1 ||
    { grep -E "error|Error" "$OUT/build.log" | head -40; echo "see $OUT/build.log"; exit 1; }
grep -E "warning:" "$OUT/build.log" | sort -u | head -20 || true
for f in memodraw.js memodraw.wasm memodraw-nosimd.js memodraw-nosimd.wasm; do cp "$OUT/wasm/$f" "$SITE/$f"; done

# Content (the font among it, in assets/fonts).
(cd "$SITE" && python3 /usr/share/emscripten/tools/file_packager.py memodraw.data \
    --preload "$ROOT/assets@/assets" --js-output=memodraw.data.js) >"$OUT/package.log" 2>&1 ||
    { cat "$OUT/package.log"; exit 1; }

cp web/index.html web/shell.js web/manifest.webmanifest "$SITE/"
cp assets/images/icon_192.png "$SITE/icons/icon-192.png"
cp assets/images/icon_512.png "$SITE/icons/icon-512.png"

# build.json (the page reads the sizes for its progress bar) and the service worker of this build.
python3 - "$SITE" <<'EOF'
import hashlib, json, os, sys
site = sys.argv[1]
shell = ["index.html", "shell.js", "manifest.webmanifest", "icons/icon-192.png", "icons/icon-512.png",
         "memodraw.data.js", "memodraw.js", "memodraw-nosimd.js"]
big = ["memodraw.wasm", "memodraw-nosimd.wasm", "memodraw.data"]
digest = hashlib.sha256()
sizes = {}
for name in shell + big:
    with open(os.path.join(site, name), "rb") as f:
        data = f.read()
    digest.update(name.encode() + b"\0" + data)
    sizes[name] = len(data)
build_id = digest.hexdigest()[:16]
with open(os.path.join(site, "build.json"), "w") as f:
    json.dump({"id": build_id, "files": sizes}, f, indent=1)
with open("web/sw.js") as f:
    sw = f.read()
sw = sw.replace("@BUILD_ID@", build_id).replace("@SHELL_FILES@", json.dumps(shell + ["build.json"]))
with open(os.path.join(site, "sw.js"), "w") as f:
    f.write(sw)

def mb(n): return "%.2f MB" % (n / 1048576)
page = ["index.html", "shell.js", "build.json", "manifest.webmanifest", "icons/icon-192.png", "memodraw.data.js",
        "memodraw.data"]
def size(name): return os.path.getsize(os.path.join(site, name))
simd = sum(size(n) for n in page + ["memodraw.js", "memodraw.wasm"])
plain = sum(size(n) for n in page + ["memodraw-nosimd.js", "memodraw-nosimd.wasm"])
print("Built %s (build %s)" % (site, build_id))
for n in ["memodraw.wasm", "memodraw-nosimd.wasm", "memodraw.js", "memodraw.data"]:
    print("  %-22s %s" % (n, mb(size(n))))
print("Download: %s with SIMD, %s without (program %s, content %s)" % (
    mb(simd), mb(plain), mb(size("memodraw.wasm") + size("memodraw.js")), mb(size("memodraw.data"))))
EOF
