#!/usr/bin/env bash
# Rebuilds assets/ from the content sources in tools/content (catalogue.json and pictures/*.json) with the
# content tool. Run it after changing a picture or the catalogue, then commit the changed assets.
set -euo pipefail
cd "$(dirname "$0")/.."
# The content tool needs only the JSON and image headers, so this works even while the game does not build.
bash scripts/build.sh --target contenttool >&2
tool=build/contenttool
"$tool" --sources tools/content --out assets "$@"
