#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# ./build-asan and runs every test there once, but the sessions. Any memory
# error, leak or undefined behaviour fails the test that met it. Known leaks
# of the system libraries are listed in scripts/lsan.supp.
#   bash scripts/sanitize.sh [ctest arguments, e.g. -R Zip]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${VARNEL_ASAN_BUILD_DIR:-build-asan}"
SAN="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_init_order=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  LAUNCHER=()
  if command -v ccache >/dev/null; then LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
  # Benchmarks are left out: they time code, they test nothing.
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${LAUNCHER[@]}" \
    -DCMAKE_C_FLAGS="$SAN" -DCMAKE_CXX_FLAGS="$SAN" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
fi
VARNEL_BUILD_DIR="$BUILD_DIR" bash scripts/build.sh
cd "$BUILD_DIR"
# The sessions (label "session") drive the programs under a real X server
# and check input, focus, modality and painting; they run once, in the plain
# build (scripts/test.sh). Sanitized programs would only make them slower,
# and the X and font libraries they load have leaks of their own that
# scripts/lsan.supp does not list.
ctest --output-on-failure -j "$(nproc)" --timeout 900 -LE session "$@"
