#!/usr/bin/env bash
# Builds the web version and tests it in a real browser: Debian's chromium driven by playwright-core
# (tests/web), the page served on a free loopback port for the length of the run. Screenshots of each
# screen go to build-web/artifacts/.
#
#   bash scripts/web-test.sh [--no-build] [node test options, e.g. --test-name-pattern=offline]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=1
if [ "${1:-}" = "--no-build" ]; then BUILD=0; shift; fi

# chromium and npm from Debian when missing (the build script installs emscripten itself).
missing=()
command -v chromium >/dev/null || missing+=(chromium)
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# playwright-core as the lock file pins it; it brings no browser of its own.
if ! (cd tests/web && node -e 'require("playwright-core")' 2>/dev/null) ||
    [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
    (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi

[ "$BUILD" = 1 ] && bash scripts/web-build.sh

# shellcheck source=scripts/web-serve-lib.sh
source scripts/web-serve-lib.sh
web_serve_for_this_run

export MEMODRAW_WEB_ARTIFACTS="$PWD/build-web/artifacts"
rm -rf "$MEMODRAW_WEB_ARTIFACTS"
cd tests/web
node --test --test-concurrency=1 "$@" page.test.js play.test.js feel.test.js present.test.js
