#!/usr/bin/env bash
# Pictures of 账务初始化窗口 with its help box shown, of 备份/恢复 with a
# long set folder, of the trend curves of 财务分析 (over a year of closed
# months, and over a single closed month) and of 凭证窗口 showing a sales
# voucher, taken with the windows' own grab() under Xvfb (a whole-screen
# capture can show Qt dialogs black without a compositor).
#   bash scripts/window_shots.sh [opening.png] [backup.png] [curves.png] [voucher.png] [one-month.png]
# Defaults: /tmp/opening_window_help.png, /tmp/backup_window_long_path.png,
# /tmp/analysis_curves.png, /tmp/voucher_window.png, /tmp/analysis_curves_one_month.png.
# The set lives in a scratch run folder deep under the home folder, as
# backup folders and sets do in use; it is removed afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
OPENING="$(realpath -m "${1:-/tmp/opening_window_help.png}")"
BACKUP="$(realpath -m "${2:-/tmp/backup_window_long_path.png}")"
CURVES="$(realpath -m "${3:-/tmp/analysis_curves.png}")"
VOUCHER="$(realpath -m "${4:-/tmp/voucher_window.png}")"
ONE_MONTH="$(realpath -m "${5:-/tmp/analysis_curves_one_month.png}")"
BUILD_DIR="${VARNEL_BUILD_DIR:-build}"
bash scripts/build.sh --target window_shots kvdata >/dev/null

SCRATCH="$(mktemp -d "$HOME/.varnel-window-shots.XXXXXX")"
trap 'rm -rf "$SCRATCH"' EXIT
RUN="$SCRATCH/文档/财务/代理记账/客户账套/"
mkdir -p "$RUN/Kvdata/sys" "$RUN/Kvdata/data" "$RUN/Kvdata/report" "$RUN/help"
cp "$BUILD_DIR/run/Kvdata/sys/sysvnzb.vk" "$RUN/Kvdata/sys/"
HOME="$SCRATCH" VARNEL_RUN_DIR="$RUN" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 \
  xvfb-run -a -s "-screen 0 1280x800x24" "$BUILD_DIR/bin/window_shots" "$OPENING" "$BACKUP" "$CURVES" "$VOUCHER" "$ONE_MONTH"
echo "$OPENING"
echo "$BACKUP"
echo "$CURVES"
echo "$VOUCHER"
echo "$ONE_MONTH"
