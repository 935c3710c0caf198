#!/usr/bin/env bash
# Configures and builds ragfling into build/ (Ninja, ccache when present).
# Usage: scripts/build.sh [targets...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${RAGFLING_BUILD_DIR:-$root/build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${RAGFLING_BUILD_TYPE:-RelWithDebInfo}"
fi
cmake --build "$build" -- "$@"
