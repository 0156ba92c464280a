#!/usr/bin/env bash
# Writes docs/contact-sheet.png: every level's final picture with its piece grid and coverage, its
# patterns, the pattern tiles and the UI art.
set -euo pipefail
cd "$(dirname "$0")/.."
tool="$(bash tools/content/build-standalone.sh)"
"$tool" --sources tools/content --contact-sheet docs/contact-sheet.png --quiet "$@"
echo "docs/contact-sheet.png"
