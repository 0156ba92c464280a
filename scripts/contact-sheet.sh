#!/usr/bin/env bash
# Writes docs/contact-sheet.png: every level's final picture with its piece grid and coverage, its
# patterns, the pattern tiles and the UI art.
set -euo pipefail
cd "$(dirname "$0")/.."
# The content tool needs only the JSON and image headers, so this works even while the game does not build.
bash scripts/build.sh --target contenttool >&2
tool=build/contenttool
"$tool" --sources tools/content --font assets/fonts/DejaVuSans-Bold.ttf --contact-sheet docs/contact-sheet.png \
    --quiet "$@"
echo "docs/contact-sheet.png"
