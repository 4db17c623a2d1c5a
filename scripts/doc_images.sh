#!/usr/bin/env bash
# The two pictures of README.md, made by the program's own capture under Xvfb
# and reduced to 64 colours so that they stay small:
#   docs/images/main_window.png     the main window (scripts/screenshot_main.sh)
#   docs/images/voucher_window.png  凭证窗口 showing a sales voucher (scripts/window_shots.sh)
# Usage: bash scripts/doc_images.sh
set -euo pipefail
cd "$(dirname "$0")/.."
SHOTS="$(mktemp -d)"
trap 'rm -rf "$SHOTS"' EXIT
bash scripts/screenshot_main.sh "$SHOTS/main.png" >/dev/null
bash scripts/window_shots.sh "$SHOTS/opening.png" "$SHOTS/backup.png" "$SHOTS/curves.png" "$SHOTS/voucher.png" >/dev/null
mkdir -p docs/images
shrink() { pngtopnm "$1" | pnmquant 64 2>/dev/null | pnmtopng -compression 9 > "$2"; }
shrink "$SHOTS/main.png" docs/images/main_window.png
shrink "$SHOTS/voucher.png" docs/images/voucher_window.png
ls -l docs/images/main_window.png docs/images/voucher_window.png
