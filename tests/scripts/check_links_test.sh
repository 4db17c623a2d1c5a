#!/usr/bin/env bash
# The link check of README.md and docs/*.md (scripts/check_links.py) on small
# source folders: a page whose links all resolve passes; each kind of broken
# link fails the check and is named in its output.
#   bash tests/scripts/check_links_test.sh <source folder>
set -uo pipefail
CHECK="$1/scripts/check_links.py"
source "$(dirname "$0")/script_test_support.sh"

# tree FOLDER : a source folder whose every link resolves.
tree() {
  mkdir -p "$1/docs/images" "$1/help"
  : >"$1/docs/images/main.png"
  : >"$1/help/帮助 页.htm"
  cat >"$1/README.md" <<'MD'
# Title

![picture](docs/images/main.png) [guide](docs/guide.md) [part](docs/guide.md#second-part-二)
[help](help/帮助%20页.htm) [angle](<help/帮助 页.htm>) [web](https://example.com/none) [mail](mailto:a@b.c)
[here](#title) [ref]: docs/guide.md
Not links: `[code](missing.md)`
```
[fenced](missing.md)
# not a heading
```
MD
  cat >"$1/docs/guide.md" <<'MD'
# Guide
## Second part (二)
## Twice
## Twice
[back](../README.md#title) [again](#twice-1) [folder](images)
MD
}

tree "$TMP/good"
out="$(python3 "$CHECK" "$TMP/good")" || problem "links that resolve are reported broken: $out"

# case NAME LINE EXPECTED : a good tree with LINE added to docs/guide.md must
# fail, and the output must name EXPECTED.
case_broken() {
  local name="$1" line="$2" expected="$3" out
  tree "$TMP/$name"
  echo "$line" >>"$TMP/$name/docs/guide.md"
  if out="$(python3 "$CHECK" "$TMP/$name")"; then
    problem "$name: the check passed"
  elif ! grep -qF -- "$expected" <<<"$out"; then
    problem "$name: the output does not name $expected: $out"
  fi
}
case_broken missing_file "[x](nothere.md)" "docs/guide.md:6: nothere.md (no such file)"
case_broken missing_picture "![x](images/none.png)" "images/none.png (no such file)"
case_broken missing_heading "[x](../README.md#no-such-part)" "../README.md#no-such-part (no such heading)"
case_broken missing_own_heading "[x](#twice-2)" "#twice-2 (no such heading)"
case_broken outside "[x](../../good/README.md)" "(outside the source folder)"
case_broken absolute "[x](/etc/hostname)" "(an absolute path"

rm -f "$TMP/good/docs/guide.md"
python3 "$CHECK" "$TMP/good" >/dev/null && problem "a link to a removed page passes"

exit $((failures > 0))
