<?xml version="1.0" encoding="utf-8"?>
<!--
  Quarnel's default chunking stylesheet.

  It renders a DocBook document with the DocBook XSL HTML chunker, but
  instead of writing the chunk files itself it wraps every chunk into the
  one result text as

      <FILENAME filename="NAME"> ...the file's content... </FILENAME>

  nested where the chunker nests its chunks. vornish5 cuts the result along
  these markers and writes each file in the reader's locale, rewriting the
  content-type meta element that every page carries in exactly the form
  written below.
-->
<xsl:stylesheet xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:exsl="http://exslt.org/common"
                xmlns:qe="urn:x-orbel:quarnel:engine"
                exclude-result-prefixes="exsl qe"
                version="1.0">

  <xsl:import href="tamsel-linear.xsl"/>
  <xsl:include href="tamsel-look.xsl"/>
  <!-- tamsel-linear.xsl includes it too; here it stays when another
       chunker is imported in that one's place, so that the generated ids
       are the same. -->
  <xsl:include href="tamsel-document.xsl"/>
  <xsl:include href="tamsel-root.xsl"/>
  <!-- Sections with an empty title get no heading and no contents line. -->
  <xsl:include href="tamsel-untitled.xsl"/>

  <!-- The markers are parsed by vornish5, not by a browser: no
       indentation, so no stray text appears between them. -->
  <xsl:output method="html" encoding="UTF-8" indent="no"/>

  <!-- Search: a box on every page and an index written beside them (see
       tamsel-search.xsl); 0 writes neither. -->
  <xsl:param name="tamsel.search" select="1"/>
  <!-- The contents pane beside every page, and the keys that turn the
       pages (see tamsel-pane.xsl); 0 writes neither. -->
  <xsl:param name="tamsel.pane" select="1"/>
  <!-- The pane is made after the book's components (tamsel.shared.files
       below); a run shared among processes is told so before it starts. -->
  <xsl:variable name="ql.split.late">
    <xsl:if test="$tamsel.pane != 0">late follows</xsl:if>
  </xsl:variable>

  <!-- Chunking -->
  <xsl:param name="use.id.as.filename" select="1"/>
  <xsl:param name="root.filename" select="'index'"/>
  <xsl:param name="html.ext" select="'.html'"/>
  <xsl:param name="chunk.section.depth" select="1"/>
  <xsl:param name="chunk.first.sections" select="1"/>
  <xsl:param name="chunk.tocs.and.lots" select="0"/>
  <!-- A build tool stays quiet on success: no "Writing ..." per chunk. -->
  <xsl:param name="chunk.quietly" select="1"/>

  <!-- Tables of contents and navigation -->
  <xsl:param name="toc.section.depth" select="2"/>
  <xsl:param name="generate.section.toc.level" select="0"/>
  <xsl:param name="suppress.navigation" select="0"/>
  <xsl:param name="navig.showtitles" select="1"/>
  <xsl:param name="header.rule" select="0"/>
  <xsl:param name="footer.rule" select="0"/>
  <xsl:param name="section.autolabel" select="1"/>
  <xsl:param name="section.label.includes.component.label" select="1"/>

  <!-- Language from the document's own lang attribute, English when it
       has none. -->
  <xsl:param name="l10n.gentext.default.language" select="'en'"/>
  <xsl:param name="l10n.lang.value.rfc.compliant" select="1"/>

  <!-- Every page must stand on its own in the output directory: no
       stylesheet, image or script from elsewhere. -->
  <xsl:param name="docbook.css.source" select="''"/>
  <xsl:param name="docbook.css.link" select="0"/>
  <xsl:param name="html.stylesheet" select="''"/>
  <xsl:param name="admon.graphics" select="0"/>
  <xsl:param name="navig.graphics" select="0"/>
  <xsl:param name="callout.graphics" select="0"/>
  <xsl:param name="callout.unicode" select="1"/>
  <xsl:param name="html.longdesc" select="0"/>
  <xsl:param name="generate.id.attributes" select="1"/>
  <xsl:param name="make.clean.html" select="0"/>
  <xsl:param name="css.decoration" select="0"/>
  <xsl:param name="table.borders.with.css" select="0"/>
  <xsl:param name="html.cellpadding" select="''"/>
  <xsl:param name="html.cellspacing" select="''"/>
  <xsl:param name="default.table.frame" select="'none'"/>
  <xsl:param name="default.table.rules" select="'none'"/>

  <!-- Chunk names are written into the markers as paths relative to the
       directory vornish5 writes into, never relative to the enclosing
       chunk as exsl:document would take them. -->
  <xsl:template name="make-relative-filename">
    <xsl:param name="base.dir" select="'./'"/>
    <xsl:param name="base.name" select="''"/>
    <xsl:value-of select="concat($base.dir, $base.name)"/>
  </xsl:template>

  <xsl:template name="write.chunk">
    <xsl:param name="filename" select="''"/>
    <xsl:param name="method" select="$chunker.output.method"/>
    <xsl:param name="content"/>

    <FILENAME filename="{$filename}">
      <xsl:if test="$method = 'html' and exsl:node-set($content)/html">
        <!-- Standards mode in every browser. -->
        <xsl:text disable-output-escaping="yes">&lt;!DOCTYPE html&gt;&#10;</xsl:text>
      </xsl:if>
      <xsl:copy-of select="$content"/>
    </FILENAME>
    <xsl:call-template name="tamsel.shared.files">
      <xsl:with-param name="filename" select="$filename"/>
    </xsl:call-template>
    <!-- For the progress that vornish5 shows on a terminal; adds nothing
         to the page. -->
    <xsl:if test="function-available('qe:page-made')">
      <xsl:value-of select="qe:page-made()"/>
    </xsl:if>
  </xsl:template>

  <!-- The files that every page shares, written after the first page's
       marker: outside every page, so that none is cut out of a page's
       content (that cuts from a page's first nested marker through its
       last). Called wherever a page's marker is written, in the context
       of the page's element. A run with rootid has no index.html: there
       they follow the page of the element it names. -->
  <xsl:template name="tamsel.shared.files">
    <xsl:param name="filename"/>
    <xsl:if test="$filename = concat($chunk.base.dir, $root.filename, $html.ext)
                  or ($rootid != '' and generate-id(.) = generate-id(key('id', $rootid)[1]))">
      <xsl:call-template name="tamsel.style.chunk">
        <xsl:with-param name="dir" select="$chunk.base.dir"/>
      </xsl:call-template>
      <!-- The pane lists the whole book, in every process of a run that
           vornish5 shares among several (tamsel-split.xsl): one of them
           makes it. -->
      <xsl:variable name="pane.slot">
        <xsl:if test="function-available('qe:chunk-slot')">
          <xsl:value-of select="qe:chunk-slot(key('id', ''), 'late')"/>
        </xsl:if>
      </xsl:variable>
      <xsl:if test="$pane.slot != ''">
        <xsl:processing-instruction name="quarnel-slot">
          <xsl:value-of select="qe:chunk-slot-mark()"/>
        </xsl:processing-instruction>
      </xsl:if>
      <xsl:if test="$pane.slot != 'skip'">
        <xsl:call-template name="tamsel.pane.chunk">
          <xsl:with-param name="dir" select="$chunk.base.dir"/>
        </xsl:call-template>
      </xsl:if>
      <xsl:if test="$pane.slot = 'make'">
        <xsl:processing-instruction name="quarnel-slot">
          <xsl:value-of select="qe:chunk-slot-mark()"/>
        </xsl:processing-instruction>
      </xsl:if>
      <xsl:call-template name="tamsel.search.chunks">
        <xsl:with-param name="dir" select="$chunk.base.dir"/>
      </xsl:call-template>
    </xsl:if>
  </xsl:template>

  <!-- write.chunk.with.doctype and write.text.chunk end up in write.chunk
       above; the doctype they pass is replaced by the HTML one. -->

  <xsl:template name="system.head.content">
    <xsl:param name="node" select="."/>
    <meta http-equiv="Content-Type" content="text/html; charset=utf-8"/>
    <meta name="viewport" content="width=device-width, initial-scale=1"/>
    <!-- Before head.content, so that a stylesheet named with the
         html.stylesheet parameter still overrides the product's look. -->
    <xsl:call-template name="tamsel.style.link">
      <xsl:with-param name="node" select="$node"/>
    </xsl:call-template>
    <xsl:call-template name="tamsel.pane.head">
      <xsl:with-param name="node" select="$node"/>
    </xsl:call-template>
    <xsl:call-template name="tamsel.search.head">
      <xsl:with-param name="node" select="$node"/>
    </xsl:call-template>
  </xsl:template>

  <xsl:template name="root.attributes">
    <xsl:call-template name="language.attribute"/>
  </xsl:template>

</xsl:stylesheet>
