#!/usr/bin/env bash
# Installs what is missing, builds everything, checks that the package list
# covers the build's needs and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
# The packages scripts/deps.sh names must cover everything the configure step
# read, so that a fresh machine configures as this one did.
bash scripts/check_deps.sh
cd "${VARNEL_BUILD_DIR:-build}"
ctest --output-on-failure -j "$(nproc)" --timeout 600
cd - >/dev/null
# The report formula fuzz target, a few seconds over its corpus.
bash scripts/fuzz_statements.sh 5
# Every relative link of README.md and docs/*.md names a file (and heading)
# that exists.
python3 scripts/check_links.py
