#!/usr/bin/env bash
# Proves that the Debian packages scripts/deps.sh installs are enough to
# configure the build on a fresh machine, whatever else this machine has.
#
#   bash scripts/check_deps.sh [build folder] [package list file]
#
# Every file the configure step of the build folder read from outside the
# source and build trees (the CMake package configurations and the modules
# they include, as CMake recorded them for its own re-run) and every
# pkg-config file that the pkg-config calls of the configure step read
# (Requires and Requires.private followed, as CMake asks for the static flags
# too) must belong to a Debian package that the list names, or to one of their
# hard dependencies (Depends and Pre-Depends, followed recursively in the
# package index, not in what happens to be installed). Packages the list names
# for running alone (tools, fonts) need nothing here: only what the configure
# step read is checked.
#
# The package list is `bash scripts/deps.sh --list` unless a file is given
# (names separated by blanks or lines; "#" starts a comment). The dependency
# closure of a list is kept in <build folder>/deps-check/, keyed by the list
# and the package index, and so are the owners of the files, keyed by the
# files and dpkg's database.
#
# Exit status 0 when every file is covered; 1 naming each package that is
# missing from the list (and a file it provides); 2 when the check cannot run.
set -euo pipefail
export LC_ALL=C
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
if [ $# -ge 1 ]; then BUILD_DIR="$1"; else BUILD_DIR="$ROOT/${VARNEL_BUILD_DIR:-build}"; fi
case "${VARNEL_BUILD_DIR:-}" in /*) [ $# -ge 1 ] || BUILD_DIR="$VARNEL_BUILD_DIR" ;; esac
LIST_FILE="${2:-}"

fail() { echo "check_deps: $*" >&2; exit 2; }

[ -d "$BUILD_DIR" ] || fail "no build folder $BUILD_DIR (configure first: bash scripts/build.sh)"
BUILD_DIR="$(cd "$BUILD_DIR" && pwd)"
CACHE="$BUILD_DIR/CMakeCache.txt"
[ -f "$CACHE" ] || fail "$BUILD_DIR is not configured (no CMakeCache.txt)"
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$CACHE" | head -n 1; }
SOURCE_DIR="$(cache_value CMAKE_HOME_DIRECTORY)"
SOURCE_DIR="${SOURCE_DIR:-$ROOT}"
# Both trees under every spelling (the recorded one and the real one).
TREES="$(printf '%s\n' "$SOURCE_DIR" "$BUILD_DIR" "$(realpath -m "$SOURCE_DIR")" "$(realpath -m "$BUILD_DIR")")"

# --- the package list ------------------------------------------------------
if [ -n "$LIST_FILE" ]; then
  [ -f "$LIST_FILE" ] || fail "no package list $LIST_FILE"
  list_text="$(sed 's/#.*//' "$LIST_FILE")"
  LIST_NAME="the list $LIST_FILE"
else
  LIST_NAME="scripts/deps.sh"
  list_text="$(bash "$ROOT/scripts/deps.sh" --list)"
fi
mapfile -t PACKAGES < <(tr -s ' \t' '\n' <<<"$list_text" | sed '/^$/d' | sort -u)
((${#PACKAGES[@]})) || fail "the package list is empty"

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# --- files the configure step read ---------------------------------------
# CMake lists every file it read as an input of its own re-run: for Ninja the
# implicit inputs of `build build.ninja: RERUN_CMAKE`, for Makefiles
# CMAKE_MAKEFILE_DEPENDS. Only files from outside the two trees matter.
if [ -f "$BUILD_DIR/build.ninja" ]; then
  # Joins continued lines, takes what follows " | " and undoes Ninja's
  # escapes ("$ " blank, "$:" colon, "$$" dollar) around the splitting.
  awk '
    { line = (pending == "" ? $0 : pending $0) }
    /\$$/ && !/\$\$$/ { pending = substr(line, 1, length(line) - 1); next }
    { pending = "" }
    line ~ /^build build\.ninja: RERUN_CMAKE/ {
      n = index(line, " | "); if (n == 0) exit
      rest = substr(line, n + 3)
      gsub(/\$\$/, "\002", rest); gsub(/\$ /, "\001", rest); gsub(/\$:/, ":", rest)
      count = split(rest, parts, / +/)
      for (i = 1; i <= count; i++) {
        p = parts[i]; gsub(/\001/, " ", p); gsub(/\002/, "$", p)
        if (p != "") print p
      }
      exit
    }' "$BUILD_DIR/build.ninja" >"$WORK/read"
elif [ -f "$BUILD_DIR/CMakeFiles/Makefile.cmake" ]; then
  awk '
    /^set\(CMAKE_MAKEFILE_DEPENDS/ { on = 1; next }
    on && /^ *\)/ { exit }
    on { line = $0; sub(/^ *"/, "", line); sub(/" *$/, "", line); print line }' \
    "$BUILD_DIR/CMakeFiles/Makefile.cmake" >"$WORK/read"
else
  fail "$BUILD_DIR has neither build.ninja nor CMakeFiles/Makefile.cmake"
fi
[ -s "$WORK/read" ] || fail "found no list of the files the configure step read in $BUILD_DIR"
awk -v trees="$TREES" '
  BEGIN { n = split(trees, tree, "\n") }
  /^\// { for (i = 1; i <= n; i++) if (index($0, tree[i] "/") == 1) next; print }' "$WORK/read" |
  sort -u >"$WORK/cmake_files"
[ -s "$WORK/cmake_files" ] || fail "the configure step of $BUILD_DIR read no file from outside the source tree"

# pkg-config: every module a pkg_check_modules/pkg_search_module call found
# (CMake keeps each one's name in <PREFIX>[_<module>]_MODULE_NAME); pkgconf's
# debug trace names every .pc file it opens.
mapfile -t MODULES < <(sed -n 's/^[A-Za-z0-9_.+-]*_MODULE_NAME:INTERNAL=\(..*\)$/\1/p' "$CACHE" | sort -u)
: >"$WORK/pc_files"
if ((${#MODULES[@]})); then
  PKG_CONFIG="$(cache_value PKG_CONFIG_EXECUTABLE)"
  [ -x "${PKG_CONFIG:-}" ] || fail "the configure step used pkg-config, but PKG_CONFIG_EXECUTABLE is not set"
  "$PKG_CONFIG" --debug --static --cflags --libs "${MODULES[@]}" >/dev/null 2>"$WORK/pc_trace" ||
    fail "pkg-config no longer finds the modules the configure step found: ${MODULES[*]}"
  sed -n 's/.*\]: found: \(\/.*\.pc\)$/\1/p' "$WORK/pc_trace" | sort -u >"$WORK/pc_files"
  [ -s "$WORK/pc_files" ] || fail "$PKG_CONFIG --debug names no .pc file it read (pkgconf is needed for this check)"
fi

# --- the packages they belong to -------------------------------------------
# One dpkg-query for all; a file dpkg does not know under its name is tried
# under its real path and under the other spelling of a merged /usr.
cat "$WORK/cmake_files" "$WORK/pc_files" | sort -u >"$WORK/files"
owners_of() {  # prints "package<TAB>file" for each owner dpkg knows
  dpkg-query -S "$@" 2>/dev/null | awk '
    /^diversion by / { next }
    { n = index($0, ": /"); if (n == 0) next
      path = substr($0, n + 2); count = split(substr($0, 1, n - 1), pkgs, ", ")
      for (i = 1; i <= count; i++) { p = pkgs[i]; sub(/:.*/, "", p); print p "\t" path } }' || true
}
# The answer is kept beside the closures, keyed by the files and dpkg's database.
mkdir -p "$BUILD_DIR/deps-check"
dpkg_stamp="$( (ls -ld --time-style=+%s.%N /var/lib/dpkg/status /var/lib/dpkg/info 2>/dev/null || true) | md5sum | cut -c1-32)"
owners_key="$( (cat "$WORK/files"; echo "$dpkg_stamp") | md5sum | cut -c1-32)"
owners_cache="$BUILD_DIR/deps-check/owners-$owners_key"
if [ -f "$owners_cache" ] && [ -f "$owners_cache.unowned" ]; then
  cp "$owners_cache" "$WORK/owners"
  cp "$owners_cache.unowned" "$WORK/unowned"
else
  mapfile -t FILES <"$WORK/files"
  owners_of "${FILES[@]}" >"$WORK/owners"
  : >"$WORK/unowned"
  cut -f2 "$WORK/owners" | sort -u | comm -13 - "$WORK/files" | while IFS= read -r f; do
    real="$(realpath -m "$f")"
    candidates=("$real")
    case "$real" in
      /usr/lib/* | /usr/bin/* | /usr/sbin/*) candidates+=("${real#/usr}") ;;
      /lib/* | /bin/* | /sbin/*) candidates+=("/usr$real") ;;
    esac
    found=""
    for c in "${candidates[@]}"; do
      found="$(owners_of "$c" | cut -f1)"
      [ -n "$found" ] && break
    done
    if [ -n "$found" ]; then
      for p in $found; do printf '%s\t%s\n' "$p" "$f"; done >>"$WORK/owners"
    else
      printf '%s\n' "$f" >>"$WORK/unowned"
    fi
  done
  cp "$WORK/owners" "$owners_cache.tmp$$" && mv "$owners_cache.tmp$$" "$owners_cache"
  cp "$WORK/unowned" "$owners_cache.tmp$$" && mv "$owners_cache.tmp$$" "$owners_cache.unowned"
fi
touch "$owners_cache" "$owners_cache.unowned"

# --- what the list brings with it --------------------------------------------
# apt-cache lists every package it reaches at the start of a line (virtual
# packages in <>, with their providers followed too).
index_stamp="$( (ls -l --time-style=+%s.%N /var/lib/apt/lists/ /var/cache/apt/pkgcache.bin 2>/dev/null || true) | md5sum | cut -c1-32)"
key="$(printf '%s\n' "${PACKAGES[@]}" "$index_stamp" | md5sum | cut -c1-32)"
closure="$BUILD_DIR/deps-check/closure-$key"
if [ ! -s "$closure" ]; then
  apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances "${PACKAGES[@]}" >"$WORK/depends" 2>"$WORK/depends_err" ||
    fail "apt-cache depends failed: $(head -n 3 "$WORK/depends_err")"
  grep -v '^ ' "$WORK/depends" | tr -d '<>' | sed 's/:.*//' | sort -u >"$WORK/closure"
  mv "$WORK/closure" "$closure.tmp$$" && mv "$closure.tmp$$" "$closure"
fi
touch "$closure"
# Keeps what the last few runs used (the test of this check uses three lists).
(cd "$BUILD_DIR/deps-check" && ls -t | tail -n +13 | xargs -r rm -f)
unknown="$(printf '%s\n' "${PACKAGES[@]}" | comm -23 - "$closure" | tr '\n' ' ')"
[ -z "$unknown" ] || fail "the package index does not know: ${unknown% } (run apt-get update?)"

# --- verdict -----------------------------------------------------------------
# A file is covered when any of its owners is in the closure.
sort -u "$WORK/owners" >"$WORK/owners_sorted"
cut -f1 "$WORK/owners_sorted" | sort -u | comm -12 - "$closure" >"$WORK/covered_pkgs"
awk -F '\t' 'NR == FNR { ok[$1] = 1; next } ok[$1] { print $2 }' \
  "$WORK/covered_pkgs" "$WORK/owners_sorted" | sort -u >"$WORK/covered_files"
awk -F '\t' 'NR == FNR { ok[$0] = 1; next } !ok[$2]' \
  "$WORK/covered_files" "$WORK/owners_sorted" >"$WORK/missing"

status=0
if [ -s "$WORK/missing" ]; then
  status=1
  echo "check_deps: $LIST_NAME misses packages whose files the configure step read:" >&2
  cut -f1 "$WORK/missing" | sort -u | while IFS= read -r p; do
    n="$(awk -F '\t' -v p="$p" '$1 == p' "$WORK/missing" | wc -l)"
    first="$(awk -F '\t' -v p="$p" '$1 == p { print $2; exit }' "$WORK/missing")"
    more=""
    ((n > 1)) && more=" and $((n - 1)) more"
    echo "  missing package: $p ($first$more)" >&2
  done
fi
if [ -s "$WORK/unowned" ]; then
  status=1
  echo "check_deps: the configure step read files that no Debian package provides:" >&2
  sed 's/^/  not from a package: /' "$WORK/unowned" >&2
fi
if ((status == 0)); then
  echo "check_deps: the $(wc -l <"$WORK/files") files the configure step read ($(wc -l <"$WORK/cmake_files") CMake, $(wc -l <"$WORK/pc_files") pkg-config) come from the ${#PACKAGES[@]} packages of $LIST_NAME and their dependencies."
fi
exit $status
