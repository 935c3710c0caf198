#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Extra arguments go to ragfling.
# With no display the game runs headless and plays its levels by itself instead.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" ragfling
game="${RAGFLING_BUILD_DIR:-$root/build}/ragfling"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running headless with --headless --autoplay instead."
  exec "$game" --headless --autoplay "$@"
fi
exec "$game" "$@"
