// The contents pane and the page keys of the chunked pages.
//
// The stylesheet writes this file once, at the root of the output, behind
// a first statement that assigns the book's table of contents to
// tamselContents: {"title": ..., "entries": [[href, text, [children]], ...]},
// hrefs relative to this file. The pane shows it on the left of a wide
// screen and behind a button on a narrow one, with the page shown marked
// and its branch open; any other branch is built only when it is opened,
// so that a book of thousands of sections costs a page little. Without
// JavaScript a page reads as it would without the pane.
//
// The left and right arrows follow the page's own previous and next links,
// and "/" moves to the search box, unless the reader is typing in a field.
//
// ASCII only: the file is read in the encoding of the page that loads it.
(function () {
  "use strict";

  var script = document.currentScript;
  if (!script || !document.body)
    return;
  var html = document.documentElement;
  var rtl = getComputedStyle(document.body).direction === "rtl";

  function typing(element) {
    return !!element && (element.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(element.tagName));
  }

  // The arrows point the way the text runs, as the navigation's do.
  function turnPage(event) {
    var forward = (event.key === "ArrowRight") !== rtl;
    var rel = forward ? "next" : "prev";
    var link = document.querySelector('link[rel="' + rel + '"][href], a[rel="' + rel + '"][href]');
    if (!link)
      return;
    event.preventDefault();
    location.href = link.href;
  }

  document.addEventListener("keydown", function (event) {
    if (event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey || event.isComposing)
      return;
    if (typing(event.target))
      return;
    // Checked before shift: some keyboards need it for "/".
    if (event.key === "/") {
      var box = document.getElementById("tamsel-search-input");
      if (box && box.offsetParent !== null) {
        event.preventDefault();
        box.focus();
      }
      return;
    }
    // Shift with an arrow extends a selection.
    if (!event.shiftKey && (event.key === "ArrowLeft" || event.key === "ArrowRight"))
      turnPage(event);
  });

  // A table of one line, the page itself, makes no pane.
  var data = window.tamselContents;
  if (!data || !data.entries || !data.entries.length || (data.entries.length === 1 && !data.entries[0][2]))
    return;

  // The table's hrefs and texts are HTML text: references stand for "&",
  // "<", ">" and for what the encoding of the pages lacks. A textarea reads
  // them as text only, never as markup.
  var decoder = document.createElement("textarea");
  function text(written) {
    if (written.indexOf("&") < 0)
      return written;
    return written.replace(/&#?\w+;/g, function (reference) {
      decoder.innerHTML = reference;
      return decoder.value;
    });
  }

  // Every href as the browser resolves it from this file's place, so that
  // the page shown is found by the same spelling of its address.
  var root = script.src;
  function address(entry) {
    if (!entry.address)
      entry.address = new URL(text(entry[0]), root).href;
    return entry.address;
  }
  function withoutFragment(url) {
    var hash = url.indexOf("#");
    return hash < 0 ? url : url.slice(0, hash);
  }
  var here = withoutFragment(location.href);

  // The lines from the top to the page's own line: the first line of the
  // page without a fragment, else the first with one.
  function trailToPage(entries) {
    var trail = [];
    var found = null;
    var nearly = null;
    (function walk(list) {
      for (var i = 0; i < list.length && !found; i++) {
        var entry = list[i];
        trail.push(entry);
        var target = address(entry);
        if (withoutFragment(target) === here) {
          if (target.indexOf("#") < 0)
            found = trail.slice();
          else if (!nearly)
            nearly = trail.slice();
        }
        if (entry[2] && !found)
          walk(entry[2]);
        trail.pop();
      }
    })(entries);
    return found || nearly || [];
  }

  var trail = trailToPage(data.entries);
  var current = trail[trail.length - 1];

  function link(entry) {
    var a = document.createElement("a");
    a.href = address(entry);
    a.textContent = text(entry[1]);
    if (entry === current)
      a.setAttribute("aria-current", "page");
    return a;
  }

  function expand(item, entry, twist, on) {
    var below = item.lastChild;
    if (on && below.tagName !== "UL")
      below = item.appendChild(list(entry[2]));
    if (below.tagName === "UL")
      below.hidden = !on;
    twist.setAttribute("aria-expanded", String(on));
  }

  function line(entry) {
    var item = document.createElement("li");
    var row = item.appendChild(document.createElement("div"));
    row.className = "tamsel-pane-entry";
    if (!entry[2]) {
      row.appendChild(document.createElement("span")).className = "tamsel-pane-leaf";
      row.appendChild(link(entry));
      return item;
    }
    var twist = row.appendChild(document.createElement("button"));
    twist.type = "button";
    twist.className = "tamsel-pane-twist";
    twist.setAttribute("aria-label", text(entry[1]));
    twist.addEventListener("click", function () {
      expand(item, entry, twist, twist.getAttribute("aria-expanded") !== "true");
    });
    row.appendChild(link(entry));
    expand(item, entry, twist, trail.indexOf(entry) >= 0);
    return item;
  }

  function list(entries) {
    var ul = document.createElement("ul");
    for (var i = 0; i < entries.length; i++)
      ul.appendChild(line(entries[i]));
    return ul;
  }

  var pane = document.createElement("nav");
  pane.className = "tamsel-pane";
  pane.id = "tamsel-pane";
  pane.setAttribute("aria-label", text(data.title));
  // A book's one line is its title, above the lines of its parts.
  var top = data.entries.length === 1 ? data.entries[0] : null;
  if (top) {
    var home = pane.appendChild(document.createElement("div"));
    home.className = "tamsel-pane-home";
    home.appendChild(link(top));
    if (top[2])
      pane.appendChild(list(top[2]));
  } else {
    pane.appendChild(list(data.entries));
  }
  document.body.insertBefore(pane, document.body.firstChild);
  html.classList.add("tamsel-has-pane");

  function showCurrent() {
    var marked = pane.querySelector('[aria-current="page"]');
    if (marked && pane.clientHeight)
      pane.scrollTop = Math.max(0, marked.offsetTop - pane.clientHeight / 3);
  }
  showCurrent();

  // On a narrow screen the pane opens over the page from a button in the
  // bar above it, and closes on a choice, a click beside it, or Escape.
  var button = document.createElement("button");
  button.type = "button";
  button.className = "tamsel-pane-button";
  button.title = text(data.title);
  button.setAttribute("aria-label", button.title);
  button.setAttribute("aria-controls", pane.id);
  button.setAttribute("aria-expanded", "false");
  var bar = document.querySelector(".navheader .crumbs") || document.querySelector(".navheader");
  if (bar)
    bar.insertBefore(button, bar.firstChild);
  else
    document.body.insertBefore(button, pane.nextSibling);

  function isOpen() {
    return html.classList.contains("tamsel-pane-open");
  }

  function setOpen(on) {
    html.classList.toggle("tamsel-pane-open", on);
    button.setAttribute("aria-expanded", String(on));
    if (!on)
      return;
    showCurrent();
    var first = pane.querySelector('[aria-current="page"]') || pane.querySelector("a");
    if (first)
      first.focus();
  }

  button.addEventListener("click", function (event) {
    event.stopPropagation();
    setOpen(!isOpen());
  });
  document.addEventListener("click", function (event) {
    if (isOpen() && (!pane.contains(event.target) || event.target.closest("a")))
      setOpen(false);
  });
  document.addEventListener("keydown", function (event) {
    if (event.key === "Escape" && isOpen()) {
      setOpen(false);
      button.focus();
    }
  });
})();
