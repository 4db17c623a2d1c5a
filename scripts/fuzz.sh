#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into ./build-fuzz and runs each for
# a fixed time from its seed corpus (fuzz/corpus/<name>/), all at once.
#   bash scripts/fuzz.sh [seconds per target, default 60] [target ...]
# Targets: translator connection grd zip (default: all). Inputs found new
# coverage for go to build-fuzz/corpus/<name>/ (kept between runs, never
# committed); a crash, leak, undefined behaviour, time-out or broken
# invariant leaves its input in build-fuzz/findings/ and makes the exit
# status non-zero. Reproduce one with: build-fuzz/bin/fuzz_<name> <input>
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-60}"
shift || true
TARGETS=("$@")
if ((${#TARGETS[@]} == 0)); then TARGETS=(translator connection grd zip); fi
BUILD_DIR="${VARNEL_FUZZ_BUILD_DIR:-build-fuzz}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR=1
LAUNCHER=()
if command -v ccache >/dev/null; then LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNEL_FUZZ=ON \
    "${LAUNCHER[@]}" >/dev/null
fi
rm -f "$BUILD_DIR"/*_autogen/timestamp "$BUILD_DIR"/*/*_autogen/timestamp
cmake --build "$BUILD_DIR" --target fuzz

# Scratch files of the targets live in memory and go with this run.
SCRATCH="$(mktemp -d "${VARNEL_FUZZ_TMP:-/dev/shm}/varnel-fuzz-run.XXXXXX")"
trap 'rm -rf "$SCRATCH"' EXIT
export TMPDIR="$SCRATCH"
# A smaller quarantine than the default keeps the database target from
# spending its time recycling freed memory.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1:quarantine_size_mb=32"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# One target: fuzzes it, then writes its summary line (and what it found) to
# its .result file.
fuzz_one() {
  local t="$1" work="$BUILD_DIR/corpus/$1" log="$BUILD_DIR/findings/$1.log" dict=() max_len=4096 rc=0 start runs took
  mkdir -p "$work"
  case "$t" in translator|connection) dict=(-dict=fuzz/sql.dict) ;; esac
  # Archives need room for names up to the 64 KB a zip header allows.
  case "$t" in zip) max_len=262144 ;; esac
  start=$(date +%s)
  "$BUILD_DIR/bin/fuzz_$t" "$work" "fuzz/corpus/$t" "${dict[@]}" \
    -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
    -print_final_stats=1 -artifact_prefix="$BUILD_DIR/findings/$t-" >"$log" 2>&1 || rc=$?
  took=$(( $(date +%s) - start ))
  runs=$(grep -a -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || echo "?")
  {
    if ((rc == 0)); then
      printf 'fuzz %-11s %10s executions in %4ds  ok\n' "$t" "$runs" "$took"
    else
      printf 'fuzz %-11s %10s executions in %4ds  FINDING (exit %d)\n' "$t" "$runs" "$took" "$rc"
      grep -a -E -A30 'ERROR: |runtime error|invariant broken|ALARM|deadly signal' "$log" | head -60 || true
      ls "$BUILD_DIR/findings/$t-"* 2>/dev/null | sed 's/^/  input: /'
    fi
  } >"$BUILD_DIR/findings/$t.result"
  return $rc
}

# The targets run side by side, one core each.
mkdir -p "$BUILD_DIR/findings"
rm -f "$BUILD_DIR/findings/"*
pids=()
for t in "${TARGETS[@]}"; do
  fuzz_one "$t" &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || status=1
  cat "$BUILD_DIR/findings/${TARGETS[$i]}.result"
done
exit $status
