#!/usr/bin/env bash
# Pictures of the books as a person reads them, taken with the windows' own
# grab() under Xvfb: the journal of a bank account at the window's default
# size, the general ledger of 银行存款 with its total and balance rows
# labelled in the summary colour, the trial balance 3.科目余额表 with its
# sub-account rows as the defaults colour them, and the multi-column ledger
# of 银行存款 with its three-line totals.
#   bash scripts/book_shots.sh [journal.png] [general-ledger.png] [trial-balance.png] [multi-column.png]
# Defaults: /tmp/bank_journal.png, /tmp/general_ledger_totals.png,
# /tmp/trial_balance.png, /tmp/multi_column_totals.png.
# The books are generated (three closed months) in a scratch run folder,
# removed afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
JOURNAL="$(realpath -m "${1:-/tmp/bank_journal.png}")"
GENERAL="$(realpath -m "${2:-/tmp/general_ledger_totals.png}")"
TRIAL="$(realpath -m "${3:-/tmp/trial_balance.png}")"
MULTI="$(realpath -m "${4:-/tmp/multi_column_totals.png}")"
BUILD_DIR="${VARNEL_BUILD_DIR:-build}"
bash scripts/build.sh --target book_shots kvdata >/dev/null

SCRATCH="$(mktemp -d "$HOME/.varnel-book-shots.XXXXXX")"
trap 'rm -rf "$SCRATCH"' EXIT
RUN="$SCRATCH/run/"
mkdir -p "$RUN/Kvdata/sys" "$RUN/Kvdata/data" "$RUN/Kvdata/report"
cp "$BUILD_DIR/run/Kvdata/sys/sysvnzb.vk" "$RUN/Kvdata/sys/"
cp "$BUILD_DIR"/run/Kvdata/report/*.grd "$RUN/Kvdata/report/"
cp -r "$BUILD_DIR"/run/Kvdata/report/自定义 "$RUN/Kvdata/report/"
HOME="$SCRATCH" VARNEL_RUN_DIR="$RUN" QT_QPA_PLATFORM=xcb QT_XCB_GL_INTEGRATION=none LANG=C.UTF-8 \
  xvfb-run -a -s "-screen 0 1280x900x24" "$BUILD_DIR/bin/book_shots" "$JOURNAL" "$GENERAL" "$TRIAL" "$MULTI"
echo "$JOURNAL"
echo "$GENERAL"
echo "$TRIAL"
echo "$MULTI"
