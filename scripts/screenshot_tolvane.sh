#!/usr/bin/env bash
# Screenshot of the table editor (tolvane) showing a grid template, under a
# virtual X server with Chinese text rendered by the system's CJK fonts.
#   bash scripts/screenshot_tolvane.sh [template.grd] [out.png]
# Defaults: the statement template tests/tableedit/data/1.资产负债表.grd,
# build/tolvane.png. The template is opened through 打开 (Ctrl+O) as a user
# would; the program runs with a scratch home and is stopped afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
TEMPLATE="$(realpath "${1:-tests/tableedit/data/1.资产负债表.grd}")"
OUT="$(realpath -m "${2:-build/tolvane.png}")"
BUILD_DIR="${VARNEL_BUILD_DIR:-build}"
bash scripts/deps.sh
bash scripts/build.sh --target tolvane >/dev/null

SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT
# The file dialog gets a plain name to type; the template itself is unchanged.
cp "$TEMPLATE" "$SCRATCH/template.grd"

xvfb-run -a -s "-screen 0 1024x700x24" bash -c '
  export HOME="$1" XDG_CONFIG_HOME="$1/.config" XDG_DATA_HOME="$1/.local/share" QT_QPA_PLATFORM=xcb LANG=C.UTF-8
  "$2" &
  pid=$!
  sleep 3
  win=$(xdotool search --sync --name "Dravel - Varnel表格设计器" | head -1)
  # No window manager runs: the window is sized and focused directly.
  xdotool windowsize "$win" 900 560
  sleep 1
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  xdotool key ctrl+o
  sleep 2
  xdotool windowfocus --sync "$(xdotool search --name "请输入欲打开的表格文件名" | head -1)" 2>/dev/null || true
  xdotool type --delay 20 "$1/template.grd"
  xdotool key Return
  sleep 2
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$3"
  kill "$pid"
' _ "$SCRATCH" "$BUILD_DIR/run/Kvdata/sys/tolvane" "$OUT"
echo "$OUT"
