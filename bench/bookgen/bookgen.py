#!/usr/bin/env python3
"""Writes a synthetic DocBook 4.5 book of a chosen size.

The book has the shape of a real manual: a preface, chapters of sect1 and
sect2 sections, paragraphs with inline markup and text outside ASCII, lists,
tables, program listings, admonitions, footnotes, index terms, cross
references between sections and an index at the end.  The same seed and size
always give the same bytes, so benchmark figures and test results can be
compared between machines and runs.

    bookgen.py --size 4M --seed 1 -o book.docbook

A second shape, --shape parts, has what real books have beside that: parts
with introductions, nested section elements three deep, figures, examples,
procedures and sidebars referred to by cross references, glossary terms,
citations of a bibliography, footnote references, a reference of manual
pages, several appendices (one with questions and answers), a glossary, a
bibliography and a legal notice.

A third, --shape long-chapters, has four chapters that grow with the book.
--shape long-tables adds to chapters of the default shape four tables that
grow with the book, three of them with cells that span rows.
--shape short-chapters has chapters of one section at most, so that the
number of chapters and pages grows with the book.

--docbook5 writes any shape in DocBook 5 (namespaced, no DTD).
--ids linked keeps only the ids that links point to, as real books often
do: chapters, sections, pages and formal objects without ids of their own.
"""

import argparse
import random
import re
import sys

WORDS = (
    "the chunk file page index table stylesheet render catalog entity "
    "document manual section chapter figure build output encode split "
    "validate parser serialise template node value string list option "
    "default install resource path directory locale marker result cache "
    "engine reference footnote program listing example warning note "
    "quickly slowly always never often rarely every each some many few "
    "is are was were be has have makes gives takes writes reads keeps "
    "a an of to in on for with by from at as into over under after before"
).split()

# Words outside ASCII: Latin-1, other European scripts, CJK and a character
# beyond the Basic Multilingual Plane, so encoders meet every kind.
FOREIGN = (
    "café", "naïve", "Größe", "Ærø", "façade", "über", "señor", "Øresund",
    "crème brûlée", "Łódź", "Ελληνικά", "Русский", "日本語", "中文", "한국어",
    "ﬁnal", "—", "“quoted”", "€5", "½", "µs", "𝄞",
)

TERMS = (
    "catalog", "chunk", "encoding", "entity", "footnote", "index", "locale",
    "marker", "parameter", "resource tree", "stylesheet", "template",
    "transformation", "validation", "xref", "cache", "navigation", "label",
)


class Book:
    sections_per_chapter = (4, 10)

    def __init__(self, seed):
        self.rnd = random.Random(seed)
        self.out = []
        self.size = 0
        self.ids = []          # ids of sections written so far
        self.chapter = 0

    def w(self, text):
        self.out.append(text)
        self.size += len(text.encode("utf-8"))

    def words(self, lo, hi):
        r = self.rnd
        n = r.randint(lo, hi)
        ws = []
        for _ in range(n):
            if r.random() < 0.04:
                ws.append(r.choice(FOREIGN))
            else:
                ws.append(r.choice(WORDS))
        return " ".join(ws)

    def inline(self):
        r = self.rnd
        k = r.randrange(14)
        t = self.words(1, 3)
        if k == 0:
            return "<emphasis>%s</emphasis>" % t
        if k == 1:
            return "<emphasis role=\"bold\">%s</emphasis>" % t
        if k == 2:
            return "<literal>%s</literal>" % r.choice(WORDS)
        if k == 3:
            return "<filename>/usr/share/%s/%s.xml</filename>" % (r.choice(WORDS), r.choice(WORDS))
        if k == 4:
            return "<command>%s5</command>" % r.choice(("vornish", "plimble", "tessaly"))
        if k == 5:
            return "<option>--%s</option>" % r.choice(WORDS)
        if k == 6:
            return "<quote>%s</quote>" % t
        if k == 7:
            return "<ulink url=\"https://example.org/%s\">%s</ulink>" % (r.choice(WORDS), t)
        if k == 8 and self.ids:
            return "<xref linkend=\"%s\"/>" % r.choice(self.ids)
        if k == 9 and self.ids:
            return "<link linkend=\"%s\">%s</link>" % (r.choice(self.ids), t)
        if k == 10:
            return "<replaceable>%s</replaceable>" % r.choice(WORDS)
        if k == 11:
            return "<acronym>XSLT</acronym> &amp; <acronym>XML</acronym> &lt;tags&gt;"
        if k == 12:
            return "<varname>%s_%s</varname>" % (r.choice(WORDS), r.choice(WORDS))
        return "<userinput>%s</userinput>" % t

    def indexterm(self):
        r = self.rnd
        p = r.choice(TERMS)
        if r.random() < 0.5:
            return "<indexterm><primary>%s</primary><secondary>%s</secondary></indexterm>" % (p, r.choice(WORDS))
        return "<indexterm><primary>%s</primary></indexterm>" % p

    def para_text(self, lo=3, hi=7):
        r = self.rnd
        parts = []
        for _ in range(r.randint(lo, hi)):
            parts.append(self.words(4, 12))
            x = r.random()
            if x < 0.55:
                parts.append(self.inline())
            elif x < 0.62:
                parts.append("<footnote><para>%s %s.</para></footnote>" % (self.words(4, 10), self.inline()))
            elif x < 0.72:
                parts.append(self.indexterm())
        text = " ".join(parts)
        return text[:1].upper() + text[1:] + "."

    def para(self):
        self.w("<para>%s</para>\n" % self.para_text())

    def itemized(self):
        r = self.rnd
        kind = r.choice(("itemizedlist", "orderedlist"))
        self.w("<%s>\n" % kind)
        for _ in range(r.randint(2, 5)):
            self.w("<listitem><para>%s</para></listitem>\n" % self.para_text(1, 2))
        self.w("</%s>\n" % kind)

    def variablelist(self):
        r = self.rnd
        self.w("<variablelist>\n")
        for _ in range(r.randint(2, 4)):
            self.w("<varlistentry><term><option>--%s</option></term><listitem><para>%s</para></listitem></varlistentry>\n"
                   % (r.choice(WORDS), self.words(6, 20)))
        self.w("</variablelist>\n")

    def table(self):
        r = self.rnd
        cols = r.randint(2, 4)
        self.w("<table frame=\"all\"><title>%s</title>\n<tgroup cols=\"%d\">\n<thead><row>" % (self.words(2, 5), cols))
        for c in range(cols):
            self.w("<entry>%s</entry>" % r.choice(WORDS).capitalize())
        self.w("</row></thead>\n<tbody>\n")
        for _ in range(r.randint(2, 6)):
            self.w("<row>")
            for c in range(cols):
                cell = self.words(1, 4)
                if r.random() < 0.05:
                    cell += "<footnote><para>%s</para></footnote>" % self.words(3, 8)
                self.w("<entry>%s</entry>" % cell)
            self.w("</row>\n")
        self.w("</tbody></tgroup></table>\n")

    def listing(self):
        r = self.rnd
        lines = []
        for i in range(r.randint(3, 10)):
            lines.append("    %s(\"%s\") && x < %d; // %s" % (r.choice(WORDS), r.choice(WORDS), i, self.words(1, 4)))
        self.w("<programlisting language=\"cpp\">int main()\n{\n%s\n}</programlisting>\n"
               % "\n".join(lines).replace("&", "&amp;").replace("<", "&lt;"))

    def screen(self):
        r = self.rnd
        self.w("<screen><prompt>$</prompt> <userinput>vornish5 --param %s=1 %s.docbook</userinput></screen>\n"
               % (r.choice(WORDS), r.choice(WORDS)))

    def admonition(self):
        r = self.rnd
        kind = r.choice(("note", "warning", "tip", "important", "caution"))
        self.w("<%s><para>%s</para></%s>\n" % (kind, self.para_text(1, 3), kind))

    def example(self):
        self.w("<example><title>%s</title>\n" % self.words(2, 5))
        self.listing()
        self.w("</example>\n")

    def block(self):
        r = self.rnd
        x = r.random()
        if x < 0.55:
            self.para()
        elif x < 0.65:
            self.itemized()
        elif x < 0.70:
            self.variablelist()
        elif x < 0.78:
            self.table()
        elif x < 0.85:
            self.listing()
        elif x < 0.88:
            self.example()
        elif x < 0.91:
            self.screen()
        else:
            self.admonition()

    def blocks(self, lo, hi):
        for _ in range(self.rnd.randint(lo, hi)):
            self.block()

    def section(self, level, sid):
        self.w("<sect%d id=\"%s\">\n<title>%s</title>\n" % (level, sid, self.words(2, 6).title()))
        self.ids.append(sid)
        if level == 1:
            self.blocks(3, 8)
            for j in range(1, self.rnd.randint(1, 4) + 1):
                self.section(2, "%s-s%d" % (sid, j))
        else:
            self.blocks(4, 10)
        self.w("</sect%d>\n" % level)

    def chapter_open(self):
        self.chapter += 1
        cid = "ch%d" % self.chapter
        self.w("<chapter id=\"%s\">\n<title>%s</title>\n" % (cid, self.words(2, 5).title()))
        self.ids.append(cid)
        self.blocks(1, 3)
        return cid

    def chapter_(self, target):
        cid = self.chapter_open()
        for i in range(1, self.rnd.randint(*self.sections_per_chapter) + 1):
            self.section(1, "%s-%d" % (cid, i))
            if self.size >= target:
                break
        self.w("</chapter>\n")

    def front(self, title, info):
        """The prolog, the book's info (with `info` before the abstract) and the preface."""
        self.w('<?xml version="1.0" encoding="UTF-8"?>\n'
               '<!DOCTYPE book PUBLIC "-//OASIS//DTD DocBook XML V4.5//EN"\n'
               '  "http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd">\n')
        self.w('<book id="book" lang="en">\n<bookinfo><title>%s</title>\n'
               '<authorgroup><author><firstname>Zoë</firstname><surname>Ångström</surname></author></authorgroup>\n'
               '<date>2024-01-01</date><releaseinfo>5.0</releaseinfo>\n%s'
               '<abstract><para>%s</para></abstract></bookinfo>\n' % (title, info, self.words(10, 20)))
        self.w("<preface id=\"preface\"><title>Preface</title>\n")
        self.blocks(2, 4)
        self.w("</preface>\n")

    def build(self, target, title):
        self.front(title, "")
        # Leave room for the closing part so the book lands close to the size.
        while self.size < target - 2000 or self.chapter == 0:
            self.chapter_(target - 2000)
        self.w("<appendix id=\"app-a\"><title>Reference</title>\n")
        self.blocks(2, 4)
        self.w("</appendix>\n<index id=\"book-index\"/>\n</book>\n")
        return "".join(self.out)


class PartsBook(Book):
    """A book of parts with what real books carry beside chapters."""

    sections_per_chapter = (3, 8)

    def __init__(self, seed):
        super().__init__(seed)
        self.formal = []       # ids of figures, tables, examples, procedures
        self.footnotes = []    # ids of footnotes that footnoteref may name
        self.glossary = ["gl-%s" % t.replace(" ", "-") for t in TERMS]
        self.biblio = ["bib%d" % i for i in range(1, 13)]
        self.part = 0

    def inline(self):
        r = self.rnd
        x = r.random()
        if x < 0.06 and self.formal:
            return "<xref linkend=\"%s\"/>" % r.choice(self.formal)
        if x < 0.10:
            t = r.randrange(len(TERMS))
            return "<glossterm linkend=\"%s\">%s</glossterm>" % (self.glossary[t], TERMS[t])
        if x < 0.12:
            return "<citation>%s</citation>" % r.choice(self.biblio).upper()
        if x < 0.13 and self.footnotes:
            return "<footnoteref linkend=\"%s\"/>" % r.choice(self.footnotes)
        if x < 0.14:
            return "<firstterm>%s</firstterm>" % r.choice(TERMS)
        return super().inline()

    def para_text(self, lo=3, hi=7):
        text = super().para_text(lo, hi)
        if "<footnote>" in text and self.rnd.random() < 0.3:
            fid = "fn%d" % (len(self.footnotes) + 1)
            self.footnotes.append(fid)
            text = text.replace("<footnote>", "<footnote id=\"%s\">" % fid, 1)
        return text

    def formal_id(self, kind):
        fid = "%s%d" % (kind, len(self.formal) + 1)
        self.formal.append(fid)
        return fid

    def table(self):
        start = len(self.out)
        super().table()
        self.out[start] = self.out[start].replace("<table ", "<table id=\"%s\" " % self.formal_id("tab"), 1)

    def example(self):
        self.w("<example id=\"%s\"><title>%s</title>\n" % (self.formal_id("ex"), self.words(2, 5)))
        self.listing()
        self.w("</example>\n")

    def figure(self):
        self.w("<figure id=\"%s\"><title>%s</title>\n<mediaobject><textobject><phrase>%s</phrase></textobject></mediaobject>\n</figure>\n"
               % (self.formal_id("fig"), self.words(2, 5), self.words(4, 10)))

    def procedure(self):
        r = self.rnd
        self.w("<procedure id=\"%s\"><title>%s</title>\n" % (self.formal_id("proc"), self.words(2, 4).title()))
        for _ in range(r.randint(2, 5)):
            self.w("<step><para>%s</para></step>\n" % self.para_text(1, 2))
        self.w("</procedure>\n")

    def sidebar(self):
        self.w("<sidebar><title>%s</title>\n<para>%s</para></sidebar>\n" % (self.words(2, 4).title(), self.para_text(1, 3)))

    def block(self):
        x = self.rnd.random()
        if x < 0.05:
            self.figure()
        elif x < 0.08:
            self.procedure()
        elif x < 0.10:
            self.sidebar()
        else:
            super().block()

    def section(self, level, sid):
        self.w("<section id=\"%s\">\n<title>%s</title>\n" % (sid, self.words(2, 6).title()))
        self.ids.append(sid)
        self.blocks(2, 6)
        if level < 3:
            for j in range(1, self.rnd.randint(0, 3) + 1):
                self.section(level + 1, "%s-%d" % (sid, j))
        self.w("</section>\n")

    def part_(self, target):
        self.part += 1
        self.w("<part id=\"part%d\"><title>%s</title>\n<partintro><para>%s</para></partintro>\n"
               % (self.part, self.words(2, 4).title(), self.para_text(1, 3)))
        for _ in range(self.rnd.randint(3, 6)):
            self.chapter_(target)
            if self.size >= target:
                break
        self.w("</part>\n")

    def refentry(self, i):
        r = self.rnd
        name = "%s%d" % (r.choice(("vornish", "plimble", "tessaly")), i)
        self.w("<refentry id=\"ref-%d\"><refmeta><refentrytitle>%s</refentrytitle><manvolnum>1</manvolnum></refmeta>\n"
               "<refnamediv><refname>%s</refname><refpurpose>%s</refpurpose></refnamediv>\n"
               "<refsynopsisdiv><cmdsynopsis><command>%s</command><arg choice=\"opt\"><option>--%s</option></arg>"
               "<arg choice=\"plain\"><replaceable>file</replaceable></arg></cmdsynopsis></refsynopsisdiv>\n"
               % (i, name, name, self.words(3, 8), name, r.choice(WORDS)))
        for title in ("Description", "Options"):
            self.w("<refsect1><title>%s</title>\n" % title)
            self.blocks(1, 3)
            self.w("</refsect1>\n")
        self.w("</refentry>\n")

    def qandaset(self):
        self.w("<qandaset defaultlabel=\"number\">\n")
        for _ in range(self.rnd.randint(3, 8)):
            self.w("<qandaentry><question><para>%s?</para></question><answer><para>%s</para></answer></qandaentry>\n"
                   % (self.words(4, 10), self.para_text(1, 2)))
        self.w("</qandaset>\n")

    def glossary_(self):
        self.w("<glossary id=\"glossary\"><title>Glossary</title>\n")
        for gid, term in sorted(zip(self.glossary, TERMS), key=lambda e: e[1]):
            self.w("<glossentry id=\"%s\"><glossterm>%s</glossterm><glossdef><para>%s</para>"
                   "<glossseealso otherterm=\"%s\"/></glossdef></glossentry>\n"
                   % (gid, term, self.words(6, 16), self.rnd.choice(self.glossary)))
        self.w("</glossary>\n")

    def bibliography_(self):
        self.w("<bibliography id=\"bibliography\"><title>Bibliography</title>\n")
        for bid in self.biblio:
            self.w("<biblioentry id=\"%s\"><abbrev>%s</abbrev><title>%s</title>"
                   "<author><firstname>%s</firstname><surname>%s</surname></author>"
                   "<publisher><publishername>%s</publishername></publisher><pubdate>20%02d</pubdate></biblioentry>\n"
                   % (bid, bid.upper(), self.words(2, 6).title(), self.rnd.choice(FOREIGN), self.rnd.choice(WORDS).title(),
                      self.words(1, 3).title(), self.rnd.randrange(30)))
        self.w("</bibliography>\n")

    def build(self, target, title):
        info = ("<legalnotice><para>%s</para></legalnotice>\n<keywordset><keyword>%s</keyword></keywordset>\n"
                % (self.words(10, 20), self.rnd.choice(TERMS)))
        self.front(title, info)
        # The back matter takes about a tenth of the book.
        body = target - max(2000, target // 10)
        while self.size < body or self.part == 0:
            self.part_(body)
        self.w("<reference id=\"reference\"><title>Commands</title>\n")
        i = 0
        while self.size < target - 8000 or i == 0:
            i += 1
            self.refentry(i)
        self.w("</reference>\n")
        for n, letter in enumerate("ABC"):
            self.w("<appendix id=\"app-%s\"><title>%s</title>\n" % (letter.lower(), self.words(1, 3).title()))
            self.blocks(1, 3)
            if n == 1:
                self.qandaset()
            self.w("</appendix>\n")
        self.glossary_()
        self.bibliography_()
        self.w("<index id=\"book-index\"/>\n</book>\n")
        return "".join(self.out)


class LongChaptersBook(Book):
    """Four chapters that grow with the book, so that what is counted or
    gathered within a chapter grows too."""

    chapters = 4

    def build(self, target, title):
        self.front(title, "")
        for k in range(1, self.chapters + 1):
            share = (target - 2000) * k // self.chapters
            cid = self.chapter_open()
            i = 0
            while self.size < share or i == 0:
                i += 1
                self.section(1, "%s-%d" % (cid, i))
            self.w("</chapter>\n")
        self.w("<index id=\"book-index\"/>\n</book>\n")
        return "".join(self.out)


class LongTablesBook(Book):
    """Chapters of the default shape, and four tables that grow with the
    book and take half of it: what is tested or counted per row grows
    with the table.  Three of them have cells that span rows."""

    tables = 4

    def long_table(self, n, rows):
        r = self.rnd
        self.w("<table id=\"long-table-%d\" frame=\"all\" rowsep=\"1\"><title>%s</title>\n<tgroup cols=\"3\">\n"
               "<thead><row><entry>Name</entry><entry>Value</entry><entry>Notes</entry></row></thead>\n"
               "<tfoot><row><entry namest=\"1\" nameend=\"3\">%s</entry></row></tfoot>\n<tbody>\n"
               % (n, self.words(2, 5), self.words(2, 6)))
        i = 0
        while i < rows:
            if n > 1 and r.random() < 0.03:
                span = r.randint(1, 3)
                self.w("<row><entry morerows=\"%d\">%s</entry><entry>%s</entry><entry>%s</entry></row>\n"
                       % (span, r.choice(WORDS), self.words(1, 3), self.words(2, 8)))
                for _ in range(span):
                    self.w("<row><entry>%s</entry><entry>%s</entry></row>\n" % (self.words(1, 3), self.words(2, 8)))
                i += span + 1
            else:
                self.w("<row><entry><literal>%s</literal></entry><entry>%s</entry><entry>%s</entry></row>\n"
                       % (r.choice(WORDS), self.words(1, 3), self.words(2, 8)))
                i += 1
        self.w("</tbody></tgroup></table>\n")

    def build(self, target, title):
        self.front(title, "")
        rows = max(20, target // 2 // self.tables // 75)
        n = 0
        while self.size < target - 2000 or n < self.tables:
            if n < self.tables and self.size >= (target - 2000) * n // self.tables:
                n += 1
                cid = self.chapter_open()
                self.long_table(n, rows)
                self.section(1, "%s-1" % cid)
                self.w("</chapter>\n")
            else:
                self.chapter_(target - 2000)
        self.w("<index id=\"book-index\"/>\n</book>\n")
        return "".join(self.out)


class ShortChaptersBook(Book):
    """Chapters of a section or none, so that the book's chapters and
    pages grow with it: what is looked up among the book's children, or
    among all pages, for every page grows too."""

    sections_per_chapter = (0, 1)

    def section(self, level, sid):
        self.w("<sect%d id=\"%s\">\n<title>%s</title>\n" % (level, sid, self.words(2, 6).title()))
        self.ids.append(sid)
        self.blocks(2, 4)
        self.w("</sect%d>\n" % level)


SHAPES = {"chapters": Book, "parts": PartsBook, "long-chapters": LongChaptersBook,
          "long-tables": LongTablesBook, "short-chapters": ShortChaptersBook}


def as_docbook5(text):
    """The same book in DocBook 5: namespaced, without a DTD, xml:id and
    xml:lang for id and lang, info for bookinfo, link for ulink."""
    text = re.sub(r"<!DOCTYPE book PUBLIC [^>]*>\n", "", text, count=1)
    text = text.replace('<book id="book" lang="en">',
                        '<book xmlns="http://docbook.org/ns/docbook" xmlns:xlink="http://www.w3.org/1999/xlink"'
                        ' version="5.0" xml:id="book" xml:lang="en">', 1)
    text = re.sub(r'(<[a-z0-9]+) id="', r'\1 xml:id="', text)
    text = text.replace("<bookinfo>", "<info>").replace("</bookinfo>", "</info>")
    return re.sub(r'<ulink url="([^"]*)">(.*?)</ulink>', r'<link xlink:href="\1">\2</link>', text)


def only_linked_ids(text):
    """The same book with the ids that nothing links to taken out; the
    book's own id stays."""
    linked = set(re.findall(r'linkend="([^"]*)"', text)) | {"book"}
    return re.sub(r' id="([^"]*)"', lambda m: m.group(0) if m.group(1) in linked else "", text)


def parse_size(text):
    text = text.strip().upper()
    mult = 1
    if text.endswith("K"):
        mult, text = 1024, text[:-1]
    elif text.endswith("M"):
        mult, text = 1024 * 1024, text[:-1]
    return int(float(text) * mult)


def main():
    ap = argparse.ArgumentParser(description="Write a synthetic DocBook 4.5 book.")
    ap.add_argument("--size", default="1M", help="approximate size in bytes (suffix K or M)")
    ap.add_argument("--seed", type=int, default=1, help="seed of the generator")
    ap.add_argument("--title", default="Synthetic Manual", help="title of the book")
    ap.add_argument("--shape", choices=sorted(SHAPES), default="chapters",
                    help="chapters of sect1 and sect2 (default), parts with the back matter of real books, "
                         "four chapters that grow with the book, four tables that grow with the book, "
                         "or chapters of one section at most")
    ap.add_argument("--docbook5", action="store_true", help="write the book in DocBook 5 instead of 4.5")
    ap.add_argument("--ids", choices=["all", "linked"], default="all",
                    help="give every chapter, section and formal object an id (default), "
                         "or only those that links point to")
    ap.add_argument("-o", "--output", help="file to write (default: standard output)")
    args = ap.parse_args()
    text = SHAPES[args.shape](args.seed).build(parse_size(args.size), args.title)
    if args.ids == "linked":
        text = only_linked_ids(text)
    if args.docbook5:
        text = as_docbook5(text)
    if args.output:
        with open(args.output, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    else:
        sys.stdout.buffer.write(text.encode("utf-8"))


if __name__ == "__main__":
    main()
