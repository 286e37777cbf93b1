#!/usr/bin/env bash
# An install into a temporary prefix runs from there, on a real X display (a virtual X server):
#   install_run.sh BUILD_DIR APP_ID [SHOT_DIR]
# The tree is installed, then moved to another directory (the game finds its data from where its
# binary is, never from the build tree), and the installed game is run full screen: the title shows,
# F11 makes it a window titled Mundora and named after its launcher, Space presses Play, the progress
# is saved in the XDG data home, and closing the window ends the run. Screenshots go to SHOT_DIR.
set -euo pipefail
build="$(cd "$1" && pwd)" id="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/mundora-install.XXXXXX")"
shots="${3:-$work/shots}"
mkdir -p "$shots"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "install_run.sh: $*" >&2; exit 1; }
command -v Xvfb >/dev/null || fail "Xvfb is missing: run scripts/install-deps.sh"

# Install, then move the tree: nothing may point back at the build or at the first prefix.
cmake --install "$build" --prefix "$work/first" >/dev/null
mv "$work/first" "$work/prefix"
prefix="$work/prefix"
for f in bin/mundora share/mundora/data/game/levels/levels.json share/mundora/fonts share/mundora/textures \
         share/mundora/audio share/mundora/licences/CREDITS.md share/mundora/icons/mundora.png \
         "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
         "share/icons/hicolor/scalable/apps/$id.svg" "share/icons/hicolor/256x256/apps/$id.png"; do
  [ -e "$prefix/$f" ] || fail "the install has no $f"
done
# The installed launcher names the installed binary (by its full path: the prefix is not on the PATH).
grep -qx "Exec=$work/first/bin/mundora" "$prefix/share/applications/$id.desktop" \
  || fail "the installed launcher does not run $work/first/bin/mundora"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/$id.desktop" | grep -E ": (error|warning):" && fail "the installed launcher is not valid"
fi

# A virtual X server on a free display.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
display=":$(tr -d '\n' < "$work/display")"

# The game reads its script from a pipe: between two commands it waits with its window open, so that
# the X server can be asked about the window.
mkfifo "$work/commands"
export DISPLAY="$display" XDG_DATA_HOME="$work/xdg" HOME="$work/home" SDL_AUDIODRIVER=dummy
# Leaks of the X and GL libraries at exit are theirs: the game's own are checked by the other tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
unset SDL_VIDEODRIVER
mkdir -p "$HOME"
( cd "$work" && exec "$prefix/bin/mundora" --script - < "$work/commands" > "$work/out.txt" 2> "$work/err.txt" ) &
game=$!
exec 4> "$work/commands"
send() { printf '%s\n' "$@" >&4; }
send "wait-for screen screenTitle 60" \
     "expect log \"Application directory: $prefix/share/mundora/\"" \
     "expect state window.fullscreen true" \
     "expect state window.title Mundora" \
     "wait 2.5" \
     "screenshot $shots/installed_fullscreen.png" \
     "key f11" \
     "expect state window.fullscreen false" \
     "screenshot $shots/installed_windowed.png"
# The window on the X server: its title and the launcher's name as its class.
window=""
for _ in $(seq 100); do
  window="$(xwininfo -display "$display" -root -tree 2>/dev/null | grep '"Mundora"' | head -1 | awk '{print $1}')" || true
  [ -n "$window" ] && break
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
[ -n "$window" ] || fail "no window titled Mundora on $display: $(tail -5 "$work/err.txt")"
if command -v xprop >/dev/null; then
  xprop -display "$display" -id "$window" WM_CLASS | grep -q "\"$id\"" || fail "the window's class is not $id"
fi
send "key space" \
     "wait-for screen screenWorldMap 60" \
     "expect state progress.currentLevel 0" \
     "window close" \
     "wait 30"
exec 4>&-
code=0
wait "$game" || code=$?
[ "$code" -eq 0 ] || fail "the installed game exited with $code: $(grep -v AssetStore "$work/err.txt" | tail -20)"
grep -q "Window: windowed" "$work/err.txt" || fail "F11 did not make a window"

# The progress is in the XDG data home, whole.
record="$(ls "$XDG_DATA_HOME"/mundora/*LEVELS_SHARED_OBJECT.json 2>/dev/null | head -1)"
[ -n "$record" ] || fail "no progress record in $XDG_DATA_HOME/mundora"
grep -q '"currentLevel": *0' "$record" || fail "the progress record is not the game's: $(cat "$record")"
[ -s "$shots/installed_windowed.png" ] || fail "no screenshot"
echo "install_run.sh: the game installed in $prefix ran on $display and saved $record"
