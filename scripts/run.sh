#!/usr/bin/env bash
# Installs what is missing, builds and starts the accounting program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "quillan is built (build/run/quillan) but there is no display to show it on."
  echo "Run this command from a desktop session, or under Xvfb: xvfb-run -a bash scripts/run.sh"
  exit 1
fi
exec "${VARNEL_BUILD_DIR:-build}/run/quillan"
