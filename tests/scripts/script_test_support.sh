# Sourced by the tests of the scripts: a scratch folder $TMP removed at exit,
# and `problem`, which reports a failed expectation and counts it in
# $failures; a test ends with `exit $((failures > 0))`.
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
failures=0
problem() { echo "FAILED: $*"; failures=$((failures + 1)); }
