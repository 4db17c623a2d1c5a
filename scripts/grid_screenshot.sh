#!/usr/bin/env bash
# Screenshot of the table control showing a grid template, under Xvfb.
#   bash scripts/grid_screenshot.sh [template.grd] [picture.png]
# Defaults: the demonstration voucher template, /tmp/grid_screenshot.png.
# Also prints the template to the same name with .pdf.
set -euo pipefail
cd "$(dirname "$0")/.."
TEMPLATE="${1:-Kvdata/report/演示凭证.grd}"
PICTURE="${2:-/tmp/grid_screenshot.png}"
bash scripts/build.sh --target grid_shot >/dev/null
BUILD_DIR="${VARNEL_BUILD_DIR:-build}"
xvfb-run -a -s "-screen 0 1280x800x24" "$BUILD_DIR/bin/grid_shot" "$TEMPLATE" "$PICTURE" "${PICTURE%.png}.pdf"
echo "$PICTURE"
