// The search box of Quarnel's chunked pages. It shows the box the page
// holds hidden, loads the index written beside the pages
// (tamsel-search-index.js, by a script element: browsers refuse fetch and
// XMLHttpRequest on file://) when the box is first used, and lists the
// sections that hold every word typed, best first.
//
// Queries are split and folded exactly as vornish5 splits and folds the
// pages' text (src/search_terms.cpp): a change here must be made there too.
// This file is ASCII only and holds no CDATA end: the resource tree keeps
// it inside an XML file for the stylesheet to copy.
(function () {
  "use strict";

  var script = document.currentScript;
  var box = document.getElementById("tamsel-search");
  var input = document.getElementById("tamsel-search-input");
  var panel = document.getElementById("tamsel-search-results");
  if (!script || !box || !input || !panel)
    return;
  // The index lies beside this script, at the root of the output.
  var root = script.src.replace(/[^\/]*$/, "");

  var NO_BLANKS = /[\p{sc=Han}\p{sc=Hiragana}\p{sc=Katakana}\p{sc=Thai}\p{sc=Lao}\p{sc=Khmer}\p{sc=Myanmar}\u30fc]/u;
  var WORD = /[\p{L}\p{N}\p{M}]/u;
  var MARKS = /\p{M}/gu;
  var ASCII = /^[\x00-\x7f]*$/;
  // Letters whose mark no decomposition takes off, and ligatures, as the
  // letters a reader types for them.
  var BASE = {"\u00df": "ss", "\u00e6": "ae", "\u0153": "oe", "\u00f8": "o", "\u0142": "l",
              "\u0111": "d", "\u0127": "h", "\u0167": "t", "\u0131": "i"};
  var BASE_LETTERS = /[\u00df\u00e6\u0153\u00f8\u0142\u0111\u0127\u0167\u0131]/g;
  var SHOWN = 20;
  var SNIPPET = 180;
  var LONGEST_WORD = 64;

  function fold(text) {
    if (ASCII.test(text))
      return text.toLowerCase();
    return text.toLowerCase().normalize("NFKD").replace(MARKS, "").normalize("NFC")
      .replace(BASE_LETTERS, function (letter) { return BASE[letter]; });
  }

  function classOf(ch) {
    if (NO_BLANKS.test(ch))
      return 2;
    return WORD.test(ch) ? 1 : 0;
  }

  // The query's parts: {text, words} where words says the part is a word
  // (found at the start of indexed words) rather than characters of a
  // script without blanks (found as neighbouring pairs).
  function queryParts(query) {
    var parts = [];
    var run = "";
    var kind = 0;
    function flush() {
      if (kind === 1 && run.length <= LONGEST_WORD) {
        var word = fold(run);
        if (word)
          parts.push({text: word, words: true});
      } else if (kind === 2) {
        var chars = Array.from(fold(run));
        if (chars.length === 1)
          parts.push({text: chars[0], words: false, prefix: true});
        for (var i = 0; i + 1 < chars.length; ++i)
          parts.push({text: chars[i] + chars[i + 1], words: false});
      }
      run = "";
    }
    for (var ch of query) {
      var now = classOf(ch);
      if (now !== kind) {
        flush();
        kind = now;
      }
      run += ch;
    }
    flush();
    return parts;
  }

  // --- The index --------------------------------------------------------

  var index = null;
  var loading = false;
  var failed = false;

  function load() {
    if (index || loading || failed)
      return;
    loading = true;
    var element = document.createElement("script");
    element.src = root + "tamsel-search-index.js";
    element.onload = function () {
      loading = false;
      var data = window.tamselSearchIndex;
      if (!data || data.version !== 2) {
        failed = true;
      } else {
        index = data;
        index.terms = decodeTerms(data.terms);
        index.postings = data.postings ? data.postings.split(" ") : [];
        index.decoded = new Map();
        index.folded = new Map();
      }
      update();
    };
    element.onerror = function () {
      loading = false;
      failed = true;
      update();
    };
    document.head.appendChild(element);
  }

  // The sorted terms, written separated by blanks, each as a digit for the
  // number of UTF-16 units it shares with the term before and the rest.
  function decodeTerms(text) {
    var coded = text ? text.split(" ") : [];
    var terms = new Array(coded.length);
    var previous = "";
    for (var i = 0; i < coded.length; ++i) {
      previous = previous.slice(0, digitOf(coded[i].charCodeAt(0))) + coded[i].slice(1);
      terms[i] = previous;
    }
    return terms;
  }

  // The value of one of the index's digits (A-Z a-z 0-9 + /).
  function digitOf(c) {
    return c >= 97 ? c - 71 : c >= 65 ? c - 65 : c >= 48 ? c + 4 : c === 43 ? 62 : 63;
  }

  function firstAtLeast(terms, text) {
    var low = 0;
    var high = terms.length;
    while (low < high) {
      var middle = (low + high) >> 1;
      if (terms[middle] < text)
        low = middle + 1;
      else
        high = middle;
    }
    return low;
  }

  // The postings of term number t: [section, frequency bucket, ...].
  function postings(t) {
    var known = index.decoded.get(t);
    if (known)
      return known;
    var text = index.postings[t];
    var list = [];
    var value = 0;
    var section = -1;
    for (var i = 0; i < text.length; ++i) {
      var c = text.charCodeAt(i);
      var digit = digitOf(c);
      if (digit >= 32) {
        value = value * 32 + digit - 32;
        continue;
      }
      value = value * 32 + digit;
      section += (value >> 2) + 1;
      list.push(section, value & 3);
      value = 0;
    }
    index.decoded.set(t, list);
    return list;
  }

  // The sections that hold a part of the query, with its weight in each.
  function sectionsFor(part) {
    var terms = index.terms;
    var found = new Map();
    var expansions = 0;
    var total = index.sections.length;
    for (var t = firstAtLeast(terms, part.text); t < terms.length && terms[t].startsWith(part.text); ++t) {
      var exact = terms[t] === part.text;
      if (!exact && !part.words && !part.prefix)
        break;
      if (!exact && ++expansions > 200)
        break;
      var list = postings(t);
      var idf = Math.log(1 + total / (list.length / 2));
      var weight = exact ? 1 : 0.6;
      for (var i = 0; i < list.length; i += 2) {
        var score = idf * weight * (1 + list[i + 1]);
        var before = found.get(list[i]);
        if (before === undefined || before < score)
          found.set(list[i], score);
      }
    }
    return found;
  }

  function foldedTitle(section) {
    var known = index.folded.get(section);
    if (known !== undefined)
      return known;
    var entry = index.sections[section];
    var title = " " + fold(entry[2] || index.pages[entry[0]][1]);
    index.folded.set(section, title);
    return title;
  }

  function titleHolds(section, part) {
    var title = foldedTitle(section);
    for (var at = title.indexOf(part.text); at >= 0; at = title.indexOf(part.text, at + 1)) {
      if (!part.words || classOf(title[at - 1]) !== 1)
        return true;
    }
    return false;
  }

  // Every section that holds all the parts, best first.
  function search(parts) {
    var scores = null;
    for (var part of parts) {
      var found = sectionsFor(part);
      if (scores === null) {
        scores = found;
      } else {
        var both = new Map();
        scores.forEach(function (score, section) {
          var more = found.get(section);
          if (more !== undefined)
            both.set(section, score + more);
        });
        scores = both;
      }
      if (scores.size === 0)
        break;
    }
    var ranked = [];
    if (!scores)
      return ranked;
    scores.forEach(function (score, section) {
      for (var part of parts) {
        if (titleHolds(section, part))
          score += 10;
      }
      ranked.push([score, section]);
    });
    ranked.sort(function (a, b) { return b[0] - a[0] || a[1] - b[1]; });
    return ranked;
  }

  // --- Results ----------------------------------------------------------

  // Where the parts occur in text, as [start, end] in its UTF-16 units.
  function matches(text, parts) {
    var folded = "";
    var origin = [];
    var at = 0;
    for (var ch of text) {
      var f = fold(ch);
      for (var k = 0; k < f.length; ++k)
        origin.push(at);
      folded += f;
      at += ch.length;
    }
    origin.push(at);
    var found = [];
    for (var part of parts) {
      for (var i = folded.indexOf(part.text); i >= 0; i = folded.indexOf(part.text, i + 1)) {
        if (part.words && i > 0 && classOf(folded[i - 1]) === 1)
          continue;
        var end = i + part.text.length;
        // A word's match runs to the end of the word.
        while (part.words && end < folded.length && classOf(folded[end]) === 1)
          ++end;
        found.push([origin[i], origin[end]]);
      }
    }
    found.sort(function (a, b) { return a[0] - b[0]; });
    var merged = [];
    for (var m of found) {
      var last = merged[merged.length - 1];
      if (last && m[0] <= last[1])
        last[1] = Math.max(last[1], m[1]);
      else
        merged.push(m);
    }
    return merged;
  }

  function snippet(text, parts) {
    var element = document.createElement("span");
    element.className = "tamsel-search-snippet";
    var marks = matches(text, parts);
    var start = 0;
    if (marks.length && marks[0][0] > SNIPPET / 3) {
      start = text.lastIndexOf(" ", marks[0][0] - SNIPPET / 3) + 1;
      if (start <= 0 || marks[0][0] - start > SNIPPET / 2)
        start = marks[0][0] - Math.floor(SNIPPET / 3);
    }
    var end = Math.min(text.length, start + SNIPPET);
    if (end < text.length) {
      var blank = text.lastIndexOf(" ", end);
      if (blank > start + SNIPPET / 2)
        end = blank;
    }
    if (start > 0)
      element.appendChild(document.createTextNode("\u2026"));
    appendMarked(element, text, marks, start, end);
    if (end < text.length)
      element.appendChild(document.createTextNode("\u2026"));
    return element;
  }

  // Appends text from start to end to element, with the matches marks in
  // mark elements.
  function appendMarked(element, text, marks, start, end) {
    var shown = start;
    function add(upTo) {
      if (upTo > shown)
        element.appendChild(document.createTextNode(text.slice(shown, upTo)));
      shown = Math.max(shown, upTo);
    }
    for (var m of marks) {
      if (m[1] <= start || m[0] >= end)
        continue;
      add(Math.max(start, m[0]));
      var mark = document.createElement("mark");
      mark.textContent = text.slice(shown, Math.min(end, m[1]));
      element.appendChild(mark);
      shown = Math.min(end, m[1]);
    }
    add(end);
  }

  function resultItem(section, parts) {
    var entry = index.sections[section];
    var page = index.pages[entry[0]];
    var link = document.createElement("a");
    link.href = new URL(page[0] + (entry[1] ? "#" + encodeURIComponent(entry[1]) : ""), root).href;
    var title = document.createElement("span");
    title.className = "tamsel-search-title";
    var titleText = entry[1] ? entry[2] || page[1] : page[1];
    appendMarked(title, titleText, matches(titleText, parts), 0, titleText.length);
    link.appendChild(title);
    if (entry[1]) {
      var where = document.createElement("span");
      where.className = "tamsel-search-page";
      where.textContent = page[1];
      link.appendChild(where);
    }
    link.appendChild(snippet(entry[3], parts));
    var item = document.createElement("li");
    item.appendChild(link);
    return item;
  }

  function message(text) {
    var p = document.createElement("p");
    p.className = "tamsel-search-count";
    p.textContent = text;
    return p;
  }

  var selected = -1;

  function show(nodes) {
    panel.textContent = "";
    for (var node of nodes)
      panel.appendChild(node);
    panel.hidden = nodes.length === 0;
    selected = -1;
  }

  function update() {
    var query = input.value;
    var parts = queryParts(query);
    if (!parts.length)
      return show([]);
    if (failed)
      return show([message("The search index could not be loaded.")]);
    if (!index) {
      load();
      return show([message("Loading the search index\u2026")]);
    }
    var ranked = search(parts);
    if (!ranked.length)
      return show([message("No page holds " + query.trim() + ".")]);
    var list = document.createElement("ol");
    for (var i = 0; i < ranked.length && i < SHOWN; ++i)
      list.appendChild(resultItem(ranked[i][1], parts));
    var count = ranked.length === 1 ? "1 section found" : ranked.length + " sections found";
    if (ranked.length > SHOWN)
      count += ", the best " + SHOWN + " shown";
    show([message(count), list]);
  }

  function links() {
    return panel.querySelectorAll("a");
  }

  function select(step) {
    var all = links();
    if (!all.length)
      return;
    selected = (selected + step + all.length + 1) % (all.length + 1) - 1;
    for (var i = 0; i < all.length; ++i)
      all[i].classList.toggle("tamsel-search-selected", i === selected);
    if (selected >= 0)
      all[selected].scrollIntoView({block: "nearest"});
  }

  input.addEventListener("focus", load);
  input.addEventListener("input", update);
  // Keys typed into the box are the query's, never the page's shortcuts.
  input.addEventListener("keydown", function (event) {
    event.stopPropagation();
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      select(event.key === "ArrowDown" ? 1 : -1);
      event.preventDefault();
    } else if (event.key === "Enter") {
      var all = links();
      if (all.length)
        location.href = all[Math.max(0, selected)].href;
      event.preventDefault();
    } else if (event.key === "Escape") {
      if (input.value) {
        input.value = "";
        update();
      } else {
        input.blur();
      }
      event.preventDefault();
    }
  });
  document.addEventListener("click", function (event) {
    if (!box.contains(event.target))
      panel.hidden = true;
  });
  input.addEventListener("focus", function () {
    if (panel.childNodes.length)
      panel.hidden = false;
  });
  box.hidden = false;
})();
