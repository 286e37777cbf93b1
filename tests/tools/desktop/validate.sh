#!/usr/bin/env bash
# The desktop files of a build pass the freedesktop validators, and the icon set is complete:
#   validate.sh BUILD_DIR APP_ID VERSION
# desktop-file-validate (desktop-file-utils) and appstreamcli (appstream) come with
# scripts/install-deps.sh. The metainfo is validated offline: its screenshots' addresses are not fetched.
set -euo pipefail
build="$1" id="$2" version="$3"
desktop="$build/desktop"
fail() { echo "validate.sh: $*" >&2; exit 1; }

for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/install-deps.sh"
done

launcher="$desktop/$id.desktop"
metainfo="$desktop/$id.metainfo.xml"
[ -f "$launcher" ] || fail "no launcher $launcher"
[ -f "$metainfo" ] || fail "no metainfo $metainfo"

# Hints (two main categories: a game that teaches) are not errors; errors and warnings are.
out="$(desktop-file-validate "$launcher" 2>&1 || true)"
if echo "$out" | grep -E ": (error|warning):" >&2; then fail "desktop-file-validate refused $launcher"; fi
desktop-file-validate "$launcher" >/dev/null || fail "desktop-file-validate refused $launcher"
grep -qx "Name=Mundora" "$launcher" || fail "the launcher is not named Mundora"
grep -qx "Icon=$id" "$launcher" || fail "the launcher's icon is not $id"

appstreamcli validate --no-net --explain "$metainfo" || fail "appstreamcli refused $metainfo"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metainfo launches no $id.desktop"
# Its newest release is this version: a new version needs its release line.
first_release="$(grep -o '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2)"
[ "$first_release" = "$version" ] || fail "the metainfo's newest release is $first_release, the build is $version"
[ "$(grep -c '<screenshot[ >]' "$metainfo")" -ge 2 ] || fail "the metainfo lists fewer than two screenshots"

# The icon set: the SVG (expanded, no template left) and a PNG of each size, that size.
svg="$desktop/icons/hicolor/scalable/apps/$id.svg"
[ -s "$svg" ] || fail "no scalable icon"
if grep -q "{{" "$svg"; then fail "the scalable icon still holds template markers"; fi
grep -q "<svg" "$svg" || fail "the scalable icon is no SVG"
for size in 16 24 32 48 64 128 256 512; do
  png="$desktop/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$png" ] || fail "no ${size}x${size} icon"
  head -c 8 "$png" | od -An -tx1 | grep -q "89 50 4e 47" || fail "$png is not a PNG"
  dims="$(od -An -j16 -N8 -tu1 "$png" | awk '{print ($1*16777216+$2*65536+$3*256+$4) "x" ($5*16777216+$6*65536+$7*256+$8)}')"
  [ "$dims" = "${size}x${size}" ] || fail "$png is $dims"
done
[ -f "$build/icons/mundora.png" ] || fail "no window icon in the application directory"
echo "validate.sh: the launcher, the metainfo and the icons of $id are valid"
