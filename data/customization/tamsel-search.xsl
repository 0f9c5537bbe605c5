<?xml version="1.0" encoding="utf-8"?>
<!--
  The search of the chunked pages: a box at the top of every page, the
  script behind it and the index it reads, both written once at the root of
  the output as chunks of their own, beside index.html.

  The stylesheet writes the index chunk with a placeholder only: vornish5
  fills it from the pages of the result before anything is written (a
  tokenizer in XSLT would cost the run more than the rendering of the pages
  does), so the files, -o, -\-stdout and -\-cache all carry the same index.
  With tamsel.search set to 0 nothing of it is written, and the pages are
  those of a render without search, byte for byte.

  Included by tamsel-look.xsl; the chunks are written from tamsel-chunk.xsl.
-->
<xsl:stylesheet xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                version="1.0">

  <!-- The script as the resource tree keeps it: tamsel-search.js inside an
       XML wrapper made at build time. -->
  <xsl:variable name="tamsel.search.script" select="document('tamsel-search-script.xml')/script"/>

  <!-- In the head of every page: the script runs once the page is read,
       from the root of the output however deep the page lies. -->
  <xsl:template name="tamsel.search.head">
    <xsl:param name="node" select="."/>
    <xsl:if test="$tamsel.search != 0">
      <xsl:variable name="root">
        <xsl:call-template name="tamsel.root.prefix">
          <xsl:with-param name="node" select="$node"/>
        </xsl:call-template>
      </xsl:variable>
      <script src="{$root}tamsel-search.js" defer="defer"></script>
    </xsl:if>
  </xsl:template>

  <!-- The box, hidden until the script shows it: without JavaScript the
       page is as it would be without search. -->
  <xsl:template name="tamsel.search.box">
    <xsl:if test="$tamsel.search != 0">
      <div class="tamsel-search" id="tamsel-search" role="search" hidden="hidden">
        <input type="search" id="tamsel-search-input" placeholder="Search" aria-label="Search"
               autocomplete="off" spellcheck="false" aria-controls="tamsel-search-results"/>
        <div class="tamsel-search-results" id="tamsel-search-results" aria-live="polite" hidden="hidden"></div>
      </div>
    </xsl:if>
  </xsl:template>

  <!-- The script and the index placeholder, as chunks of the root page's
       directory. dir is that directory as the chunk names spell it. -->
  <xsl:template name="tamsel.search.chunks">
    <xsl:param name="dir" select="''"/>
    <xsl:if test="$tamsel.search != 0">
      <FILENAME filename="{$dir}tamsel-search.js">
        <xsl:value-of select="$tamsel.search.script" disable-output-escaping="yes"/>
      </FILENAME>
      <FILENAME filename="{$dir}tamsel-search-index.js">
        <xsl:text disable-output-escaping="yes">/*tamsel-search-index*/</xsl:text>
      </FILENAME>
    </xsl:if>
  </xsl:template>

  <!-- Its part of the style sheet, after the rest (see tamsel-look.xsl):
       ASCII only, no "<" and no "&". -->
  <xsl:template name="tamsel.search.css">
    <xsl:text>
/* Search: the box in the bar above the page, its results below it */
.tamsel-search[hidden], .tamsel-search-results[hidden] { display: none; }
.tamsel-search { position: relative; flex: 1 1 16rem; min-width: 0; }
.tamsel-search input {
  box-sizing: border-box;
  width: 100%;
  font: inherit;
  color: var(--fg);
  background: var(--bg);
  border: 1px solid var(--rule);
  border-radius: 6px;
  padding: .25rem .6rem;
}
.tamsel-search input:focus { outline: 2px solid var(--accent); outline-offset: -1px; }
.tamsel-search-results {
  position: absolute;
  z-index: 10;
  left: 0;
  right: 0;
  top: calc(100% + .3rem);
  box-sizing: border-box;
  max-height: 70vh;
  overflow-y: auto;
  background: var(--bg);
  border: 1px solid var(--rule);
  border-radius: 8px;
  box-shadow: 0 6px 24px rgba(0, 0, 0, .18);
  padding: .4rem;
}
.tamsel-search-results ol { list-style: none; margin: 0; padding: 0; }
.tamsel-search-results li { margin: 0; }
.tamsel-search-results a {
  display: block;
  padding: .45rem .6rem;
  border-radius: 6px;
  color: var(--fg);
  text-decoration: none;
  overflow-wrap: anywhere;
}
.tamsel-search-results a:hover, .tamsel-search-results a.tamsel-search-selected { background: var(--accent-soft); }
.tamsel-search-title { display: block; font-weight: 600; color: var(--accent); }
.tamsel-search-page { display: block; font-size: .8rem; color: var(--muted); }
.tamsel-search-snippet { display: block; font-size: .85rem; color: var(--muted); margin-top: .15rem; }
.tamsel-search-title mark { background: none; color: inherit; text-decoration: underline; }
.tamsel-search-snippet mark { background: var(--accent-soft); color: var(--fg); font-weight: 600; padding: 0 .1em; border-radius: 2px; }
.tamsel-search-count { margin: .2rem .6rem .4rem; font-size: .8rem; color: var(--muted); }
@media (max-width: 40rem) {
  .tamsel-search { flex-basis: 100%; }
}
@media print {
  .tamsel-search { display: none; }
}
</xsl:text>
  </xsl:template>

</xsl:stylesheet>
