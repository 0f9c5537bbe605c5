#!/usr/bin/env python3
"""Renders a DocBook book with the real vornish5 and reads every page in
headless Chromium, driven through chromedriver's WebDriver interface.

Checks that every page loads as HTML, that every link between pages leads
to an existing page and anchor, that every page can be reached from the
first one, that the pages' titles and their text outside ASCII reach the
browser as they stand in the files (no mojibake), that nothing is asked for
from outside the output directory and that the console reports no error.
Reads every page once more on a phone (390 x 844 CSS pixels, mobile), in
the light and the dark scheme: no page is wider than the screen. Saves
screenshots, wide and narrow, for a person to look at. Then the search box
and the contents pane, in light and dark mode.

Then renders the book once more as one page with the one-page stylesheet
and holds that page to the same, and further: every link inside it is a
fragment of it, so it works under any name, and the browser's console
reports no error while it loads. Screenshots of its top and of a chapter
further down, wide and narrow, are saved beside the others.

Standard library only. Exit status 0 when every check holds.
"""

import argparse
import base64
import contextlib
import html.parser
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request

WIDE = (1280, 1500)
NARROW = (390, 1400)
PAGE_STYLESHEET = "customization/tamsel-page.xsl"


class PageText(html.parser.HTMLParser):
    """The title, the visible text and the references of one page file."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.title = ""
        self.text = []
        self.references = []  # (tag, attribute, value)
        self._skip = 0
        self._in_title = False

    def handle_starttag(self, tag, attrs):
        if tag in ("style", "script"):
            self._skip += 1
        if tag == "title":
            self._in_title = True
        for name, value in attrs:
            if name in ("href", "src", "data", "poster", "srcset") and value is not None:
                self.references.append((tag, name, value))

    def handle_endtag(self, tag):
        if tag in ("style", "script") and self._skip:
            self._skip -= 1
        if tag == "title":
            self._in_title = False

    def handle_data(self, data):
        if self._in_title:
            self.title += data
        elif not self._skip:
            self.text.append(data)


def fail(message):
    print("FAIL: " + message, flush=True)
    return 1


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebDriver:
    """The few WebDriver commands this test needs, over HTTP on loopback."""

    def __init__(self, chromedriver, chromium, profile, log):
        self.port = free_port()
        self.base = "http://127.0.0.1:%d" % self.port
        self.process = subprocess.Popen(
            [chromedriver, "--port=%d" % self.port, "--allowed-ips=127.0.0.1"],
            stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        self.session = None
        self._wait_ready()
        args = ["--headless", "--disable-gpu", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-quic", "--disable-dev-shm-usage",
                "--user-data-dir=" + profile, "--window-size=%d,%d" % WIDE]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        capabilities = {"capabilities": {"alwaysMatch": {
            "browserName": "chrome",
            "goog:chromeOptions": {"binary": chromium, "args": args},
            # The performance log holds every request a page makes,
            # also those that fail or never reach resource timing.
            "goog:loggingPrefs": {"browser": "ALL", "performance": "ALL"}}}}
        self.session = self._call("POST", "/session", capabilities)["sessionId"]

    def _wait_ready(self):
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError("chromedriver ended at once")
            try:
                if self._call("GET", "/status").get("ready"):
                    return
            except (OSError, urllib.error.URLError):
                pass
            time.sleep(0.1)
        raise RuntimeError("chromedriver did not get ready")

    def _call(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode("utf-8")
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=60) as response:
                return json.loads(response.read().decode("utf-8"))["value"]
        except urllib.error.HTTPError as error:
            raise RuntimeError("WebDriver %s %s: %s" % (method, path, error.read().decode("utf-8", "replace")))

    def _session_call(self, method, path, body=None):
        return self._call(method, "/session/%s%s" % (self.session, path), body)

    def open(self, url):
        self._session_call("POST", "/url", {"url": url})

    def run(self, script, *args):
        return self._session_call("POST", "/execute/sync", {"script": script, "args": list(args)})

    def press(self, key):
        """One key pressed and let go, at whatever has the focus."""
        self._session_call("POST", "/actions", {"actions": [{"type": "key", "id": "keyboard", "actions": [
            {"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]}]})
        self._session_call("DELETE", "/actions")

    def window(self, width, height):
        self._session_call("POST", "/window/rect", {"width": width, "height": height})

    def console_errors(self):
        """The errors the console took since the last call."""
        entries = self._session_call("POST", "/se/log", {"type": "browser"})
        return [entry["message"] for entry in entries if entry.get("level") == "SEVERE"]

    def requests(self):
        """What was asked for since the last call: (the asking page, the URL)."""
        found = []
        for entry in self._session_call("POST", "/se/log", {"type": "performance"}):
            message = json.loads(entry["message"]).get("message", {})
            if message.get("method") == "Network.requestWillBeSent":
                params = message["params"]
                found.append((params.get("documentURL", ""), params["request"]["url"]))
        return found

    def cdp(self, command, params):
        """A DevTools command, for what WebDriver itself cannot emulate."""
        return self._session_call("POST", "/goog/cdp/execute", {"cmd": command, "params": params})

    def screenshot(self, path):
        with open(path, "wb") as out:
            out.write(base64.b64decode(self._session_call("GET", "/screenshot")))

    def close(self):
        try:
            if self.session:
                self._session_call("DELETE", "")
        finally:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()


# What the browser makes of a page: how it decoded it, what it shows, which
# anchors it holds and where its links lead (as absolute URLs).
PAGE_SCRIPT = """
return {
  ready: document.readyState,
  url: location.href,
  contentType: document.contentType,
  charset: document.characterSet,
  title: document.title,
  text: document.body ? document.body.textContent : "",
  ids: Array.from(document.querySelectorAll("[id]"), e => e.id)
         .concat(Array.from(document.querySelectorAll("a[name]"), e => e.name)),
  links: Array.from(document.querySelectorAll("a[href]"), a => a.href),
  styled: getComputedStyle(document.body).maxWidth
};
"""


# --- What every reading of a page is held to ----------------------------
# The checks of each feature read pages through read_page, in each colour
# scheme through color_schemes and on a phone inside phone_emulation:
#
#     with phone_emulation(driver):
#         for scheme in color_schemes(driver):
#             page, problems = read_page(driver, outdir, name, SCRIPT, where)
#
# so that each of them holds every page it opens to the same: nothing asked
# for from outside the output directory and no error on the console.

SCHEMES = ("light", "dark")
PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 1, "mobile": True}


def file_url(outdir, name=""):
    """The URL of a file of the output directory; of the directory itself,
    with a closing slash, when no name is given."""
    return "file://" + urllib.parse.quote(os.path.join(outdir, name))


def outside_requests(driver, outdir, where):
    """What the pages of the output asked for from outside it since the last
    call. The browser's own pages are no concern; data: URLs are part of
    the page that holds them."""
    inside = file_url(outdir)
    return ["%s asked for %s, outside the output directory" % (where, url)
            for document, url in driver.requests()
            if document.startswith(inside) and not url.startswith((inside, "data:"))]


def console_problems(driver, where):
    return ["%s: the console says %s" % (where, message) for message in driver.console_errors()]


def read_page(driver, outdir, name, script, where):
    """Opens the page name of the output and runs script on it: what the
    script returned, and the problems of the console and the requests since
    the last reading (a late error of the page before is blamed on this
    one, never lost)."""
    driver.open(file_url(outdir, name))
    result = driver.run(script)
    return result, console_problems(driver, where) + outside_requests(driver, outdir, where)


def color_schemes(driver, schemes=SCHEMES):
    """Each scheme in turn, as the reader's prefers-color-scheme, with what
    came before it on the console and in the requests left behind; the
    browser's own scheme again after the last one."""
    try:
        for scheme in schemes:
            set_color_scheme(driver, scheme)
            driver.console_errors()
            driver.requests()
            yield scheme
    finally:
        driver.cdp("Emulation.setEmulatedMedia", {"features": []})


@contextlib.contextmanager
def phone_emulation(driver):
    """The screen of a phone: 390 x 844 CSS pixels, 1 device pixel a CSS
    pixel, a mobile viewport and touch."""
    driver.cdp("Emulation.setDeviceMetricsOverride", PHONE)
    try:
        yield
    finally:
        driver.cdp("Emulation.clearDeviceMetricsOverride", {})


def render(vornish, srcdir, document, outdir, options=()):
    env = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": outdir,
        "LC_ALL": "C.UTF-8",
        "LANG": "C.UTF-8",
    }
    for name in ("XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"):
        env[name] = os.path.join(os.path.dirname(outdir), name.lower())
        os.makedirs(env[name], exist_ok=True)
    result = subprocess.run([vornish, "--srcdir", srcdir] + list(options) + [document], cwd=outdir, env=env,
                            stdin=subprocess.DEVNULL, capture_output=True, timeout=240)
    return result.returncode, result.stderr.decode("utf-8", "replace")


def non_ascii_words(text):
    return {word for word in re.findall(r"\S+", text) if any(ord(c) > 127 for c in word)}


def check_references(name, parsed, pages):
    """Every reference of a page file stays inside the output directory."""
    problems = []
    for tag, attribute, value in parsed.references:
        target = urllib.parse.urlsplit(value)
        if tag == "a" and attribute == "href" and target.scheme in ("http", "https", "mailto", "ftp"):
            continue  # a link the reader may follow, not something the page loads
        if target.scheme or target.netloc or target.path.startswith("/"):
            problems.append("%s: %s %s=%r points outside the output directory" % (name, tag, attribute, value))
        elif target.path and urllib.parse.unquote(target.path) not in pages:
            problems.append("%s: %s %s=%r names no page of the output" % (name, tag, attribute, value))
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vornish", required=True)
    parser.add_argument("--srcdir", required=True)
    parser.add_argument("--document", required=True)
    parser.add_argument("--chromium", default="")
    parser.add_argument("--chromedriver", default="")
    parser.add_argument("--screenshots", required=True)
    parser.add_argument("--phone-book", default="")
    options = parser.parse_args()
    for name in ("vornish", "srcdir", "document", "screenshots", "phone_book"):
        if not getattr(options, name):
            continue
        setattr(options, name, os.path.abspath(getattr(options, name)))

    chromium = options.chromium if os.path.isfile(options.chromium) else shutil.which("chromium")
    chromedriver = options.chromedriver if os.path.isfile(options.chromedriver) else shutil.which("chromedriver")
    if not chromium or not chromedriver:
        return fail("chromium and chromedriver are needed (Debian: chromium chromium-driver; scripts/setup test installs them)")

    work = tempfile.mkdtemp(prefix="quarnel-browser-")
    try:
        return run(options, chromium, chromedriver, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def run(options, chromium, chromedriver, work):
    outdir = os.path.join(work, "html")
    os.makedirs(outdir)
    status, errors = render(options.vornish, options.srcdir, options.document, outdir)
    if status != 0 or errors.strip():
        return fail("vornish5 exited with %d: %s" % (status, errors))
    pages = sorted(name for name in os.listdir(outdir) if name.endswith(".html"))
    written = sorted(os.listdir(outdir))
    if "index.html" not in pages:
        return fail("no index.html among the written files %s" % pages)
    print("rendered %d pages of %s" % (len(pages), options.document))

    files = {}
    problems = []
    for name in pages:
        with open(os.path.join(outdir, name), "rb") as page:
            raw = page.read()
        try:
            text = raw.decode("utf-8")
        except UnicodeDecodeError as error:
            problems.append("%s is not UTF-8 although the locale is: %s" % (name, error))
            continue
        parsed = PageText()
        parsed.feed(text)
        files[name] = parsed
        problems += check_references(name, parsed, written)

    sample_chars = {c for parsed in files.values() for c in "".join(parsed.text) if ord(c) > 0xFF}
    if not sample_chars:
        problems.append("the pages hold no character beyond Latin-1, so encoding faults could not show")

    os.makedirs(options.screenshots, exist_ok=True)
    with open(os.path.join(work, "chromedriver.log"), "wb") as log:
        driver = WebDriver(chromedriver, chromium, os.path.join(work, "profile"), log)
        try:
            seen = {}
            for name in pages:
                seen[name], found = read_page(driver, outdir, name, PAGE_SCRIPT, name)
                problems += found
            problems += check_pages(files, seen, outdir)
            take_screenshots(driver, outdir, options.screenshots)
            problems += check_book_on_phone(driver, outdir, pages, options.screenshots)
            problems += check_search(driver, files, outdir, options.screenshots)
            problems += check_pane(driver, files, outdir, options.screenshots)
            problems += check_one_page(options, driver, work)
            if options.phone_book:
                problems += check_phone(options, driver, work)
        finally:
            driver.close()

    for problem in problems:
        print("FAIL: " + problem)
    print("%d pages checked, %d links followed, %d problems; screenshots in %s" % (
        len(pages), sum(len(page["links"]) for page in seen.values()), len(problems), options.screenshots))
    return 1 if problems else 0


def check_one_page(options, driver, work):
    """The book as one page: the checks of the chunked pages, and links that
    are fragments of the page only, and a console without errors."""
    outdir = os.path.join(work, "page")
    os.makedirs(outdir)
    status, errors = render(options.vornish, options.srcdir, options.document, outdir,
                            ["--stylesheet", PAGE_STYLESHEET])
    if status != 0 or errors.strip():
        return ["vornish5 with %s exited with %d: %s" % (PAGE_STYLESHEET, status, errors)]
    written = sorted(os.listdir(outdir))
    if written != ["index.html"]:
        return ["%s wrote %s instead of index.html alone" % (PAGE_STYLESHEET, written)]
    print("rendered %s as one page" % options.document)

    name = "one page"
    with open(os.path.join(outdir, "index.html"), "rb") as page:
        raw = page.read()
    try:
        parsed = PageText()
        parsed.feed(raw.decode("utf-8"))
    except UnicodeDecodeError as error:
        return ["%s is not UTF-8 although the locale is: %s" % (name, error)]
    problems = check_references(name, parsed, ["index.html"])
    for tag, attribute, value in parsed.references:
        target = urllib.parse.urlsplit(value)
        if tag == "a" and attribute == "href" and not target.scheme and not value.startswith("#"):
            problems.append("%s: the link %r is not a fragment of the page" % (name, value))

    url = file_url(outdir, "index.html")
    driver.console_errors()
    driver.requests()
    page, found = read_page(driver, outdir, "index.html", PAGE_SCRIPT, name)
    seen = {"index.html": page}
    problems += found
    problems += check_pages({"index.html": parsed}, seen, outdir)
    if len(seen["index.html"]["links"]) < 20:
        problems.append("%s has hardly any links: %d" % (name, len(seen["index.html"]["links"])))

    # The top of the page, and a chapter further down reached by its link
    # in the table of contents.
    chapter = driver.run("var a = document.querySelectorAll('div.toc > dl.toc > dt a[href^=\"#\"]');"
                         " return a.length > 1 ? a[1].href : '';")
    for label, (width, height) in (("wide", WIDE), ("narrow", NARROW)):
        driver.window(width, height)
        driver.open(url)
        driver.screenshot(os.path.join(options.screenshots, "page-%s.png" % label))
        if chapter:
            driver.open(chapter)
            driver.screenshot(os.path.join(options.screenshots, "page-chapter-%s.png" % label))
    print("one page checked, %d links followed" % len(seen["index.html"]["links"]))
    return problems


def check_pages(files, seen, outdir):
    problems = []
    prefix = "file://" + urllib.parse.quote(outdir) + "/"
    graph = {}
    for name, page in seen.items():
        parsed = files.get(name)
        if page["ready"] != "complete" or page["contentType"] != "text/html":
            problems.append("%s did not load as HTML (%s, %s)" % (name, page["ready"], page["contentType"]))
        if page["charset"] != "UTF-8":
            problems.append("%s was read as %s, not UTF-8" % (name, page["charset"]))
        if page["styled"] == "none":
            problems.append("%s shows without its style sheet" % name)
        if not page["title"].strip():
            problems.append("%s has no title" % name)
        if parsed is None:
            continue
        if page["title"] != re.sub("[ \t\n\r\f]+", " ", parsed.title).strip(" "):
            problems.append("%s: the browser shows the title %r, the file holds %r" % (name, page["title"], parsed.title))
        text = page["text"]
        for word in sorted(non_ascii_words("".join(parsed.text))):
            if word not in text:
                problems.append("%s: %r does not reach the browser as written" % (name, word))
        if "\ufffd" in text or re.search("[\u00c2\u00c3][\u0080-\u00bf]", text):
            problems.append("%s: the text shows signs of a wrong encoding" % name)

        graph[name] = set()
        for link in page["links"]:
            if not link.startswith("file:"):
                continue
            target, _, fragment = link.partition("#")
            if not target.startswith(prefix):
                problems.append("%s links outside the output: %s" % (name, link))
                continue
            target_name = urllib.parse.unquote(target[len(prefix):])
            if target_name not in seen:
                problems.append("%s links to the missing page %s" % (name, target_name))
                continue
            graph[name].add(target_name)
            if fragment and urllib.parse.unquote(fragment) not in seen[target_name]["ids"]:
                problems.append("%s links to %s#%s, which has no such anchor" % (name, target_name, fragment))

    reached, queue = {"index.html"}, ["index.html"]
    while queue:
        for target in graph.get(queue.pop(), ()):
            if target not in reached:
                reached.add(target)
                queue.append(target)
    for name in sorted(set(seen) - reached):
        problems.append("%s cannot be reached from index.html" % name)
    return problems


# --- Search ---------------------------------------------------------------

# Types a query into the search box as a reader would (the input event the
# box listens to) and reports what it lists, with the time the search took.
SEARCH_SCRIPT = """
var input = document.getElementById("tamsel-search-input");
var panel = document.getElementById("tamsel-search-results");
if (!input || !panel) return null;
input.focus();
input.value = arguments[0];
var start = performance.now();
input.dispatchEvent(new Event("input", {bubbles: true}));
var took = performance.now() - start;
var items = Array.from(panel.querySelectorAll("li > a"));
return {
  took: took,
  shown: !panel.hidden,
  text: panel.innerText,
  links: items.map(a => a.href),
  titles: items.map(a => a.querySelector(".tamsel-search-title").textContent),
  marks: items.map(a => Array.from(a.querySelectorAll(".tamsel-search-snippet mark"), m => m.textContent)),
  titleMarks: items.map(a => Array.from(a.querySelectorAll(".tamsel-search-title mark"), m => m.textContent)),
  resources: performance.getEntriesByType("resource").map(r => r.name)
};
"""

# The index is read when the box is first used; the query waits for it.
SEARCH_READY_SCRIPT = """
var input = document.getElementById("tamsel-search-input");
input.focus();
return !!window.tamselSearchIndex;
"""


def search(driver, query):
    deadline = time.monotonic() + 20
    while not driver.run(SEARCH_READY_SCRIPT):
        if time.monotonic() > deadline:
            return None
        time.sleep(0.1)
    return driver.run(SEARCH_SCRIPT, query)


def page_holding(files, text):
    for name, parsed in sorted(files.items()):
        if text in "".join(parsed.text):
            return name
    return None


def set_color_scheme(driver, scheme):
    driver._session_call("POST", "/goog/cdp/execute", {
        "cmd": "Emulation.setEmulatedMedia",
        "params": {"features": [{"name": "prefers-color-scheme", "value": scheme}]}})


def check_search(driver, files, outdir, shots):
    """The search box: hidden without JavaScript, shown with it; it finds
    a known page by words of its title, in any case and without accents,
    words of its Japanese text, and sections by their anchors; loads
    nothing from outside the output; and the console stays clean."""
    problems = []
    prefix = "file://" + urllib.parse.quote(outdir) + "/"
    start = "vornish5-output.html" if "vornish5-output.html" in files else "index.html"
    with open(os.path.join(outdir, start), encoding="utf-8") as page:
        markup = page.read()
    if not re.search(r'<div class="tamsel-search" id="tamsel-search" role="search" hidden(="hidden")?>', markup):
        problems.append("%s does not hold the search box hidden until its script shows it" % start)

    driver.console_errors()
    driver.window(*WIDE)
    driver.open(prefix + start)
    if driver.run("var b = document.getElementById('tamsel-search'); return !b || b.hidden;"):
        return problems + ["%s shows no search box" % start]

    cases = [
        # (query, page expected first, what must be marked)
        ("chunk marker format", "chunk-format.html", "chunk"),
        ("CHUNK Marker", "chunk-format.html", "chunk"),
    ]
    greeting = page_holding(files, "Grüße")
    if greeting:
        cases.append(("grusse", greeting, None))
    stroke = page_holding(files, "Øresund")
    if stroke:
        cases.append(("oresund", stroke, None))
        cases.append(("ØRESUND", stroke, None))
    # The bundled manual holds a Japanese phrase: text without blanks must be
    # found too, so losing the phrase must not quietly drop the case.
    japanese = page_holding(files, "文書を美しく")
    if japanese:
        cases.append(("文書を美しく", japanese, None))
        cases.append(("美", japanese, None))
    else:
        problems.append("no page holds the Japanese phrase 文書を美しく, so its search went unchecked")
    for query, expected, marked in cases:
        found = search(driver, query)
        if found is None:
            problems.append("the search index was not loaded for %r" % query)
            break
        if not found["shown"] or not found["links"]:
            problems.append("the search for %r listed nothing: %r" % (query, found["text"][:200]))
            continue
        names = [urllib.parse.unquote(link[len(prefix):]).partition("#")[0] for link in found["links"]]
        if names[0] != expected and not (marked is None and expected in names):
            problems.append("the search for %r lists %s, not %s first" % (query, names[:3], expected))
        if marked and not any(marked in " ".join(m).lower() for m in found["marks"][:1]):
            problems.append("the search for %r marks %r in its first result, not %r" % (query, found["marks"][:1], marked))
        if marked and marked in found["titles"][0].lower() and not any(
                marked in m.lower() for m in found["titleMarks"][0]):
            problems.append("the search for %r does not mark %r in the title %r" % (query, marked, found["titles"][0]))
        for resource in found["resources"]:
            if not resource.startswith(prefix):
                problems.append("the search loaded %s" % resource)
        print("search %r: %d results, %.1f ms, first %s" % (query, len(found["links"]), found["took"], found["links"][0]))

    # A hit inside a section with an id opens the page at that section.
    found = search(driver, "cache file formats")
    anchored = [link for link in (found or {}).get("links", []) if "#" in link]
    if not anchored:
        problems.append("no result of 'cache file formats' opens a section: %s" % (found or {}).get("links"))
    else:
        driver.open(anchored[0])
        fragment = urllib.parse.unquote(anchored[0].partition("#")[2])
        if not driver.run("return !!document.getElementById(arguments[0]);", fragment):
            problems.append("the result %s names no anchor of its page" % anchored[0])

    missing = search(driver, "zzqxjv")
    if missing and missing["links"]:
        problems.append("a word of no page found %s" % missing["links"])

    # The results in both colour schemes, wide and on a phone.
    for scheme in ("light", "dark"):
        set_color_scheme(driver, scheme)
        for label, (width, height) in (("wide", WIDE), ("narrow", NARROW)):
            driver.window(width, height)
            driver.open(prefix + start)
            search(driver, "chunk marker")
            driver.screenshot(os.path.join(shots, "search-%s-%s.png" % (scheme, label)))
    set_color_scheme(driver, "light")
    driver.window(*WIDE)
    problems += ["the search: the console says %s" % message for message in driver.console_errors()]
    return problems


# --- Contents pane --------------------------------------------------------

# What the pane shows on the page open now, and whether the page fits the
# window's width.
PANE_SCRIPT = """
var pane = document.getElementById("tamsel-pane");
var button = document.querySelector(".tamsel-pane-button");
var html = document.documentElement;
var result = {
  pane: !!pane,
  button: !!button && button.getBoundingClientRect().width > 0,
  overflow: Math.max(html.scrollWidth, document.body.scrollWidth) - window.innerWidth,
  next: (document.querySelector('link[rel="next"]') || {}).href || "",
  prev: (document.querySelector('link[rel="prev"]') || {}).href || ""
};
if (!pane) return result;
var box = pane.getBoundingClientRect();
result.shown = box.width > 0 && box.height > 0;
result.left = box.left;
result.right = box.right;
result.bodyLeft = document.body.getBoundingClientRect().left;
var marked = pane.querySelectorAll('a[aria-current="page"]');
result.marked = Array.from(marked, a => a.href);
result.markedShown = marked.length === 1 && marked[0].getBoundingClientRect().height > 0;
result.branchOpen = true;
for (var e = marked[0]; e && e !== pane; e = e.parentElement)
  if (e.hidden) result.branchOpen = false;
result.lines = pane.querySelectorAll("a").length;
return result;
"""

ARROW_LEFT = "\ue012"
ARROW_RIGHT = "\ue014"


def wait_for_location(driver, url, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if driver.run("return document.readyState === 'complete' ? location.href : '';") == url:
            return True
        time.sleep(0.1)
    return False


def check_pane(driver, files, outdir, shots):
    """The contents pane: none in the page files (the script builds it);
    beside the page on a wide screen with the page shown marked and its
    branch open; behind a button on a phone, open at the page shown and no
    wider than the screen; the arrows turn the pages unless the reader
    types in a field, and "/" moves to the search box."""
    problems = []
    for name in sorted(files):
        with open(os.path.join(outdir, name), encoding="utf-8") as page:
            markup = page.read()
        if '<script src="tamsel-pane.js" defer></script>' not in markup:
            problems.append("%s does not load the pane's script" % name)
        if 'tamsel-pane"' in markup:
            problems.append("%s holds pane markup, which would show without JavaScript" % name)

    # A page below a chapter, so that its branch has to be opened.
    start = "vornish5-output.html" if "vornish5-output.html" in files else sorted(files)[len(files) // 2]
    url = file_url(outdir, start)
    driver.window(*WIDE)
    driver.console_errors()
    driver.requests()
    wide, found = read_page(driver, outdir, start, PANE_SCRIPT, "the pane of " + start)
    problems += found
    if not wide["pane"]:
        return problems + ["%s has no contents pane" % start]
    if not wide["shown"] or wide["left"] > 1:
        problems.append("the pane is not on the left of a wide window: %r" % wide)
    if wide["bodyLeft"] < wide["right"]:
        problems.append("the page lies under the pane (%.0f < %.0f)" % (wide["bodyLeft"], wide["right"]))
    if wide["button"]:
        problems.append("a wide window shows the pane's button")
    if wide["marked"] != [url]:
        problems.append("the pane of %s marks %s" % (start, wide["marked"]))
    elif not wide["markedShown"] or not wide["branchOpen"]:
        problems.append("the pane of %s marks it inside a closed branch" % start)
    if wide["lines"] < 10:
        problems.append("the pane of %s shows %d lines only" % (start, wide["lines"]))
    print("pane of %s: %d lines, %s marked" % (start, wide["lines"], wide["marked"]))

    # The keys: right and left arrows to the next page and back, none of
    # them while typing in the search box, and "/" to that box.
    for key, target in ((ARROW_RIGHT, wide["next"]), (ARROW_LEFT, url)):
        driver.press(key)
        if not target or not wait_for_location(driver, target):
            problems.append("the arrow key did not lead to %r but to %s" % (target, driver.run("return location.href;")))
            driver.open(url)
    driver.press("/")
    if driver.run("return document.activeElement && document.activeElement.id;") != "tamsel-search-input":
        problems.append('"/" does not move to the search box')
    driver.press("a")
    driver.press(ARROW_RIGHT)
    time.sleep(0.5)
    if driver.run("return location.href;") != url:
        problems.append("an arrow in the search box turned the page")
    problems += console_problems(driver, "the pane's keys") + outside_requests(driver, outdir, "the pane's keys")

    for scheme in color_schemes(driver):
        driver.window(*WIDE)
        _, found = read_page(driver, outdir, start, "return null;", "the pane, %s" % scheme)
        problems += found
        driver.screenshot(os.path.join(shots, "pane-%s-wide.png" % scheme))

    # A phone: the pane behind a button, which opens it at the page shown.
    with phone_emulation(driver):
        for scheme in color_schemes(driver):
            where = "the pane on a phone, %s" % scheme
            closed, found = read_page(driver, outdir, start, PANE_SCRIPT, where)
            problems += found
            if closed.get("shown") or not closed["button"]:
                problems.append("%s: the pane shows, or no button for it: %r" % (where, closed))
                continue
            opened = driver.run("document.querySelector('.tamsel-pane-button').click();" + PANE_SCRIPT)
            if not opened.get("shown") or not opened.get("markedShown"):
                problems.append("%s: the button does not open the pane at the page shown: %r" % (where, opened))
            if opened["overflow"] > 0:
                problems.append("%s: the open pane makes the page %d px too wide" % (where, opened["overflow"]))
            driver.screenshot(os.path.join(shots, "pane-%s-phone.png" % scheme))
            problems += console_problems(driver, where)
    driver.window(*WIDE)
    return problems


def take_screenshots(driver, outdir, shots):
    index = "file://" + urllib.parse.quote(os.path.join(outdir, "index.html"))
    for label, (width, height) in (("wide", WIDE), ("narrow", NARROW)):
        driver.window(width, height)
        driver.open(index)
        driver.screenshot(os.path.join(shots, "index-%s.png" % label))
        # A page further in, with the navigation between pages.
        second = driver.run("var a = document.querySelector('a[rel=next]'); return a ? a.href : '';")
        if second:
            driver.open(second)
            driver.screenshot(os.path.join(shots, "second-%s.png" % label))

# ----------------------------------------------------------------------
# Pages on a phone: a book that holds each thing that ran pages off the
# right edge of a phone (a long command and option, a long term of a
# variable list, a long word and address, wide tables, also with a style of
# their own, a long listing, an image and its table with a fixed width, a
# revision history and a quotation with a source) and sections whose
# titles are empty, read on a phone, light and dark; and every page of the
# book the test renders, read the same way.

# The chunks of the phone book that are photographed, per scheme.
PHONE_SHOTS = ("commands.html", "terms.html", "words.html", "listings.html", "images.html", "titled-first.html")

# What a page shows at phone width: whether it is wider than the viewport
# and what sticks out; how the listing, the wide table and the image fit;
# the headings and contents lines that are only a number; and the page's
# background, to tell the schemes apart.
PHONE_SCRIPT = """
const width = document.documentElement.clientWidth;
function scroller(element) {
  for (let e = element; e && e !== document.body; e = e.parentElement) {
    const overflow = getComputedStyle(e).overflowX;
    if ((overflow === "auto" || overflow === "scroll") && e.scrollWidth > e.clientWidth) return e;
  }
  return null;
}
function describe(e) {
  return e.tagName.toLowerCase() + (e.id ? "#" + e.id : "") + (e.className ? "." + String(e.className).split(" ").join(".") : "");
}
const sticking = [];
for (const e of document.body.querySelectorAll("*")) {
  if (e.getBoundingClientRect().right > width + 0.5 && !scroller(e.parentElement)) sticking.push(describe(e));
}
function box(selector) {
  const e = document.querySelector(selector);
  if (!e) return null;
  const s = scroller(e) || e;
  return {right: s.getBoundingClientRect().right, scrolls: s.scrollWidth > s.clientWidth,
          overflow: getComputedStyle(s).overflowX};
}
const images = Array.from(document.querySelectorAll(".mediaobject img"), img => ({
  width: img.getBoundingClientRect().width, right: img.getBoundingClientRect().right,
  table: img.closest("table") ? img.closest("table").getBoundingClientRect().right : 0,
  loaded: img.complete && img.naturalWidth > 0}));
const numberOnly = Array.from(document.querySelectorAll("h1, h2, h3, h4, h5, h6, .toc dt"))
  .map(e => e.textContent.trim()).filter(t => /^[0-9.\\s]*$/.test(t));
return {
  url: location.href,
  width: width,
  scrollWidth: document.documentElement.scrollWidth,
  sticking: sticking.slice(0, 5),
  listing: box("#long-listing"),
  table: box("#wide-table table"),
  images: images,
  numberOnly: numberOnly,
  ids: Array.from(document.querySelectorAll("[id]"), e => e.id),
  text: document.body.textContent,
  background: getComputedStyle(document.body).backgroundColor
};
"""


def render_phone_book(options, outdir, stylesheet_options=()):
    os.makedirs(outdir)
    book_dir = os.path.dirname(options.phone_book)
    for name in os.listdir(book_dir):
        if name.endswith(".svg"):
            shutil.copy(os.path.join(book_dir, name), outdir)
    status, errors = render(options.vornish, options.srcdir, options.phone_book, outdir, stylesheet_options)
    if status != 0 or errors.strip():
        return "vornish5 on %s exited with %d: %s" % (options.phone_book, status, errors)
    return ""


def dark(background):
    """Whether a computed rgb() colour is a dark one."""
    channels = [int(c) for c in re.findall(r"\d+", background)[:3]]
    return len(channels) == 3 and sum(channels) < 3 * 96


def check_phone_page(where, page, scheme):
    problems = []
    if page["scrollWidth"] > page["width"]:
        problems.append("%s is %d px wide: %s sticks out" % (where, page["scrollWidth"], ", ".join(page["sticking"])))
    elif page["sticking"]:
        problems.append("%s: %s reaches past the right edge" % (where, ", ".join(page["sticking"])))
    for label in ("listing", "table"):
        box = page[label]
        if box is None:
            continue
        if not box["scrolls"] or box["overflow"] not in ("auto", "scroll"):
            problems.append("%s: the long %s does not scroll in its own box (%s)" % (where, label, box))
        elif box["right"] > page["width"] + 0.5:
            problems.append("%s: the box of the long %s reaches past the right edge" % (where, label))
    for image in page["images"]:
        if not image["loaded"]:
            problems.append("%s: an image did not load" % where)
        if image["right"] > page["width"] + 0.5 or image["table"] > page["width"] + 0.5:
            problems.append("%s: an image %d px wide does not shrink to the page" % (where, image["width"]))
    for text in page["numberOnly"]:
        problems.append("%s: a heading or contents line shows only %r" % (where, text))
    if dark(page["background"]) != (scheme == "dark"):
        problems.append("%s: the background %s does not follow the scheme" % (where, page["background"]))
    return problems


def check_untitled(pages):
    """The sections with empty titles keep their ids and their text; what
    links to them lands."""
    problems = []
    ids = {i for page in pages.values() for i in page["ids"]}
    text = " ".join(page["text"] for page in pages.values())
    for section in ("untitled-plain", "untitled-blank", "untitled-element", "untitled-page"):
        if section not in ids:
            problems.append("the section %s lost its id" % section)
        if section + "-text" not in ids:
            problems.append("the text of the section %s is gone" % section)
    if "Titled Inside an Untitled Section" not in text:
        problems.append("the section inside an untitled one is gone")
    return problems


def read_at_phone_width(driver, outdir, names, shots, shot_prefix, photographed):
    """Every page on a phone in both schemes, the pages named in
    photographed on screenshots; the problems, and the pages as seen."""
    problems = []
    seen = {}
    with phone_emulation(driver):
        for scheme in color_schemes(driver):
            for name in names:
                where = "%s (%s, %d px)" % (name, scheme, PHONE["width"])
                page, found = read_page(driver, outdir, name, PHONE_SCRIPT, where)
                seen[name] = page
                problems += found + check_phone_page(where, page, scheme)
                if name in photographed:
                    stem = name[:-len(".html")]
                    driver.screenshot(os.path.join(shots, "%s-%s-%s.png" % (shot_prefix, stem, scheme)))
    return problems, seen


def check_phone(options, driver, work):
    """The phone book, chunked and as one page, at phone width."""
    problems = []
    outdir = os.path.join(work, "phone")
    failure = render_phone_book(options, outdir)
    if failure:
        return [failure]
    names = sorted(name for name in os.listdir(outdir) if name.endswith(".html"))
    found, seen = read_at_phone_width(driver, outdir, names, options.screenshots, "phone", PHONE_SHOTS)
    problems += found + check_untitled(seen)
    for element in ("long-command", "long-terms", "long-word", "long-url", "long-listing", "wide-table", "wide-image",
                    "long-revision", "long-quote", "styled-table", "styled-informal"):
        if not any(element in page["ids"] for page in seen.values()):
            problems.append("the phone book lost the case %s" % element)

    page_dir = os.path.join(work, "phone-page")
    failure = render_phone_book(options, page_dir, ["--stylesheet", PAGE_STYLESHEET])
    if failure:
        return problems + [failure]
    found, seen = read_at_phone_width(driver, page_dir, ["index.html"], options.screenshots, "phone-page",
                                      ["index.html"])
    problems += found + check_untitled(seen)
    print("phone book checked at %d px: %d pages and one page, light and dark" % (PHONE["width"], len(names)))
    return problems


def check_book_on_phone(driver, outdir, pages, shots):
    """Every page of the book the test renders, on a phone, light and dark;
    the first page and one of the reference on screenshots."""
    second = "vornish5-output.html" if "vornish5-output.html" in pages else pages[-1]
    problems, _ = read_at_phone_width(driver, outdir, pages, shots, "manual-phone", ("index.html", second))
    print("%d pages checked at %d px, light and dark" % (len(pages), PHONE["width"]))
    return problems


if __name__ == "__main__":
    sys.exit(main())
