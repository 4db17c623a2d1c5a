#!/usr/bin/env bash
# The set-up check over package lists, on the configured build folder:
#   - the list of scripts/deps.sh passes;
#   - the same list without the tools that are only run (never read by the
#     configure step) still passes;
#   - the list less Qt's OpenGL development files (the list as it stood when
#     a fresh machine stopped at configuring) fails, naming libqt6opengl6-dev
#     and nothing else.
#   bash tests/scripts/check_deps_test.sh <source folder> <build folder>
set -uo pipefail
SOURCE_DIR="$1"
BUILD_DIR="$2"
CHECK="$SOURCE_DIR/scripts/check_deps.sh"
source "$(dirname "$0")/script_test_support.sh"

# run NAME LIST... : runs the check, keeping its status, output and errors.
run() {
  local name="$1"; shift
  bash "$CHECK" "$BUILD_DIR" "$@" >"$TMP/$name.out" 2>"$TMP/$name.err"
  echo $? >"$TMP/$name.rc"
  sed "s/^/[$name] /" "$TMP/$name.out" "$TMP/$name.err"
}
rc() { cat "$TMP/$1.rc"; }

run current
[ "$(rc current)" = 0 ] || problem "the list of scripts/deps.sh does not pass (status $(rc current))"

bash "$SOURCE_DIR/scripts/deps.sh" --list |
  grep -vxE 'ccache|sqlite3|fonts-noto-cjk|poppler-utils|xvfb|xauth|zip|unzip|x11-apps|netpbm|xdotool' >"$TMP/no_tools.txt"
run no_tools "$TMP/no_tools.txt"
[ "$(rc no_tools)" = 0 ] || problem "leaving out tools that are only run fails the check (status $(rc no_tools))"

bash "$SOURCE_DIR/scripts/deps.sh" --list | grep -vx 'libqt6opengl6-dev' >"$TMP/old.txt"
run old "$TMP/old.txt"
[ "$(rc old)" = 1 ] || problem "the list without libqt6opengl6-dev gives status $(rc old), not 1"
grep -q '^  missing package: libqt6opengl6-dev (/usr/lib/.*/cmake/Qt6OpenGL/Qt6OpenGL' "$TMP/old.err" ||
  problem "the list without libqt6opengl6-dev does not name it"
others="$(grep '^  missing package: ' "$TMP/old.err" | grep -v 'package: libqt6opengl6-dev ' || true)"
[ -z "$others" ] || problem "the old list names other missing packages too: $others"

((failures == 0)) && echo "check_deps: all cases as expected"
exit $((failures > 0))
