#!/usr/bin/env bash
# Configures and builds the project into ./build (one build for everything).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${VARNEL_BUILD_DIR:-build}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR=1
LAUNCHER=()
if command -v ccache >/dev/null; then LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${LAUNCHER[@]}" >/dev/null
fi
# A source that joins a folder later does not always wake AUTOMOC up; make it
# look again (it only regenerates what changed).
rm -f "$BUILD_DIR"/*_autogen/timestamp "$BUILD_DIR"/*/*_autogen/timestamp
cmake --build "$BUILD_DIR" "$@"
