#!/usr/bin/env bash
# Pictures of the books as a person reads them, taken with the ledger
# window's own grab() under Xvfb: the journal of a bank account, and the
# general ledger of 银行存款 with its total and balance rows labelled in the
# summary colour.
#   bash scripts/book_shots.sh [journal.png] [general-ledger.png]
# Defaults: /tmp/bank_journal.png, /tmp/general_ledger_totals.png.
# The books are generated (three closed months) in a scratch run folder,
# removed afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
JOURNAL="$(realpath -m "${1:-/tmp/bank_journal.png}")"
GENERAL="$(realpath -m "${2:-/tmp/general_ledger_totals.png}")"
BUILD_DIR="${VARNEL_BUILD_DIR:-build}"
bash scripts/build.sh --target book_shots kvdata >/dev/null

SCRATCH="$(mktemp -d "$HOME/.varnel-book-shots.XXXXXX")"
trap 'rm -rf "$SCRATCH"' EXIT
RUN="$SCRATCH/run/"
mkdir -p "$RUN/Kvdata/sys" "$RUN/Kvdata/data" "$RUN/Kvdata/report"
cp "$BUILD_DIR/run/Kvdata/sys/sysvnzb.vk" "$RUN/Kvdata/sys/"
cp "$BUILD_DIR"/run/Kvdata/report/*.grd "$RUN/Kvdata/report/"
HOME="$SCRATCH" VARNEL_RUN_DIR="$RUN" QT_QPA_PLATFORM=xcb QT_XCB_GL_INTEGRATION=none LANG=C.UTF-8 \
  xvfb-run -a -s "-screen 0 1280x900x24" "$BUILD_DIR/bin/book_shots" "$JOURNAL" "$GENERAL"
echo "$JOURNAL"
echo "$GENERAL"
