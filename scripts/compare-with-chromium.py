#!/usr/bin/env python3
"""Compares where our engine puts the text lines of pages with where headless Chromium puts them.

For each page:
  * our engine lays it out: `lumora-html layout PAGE --width W --metrics system`; every "line" record (one
    line of a text section: its left edge x, its top y and its text) is one of our lines, and the
    "document" record gives our page height;
  * Chromium lays it out in a viewport W pixels wide (page scripts off unless --js, since our engine runs
    none; default fonts set to the ones our engine uses: Liberation Serif 16 px, Liberation Sans, Liberation
    Mono 13 px). A script run through the DevTools protocol cuts every visible text node into its line
    fragments (Range.getClientRects) and joins the fragments of one block container that sit side by side
    on the same band into a line: its left edge is the left of its first fragment, its top the highest top
    of its fragments (blank text counts only where spaces are kept as written: a code listing's indent
    starts its line there, as it does in our layout's lines). Chromium's page height is the document's scroll height, or for a page shorter than
    the viewport the bottom of its lowest box plus the body's bottom margin.

What is counted: Chromium's considered lines are its visible text lines (non-empty rectangle, some of its
text of visibility visible, not inside select/textarea, on the page: right > 0 and bottom > 0) whose text
has a word; hidden text on a visible line stays part of its text, as in our layout's lines. A line's
key is its first --words words (whitespace collapsed, no-break spaces as spaces, soft hyphens dropped,
case folded). Each Chromium line is paired with one of our lines of the same key, nearest pairs first, each
line used once. A pair is "in place" when the left edges differ by at most --x-tolerance pixels (24) and
the tops by at most --y-tolerance (0.05) times Chromium's page height.

  share        = Chromium lines in place / Chromium lines considered
  height ratio = our page height / Chromium's page height

List markers, generated content and the text inside form controls count on neither side. A paragraph that
wraps at another word gives lines of other keys: those count as not in place, like lines drawn elsewhere.
From a folder, pages that only send the reader on (a meta refresh in the head) are left out; a page named
that Chromium leaves for another is reported as an error.

One line per page is printed (share, height ratio, lines in place / considered, lines paired, our lines),
then the median share (and min, max); --details lists each page's lines not in place with both positions;
--json prints one JSON object instead.
--shots DIR saves for each page DIR/NAME.lumora.png (lumora-html render --full), DIR/NAME.chromium.png (a
full-page screenshot) and, when ImageMagick's convert is there, DIR/NAME.png: ours on the left, Chromium's
on the right, the top --shot-height pixels of each.

One Chromium process, driven over --remote-debugging-pipe, serves every page of a run. Needs no network.
"""

import argparse
import base64
import json
import os
import queue
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import unicodedata
from pathlib import Path

# Chromium's defaults made the same as our engine's (src/html: "Times New Roman" at 12 pt, "Courier New" for
# monospace, "Arial" for sans-serif, which the Qt side substitutes with the Liberation faces).
FONT_PREFERENCES = {
    "webkit": {
        "webprefs": {
            "default_font_size": 16,
            "default_fixed_font_size": 13,
            "minimum_font_size": 0,
            "minimum_logical_font_size": 0,
            "fonts": {
                "standard": {"Zyyy": "Liberation Serif"},
                "serif": {"Zyyy": "Liberation Serif"},
                "sansserif": {"Zyyy": "Liberation Sans"},
                "fixed": {"Zyyy": "Liberation Mono"},
            },
        }
    }
}

# Runs in the page; returns {height, width, lines: [{x, y, w, h, text}]} in document coordinates.
COLLECT_LINES = r"""
(async () => {
  if (document.fonts && document.fonts.ready) await document.fonts.ready;
  const sx = window.scrollX, sy = window.scrollY;
  const range = document.createRange();
  const containers = new Map();
  const containerOf = (element) => {
    let e = element;
    while (e && e !== document.documentElement) {
      const d = getComputedStyle(e).display;
      if (d !== 'inline' && d !== 'contents' && !d.startsWith('ruby')) break;
      e = e.parentElement;
    }
    e = e || document.documentElement;
    if (!containers.has(e)) containers.set(e, containers.size);
    return containers.get(e);
  };
  const rectsOf = (node, start, end) => {
    range.setStart(node, start);
    range.setEnd(node, end);
    return Array.from(range.getClientRects()).filter(r => r.width > 0 && r.height > 0);
  };
  const overlaps = (a, b) => Math.min(a.b, b.bottom) - Math.max(a.t, b.top) > 0.5 * Math.min(a.b - a.t, b.height);
  const fragments = [];
  const root = document.body || document.documentElement;
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node.data;
    const parent = node.parentElement;
    // Spaces kept as written (a code listing's indent) start their line as ours do; other blank text is
    // only the gap between words.
    if (!/\S/.test(text) && !(parent && /^(pre|pre-wrap|break-spaces)$/.test(getComputedStyle(parent).whiteSpace)))
      continue;
    if (!parent || parent.closest('select, textarea, option, script, style, template')) continue;
    // Hidden text still takes its room on the line (and our layout lists it): it joins the line's text.
    const visible = getComputedStyle(parent).visibility === 'visible';
    const rects = rectsOf(node, 0, text.length);
    if (!rects.length) continue;
    // One band per line the node spans.
    const bands = [];
    for (const r of rects) {
      const last = bands[bands.length - 1];
      if (last && overlaps(last, r)) {
        last.l = Math.min(last.l, r.left); last.r = Math.max(last.r, r.right);
        last.t = Math.min(last.t, r.top); last.b = Math.max(last.b, r.bottom);
      } else {
        bands.push({l: r.left, r: r.right, t: r.top, b: r.bottom});
      }
    }
    // Where each band's text starts: the first word whose first character lies on that band or below.
    const starts = [0];
    if (bands.length > 1) {
      const words = [];
      for (const m of text.matchAll(/\S+/g)) words.push(m.index);
      const bandOf = (offset) => {
        const rs = rectsOf(node, offset, offset + 1);
        if (!rs.length) return -1;
        const middle = (rs[0].top + rs[0].bottom) / 2;
        let best = -1, distance = Infinity;
        bands.forEach((band, i) => {
          const d = middle < band.t ? band.t - middle : middle > band.b ? middle - band.b : 0;
          if (d < distance) { distance = d; best = i; }
        });
        return best;
      };
      let low = 0;
      for (let band = 1; band < bands.length; ++band) {
        let lo = low, hi = words.length;
        while (lo < hi) {
          const mid = (lo + hi) >> 1;
          if (bandOf(words[mid]) >= band) hi = mid; else lo = mid + 1;
        }
        starts.push(lo < words.length ? words[lo] : text.length);
        low = lo;
      }
    }
    const container = containerOf(parent);
    bands.forEach((band, i) => {
      const end = i + 1 < starts.length ? starts[i + 1] : text.length;
      fragments.push({c: container, l: band.l + sx, r: band.r + sx, t: band.t + sy, b: band.b + sy,
                      s: text.slice(starts[i], end), v: visible});
    });
  }
  // Fragments of one container side by side on one band make a line.
  const open = new Map();
  const lines = [];
  for (const f of fragments) {
    const line = open.get(f.c);
    const middle = (f.t + f.b) / 2;
    if (line && middle >= line.bandTop && middle <= line.bandBottom && f.l >= line.r - 2) {
      // A space between two fragments may sit in a text node of its own, which is not collected.
      line.text += (f.l > line.r + 1 ? ' ' : '') + f.s;
      line.visible = line.visible || f.v;
      line.r = Math.max(line.r, f.r);
      line.t = Math.min(line.t, f.t);
      line.b = Math.max(line.b, f.b);
    } else {
      const next = {l: f.l, r: f.r, t: f.t, b: f.b, bandTop: f.t, bandBottom: f.b, text: f.s, visible: f.v};
      open.set(f.c, next);
      lines.push(next);
    }
  }
  const doc = document.documentElement;
  // The scroll height is never less than the viewport's (and in quirks mode the body fills the viewport): a
  // shorter page ends below its lowest box and the body's bottom margin.
  let height = Math.max(doc.scrollHeight, document.body ? document.body.scrollHeight : 0);
  if (height <= window.innerHeight && document.body) {
    let bottom = 0;
    for (const e of document.body.querySelectorAll('*')) {
      const r = e.getBoundingClientRect();
      if (r.height > 0) bottom = Math.max(bottom, r.bottom + sy);
    }
    const body = getComputedStyle(document.body);
    height = Math.ceil(bottom + parseFloat(body.paddingBottom) + parseFloat(body.borderBottomWidth) +
                       parseFloat(body.marginBottom));
  }
  return {
    url: location.href,
    height: Math.max(1, height),
    width: Math.max(doc.scrollWidth, document.body ? document.body.scrollWidth : 0),
    lines: lines.filter(l => l.visible && l.r > 0 && l.b > 0)
                .map(l => ({x: Math.round(l.l), y: Math.round(l.t), w: Math.round(l.r - l.l),
                            h: Math.round(l.b - l.t), text: l.text})),
  };
})()
"""


class ChromiumError(RuntimeError):
    pass


class Chromium:
    """One headless Chromium driven over the DevTools pipe (fd 3 in, fd 4 out, NUL after each message)."""

    def __init__(self, executable, width, height, scripts, timeout):
        self.width, self.height, self.timeout = width, height, timeout
        self.profile = tempfile.mkdtemp(prefix="lumora-compare-")
        os.makedirs(os.path.join(self.profile, "Default"))
        with open(os.path.join(self.profile, "Default", "Preferences"), "w", encoding="utf-8") as f:
            json.dump(FONT_PREFERENCES, f)
        toChromeRead, self.toChrome = os.pipe()
        self.fromChrome, fromChromeWrite = os.pipe()

        def placePipes():
            # Copies first: a pipe end may itself sit on fd 3 or 4.
            readEnd, writeEnd = os.dup(toChromeRead), os.dup(fromChromeWrite)
            os.dup2(readEnd, 3)
            os.dup2(writeEnd, 4)

        self.log = open(os.path.join(self.profile, "chromium.log"), "wb")
        self.proc = subprocess.Popen(
            [executable, "--headless=new", "--remote-debugging-pipe", "--user-data-dir=" + self.profile,
             "--no-sandbox", "--disable-gpu", "--hide-scrollbars", "--mute-audio", "--no-first-run",
             "--no-default-browser-check", "--disable-extensions", "--disable-background-networking",
             "--disable-sync", "--disable-component-update", "--force-device-scale-factor=1",
             "--force-color-profile=srgb", "--allow-file-access-from-files",
             "--window-size=%d,%d" % (width, height), "about:blank"],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log, preexec_fn=placePipes, close_fds=False)
        os.close(toChromeRead)
        os.close(fromChromeWrite)
        self.nextId = 0
        self.messages = queue.Queue()
        self.events = []
        threading.Thread(target=self._read, daemon=True).start()
        targets = self.call("Target.getTargets")["targetInfos"]
        page = next((t for t in targets if t["type"] == "page"), None)
        targetId = page["targetId"] if page else self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.call("Target.attachToTarget", {"targetId": targetId, "flatten": True})["sessionId"]
        self.call("Page.enable", session=self.session)
        self.call("Runtime.enable", session=self.session)
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False}, session=self.session)
        self.call("Emulation.setScriptExecutionDisabled", {"value": not scripts}, session=self.session)

    def _read(self):
        buffer = b""
        while True:
            try:
                chunk = os.read(self.fromChrome, 1 << 20)
            except OSError:
                chunk = b""
            if not chunk:
                self.messages.put(None)
                return
            buffer += chunk
            while b"\0" in buffer:
                message, buffer = buffer.split(b"\0", 1)
                self.messages.put(json.loads(message))

    def _next(self, deadline):
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            raise ChromiumError("no answer from Chromium in %d s" % self.timeout)
        try:
            message = self.messages.get(timeout=remaining)
        except queue.Empty:
            raise ChromiumError("no answer from Chromium in %d s" % self.timeout) from None
        if message is None:
            raise ChromiumError("Chromium closed the pipe (log: %s)" % self.log.name)
        return message

    def call(self, method, params=None, session=None):
        self.nextId += 1
        message = {"id": self.nextId, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.toChrome, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + self.timeout
        while True:
            answer = self._next(deadline)
            if answer.get("id") == self.nextId:
                if "error" in answer:
                    raise ChromiumError("%s: %s" % (method, answer["error"].get("message")))
                return answer.get("result", {})
            if "method" in answer:
                self.events.append(answer)

    def waitFor(self, method):
        deadline = time.monotonic() + self.timeout
        while True:
            for event in self.events:
                if event["method"] == method and event.get("sessionId") == self.session:
                    return event
            self.events.append(self._next(deadline))

    def load(self, path):
        self.events.clear()
        result = self.call("Page.navigate", {"url": Path(path).resolve().as_uri()}, session=self.session)
        if result.get("errorText"):
            raise ChromiumError("cannot open %s: %s" % (path, result["errorText"]))
        self.waitFor("Page.loadEventFired")
        self.url = Path(path).resolve().as_uri()

    def lines(self):
        result = self.call("Runtime.evaluate", {"expression": COLLECT_LINES, "returnByValue": True,
                                                "awaitPromise": True}, session=self.session)
        if "exceptionDetails" in result:
            raise ChromiumError("line script failed: %s" % result["exceptionDetails"].get("text"))
        value = result["result"]["value"]
        if value["url"].split("#")[0] != self.url:
            raise ChromiumError("the page sent Chromium on to %s" % value["url"])
        return value

    def screenshot(self, output, height):
        shot = self.call("Page.captureScreenshot",
                         {"format": "png", "captureBeyondViewport": True,
                          "clip": {"x": 0, "y": 0, "width": self.width, "height": max(1, height), "scale": 1}},
                         session=self.session)
        with open(output, "wb") as f:
            f.write(base64.b64decode(shot["data"]))

    def close(self):
        try:
            os.write(self.toChrome, json.dumps({"id": self.nextId + 1, "method": "Browser.close"}).encode() + b"\0")
            self.proc.wait(timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            self.proc.kill()
            self.proc.wait()
        os.close(self.toChrome)
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)


def key(text, words):
    text = text.replace("\u00a0", " ").replace("\u00ad", "").replace("\u200b", "")
    text = unicodedata.normalize("NFC", text)
    return " ".join(text.split()[:words]).casefold()


def ourLayout(lumora, page, width, timeout):
    run = subprocess.run([lumora, "layout", str(page), "--width", str(width), "--metrics", "system"],
                         capture_output=True, timeout=timeout)
    if run.returncode != 0:
        raise RuntimeError("lumora-html layout failed on %s: %s" % (page, run.stderr.decode(errors="replace")[-500:]))
    height, lines = 0, []
    for raw in run.stdout.splitlines():
        record = json.loads(raw)
        if record["kind"] == "document":
            height = record["height"]
        elif record["kind"] == "line" and record["text"].strip():
            lines.append(record)
    return height, lines


def compare(ours, theirs, options):
    """Pairs Chromium's lines with ours by key, nearest first; returns the counts and the pairs."""
    yTolerance = options.y_tolerance * max(1, theirs["height"])
    considered = [line for line in theirs["lines"] if any(c.isalnum() for c in line["text"])]
    oursByKey = {}
    for index, line in enumerate(ours):
        oursByKey.setdefault(key(line["text"], options.words), []).append(index)
    candidates = []
    for index, line in enumerate(considered):
        for other in oursByKey.get(key(line["text"], options.words), ()):
            dx, dy = abs(ours[other]["x"] - line["x"]), abs(ours[other]["y"] - line["y"])
            candidates.append((dy + dx, index, other))
    candidates.sort()
    pairs, usedOurs = {}, set()
    for _, index, other in candidates:
        if index in pairs or other in usedOurs:
            continue
        pairs[index] = other
        usedOurs.add(other)
    inPlace = 0
    details = []
    for index, line in enumerate(considered):
        other = pairs.get(index)
        placed = other is not None and abs(ours[other]["x"] - line["x"]) <= options.x_tolerance and \
            abs(ours[other]["y"] - line["y"]) <= yTolerance
        inPlace += placed
        if not placed:
            details.append({"text": " ".join(line["text"].split())[:60], "chromium": [line["x"], line["y"]],
                            "ours": [ours[other]["x"], ours[other]["y"]] if other is not None else None})
    return {"considered": len(considered), "matched": len(pairs), "inPlace": inPlace, "misplaced": details}


REDIRECT = re.compile(rb"<meta[^>]*http-equiv\s*=\s*[\"']?refresh", re.IGNORECASE)


def isRedirect(page):
    """A page whose head sends the reader on (Texinfo's pages for index entries): no layout of its own."""
    with open(page, "rb") as f:
        return REDIRECT.search(f.read(32768)) is not None


def pagesOf(arguments, count, recursive):
    pages = []
    for argument in arguments:
        path = Path(argument)
        if path.is_dir():
            pattern = "**/*" if recursive else "*"
            found = sorted(p for p in path.glob(pattern) if p.suffix.lower() in (".html", ".htm", ".xhtml")
                           and p.is_file() and not isRedirect(p))
            if count and len(found) > count:
                # Evenly spaced through the sorted list, so a run takes the same pages every time.
                found = [found[(2 * i + 1) * len(found) // (2 * count)] for i in range(count)]
            pages.extend(found)
        elif path.is_file():
            pages.append(path)
        else:
            sys.exit("compare-with-chromium: no such page or folder: %s" % argument)
    return pages


def findLumora(given):
    if given:
        return given
    top = Path(__file__).resolve().parent.parent
    for candidate in (top / "build/release/bin/lumora-html", top / "build/release/lumora-html",
                      top / "build/test/bin/lumora-html"):
        if candidate.is_file():
            return str(candidate)
    found = shutil.which("lumora-html")
    if not found:
        sys.exit("compare-with-chromium: no lumora-html; build it (cmake --build build/release --target lumora-html)"
                 " or name it with --lumora")
    return found


def shotName(page, base):
    try:
        relative = page.resolve().relative_to(base)
    except ValueError:
        relative = Path(page.name)
    return str(relative.with_suffix("")).replace(os.sep, "_")


def saveShots(chromium, lumora, page, options, theirHeight, base):
    os.makedirs(options.shots, exist_ok=True)
    stem = os.path.join(options.shots, shotName(page, base))
    oursPng, theirsPng = stem + ".lumora.png", stem + ".chromium.png"
    subprocess.run([lumora, "render", str(page), "-o", oursPng, "--full", "--width", str(options.width),
                    "--metrics", "system"], capture_output=True, timeout=options.timeout)
    chromium.screenshot(theirsPng, min(theirHeight, options.shot_height))
    convert = shutil.which("convert")
    if convert and os.path.exists(oursPng):
        crop = "%dx%d+0+0" % (options.width, options.shot_height)
        subprocess.run([convert, oursPng, "-crop", crop, "+repage", theirsPng, "-crop", crop, "+repage",
                        "-bordercolor", "#808080", "-border", "2", "+append", stem + ".png"],
                       capture_output=True, timeout=options.timeout)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("paths", nargs="+", metavar="PAGE", help="HTML pages, or folders of them")
    parser.add_argument("--width", type=int, default=800, help="viewport width in pixels (800)")
    parser.add_argument("--pages", dest="count", type=int, default=0, metavar="N",
                        help="take N pages of each folder, evenly spaced in name order (all)")
    parser.add_argument("--recursive", action="store_true", help="take pages from subfolders too")
    parser.add_argument("--lumora", help="lumora-html to run (build/release/bin/lumora-html, else PATH)")
    parser.add_argument("--chromium", default="/usr/bin/chromium", help="Chromium to run (/usr/bin/chromium)")
    parser.add_argument("--js", action="store_true", help="let Chromium run the pages' scripts (off: ours runs none)")
    parser.add_argument("--words", type=int, default=3, help="words of a line's start that pair lines (3)")
    parser.add_argument("--x-tolerance", type=float, default=24, help="left edges this close are in place (24 px)")
    parser.add_argument("--y-tolerance", type=float, default=0.05,
                        help="tops this close, as a share of Chromium's page height, are in place (0.05)")
    parser.add_argument("--timeout", type=int, default=120, help="seconds allowed for one step of one page (120)")
    parser.add_argument("--json", action="store_true", help="print one JSON object: pages and summary")
    parser.add_argument("--details", action="store_true", help="list the lines of each page not in place")
    parser.add_argument("--shots", metavar="DIR", help="save our picture and Chromium's of each page, side by side")
    parser.add_argument("--shot-height", type=int, default=4000, help="pixels of each page's top in a shot (4000)")
    options = parser.parse_args()

    lumora = findLumora(options.lumora)
    pages = pagesOf(options.paths, options.count, options.recursive)
    if not pages:
        sys.exit("compare-with-chromium: no pages")
    base = Path(os.path.commonpath([str(p.resolve().parent) for p in pages]))
    chromium = Chromium(options.chromium, options.width, 600, options.js, options.timeout)
    results = []
    try:
        for page in pages:
            result = {"page": str(page)}
            try:
                ourHeight, ourLines = ourLayout(lumora, page, options.width, options.timeout)
                chromium.load(page)
                theirs = chromium.lines()
                counts = compare(ourLines, theirs, options)
                result.update({
                    "share": counts["inPlace"] / counts["considered"] if counts["considered"] else None,
                    "heightRatio": ourHeight / theirs["height"] if theirs["height"] else None,
                    "chromiumLines": counts["considered"], "matched": counts["matched"],
                    "inPlace": counts["inPlace"], "ourLines": len(ourLines),
                    "ourHeight": ourHeight, "chromiumHeight": theirs["height"]})
                if options.details:
                    result["misplaced"] = counts["misplaced"]
                if options.shots:
                    saveShots(chromium, lumora, page, options, theirs["height"], base)
            except (RuntimeError, subprocess.TimeoutExpired, json.JSONDecodeError) as error:
                result["error"] = str(error)
            results.append(result)
            if not options.json:
                printPage(result, options.details)
            if "error" in result and chromium.proc.poll() is not None:
                break
    finally:
        chromium.close()
    shares = [r["share"] for r in results if r.get("share") is not None]
    summary = {"pages": len(results), "measured": len(shares),
               "median": statistics.median(shares) if shares else None,
               "min": min(shares) if shares else None, "max": max(shares) if shares else None,
               "width": options.width}
    if options.json:
        json.dump({"summary": summary, "pages": results}, sys.stdout, indent=1)
        print()
    elif shares:
        print("median share %.2f (min %.2f, max %.2f) over %d of %d pages at width %d" %
              (summary["median"], summary["min"], summary["max"], len(shares), len(results), options.width))
    return 0 if shares else 1


def printPage(result, details):
    if "error" in result:
        print("error  %s: %s" % (result["page"], result["error"]))
        return
    share = "-" if result["share"] is None else "%.2f" % result["share"]
    ratio = "-" if result["heightRatio"] is None else "%.2f" % result["heightRatio"]
    print("share %5s  height %5s  in place %4d / %4d  paired %4d  ours %4d  %s" %
          (share, ratio, result["inPlace"], result["chromiumLines"], result["matched"], result["ourLines"],
           result["page"]))
    if details:
        for line in result["misplaced"]:
            print("    chromium %-12s ours %-12s %s" % (line["chromium"], line["ours"] or "-", line["text"]))
    sys.stdout.flush()


if __name__ == "__main__":
    try:
        sys.exit(main())
    except BrokenPipeError:
        # The reader of the output (head, less) went away: no trace for that.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        sys.exit(1)
