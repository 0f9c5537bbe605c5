<?xml version="1.0" encoding="utf-8"?>
<!--
  The contents pane of the chunked pages: the whole table of contents on
  the left of a wide screen, behind a button on a phone, with the page
  shown marked and its branch open; and the keys that turn the pages.

  One file, tamsel-pane.js, written once at the root of the output as a
  chunk of its own: the table, assigned to tamselContents, then the script
  that builds the pane from it in each page (tamsel-pane.js of the
  resource tree). Pages load it with a deferred script element, since
  browsers refuse to fetch files on file://. Without JavaScript a page
  reads as before, without the pane. With tamsel.pane set to 0 nothing of
  it is written.

  Included by tamsel-look.xsl; the chunk is written from tamsel-chunk.xsl.
-->
<xsl:stylesheet xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:exsl="http://exslt.org/common"
                exclude-result-prefixes="exsl"
                version="1.0">

  <!-- The script as the resource tree keeps it: tamsel-pane.js inside an
       XML wrapper made at build time. -->
  <xsl:variable name="tamsel.pane.script" select="document('tamsel-pane-script.xml')/script"/>

  <!-- In the head of every page, from the root of the output however deep
       the page lies. -->
  <xsl:template name="tamsel.pane.head">
    <xsl:param name="node" select="."/>
    <xsl:if test="$tamsel.pane != 0">
      <xsl:variable name="root">
        <xsl:call-template name="tamsel.root.prefix">
          <xsl:with-param name="node" select="$node"/>
        </xsl:call-template>
      </xsl:variable>
      <script src="{$root}tamsel-pane.js" defer="defer"></script>
    </xsl:if>
  </xsl:template>

  <!-- The file, as a chunk of the root page's directory, dir as the chunk
       names spell it; called in the context of the root page's element.
       The table is text as in any page (the HTML output method writes
       "&", "<" and ">" as references, which the script reads back), the
       script is written as it stands. -->
  <xsl:template name="tamsel.pane.chunk">
    <xsl:param name="dir" select="''"/>
    <xsl:if test="$tamsel.pane != 0">
      <FILENAME filename="{$dir}tamsel-pane.js">
        <xsl:call-template name="tamsel.contents.data"/>
        <xsl:value-of select="$tamsel.pane.script" disable-output-escaping="yes"/>
      </FILENAME>
    </xsl:if>
  </xsl:template>

  <!-- ==================================================================
       The table: the lines of the book's own table of contents, from the
       element the run renders down to the depth that table has, as

         var tamselContents = {"title": "...", "entries": [[href, text, [children]], ...]};

       The root's line is the first entry, holding all others. Hrefs are
       relative to the root of the output. -->

  <xsl:template name="tamsel.contents.data">
    <xsl:param name="node" select="."/>
    <xsl:variable name="lines">
      <xsl:apply-templates select="$node" mode="toc">
        <xsl:with-param name="toc-context" select="$node"/>
      </xsl:apply-templates>
    </xsl:variable>
    <!-- The lines' hrefs lead from the root's page; the root's page may
         lie in a directory of its own. -->
    <xsl:variable name="root.page">
      <xsl:apply-templates select="$node" mode="chunk-filename"/>
    </xsl:variable>
    <xsl:variable name="dir">
      <xsl:call-template name="tamsel.dir.of">
        <xsl:with-param name="path" select="$root.page"/>
      </xsl:call-template>
    </xsl:variable>
    <xsl:text>var tamselContents = {"title": </xsl:text>
    <xsl:call-template name="tamsel.js.string">
      <xsl:with-param name="text">
        <xsl:call-template name="gentext">
          <xsl:with-param name="key" select="'TableofContents'"/>
        </xsl:call-template>
      </xsl:with-param>
    </xsl:call-template>
    <xsl:text>, "entries": [</xsl:text>
    <xsl:apply-templates select="exsl:node-set($lines)/*[self::dt or self::li]" mode="tamsel.contents">
      <xsl:with-param name="dir" select="$dir"/>
    </xsl:apply-templates>
    <xsl:text>]};&#10;</xsl:text>
  </xsl:template>

  <!-- A line is a dt followed by a dd with the lines below it, or an li
       holding them, as toc.list.type chooses. -->
  <xsl:template match="*" mode="tamsel.contents">
    <xsl:param name="dir"/>
    <xsl:variable name="link" select="*[1]/descendant-or-self::a[@href][1]"/>
    <xsl:variable name="below"
                  select="following-sibling::*[1][self::dd][current()/self::dt]/*/*[self::dt or self::li]
                          | *[self::dl or self::ul or self::ol]/*[self::dt or self::li]"/>
    <xsl:text>[</xsl:text>
    <xsl:call-template name="tamsel.js.string">
      <xsl:with-param name="text">
        <xsl:if test="not(starts-with($link/@href, '#'))">
          <xsl:value-of select="$dir"/>
        </xsl:if>
        <xsl:value-of select="$link/@href"/>
      </xsl:with-param>
    </xsl:call-template>
    <xsl:text>,</xsl:text>
    <xsl:call-template name="tamsel.js.string">
      <xsl:with-param name="text" select="normalize-space($link)"/>
    </xsl:call-template>
    <xsl:if test="$below">
      <xsl:text>,[</xsl:text>
      <xsl:apply-templates select="$below" mode="tamsel.contents">
        <xsl:with-param name="dir" select="$dir"/>
      </xsl:apply-templates>
      <xsl:text>]</xsl:text>
    </xsl:if>
    <xsl:text>]</xsl:text>
    <xsl:if test="position() != last()">,&#10;</xsl:if>
  </xsl:template>

  <!-- "a/b/" for "a/b/page.html", "" for "page.html". -->
  <xsl:template name="tamsel.dir.of">
    <xsl:param name="path"/>
    <xsl:if test="contains($path, '/')">
      <xsl:value-of select="concat(substring-before($path, '/'), '/')"/>
      <xsl:call-template name="tamsel.dir.of">
        <xsl:with-param name="path" select="substring-after($path, '/')"/>
      </xsl:call-template>
    </xsl:if>
  </xsl:template>

  <!-- A JavaScript string literal: only a backslash and a double quote
       need a backslash, and most texts hold neither. -->
  <xsl:template name="tamsel.js.string">
    <xsl:param name="text"/>
    <xsl:text>"</xsl:text>
    <xsl:choose>
      <xsl:when test="contains($text, '\') or contains($text, '&quot;')">
        <xsl:call-template name="tamsel.js.escape">
          <xsl:with-param name="text" select="$text"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise>
        <xsl:value-of select="$text"/>
      </xsl:otherwise>
    </xsl:choose>
    <xsl:text>"</xsl:text>
  </xsl:template>

  <xsl:template name="tamsel.js.escape">
    <xsl:param name="text"/>
    <xsl:if test="$text != ''">
      <xsl:variable name="first" select="substring($text, 1, 1)"/>
      <xsl:if test="$first = '\' or $first = '&quot;'">\</xsl:if>
      <xsl:value-of select="$first"/>
      <xsl:call-template name="tamsel.js.escape">
        <xsl:with-param name="text" select="substring($text, 2)"/>
      </xsl:call-template>
    </xsl:if>
  </xsl:template>

  <!-- ==================================================================
       The pane's part of the style sheet, after the rest (see
       tamsel-look.xsl): ASCII only, no "<" and no "&". The pane and its
       button exist only once the script has built them, so without
       JavaScript none of this applies. -->

  <xsl:template name="tamsel.pane.css">
    <xsl:text>
/* The contents pane */
.tamsel-pane {
  display: none;
  position: fixed;
  top: 0;
  bottom: 0;
  inset-inline-start: 0;
  z-index: 20;
  box-sizing: border-box;
  width: 17rem;
  overflow-y: auto;
  overscroll-behavior: contain;
  padding: 1rem .75rem 2rem;
  background: var(--head-bg);
  border-inline-end: 1px solid var(--rule);
  font-size: .875rem;
  line-height: 1.45;
}
.tamsel-pane ul { list-style: none; margin: 0; padding: 0; }
.tamsel-pane ul ul { padding-inline-start: .9rem; }
.tamsel-pane li { margin: 0; }
.tamsel-pane-entry { display: flex; align-items: flex-start; }
.tamsel-pane a {
  flex: 1;
  min-width: 0;
  display: block;
  overflow-wrap: anywhere;
  padding: .2rem .5rem;
  border-radius: 5px;
  color: var(--fg);
}
.tamsel-pane a:hover { background: var(--accent-soft); text-decoration: none; }
.tamsel-pane a[aria-current="page"] {
  background: var(--accent-soft);
  color: var(--accent);
  font-weight: 600;
}
.tamsel-pane-home { font-weight: 650; font-size: 1rem; margin-bottom: .4rem; }
.tamsel-pane-twist, .tamsel-pane-leaf {
  flex: none;
  width: 1.3rem;
  height: 1.6rem;
  margin: 0;
  padding: 0;
  border: 0;
  background: none;
  color: var(--muted);
}
.tamsel-pane-twist { cursor: pointer; }
.tamsel-pane-twist::before {
  content: "";
  display: inline-block;
  width: .35rem;
  height: .35rem;
  border: solid currentColor;
  border-width: 0 1.5px 1.5px 0;
  transform: rotate(-45deg);
  transition: transform .15s;
}
[dir="rtl"] .tamsel-pane-twist::before { transform: rotate(135deg); }
.tamsel-pane-twist[aria-expanded="true"]::before { transform: translateY(-.15rem) rotate(45deg); }
.tamsel-pane-button {
  display: none;
  align-items: center;
  justify-content: center;
  width: 2.1rem;
  height: 2rem;
  margin-inline-end: .6rem;
  vertical-align: middle;
  padding: 0;
  border: 1px solid var(--rule);
  border-radius: 6px;
  background: none;
  color: var(--fg);
  cursor: pointer;
}
.tamsel-pane-button::before {
  content: "";
  width: 1rem;
  height: 2px;
  background: currentColor;
  box-shadow: 0 -5px 0 currentColor, 0 5px 0 currentColor;
}
.tamsel-pane-button:hover { background: var(--accent-soft); }
@media (min-width: 64rem) {
  .tamsel-pane { display: block; }
  /* The page beside the pane, in the middle of the room it leaves. */
  html.tamsel-has-pane body { margin-inline-start: calc(17rem + max(0px, (100vw - 68rem) / 2)); }
}
@media (max-width: 63.99rem) {
  .tamsel-pane-button { display: inline-flex; }
  html.tamsel-pane-open .tamsel-pane {
    display: block;
    width: min(20rem, 86vw);
    box-shadow: 0 0 0 100vmax rgba(0, 0, 0, .35);
  }
}
@media print {
  .tamsel-pane, .tamsel-pane-button { display: none !important; }
  html.tamsel-has-pane body { margin: 0; }
}
</xsl:text>
  </xsl:template>

</xsl:stylesheet>
