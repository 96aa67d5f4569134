#!/usr/bin/env python3
"""Opens a zonal report in headless Chromium, as a reader would, and checks it.

Talks to the browser over the DevTools protocol on a pipe (no network port):
fails on any console error, uncaught exception, error log entry or failed
resource; checks that the page holds the four charts, the two MTF charts of
each reference (the parabola's, and a target's when there is one), the pictures of the
mirror (each decoded by the browser) and the figures table
(and the per-set table when asked); prints the page to A4 and Letter and
checks it fits on one or two pages; checks that nothing runs off the side of
a 360, 800 or 1320 px window and that no element is wider than its own box
there (scrolls sideways inside it); saves a screenshot of the whole page at each
width (SCREENSHOT at 1320 px, .360.png and .800.png beside it) and the A4
print beside it (SCREENSHOT with .a4.pdf for .png).

A comparison's page (--compare N) is checked for its N charts, its sessions'
and steps' tables, the console, the resources and the widths; it has no
pictures, zones or print layout of a run.

Usage: report_browser_check.py REPORT.html SCREENSHOT.png [--sets] [--no-pictures]
       [--compare N] [--chromium PATH]
       [--expect-problem TEXT]...
Exit status: 0 pass, 1 fail, 77 no Chromium found (outside CI only).
"""
import argparse
import base64
import fcntl
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time

TIMEOUT_S = 60
# The window widths the page must fit: a phone, a tablet, a laptop.
WIDTHS = (360, 800, 1320)


class Browser:
    def __init__(self, chromium, profile):
        self.read_fd, child_write = os.pipe()  # browser -> us, its fd 4
        child_read, self.write_fd = os.pipe()  # us -> browser, its fd 3
        flags = [
            "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--user-data-dir=" + profile, "--remote-debugging-pipe", "--hide-scrollbars",
        ]
        # The sandbox refuses to start as root; users are not root.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            flags.append("--no-sandbox")

        # The browser reads commands on its descriptor 3 and answers on 4. Both
        # ends are first moved above 4, so that placing one cannot close the other.
        high_read = fcntl.fcntl(child_read, fcntl.F_DUPFD, 10)
        high_write = fcntl.fcntl(child_write, fcntl.F_DUPFD, 10)

        def connect():
            os.dup2(high_read, 3)
            os.dup2(high_write, 4)

        self.proc = subprocess.Popen([chromium] + flags + ["about:blank"], preexec_fn=connect,
                                     close_fds=False, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL if not os.environ.get("REPORT_CHECK_VERBOSE") else None)
        os.close(high_read)
        os.close(high_write)
        os.close(child_read)
        os.close(child_write)
        self.buffer = b""
        self.next_id = 0
        self.events = []

    def _read_message(self, deadline):
        while b"\0" not in self.buffer:
            if time.monotonic() > deadline:
                raise TimeoutError("no answer from the browser")
            chunk = os.read(self.read_fd, 1 << 16)
            if not chunk:
                raise RuntimeError("the browser closed its pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.write_fd, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + TIMEOUT_S
        while True:
            reply = self._read_message(deadline)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply.get("result", {})
            self.events.append(reply)

    def wait_for(self, method):
        deadline = time.monotonic() + TIMEOUT_S
        for event in self.events:
            if event.get("method") == method:
                return
        while True:
            event = self._read_message(deadline)
            self.events.append(event)
            if event.get("method") == method:
                return

    def close(self):
        try:
            self.call("Browser.close")
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def problems_in(events):
    """Every console error, exception, error log entry and failed resource."""
    found = []
    for e in events:
        method, p = e.get("method"), e.get("params", {})
        if method == "Runtime.consoleAPICalled" and p.get("type") in ("error", "assert"):
            found.append("console error: " + " ".join(str(a.get("value", a.get("description", "")))
                                                    for a in p.get("args", [])))
        elif method == "Runtime.exceptionThrown":
            found.append("exception: " + p.get("exceptionDetails", {}).get("text", ""))
        elif method == "Log.entryAdded" and p.get("entry", {}).get("level") == "error":
            entry = p["entry"]
            found.append(f"log error ({entry.get('source')}): {entry.get('text')} {entry.get('url', '')}")
        elif method == "Network.loadingFailed":
            found.append("failed resource: " + p.get("errorText", "") + " " + p.get("requestId", ""))
        elif method == "Network.requestWillBeSent":
            url = p.get("request", {}).get("url", "")
            if not url.startswith(("file:", "data:", "about:")):
                found.append("external resource requested: " + url)
    return found


PAGE_CHECK = """(() => ({
  charts: document.querySelectorAll('figure.chart').length,
  mtfCharts: document.querySelectorAll('#seeing figure.chart').length,
  mtfBlocks: document.querySelectorAll('#seeing .mtf').length,
  chartSvgs: document.querySelectorAll('figure.chart svg').length,
  figures: document.querySelectorAll('table#figures tbody tr').length,
  zones: document.querySelectorAll('table#zones tbody tr').length,
  sets: document.querySelectorAll('table#sets tbody tr').length,
  sessions: document.querySelectorAll('table#sessions tbody tr').length,
  steps: document.querySelectorAll('table#steps tbody tr').length,
  scripts: document.querySelectorAll('script').length,
  pictures: document.querySelectorAll('figure.picture img').length,
  shownPictures: Array.from(document.querySelectorAll('figure.picture img'))
      .filter(i => i.complete && i.naturalWidth > 0 && i.src.startsWith('data:image/png')).length,
}))()"""


def page_count(pdf):
    return len(re.findall(rb"/Type\s*/Page(?![a-zA-Z])", pdf))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("report")
    parser.add_argument("screenshot")
    parser.add_argument("--sets", action="store_true", help="the page must hold a per-set table")
    parser.add_argument("--no-pictures", action="store_true",
                        help="a page written by a test from results without pictures")
    parser.add_argument("--compare", type=int, default=0,
                        help="a comparison's page, which must hold this many charts")
    parser.add_argument("--chromium", default=os.environ.get("CHROMIUM"))
    parser.add_argument("--expect-problem", action="append", default=[],
                        help="check the check: pass only if a problem containing this text is found")
    args = parser.parse_args()

    chromium = args.chromium or shutil.which("chromium") or shutil.which("chromium-browser")
    if not chromium:
        print("chromium not found", file=sys.stderr)
        return 1 if os.environ.get("CI") else 77

    failures = []
    with tempfile.TemporaryDirectory() as profile:
        browser = Browser(chromium, profile)
        try:
            target = browser.call("Target.createTarget", {"url": "about:blank"})["targetId"]
            session = browser.call("Target.attachToTarget",
                                   {"targetId": target, "flatten": True})["sessionId"]
            for domain in ("Runtime", "Log", "Network", "Page"):
                browser.call(domain + ".enable", session=session)
            url = pathlib.Path(args.report).resolve().as_uri()
            pathlib.Path(args.screenshot).parent.mkdir(parents=True, exist_ok=True)
            browser.call("Page.navigate", {"url": url}, session=session)
            browser.wait_for("Page.loadEventFired")
            page = browser.call("Runtime.evaluate", {"expression": PAGE_CHECK, "returnByValue": True},
                                session=session)["result"]["value"]
            if args.compare:
                if page["charts"] != args.compare or page["chartSvgs"] != args.compare:
                    failures.append(f"{page['charts']} charts, expected {args.compare}")
                if page["sessions"] < 2 or page["steps"] < 1:
                    failures.append(f"{page['sessions']} sessions and {page['steps']} steps "
                                    "in the tables, expected 2 and 1 or more")
            elif page["charts"] - page["mtfCharts"] != 4:
                failures.append(f"{page['charts'] - page['mtfCharts']} charts, expected 4")
            if not args.compare and (page["mtfBlocks"] < 1
                                     or page["mtfCharts"] != 2 * page["mtfBlocks"]):
                failures.append(f"{page['mtfCharts']} MTF charts for {page['mtfBlocks']} references, "
                                "expected 2 for each")
            if not args.compare and (page["chartSvgs"] < page["charts"]):
                failures.append(f"{page['chartSvgs']} chart pictures, expected {page['charts']}")
            # A knife-edge picture or more, the Ronchigram and the star test.
            if not args.compare and (page["shownPictures"] != page["pictures"] or (
                    not args.no_pictures and page["pictures"] < 3)):
                failures.append(f"{page['shownPictures']} of {page['pictures']} pictures shown, "
                                "expected 3 or more, all")
            if not args.compare and (page["figures"] < 6):
                failures.append(f"figures table has {page['figures']} rows, expected 6")
            if not args.compare and (page["zones"] < 1):
                failures.append("no zone table rows")
            if args.sets and page["sets"] < 2:
                failures.append(f"per-set table has {page['sets']} rows, expected 2 or more")
            if page["scripts"]:
                failures.append("the page holds a script")
            for name, width, height in (("A4", 8.27, 11.69), ("Letter", 8.5, 11.0)):
                pdf = base64.b64decode(browser.call(
                    "Page.printToPDF", {"paperWidth": width, "paperHeight": height,
                                        "printBackground": True}, session=session)["data"])
                pages = page_count(pdf)
                if name == "A4":
                    # The printed page beside the screenshot, for a person to look at.
                    pathlib.Path(args.screenshot).with_suffix(".a4.pdf").write_bytes(pdf)
                if not args.compare and not 1 <= pages <= 2:
                    failures.append(f"prints on {pages} {name} pages, expected one or two")
            # At a phone's, a tablet's and a laptop's width: nothing runs off
            # the side of the page, and a screenshot of the whole of it (the
            # laptop's at SCREENSHOT, the others beside it as .360.png and
            # .800.png).
            for width in WIDTHS:
                metrics = {"width": width, "height": 900, "deviceScaleFactor": 1, "mobile": False}
                browser.call("Emulation.setDeviceMetricsOverride", metrics, session=session)
                overflow = browser.call(
                    "Runtime.evaluate",
                    {"expression": "document.documentElement.scrollWidth - "
                                   "document.documentElement.clientWidth",
                     "returnByValue": True}, session=session)["result"]["value"]
                if overflow > 0:
                    failures.append(f"the page runs {overflow} px past the side of a "
                                    f"{width} px window")
                # Nor does any element scroll sideways inside its own box (a
                # table in a scrolling box hides its columns as surely).
                scrolling = browser.call(
                    "Runtime.evaluate",
                    {"expression": "Array.from(document.querySelectorAll('body *'))"
                                   ".filter(e => e instanceof HTMLElement && e.clientWidth > 0 && "
                                   "e.scrollWidth > e.clientWidth)"
                                   ".map(e => e.tagName.toLowerCase() + (e.id ? '#' + e.id : '')"
                                   " + ' by ' + (e.scrollWidth - e.clientWidth) + ' px')",
                     "returnByValue": True}, session=session)["result"]["value"]
                for element in scrolling:
                    failures.append(f"{element} wider than its box at a {width} px window")
                metrics["height"] = browser.call(
                    "Runtime.evaluate", {"expression": "document.documentElement.scrollHeight",
                                         "returnByValue": True}, session=session)["result"]["value"]
                browser.call("Emulation.setDeviceMetricsOverride", metrics, session=session)
                shot = browser.call("Page.captureScreenshot", {"format": "png"}, session=session)
                path = pathlib.Path(args.screenshot)
                if width != WIDTHS[-1]:
                    path = path.with_suffix(f".{width}.png")
                path.write_bytes(base64.b64decode(shot["data"]))
            # Late events (a resource that fails after the load event) arrive
            # before the answers above.
            failures += problems_in(browser.events)
        finally:
            browser.close()

    for f in failures:
        print(f"{args.report}: {f}", file=sys.stderr)
    if args.expect_problem:
        missed = [t for t in args.expect_problem if not any(t in f for f in failures)]
        for t in missed:
            print(f"{args.report}: expected a problem with '{t}', none found", file=sys.stderr)
        return 1 if missed else 0
    if not failures:
        print(f"{args.report}: {page['charts']} charts, pictures, figures table, no console "
              f"error or failed resource; screenshot {args.screenshot}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
