#!/usr/bin/env python3
"""Checks the relative links of README.md and docs/*.md.

Every link or picture whose target is a path (not a web address) must name a
file or folder that exists, relative to the page that holds the link. A
target with an anchor ("page.md#heading", or "#heading" alone) must also
name a heading of that Markdown page, by the anchor GitHub makes of it.
Links in code blocks and code spans are not links.

    python3 scripts/check_links.py [source folder]

Prints each broken link as "page:line: target (why)" and exits 1 when there
is any, 0 otherwise.
"""
import pathlib
import re
import sys
import urllib.parse

INLINE = re.compile(r"!?\[(?:[^\[\]]|\[[^\]]*\])*\]\(\s*(<[^>]*>|[^)\s]+)(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE = re.compile(r"^\s{0,3}\[[^\]]+\]:\s*(<[^>]*>|\S+)")
FENCE = re.compile(r"^\s{0,3}(```|~~~)")
HEADING = re.compile(r"^\s{0,3}#{1,6}\s+(.*?)\s*#*\s*$")
CODE_SPAN = re.compile(r"(`+)(.+?)\1")
EXTERNAL = re.compile(r"^[a-zA-Z][a-zA-Z0-9+.-]*:")  # http:, https:, mailto:, ...


def text_lines(path):
    """The page's lines outside fenced code blocks, with their numbers."""
    inside = False
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if FENCE.match(line):
            inside = not inside
            continue
        if not inside:
            yield number, line


def slug(heading):
    """The anchor GitHub gives a heading: lower case, punctuation dropped,
    spaces as hyphens (letters of every script kept)."""
    text = CODE_SPAN.sub(lambda m: m.group(2), heading)
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", text)  # a link's text only
    text = re.sub(r"<[^>]+>", "", text).strip().lower()
    return "".join(c for c in text if c.isalnum() or c in " -_").replace(" ", "-")


def anchors(path, cache={}):
    if path not in cache:
        seen, found = {}, set()
        for _, line in text_lines(path):
            match = HEADING.match(line)
            if match:
                base = slug(match.group(1))
                count = seen.get(base, 0)
                seen[base] = count + 1
                found.add(base if count == 0 else f"{base}-{count}")
        cache[path] = found
    return cache[path]


def targets(path):
    for number, line in text_lines(path):
        line = CODE_SPAN.sub("", line)
        for match in INLINE.finditer(line):
            yield number, match.group(1)
        match = REFERENCE.match(line)
        if match:
            yield number, match.group(1)


def problem(page, target, root):
    target = target.strip("<>")
    if EXTERNAL.match(target):
        return None
    path_part, _, anchor = target.partition("#")
    path_part = urllib.parse.unquote(path_part)
    resolved = (page.parent / path_part).resolve() if path_part else page
    if path_part:
        if path_part.startswith("/"):
            return "an absolute path; links are relative to the page"
        if not resolved.exists():
            return "no such file"
        try:
            resolved.relative_to(root)
        except ValueError:
            return "outside the source folder"
    if anchor and resolved.suffix == ".md" and resolved.is_file():
        if urllib.parse.unquote(anchor).lower() not in anchors(resolved):
            return "no such heading"
    return None


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent).resolve()
    pages = [root / "README.md"] + sorted((root / "docs").glob("*.md"))
    broken = 0
    for page in pages:
        if not page.is_file():
            print(f"{page.relative_to(root)}: missing")
            broken += 1
            continue
        for number, target in targets(page):
            why = problem(page, target, root)
            if why:
                print(f"{page.relative_to(root)}:{number}: {target} ({why})")
                broken += 1
    if broken:
        print(f"{broken} broken link(s)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
