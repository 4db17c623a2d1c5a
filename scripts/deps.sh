#!/usr/bin/env bash
# Installs the Debian packages the project needs, when any is missing.
# Quiet when everything is already there; safe to run again.
#   bash scripts/deps.sh --list   prints the packages, one a line, and installs nothing
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev libqt6svg6
  qt6-translations-l10n  # Qt's own dialogs in Chinese (qtbase_zh_CN.qm)
  libsqlite3-dev sqlite3 libminizip-dev zlib1g-dev libpng-dev libjpeg-dev
  libxlsxwriter-dev libicu-dev liblunar-date-dev libglib2.0-dev libsodium-dev
  libopencc-dev libopencc-data
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-cjk poppler-utils xvfb xauth zip unzip x11-apps netpbm xdotool
  hledger ledger  # read the journals of generated books in tests and benchmarks
  openbox x11-utils x11-xserver-utils  # sessions: the window manager, xwininfo, xprop, xwd, xmodmap
  locales libc-l10n  # a GB locale made in tests (localedef's sources) and the system's Chinese texts it shows
  clang libclang-rt-14-dev llvm python3  # the fuzz targets (also of the report formulas) and the sanitizer build
)

if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${PACKAGES[@]}"
  exit 0
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
