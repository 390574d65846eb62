#!/usr/bin/env python3
"""Runs the W3C CSS reftests with lumora-html and counts the passes per suite and per chapter.

A reftest names its reference with <link rel="match" href="..."> (or rel="mismatch"). Each test and each
reference is drawn with `lumora-html render FILE -o OUT.png --width 800 --height 600`; a test passes when its
picture is the same, pixel for pixel, as one of its match references' and differs from every mismatch
reference's. Two pictures are compared by their PNG bytes: the same pixels at the same size give the same
file, as our writer adds no time or name to it.

With --layout-apart, a test whose source, references or their local style sheets use a layout model that
the engine does not lay out as browsers do yet (inline blocks) is counted in a second column per chapter,
and --failures names the layout feature beside each such test.

Tests whose flags need what a screen page has not (paged, interact, animated, dom, userstyle, speech,
http) are set aside and counted apart. A render that crashes, hangs (20 s) or exits with an error fails its
test and is named in the failures as such.

    python3 scripts/reftest.py [SUITE_OR_FOLDER ...] [--root DIR] [--tool PATH] [--jobs N]
                               [--failures] [--json] [--layout-apart] [--list FILE] [--require-all]

--list FILE adds the tests named in FILE (one path under the root per line, # for comments); with
--require-all the script exits with status 1 when a test fails, and with status 77 (skipped) when the
suites are not there: the test build runs a fixed sample this way.

SUITE_OR_FOLDER: a suite's name under the root (css21, selectors-3, ...) or a folder or file of tests;
none means every suite. --root: the folder of the suites (default ../shared/testdata/css-tests beside the
clone). --tool: lumora-html (default build/release/bin/lumora-html). --failures lists the tests that failed,
--json prints one object for scripts. The Ahem font the tests draw with is installed for the user when
fontconfig does not know it yet.
"""

import argparse
import concurrent.futures
import functools
import hashlib
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_ROOT = os.path.join(os.path.dirname(TOP), "shared", "testdata", "css-tests")
DEFAULT_TOOL = os.path.join(TOP, "build", "release", "bin", "lumora-html")
TEST_EXTENSIONS = (".htm", ".html", ".xht", ".xhtml")
SET_ASIDE_FLAGS = {"paged", "interact", "animated", "dom", "userstyle", "speech", "http"}
RENDER_SECONDS = 20

LINK_RE = re.compile(r"<link\b[^>]*>", re.IGNORECASE)
ATTR_RE = re.compile(r"""([a-zA-Z:-]+)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+))""")
META_RE = re.compile(r"<meta\b[^>]*>", re.IGNORECASE)


def attributes(tag):
    return {m.group(1).lower(): html.unescape(m.group(2) or m.group(3) or m.group(4) or "")
            for m in ATTR_RE.finditer(tag)}


def read_test(path):
    """(match references, mismatch references, flags) of a test file; no references: not a reftest."""
    try:
        with open(path, "rb") as f:
            text = f.read(65536).decode("utf-8", "replace")
    except OSError:
        return [], [], set()
    match, mismatch, flags = [], [], set()
    folder = os.path.dirname(path)
    for tag in LINK_RE.findall(text):
        a = attributes(tag)
        rel = a.get("rel", "").lower().split()
        href = a.get("href", "")
        if not href or href.startswith(("http:", "https:")):
            continue
        target = os.path.normpath(os.path.join(folder, href.split("#")[0]))
        if "match" in rel:
            match.append(target)
        elif "mismatch" in rel:
            mismatch.append(target)
    for tag in META_RE.findall(text):
        a = attributes(tag)
        if a.get("name", "").lower() == "flags":
            flags.update(a.get("content", "").split())
    return match, mismatch, flags


LAYOUT_FEATURES = [
    # Tables, TABLE elements and the table displays given to any element with their anonymous boxes, are laid
    # out as browsers lay them out: they count with the rest.
    ("inline-block", re.compile(r"display\s*:\s*inline-block", re.I)),
    # Positioning, floats, overflow, formatting contexts, flexible boxes and grids are laid out as browsers do
    # (src/html/layout): they count with the rest.
]
SHEET_RE = re.compile(r"""<link\b[^>]*rel\s*=\s*["']?stylesheet[^>]*>|@import\s+(?:url\()?["']?([^"')\s;]+)""", re.I)


@functools.lru_cache(maxsize=None)
def file_layout(path):
    """(the first layout feature one file uses or None, the local sheets it links or imports); read once,
    as references and sheets are shared by many tests."""
    try:
        with open(path, "rb") as f:
            text = f.read(262144).decode("utf-8", "replace")
    except OSError:
        return None, ()
    feature = next((name for name, pattern in LAYOUT_FEATURES if pattern.search(text)), None)
    sheets = []
    for m in SHEET_RE.finditer(text):
        href = m.group(1) or attributes(m.group(0)).get("href", "")
        if href and not href.startswith(("http:", "https:")):
            sheets.append(os.path.normpath(os.path.join(os.path.dirname(path), href.split("#")[0])))
    return feature, tuple(sheets)


def layout_feature(paths):
    """The first layout feature the files (and the local sheets they link or import) use, or None."""
    seen, queue = set(), list(paths)
    while queue:
        path = queue.pop()
        if path in seen or not os.path.isfile(path):
            continue
        seen.add(path)
        feature, sheets = file_layout(path)
        if feature:
            return feature
        queue.extend(sheets)
    return None


def find_tests(targets, root):
    """Every reftest under the targets, as (suite, chapter, path)."""
    found = []
    for target in targets:
        path = target if os.path.exists(target) else os.path.join(root, target)
        if not os.path.exists(path):
            sys.exit(f"reftest: no suite or folder {target}")
        files = []
        if os.path.isfile(path):
            files = [path]
        else:
            for folder, dirs, names in os.walk(path):
                dirs[:] = sorted(d for d in dirs if d not in ("support", "reference", "archive"))
                files += [os.path.join(folder, n) for n in sorted(names) if n.lower().endswith(TEST_EXTENSIONS)]
        for file in files:
            rel = os.path.relpath(os.path.abspath(file), os.path.abspath(root))
            parts = rel.split(os.sep)
            suite = parts[0] if len(parts) > 1 and not rel.startswith("..") else os.path.basename(path)
            chapter = parts[1] if len(parts) > 2 else "(top)"
            found.append((suite, chapter, os.path.abspath(file)))
    return found


def ensure_ahem(root):
    if b"Ahem" in subprocess.run(["fc-list"], capture_output=True).stdout:
        return
    font = os.path.join(root, "fonts", "ahem", "ahem.ttf")
    if not os.path.exists(font):
        print(f"reftest: {font} not found; tests drawn with Ahem will fail", file=sys.stderr)
        return
    fonts = os.path.join(os.path.expanduser("~"), ".local", "share", "fonts")
    os.makedirs(fonts, exist_ok=True)
    shutil.copy(font, os.path.join(fonts, "ahem.ttf"))
    subprocess.run(["fc-cache", "-f", fonts], capture_output=True)


def draw(tool, path, out):
    """Draws the page at 800x600 into the PNG file out: None, or a word that says why there is no picture."""
    try:
        r = subprocess.run([tool, "render", path, "-o", out, "--width", "800", "--height", "600"],
                           capture_output=True, timeout=RENDER_SECONDS,
                           env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    except subprocess.TimeoutExpired:
        return "hang"
    if r.returncode < 0:
        return "crash"
    if r.returncode != 0 or not os.path.exists(out):
        return "error"
    return None


def render(tool, path, scratch):
    """The hash of the page's picture, or a word that says why there is none."""
    out = os.path.join(scratch, hashlib.sha1(path.encode()).hexdigest() + ".png")
    failed = draw(tool, path, out)
    if failed:
        return failed
    with open(out, "rb") as f:
        digest = hashlib.sha1(f.read()).hexdigest()
    os.remove(out)
    return digest


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("targets", nargs="*")
    parser.add_argument("--root", default=DEFAULT_ROOT)
    parser.add_argument("--tool", default=DEFAULT_TOOL)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--failures", action="store_true", help="list the tests that failed")
    parser.add_argument("--json", action="store_true", help="print one JSON object")
    parser.add_argument("--list", help="a file naming tests under the root, one per line")
    parser.add_argument("--require-all", action="store_true", help="exit 1 when a test fails")
    parser.add_argument("--layout-apart", action="store_true",
                        help="count the tests that use a layout model not yet laid out as browsers do apart")
    args = parser.parse_args()
    if args.require_all and not (args.root and os.path.isdir(args.root)):
        print(f"reftest: no suites at {args.root}; skipped")
        sys.exit(77)
    if args.list:
        with open(args.list, encoding="utf-8") as f:
            args.targets += [os.path.join(args.root, line.strip()) for line in f
                             if line.strip() and not line.lstrip().startswith("#")]
    if not os.access(args.tool, os.X_OK):
        sys.exit(f"reftest: {args.tool} is not built (cmake --build build/release --target lumora-html)")
    targets = args.targets or sorted(d for d in os.listdir(args.root)
                                     if os.path.isdir(os.path.join(args.root, d))
                                     and d not in ("fonts", "support", "reference"))
    ensure_ahem(args.root)

    tests, set_aside = [], []
    for suite, chapter, path in find_tests(targets, args.root):
        match, mismatch, flags = read_test(path)
        if not match and not mismatch:
            continue
        if flags & SET_ASIDE_FLAGS:
            set_aside.append((suite, chapter, path))
            continue
        tests.append((suite, chapter, path, match, mismatch))

    files = sorted({p for t in tests for p in [t[2]] + t[3] + t[4]})
    pictures = {}
    with tempfile.TemporaryDirectory() as scratch, \
            concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for path, digest in zip(files, pool.map(lambda p: render(args.tool, p, scratch), files)):
            pictures[path] = digest

    bad = ("hang", "crash", "error")
    counts, failures, apart = {}, [], {}
    for suite, chapter, path, match, mismatch in tests:
        feature = layout_feature([path] + match + mismatch) if args.layout_apart else None
        mine = pictures.get(path)
        if mine in bad:
            passed, why = False, mine
        elif any(not os.path.exists(r) for r in match + mismatch):
            passed, why = False, "reference missing"
        elif any(pictures[r] in bad for r in match + mismatch):
            passed, why = False, "reference " + next(pictures[r] for r in match + mismatch if pictures[r] in bad)
        else:
            matched = not match or any(pictures[r] == mine for r in match)
            differs = all(pictures[r] != mine for r in mismatch)
            passed, why = matched and differs, ("differs" if not matched else "same as mismatch")
        c = counts.setdefault(suite, {}).setdefault(chapter, [0, 0])
        c[1] += 1
        if feature:
            a = apart.setdefault(suite, {}).setdefault(chapter, [0, 0])
            a[1] += 1
            a[0] += passed
        if passed:
            c[0] += 1
        else:
            failures.append((os.path.relpath(path, args.root), why + (f", {feature}" if feature else "")))

    aside = {}
    for suite, chapter, _ in set_aside:
        aside[suite] = aside.get(suite, 0) + 1
    if args.json:
        print(json.dumps({"suites": {s: {"passed": sum(c[0] for c in ch.values()),
                                         "total": sum(c[1] for c in ch.values()),
                                         "chapters": {k: dict({"passed": v[0], "total": v[1]},
                                                              **({"layout_passed": apart.get(s, {}).get(k, [0, 0])[0],
                                                                  "layout_total": apart.get(s, {}).get(k, [0, 0])[1]}
                                                                 if args.layout_apart else {}))
                                                      for k, v in ch.items()},
                                         "set_aside": aside.get(s, 0)}
                                     for s, ch in counts.items()},
                          "failures": [{"test": f, "why": w} for f, w in failures] if args.failures else None}))
        return
    for suite in sorted(counts):
        chapters = counts[suite]
        passed = sum(c[0] for c in chapters.values())
        total = sum(c[1] for c in chapters.values())
        print(f"{suite}: {passed} of {total} ({100 * passed / max(total, 1):.0f}%), "
              f"{aside.get(suite, 0)} set aside")
        if len(chapters) > 1 or args.layout_apart:
            for chapter in sorted(chapters):
                p, t = chapters[chapter]
                line = f"  {chapter}: {p} of {t}"
                if args.layout_apart:
                    lp, lt = apart.get(suite, {}).get(chapter, [0, 0])
                    line += f"; without later layout {p - lp} of {t - lt}, using it {lp} of {lt}"
                print(line)
    if args.failures or (args.require_all and failures):
        print("failures:")
        for test, why in failures:
            print(f"  {test}  ({why})")
    if args.require_all and failures:
        sys.exit(1)


if __name__ == "__main__":
    main()
