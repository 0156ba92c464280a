#!/usr/bin/env bash
# Installs the build into a temporary prefix and plays the round demo with the installed game from another
# working folder: the game must find its assets (and its font) beside itself, not in the source tree.
#   bash tests/install/install-test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/prefix" >"$tmp/install.log" || { cat "$tmp/install.log"; exit 1; }
for f in bin/memodraw share/memodraw/assets/data/AllLevelsData.json share/memodraw/assets/fonts/DejaVuSans-Bold.ttf; do
    [ -e "$tmp/prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
mkdir "$tmp/elsewhere"
cp "$src/scripts/round-demo.jsonl" "$tmp/round.jsonl"
cd "$tmp/elsewhere"
status=0
"$tmp/prefix/bin/memodraw" --headless --scene 1 --level 1 --seed 1 --script "$tmp/round.jsonl" \
    --data-dir "$tmp/data" >"$tmp/run.log" 2>&1 || status=$?
fail() { echo "$1"; cat "$tmp/run.log"; exit 1; }
[ "$status" = 0 ] || fail "the installed game exited with $status"
grep -q "ERROR" "$tmp/run.log" && fail "the installed game logged an error"
grep -q "Game Ended" "$tmp/run.log" || fail "the round did not end"
[ "$(stat -c %s round-6-result.png)" -gt 10000 ] || fail "no result screenshot"
echo "the installed game played a round from $PWD"
