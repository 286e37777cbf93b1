#!/usr/bin/env bash
# Takes the software centres' screenshots that the metainfo names (assets/desktop/mundora.metainfo.xml.in)
# from a built game, at 1920x1080: title.png, worldmap.png, drag.png (level 0), quiz.png (level 1).
# Publish them at the address the build was given as MUNDORA_SCREENSHOTS_URL.
#   scripts/screenshots.sh [BUILD_DIR] [OUT_DIR]     (defaults: build, BUILD_DIR/screenshots)
set -euo pipefail
build="${1:-build}"
out="${2:-$build/screenshots}"
game="$build/mundora"
[ -x "$game" ] || { echo "screenshots.sh: no game at $game: build it first" >&2; exit 2; }
mkdir -p "$out"
out="$(cd "$out" && pwd)"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

run() {
  SDL_AUDIODRIVER=dummy "$game" --headless --screen 1920x1080 --lang "${LANGUAGE_CODE:-en}" --seed 1 \
    --data-dir "$data" "$@" > /dev/null
}

printf '%s\n' "wait-for screen screenTitle 60" "wait 3" "screenshot $out/title.png" \
  "tap-object playButton" "wait-for screen screenWorldMap 60" "wait 5" "screenshot $out/worldmap.png" \
  | run --script - 2> "$data/title.log"
echo "screenshots.sh: $out/title.png, $out/worldmap.png"

# The levels: the first two, unlocked in the progress record the first run wrote.
record="$(ls "$data"/*LEVELS_SHARED_OBJECT.json | head -1)"
sed -i 's/"lastUnlockedLevel": *[0-9]*/"lastUnlockedLevel": 1/' "$record"
for pair in 0:drag 1:quiz; do
  level="${pair%%:*}" name="${pair#*:}"
  if printf '%s\n' "wait-for screen screenGame 60" "wait 8" "expect screen screenGame" "screenshot $out/$name.png" \
       | run --level "$level" --script - 2> "$data/$name.log"; then
    echo "screenshots.sh: $out/$name.png"
  else
    echo "screenshots.sh: no $name.png: level $level did not show ($(grep -m1 'Level ' "$data/$name.log" || true))" >&2
  fi
done
