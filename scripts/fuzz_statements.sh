#!/usr/bin/env bash
# Builds the report formula fuzz target with clang (libFuzzer, address and
# undefined-behaviour sanitizers) and runs it for a few seconds (default 5)
# over fuzz_statements/corpus. Inputs it finds go to a scratch folder, not
# into the corpus. Fails on a crash, a sanitizer finding, a result that is
# no number, cell or error text, or an input that takes 1 ms of CPU plus 20 us
# a character or more (VARNEL_FUZZ_MAX_US changes the 1 ms, in microseconds).
#   bash scripts/fuzz_statements.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${VARNEL_BUILD_DIR:-build}/fuzz_statements"
LAUNCHER=()
if command -v ccache >/dev/null; then LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S fuzz_statements -B "$BUILD_DIR" -G Ninja -DCMAKE_CXX_COMPILER=clang++ "${LAUNCHER[@]}" >/dev/null
fi
cmake --build "$BUILD_DIR" -j4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/found"
status=0
"$BUILD_DIR/report_formula_fuzz" -max_total_time="${1:-5}" -timeout=1 -rss_limit_mb=2048 \
  -artifact_prefix="$scratch/" "$scratch/found" fuzz_statements/corpus >"$scratch/log" 2>&1 || status=$?
# the last lines, and the target's own finding or the sanitizer's report
grep -E "slow input|gave|runtime error|ERROR: AddressSanitizer" "$scratch/log" | head -n 5 || true
tail -n 4 "$scratch/log"
exit "$status"
