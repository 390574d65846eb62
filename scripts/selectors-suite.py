#!/usr/bin/env python3
"""Runs the W3C Selectors Level 3 tests with lumora-html and counts the passes.

That suite ships its tests as sources (selectors-3/css3-modsel-N.xml: a test's rules and its markup), not as
pages with references. Each one is written here as the XHTML page the suite's own build makes of it (the
rules in a STYLE element, the markup in the body) and drawn with `lumora-html render` at 800x600; a test
passes when no pure red (#ff0000) pixel shows, as the tests draw red where a selector fails and lime or
nothing where it holds.

    python3 scripts/selectors-suite.py [--root DIR] [--tool PATH] [--jobs N] [--failures] [--json]

--root: the folder of the suites (default ../shared/testdata/css-tests beside the clone).
"""
import argparse
import concurrent.futures
import glob
import html
import json
import os
import re
import struct
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reftest  # noqa: E402  (the drawing and the defaults are the reftest runner's)

DEFAULT_ROOT = reftest.DEFAULT_ROOT
DEFAULT_TOOL = reftest.DEFAULT_TOOL


def page_of(source):
    """The XHTML page of a test source, or None when it has no rules or markup."""
    rules = re.search(r"<cssrules>(.*?)</cssrules>", source, re.S)
    code = re.search(r"<code>(.*?)</code>", source, re.S)
    title = re.search(r'def="([^"]*)"', source)
    if not rules or not code:
        return None
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Strict//EN" '
            '"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd">\n'
            '<html xmlns="http://www.w3.org/1999/xhtml"><head><title>' + (title.group(1) if title else "") +
            '</title>\n<style type="text/css"><![CDATA[\n' + html.unescape(rules.group(1)) +
            '\n]]></style></head>\n<body>' + code.group(1) + '</body></html>\n')


def pixels_have_red(png):
    """Whether an 8-bit RGB or RGBA PNG without interlacing has a #ff0000 pixel."""
    pos, idat, width, height, channels = 8, b"", 0, 0, 3
    while pos < len(png):
        length, kind = struct.unpack(">I4s", png[pos:pos + 8])
        data = png[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", data[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError("unexpected PNG format")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += data
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            upleft = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - upleft
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upleft)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else upleft)) & 255
        for x in range(0, stride, channels):
            if line[x] == 255 and line[x + 1] == 0 and line[x + 2] == 0:
                return True
        previous = line
    return False


def run_one(tool, source_path, scratch):
    with open(source_path, encoding="utf-8", errors="replace") as f:
        page = page_of(f.read())
    if page is None:
        return None
    name = os.path.basename(source_path)[:-4]
    path = os.path.join(scratch, name + ".xhtml")
    with open(path, "w", encoding="utf-8") as f:
        f.write(page)
    out = os.path.join(scratch, name + ".png")
    failed = reftest.draw(tool, path, out)
    if failed:
        return failed
    with open(out, "rb") as f:
        red = pixels_have_red(f.read())
    return "red shows" if red else "passed"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", default=DEFAULT_ROOT)
    parser.add_argument("--tool", default=DEFAULT_TOOL)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--failures", action="store_true", help="list the tests that failed")
    parser.add_argument("--json", action="store_true", help="print one JSON object")
    args = parser.parse_args()
    if not os.access(args.tool, os.X_OK):
        sys.exit(f"selectors-suite: {args.tool} is not built (cmake --build build/release --target lumora-html)")
    sources = sorted(glob.glob(os.path.join(args.root, "selectors-3", "css3-modsel-*.xml")))
    if not sources:
        sys.exit(f"selectors-suite: no css3-modsel-*.xml under {args.root}/selectors-3")
    with tempfile.TemporaryDirectory() as scratch, \
            concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        outcomes = list(pool.map(lambda s: run_one(args.tool, s, scratch), sources))
    results = [(os.path.basename(s), o) for s, o in zip(sources, outcomes) if o is not None]
    passed = sum(1 for _, o in results if o == "passed")
    failures = [(n, o) for n, o in results if o != "passed"]
    if args.json:
        print(json.dumps({"suites": {"selectors-3": {"passed": passed, "total": len(results)}},
                          "failures": [{"test": n, "why": o} for n, o in failures] if args.failures else None}))
        return
    print(f"selectors-3: {passed} of {len(results)} ({100 * passed / max(len(results), 1):.0f}%)")
    if args.failures:
        print("failures:")
        for n, o in failures:
            print(f"  {n}  ({o})")


if __name__ == "__main__":
    main()
