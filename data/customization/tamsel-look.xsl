<?xml version="1.0" encoding="utf-8"?>
<!--
  The look of Quarnel's HTML pages: one style sheet, and navigation bars
  made for it. The one page carries it inline ("tamsel.style"); the chunked
  pages link the one copy written at the root of the output, tamsel.css
  ("tamsel.style.link" and "tamsel.style.chunk"), and need nothing from
  outside the output directory either way.

  Included by tamsel-chunk.xsl and tamsel-page.xsl; the navigation bars
  serve the chunked pages. The style sheet holds no "<" and no "&": the
  HTML output method writes the content of a style element as it stands.
  It is ASCII only, too: a file written in a narrower encoding gets
  character references for what that encoding lacks, and those mean
  nothing inside a style sheet.
-->
<xsl:stylesheet xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                version="1.0">

  <!-- The search box of the navigation bar. -->
  <xsl:include href="tamsel-search.xsl"/>
  <!-- The contents pane beside the page. -->
  <xsl:include href="tamsel-pane.xsl"/>

  <!-- Presentation is left to the style sheet: no inline styles, no
       presentational attributes on body; only the writing direction of
       right-to-left languages stays. -->
  <xsl:param name="admon.style" select="''"/>
  <xsl:template name="body.attributes">
    <xsl:if test="starts-with($writing.mode, 'rl')">
      <xsl:attribute name="dir">rtl</xsl:attribute>
    </xsl:if>
  </xsl:template>

  <!-- The one page carries its style sheet inline. -->
  <xsl:template name="tamsel.style">
    <style type="text/css">
      <xsl:call-template name="tamsel.css"/>
    </style>
  </xsl:template>

  <!-- The chunked pages share one copy of it, tamsel.css at the root of
       the output: a page links it from there however deep it lies, so
       that the style sheet is written once, not once a page. -->
  <xsl:template name="tamsel.style.link">
    <xsl:param name="node" select="."/>
    <xsl:variable name="root">
      <xsl:call-template name="tamsel.root.prefix">
        <xsl:with-param name="node" select="$node"/>
      </xsl:call-template>
    </xsl:variable>
    <link rel="stylesheet" type="text/css" href="{$root}tamsel.css"/>
  </xsl:template>

  <!-- The file itself, as a chunk of the root page's directory, so that
       the files, -o, -\-stdout and -\-cache all hold it. Written as it
       stands: the HTML output method would write its ">" as a reference,
       as in any text. -->
  <xsl:template name="tamsel.style.chunk">
    <xsl:param name="dir" select="''"/>
    <xsl:variable name="css">
      <xsl:call-template name="tamsel.css"/>
    </xsl:variable>
    <FILENAME filename="{$dir}tamsel.css">
      <xsl:value-of select="$css" disable-output-escaping="yes"/>
    </FILENAME>
  </xsl:template>

  <!-- ==================================================================
       Navigation: a slim bar above the page (where am I, previous, next)
       and a pair of cards below it (previous and next page by title).
       The chunker still decides what previous and next are. -->

  <xsl:template name="header.navigation">
    <xsl:param name="prev" select="/foo"/>
    <xsl:param name="next" select="/foo"/>
    <xsl:param name="nav.context"/>

    <xsl:variable name="home" select="/*[1]"/>
    <xsl:variable name="up" select="parent::*"/>

    <xsl:if test="$suppress.navigation = '0' and $suppress.header.navigation = '0'">
      <div class="navheader" role="navigation">
        <div class="crumbs">
          <xsl:choose>
            <xsl:when test="generate-id(.) = generate-id($home)">
              <span class="home">
                <xsl:apply-templates select="$home" mode="object.title.markup"/>
              </span>
            </xsl:when>
            <xsl:otherwise>
              <xsl:call-template name="tamsel.nav.link">
                <xsl:with-param name="target" select="$home"/>
                <xsl:with-param name="class" select="'home'"/>
                <xsl:with-param name="accesskey" select="'h'"/>
                <xsl:with-param name="label">
                  <xsl:apply-templates select="$home" mode="object.title.markup"/>
                </xsl:with-param>
              </xsl:call-template>
            </xsl:otherwise>
          </xsl:choose>
          <xsl:if test="count($up) &gt; 0 and generate-id($up) != generate-id($home)">
            <span class="sep"> › </span>
            <xsl:call-template name="tamsel.nav.link">
              <xsl:with-param name="target" select="$up"/>
              <xsl:with-param name="class" select="'up'"/>
              <xsl:with-param name="accesskey" select="'u'"/>
              <xsl:with-param name="label">
                <xsl:apply-templates select="$up" mode="object.title.markup"/>
              </xsl:with-param>
            </xsl:call-template>
          </xsl:if>
        </div>
        <xsl:if test="count($prev) &gt; 0 or count($next) &gt; 0">
          <div class="steps">
            <xsl:if test="count($prev) &gt; 0">
              <xsl:call-template name="tamsel.nav.link">
                <xsl:with-param name="target" select="$prev"/>
                <xsl:with-param name="class" select="'prev'"/>
                <xsl:with-param name="rel" select="'prev'"/>
                <xsl:with-param name="accesskey" select="'p'"/>
                <xsl:with-param name="label">
                  <xsl:call-template name="navig.content">
                    <xsl:with-param name="direction" select="'prev'"/>
                  </xsl:call-template>
                </xsl:with-param>
              </xsl:call-template>
            </xsl:if>
            <xsl:if test="count($next) &gt; 0">
              <xsl:call-template name="tamsel.nav.link">
                <xsl:with-param name="target" select="$next"/>
                <xsl:with-param name="class" select="'next'"/>
                <xsl:with-param name="rel" select="'next'"/>
                <xsl:with-param name="accesskey" select="'n'"/>
                <xsl:with-param name="label">
                  <xsl:call-template name="navig.content">
                    <xsl:with-param name="direction" select="'next'"/>
                  </xsl:call-template>
                </xsl:with-param>
              </xsl:call-template>
            </xsl:if>
          </div>
        </xsl:if>
        <xsl:call-template name="tamsel.search.box"/>
      </div>
    </xsl:if>
  </xsl:template>

  <xsl:template name="footer.navigation">
    <xsl:param name="prev" select="/foo"/>
    <xsl:param name="next" select="/foo"/>
    <xsl:param name="nav.context"/>

    <xsl:variable name="home" select="/*[1]"/>
    <xsl:variable name="up" select="parent::*"/>
    <xsl:variable name="at.home" select="generate-id(.) = generate-id($home)"/>

    <xsl:if test="$suppress.navigation = '0' and $suppress.footer.navigation = '0'
                  and (count($prev) &gt; 0 or count($next) &gt; 0 or not($at.home))">
      <div class="navfooter" role="navigation">
        <xsl:if test="count($prev) &gt; 0">
          <xsl:call-template name="tamsel.nav.card">
            <xsl:with-param name="target" select="$prev"/>
            <xsl:with-param name="direction" select="'prev'"/>
          </xsl:call-template>
        </xsl:if>
        <xsl:if test="count($next) &gt; 0">
          <xsl:call-template name="tamsel.nav.card">
            <xsl:with-param name="target" select="$next"/>
            <xsl:with-param name="direction" select="'next'"/>
          </xsl:call-template>
        </xsl:if>
        <xsl:if test="not($at.home)">
          <div class="navmid">
            <xsl:if test="count($up) &gt; 0 and generate-id($up) != generate-id($home)">
              <xsl:call-template name="tamsel.nav.link">
                <xsl:with-param name="target" select="$up"/>
                <xsl:with-param name="class" select="'up'"/>
                <xsl:with-param name="label">
                  <xsl:call-template name="navig.content">
                    <xsl:with-param name="direction" select="'up'"/>
                  </xsl:call-template>
                </xsl:with-param>
              </xsl:call-template>
            </xsl:if>
            <xsl:call-template name="tamsel.nav.link">
              <xsl:with-param name="target" select="$home"/>
              <xsl:with-param name="class" select="'home'"/>
              <xsl:with-param name="label">
                <xsl:call-template name="navig.content">
                  <xsl:with-param name="direction" select="'home'"/>
                </xsl:call-template>
              </xsl:with-param>
            </xsl:call-template>
          </div>
        </xsl:if>
      </div>
    </xsl:if>
  </xsl:template>

  <xsl:template name="tamsel.nav.link">
    <xsl:param name="target"/>
    <xsl:param name="class"/>
    <xsl:param name="rel" select="''"/>
    <xsl:param name="accesskey" select="''"/>
    <xsl:param name="label"/>
    <a class="{$class}">
      <xsl:attribute name="href">
        <xsl:call-template name="href.target">
          <xsl:with-param name="object" select="$target"/>
        </xsl:call-template>
      </xsl:attribute>
      <xsl:if test="$rel != ''">
        <xsl:attribute name="rel"><xsl:value-of select="$rel"/></xsl:attribute>
      </xsl:if>
      <xsl:if test="$accesskey != ''">
        <xsl:attribute name="accesskey"><xsl:value-of select="$accesskey"/></xsl:attribute>
      </xsl:if>
      <xsl:copy-of select="$label"/>
    </a>
  </xsl:template>

  <xsl:template name="tamsel.nav.card">
    <xsl:param name="target"/>
    <xsl:param name="direction"/>
    <xsl:call-template name="tamsel.nav.link">
      <xsl:with-param name="target" select="$target"/>
      <xsl:with-param name="class" select="concat('card ', $direction)"/>
      <xsl:with-param name="rel" select="$direction"/>
      <xsl:with-param name="label">
        <span class="dir">
          <xsl:call-template name="navig.content">
            <xsl:with-param name="direction" select="$direction"/>
          </xsl:call-template>
        </span>
        <span class="navtitle">
          <xsl:apply-templates select="$target" mode="object.title.markup"/>
        </span>
      </xsl:with-param>
    </xsl:call-template>
  </xsl:template>

  <!-- ==================================================================
       The style sheet. Colours are custom properties so that the dark
       scheme only swaps the palette. -->

  <xsl:template name="tamsel.css">
    <xsl:text>
:root {
  color-scheme: light dark;
  --bg: #fcfcfb;
  --fg: #1d2127;
  --muted: #5a6472;
  --rule: #dde1e6;
  --accent: #0a58b8;
  --accent-soft: #e8f0fb;
  --code-bg: #f4f6f8;
  --code-inline: #eef1f4;
  --head-bg: #f2f4f7;
  --note: #0a69da;    --note-bg: #edf5ff;
  --tip: #1a7f37;     --tip-bg: #edf8f0;
  --important: #7c4ddb; --important-bg: #f4efff;
  --warning: #b06d00; --warning-bg: #fff7e6;
  --caution: #c9252d; --caution-bg: #fff0f0;
  --sans: system-ui, -apple-system, "Segoe UI", Roboto, "Noto Sans", "DejaVu Sans", "Liberation Sans", sans-serif;
  --mono: ui-monospace, "SFMono-Regular", "Cascadia Mono", "DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace;
}
@media (prefers-color-scheme: dark) {
  :root {
    --bg: #15181d;
    --fg: #e3e6ea;
    --muted: #9aa4b1;
    --rule: #2e343c;
    --accent: #6cb0ff;
    --accent-soft: #1b2a3d;
    --code-bg: #1d2128;
    --code-inline: #252a32;
    --head-bg: #1d2128;
    --note: #58a6ff;    --note-bg: #152336;
    --tip: #3fb950;     --tip-bg: #13261a;
    --important: #b392f0; --important-bg: #221b33;
    --warning: #d29922; --warning-bg: #2a2113;
    --caution: #f47067; --caution-bg: #2d1719;
  }
}

html { -webkit-text-size-adjust: 100%; text-size-adjust: 100%; }
body {
  margin: 0 auto;
  max-width: 48rem;
  padding: 0 1.5rem 2.5rem;
  background: var(--bg);
  color: var(--fg);
  font-family: var(--sans);
  font-size: 1.0625rem;
  line-height: 1.65;
  overflow-wrap: break-word;
}

/* Text */
h1, h2, h3, h4, h5, h6 { line-height: 1.25; font-weight: 650; margin: 2rem 0 .75rem; }
h1.title { font-size: 2rem; letter-spacing: -.01em; }
h2.title { font-size: 1.6rem; }
h3.title { font-size: 1.3rem; }
h4.title { font-size: 1.12rem; }
h5.title, h6.title { font-size: 1rem; }
.titlepage { margin-bottom: 1.25rem; }
.titlepage hr { display: none; }
/* A section with an empty title has an empty title page. */
.titlepage:empty { display: none; }
p { margin: 0 0 1rem; }
a { color: var(--accent); text-decoration: none; }
a:hover, a:focus-visible { text-decoration: underline; text-underline-offset: .15em; }
a:focus-visible { outline: 2px solid var(--accent); outline-offset: 2px; border-radius: 3px; }
.emphasis, em { font-style: italic; }
strong, .strong { font-weight: 650; }
.subtitle { color: var(--muted); font-weight: 500; }
hr { border: 0; border-top: 1px solid var(--rule); margin: 2rem 0; }
blockquote { border-inline-start: 3px solid var(--rule); margin: 1rem 0; padding: .1rem 1rem; color: var(--muted); }

/* The book's title page */
.book > .titlepage, .article > .titlepage, .set > .titlepage {
  border-bottom: 1px solid var(--rule);
  padding: 1.5rem 0 1.25rem;
}
.book > .titlepage h1.title, .article > .titlepage h2.title, .set > .titlepage h1.title {
  font-size: 2.5rem; margin: .5rem 0 .25rem;
}
.book > .titlepage h2.subtitle { font-size: 1.25rem; margin: 0 0 1rem; }
.titlepage .author, .titlepage .authorgroup, .titlepage .editor, .titlepage .othercredit { margin: .25rem 0; }
.titlepage h3.author, .titlepage h3.editor, .titlepage h3.corpauthor {
  font-size: 1rem; font-weight: 500; margin: 0;
}
.titlepage .copyright, .titlepage .pubdate, .titlepage .releaseinfo, .titlepage .legalnotice {
  color: var(--muted); font-size: .9rem; margin: .25rem 0;
}
.abstract { margin-top: 1.25rem; }
.abstract > .title { display: none; }
.abstract p { font-size: 1.05rem; }

/* Tables of contents */
div.toc, div.list-of-tables, div.list-of-figures, div.list-of-examples, div.list-of-equations {
  background: var(--head-bg);
  border: 1px solid var(--rule);
  border-radius: 10px;
  padding: .9rem 1.25rem;
  margin: 1.5rem 0;
}
div.toc > p:first-child, div.list-of-tables > p:first-child, div.list-of-figures > p:first-child,
div.list-of-examples > p:first-child, div.list-of-equations > p:first-child {
  margin: 0 0 .4rem;
  font-size: .8rem;
  letter-spacing: .06em;
  text-transform: uppercase;
  color: var(--muted);
}
div.toc dl, div.list-of-tables dl, div.list-of-figures dl, div.list-of-examples dl, div.list-of-equations dl { margin: 0; }
div.toc dt, div.list-of-tables dt, div.list-of-figures dt, div.list-of-examples dt, div.list-of-equations dt { margin: .2rem 0; }
div.toc dd { margin: 0; margin-inline-start: 1.4rem; }
div.toc > dl.toc > dt > span > a { font-weight: 600; }
div.toc dd dt > span > a { font-weight: 400; }

/* Lists */
ul, ol { padding-inline-start: 1.6rem; margin: 0 0 1rem; }
li { margin: .2rem 0; }
li > p { margin: 0 0 .4rem; }
.variablelist dl { margin: 0 0 1rem; }
.variablelist dt { font-weight: 600; margin-top: .75rem; }
.variablelist dd { margin: .2rem 0 0; margin-inline-start: 1.5rem; }
.variablelist dd > p { margin-bottom: .4rem; }

/* Code */
code, tt, kbd, .literal, .filename, .option, .varname, .function, .parameter,
.classname, .envar, .constant, .code, .sgmltag, .systemitem, .uri, .userinput, .replaceable, .command {
  font-family: var(--mono);
  font-size: .9em;
}
code, tt, kbd { background: var(--code-inline); border-radius: 4px; padding: .1em .3em; }
.command strong, .command b { font-weight: 600; }
.replaceable, .replaceable code { font-style: italic; }
pre, .programlisting, .screen, .synopsis, .literallayout.monospaced {
  font-family: var(--mono);
  font-size: .88rem;
  line-height: 1.5;
  background: var(--code-bg);
  border: 1px solid var(--rule);
  border-radius: 8px;
  padding: .8rem 1rem;
  margin: 0 0 1.1rem;
  overflow-x: auto;
  tab-size: 4;
  white-space: pre;
  overflow-wrap: normal;
}
pre code, pre tt, pre kbd { background: none; padding: 0; font-size: 1em; }
.screen .prompt { color: var(--muted); user-select: none; }
.screen .userinput, .screen .userinput code { font-weight: 600; }
.cmdsynopsis, .funcsynopsis {
  font-family: var(--mono);
  font-size: .88rem;
  background: var(--code-bg);
  border: 1px solid var(--rule);
  border-radius: 8px;
  padding: .6rem 1rem;
  margin: 0 0 1.1rem;
  overflow-x: auto;
}
.cmdsynopsis p, .funcsynopsis p { margin: 0; }
.cmdsynopsis code, .funcsynopsis code { background: none; padding: 0; font-size: 1em; }
.cmdsynopsis .command { font-weight: 600; }

/* Tables */
.table, .informaltable { margin: 1.25rem 0; }
/* A table scrolls in its own box rather than widen the page. The box of a
   table with a tabstyle is named after it ("x", "x-contents"), and an
   informal one is the table's only parent. */
.table-contents, .informaltable, div[class$="-contents"], div:has(> table:only-child) { overflow-x: auto; }
table { border-collapse: collapse; border-spacing: 0; font-size: .95rem; }
.table-contents table, .informaltable table { min-width: 60%; }
table { border: 0; }
th, td { text-align: start; vertical-align: top; padding: .45rem .8rem; border: 0; border-bottom: 1px solid var(--rule); }
/* A table framed in the source keeps its grid, drawn as lightly as the rules. */
table[border="1"] { border: 1px solid var(--rule); }
table[border="1"] th, table[border="1"] td { border: 1px solid var(--rule); }
th { background: var(--head-bg); font-weight: 600; border-bottom: 2px solid var(--rule); }
td > p:last-child, th > p:last-child { margin-bottom: 0; }
.table > .title, .example > .title, .figure > .title, .equation > .title, .procedure > .title {
  font-size: .9rem; color: var(--muted); margin: 0 0 .4rem;
}
.table > .title b, .example > .title b, .figure > .title b, .procedure > .title b { font-weight: 600; }
.figure, .example, .informalexample, .mediaobject { margin: 1.25rem 0; }
img { max-width: 100%; height: auto; }
/* The table the stock stylesheets put around an image with a given size
   keeps that width where there is room, and shrinks with the image where
   there is not. */
.mediaobject table, .inlinemediaobject table { max-width: 100%; }
.mediaobject tr, .inlinemediaobject tr { height: auto; }
/* Tables that only lay out a list or answers, not data: their cells break
   a long word or address rather than widen the page. */
.qandaset td, table.simplelist td, .calloutlist td, table.blockquote td, .revhistory td { overflow-wrap: anywhere; }
/* A grammar reads like code: it scrolls, as listings do. The stock table
   around it has no box of its own, so it becomes one. */
table.productionset { display: block; overflow-x: auto; }
table.productionset table.productionset { display: table; }
br.table-break, br.example-break, br.figure-break, br.equation-break { display: none; }

/* Admonitions */
.note, .tip, .important, .warning, .caution {
  --c: var(--note); --c-bg: var(--note-bg);
  border-inline-start: 4px solid var(--c);
  background: var(--c-bg);
  border-radius: 8px;
  border-start-start-radius: 0;
  border-end-start-radius: 0;
  padding: .7rem 1.1rem;
  margin: 1.25rem 0;
}
.tip { --c: var(--tip); --c-bg: var(--tip-bg); }
.important { --c: var(--important); --c-bg: var(--important-bg); }
.warning { --c: var(--warning); --c-bg: var(--warning-bg); }
.caution { --c: var(--caution); --c-bg: var(--caution-bg); }
.note > h3.title, .tip > h3.title, .important > h3.title, .warning > h3.title, .caution > h3.title {
  color: var(--c);
  font-size: .8rem;
  letter-spacing: .06em;
  text-transform: uppercase;
  margin: 0 0 .3rem;
}
.note > :last-child, .tip > :last-child, .important > :last-child,
.warning > :last-child, .caution > :last-child { margin-bottom: 0; }
.sidebar { border: 1px solid var(--rule); border-radius: 8px; padding: .7rem 1.1rem; margin: 1.25rem 0; }

/* Questions and answers */
.qandaset table { width: 100%; border: 0; }
.qandaset td { border: 0; padding: .2rem .5rem; }
.qandaset tr.question td { padding-top: 1.1rem; font-weight: 600; }
.qandaset tr.question td > p:last-child, .qandaset tr.answer td > p:last-child { margin-bottom: 0; }
.qandaset tr.answer td { border-bottom: 1px solid var(--rule); padding-bottom: 1rem; }
.qandaset tr td:first-child { color: var(--muted); white-space: nowrap; }

/* The index */
div.index > div.index { columns: 2 17rem; column-gap: 2.5rem; }
div.indexdiv { break-inside: avoid; }
div.indexdiv h3 {
  font-size: 1rem;
  color: var(--accent);
  border-bottom: 1px solid var(--rule);
  padding-bottom: .2rem;
  margin: 1.25rem 0 .4rem;
}
div.indexdiv dl { margin: 0; }
div.indexdiv dt { margin: .15rem 0; }
div.indexdiv dd { margin: 0; margin-inline-start: 1.25rem; }

/* Footnotes */
.footnote { font-size: .9rem; }
.footnotes { margin-top: 2.5rem; border-top: 1px solid var(--rule); padding-top: .5rem; color: var(--muted); }
.footnotes > br, .footnotes > hr { display: none; }
sup a, .footnote sup a { text-decoration: none; }

/* Navigation */
.navheader {
  display: flex;
  flex-wrap: wrap;
  align-items: center;
  justify-content: space-between;
  gap: .5rem 1rem;
  padding: .9rem 0 .8rem;
  border-bottom: 1px solid var(--rule);
  font-size: .9rem;
}
.navheader .crumbs { color: var(--muted); min-width: 0; }
.navheader .crumbs a { color: var(--muted); }
.navheader .crumbs .home { font-weight: 600; color: var(--fg); }
.navheader .sep { color: var(--muted); }
.navheader .steps { display: flex; gap: .4rem; margin-inline-start: auto; }
.navheader .steps a {
  border: 1px solid var(--rule);
  border-radius: 6px;
  padding: .2rem .65rem;
  white-space: nowrap;
}
.navheader .steps a:hover { background: var(--accent-soft); text-decoration: none; }
.navfooter {
  display: grid;
  grid-template-columns: minmax(0, 1fr) minmax(0, 1fr);
  gap: .75rem 1rem;
  margin-top: 3rem;
  padding-top: 1.25rem;
  border-top: 1px solid var(--rule);
}
.navfooter .card {
  display: block;
  border: 1px solid var(--rule);
  border-radius: 10px;
  padding: .65rem 1rem;
}
.navfooter .card:hover { background: var(--accent-soft); border-color: var(--accent); text-decoration: none; }
.navfooter .card.prev { grid-column: 1; }
.navfooter .card.next { grid-column: 2; text-align: end; }
.navfooter .dir {
  display: block;
  font-size: .75rem;
  letter-spacing: .06em;
  text-transform: uppercase;
  color: var(--muted);
}
/* The arrows point the way the text runs. */
.navheader .steps .prev::before, .navfooter .card.prev .dir::before { content: "\2039\00a0"; }
.navheader .steps .next::after, .navfooter .card.next .dir::after { content: "\00a0\203A"; }
[dir="rtl"] .navheader .steps .prev::before, [dir="rtl"] .navfooter .card.prev .dir::before { content: "\203A\00a0"; }
[dir="rtl"] .navheader .steps .next::after, [dir="rtl"] .navfooter .card.next .dir::after { content: "\00a0\2039"; }
.navfooter .navtitle { display: block; font-weight: 600; overflow-wrap: anywhere; }
.navfooter .navmid { grid-column: 1 / -1; text-align: center; font-size: .85rem; }
.navfooter .navmid a + a { margin-inline-start: 1.25rem; }

/* Narrow screens */
@media (max-width: 40rem) {
  body { padding: 0 1rem 2rem; font-size: 1rem; }
  h1.title { font-size: 1.6rem; }
  h2.title { font-size: 1.35rem; }
  h3.title { font-size: 1.15rem; }
  .book > .titlepage h1.title, .article > .titlepage h2.title, .set > .titlepage h1.title { font-size: 1.9rem; }
  .navfooter { grid-template-columns: minmax(0, 1fr); }
  .navfooter .card.prev, .navfooter .card.next { grid-column: 1; }
  pre, .programlisting, .screen, .synopsis { font-size: .8rem; padding: .7rem .8rem; }
  div.toc dd { margin-inline-start: 1rem; }
  .variablelist dd { margin-inline-start: 1rem; }
}

@media print {
  .navheader, .navfooter { display: none; }
  body { max-width: none; font-size: 11pt; }
  a { color: inherit; }
  pre { white-space: pre-wrap; }
}
</xsl:text>
    <xsl:if test="$tamsel.search != 0">
      <xsl:call-template name="tamsel.search.css"/>
    </xsl:if>
    <xsl:if test="$tamsel.pane != 0">
      <xsl:call-template name="tamsel.pane.css"/>
    </xsl:if>
  </xsl:template>

</xsl:stylesheet>
