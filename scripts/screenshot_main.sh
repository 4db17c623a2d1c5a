#!/usr/bin/env bash
# Screenshot of the accounting program's main window at its designed size
# (886 × 697) under a virtual X server, with Chinese text rendered by the
# system's CJK fonts. Usage: bash scripts/screenshot_main.sh [out.png]
# The program starts in a scratch run folder (nobody logged in) and is
# stopped after the picture is taken.
set -euo pipefail
cd "$(dirname "$0")/.."
OUT="$(realpath -m "${1:-build/main_window.png}")"
BUILD_DIR="${VARNEL_BUILD_DIR:-build}"
bash scripts/deps.sh
bash scripts/build.sh --target quillan kvdata >/dev/null

RUN="$(mktemp -d)"
trap 'rm -rf "$RUN"' EXIT
mkdir -p "$RUN/Kvdata/sys" "$RUN/Kvdata/data" "$RUN/Kvdata/report" "$RUN/help"
cp "$BUILD_DIR/run/Kvdata/sys/sysvnzb.vk" "$RUN/Kvdata/sys/"

xvfb-run -a -s "-screen 0 886x697x24" bash -c '
  VARNEL_RUN_DIR="$1" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 "$2" &
  pid=$!
  sleep 3
  # The account-set selection (选择账套) opens first, over the main window: cancel it.
  xdotool search --name "选择账套" windowfocus key Escape 2>/dev/null || true
  sleep 1
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$3"
  kill "$pid"
' _ "$RUN/" "$BUILD_DIR/run/quillan" "$OUT"
echo "$OUT"
