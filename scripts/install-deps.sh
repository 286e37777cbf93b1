#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Mundora need.
# Idempotent: does nothing when every package is already present.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ccache git
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  nlohmann-json3-dev libfreetype-dev libfontconfig-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcairo2-dev librsvg2-dev libvorbis-dev libogg-dev
  fonts-noto-cjk fonts-dejavu-core
)

# Areas of the project list the extra packages they need, one a line, in
# scripts/deps/*.txt ('#' starts a comment).
here="$(cd "$(dirname "$0")" && pwd)"
for f in "$here"/deps/*.txt; do
  [ -f "$f" ] || continue
  while read -r line; do
    line="${line%%#*}"
    for word in $line; do PACKAGES+=("$word"); done
  done < "$f"
done

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
