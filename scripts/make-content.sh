#!/usr/bin/env bash
# Rebuilds assets/ from the content sources in tools/content (catalogue.json and pictures/*.json) with the
# content tool. Run it after changing a picture or the catalogue, then commit the changed assets.
set -euo pipefail
cd "$(dirname "$0")/.."
tool="$(bash tools/content/build-standalone.sh)"
"$tool" --sources tools/content --out assets "$@"
