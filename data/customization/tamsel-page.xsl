<?xml version="1.0" encoding="utf-8"?>
<!--
  Quarnel's one-page stylesheet.

  It renders a whole DocBook document as a single HTML page with the DocBook
  XSL HTML stylesheet, in the look of the chunked pages: the style sheet is
  written into the page, so the page needs nothing beside it but the images
  the document names. The table of contents, cross references, footnotes,
  the index and the glossary link to anchors inside the page.

  It writes no chunk markers, so vornish5 writes the result whole: to
  index.html, to the file named with -o, or to standard output. It is
  chosen by its name in the resource tree, customization/tamsel-page.xsl,
  given to vornish5's stylesheet option.
-->
<xsl:stylesheet xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                version="1.0">

  <xsl:import href="http://docbook.sourceforge.net/release/xsl/current/html/docbook.xsl"/>
  <xsl:include href="tamsel-look.xsl"/>
  <!-- The document readied as for the chunked pages: the generated ids
       depend on the document alone, and a DocBook 5 document is rendered
       from its namespace-free copy without a note on every run. -->
  <xsl:include href="tamsel-document.xsl"/>
  <!-- Sections with an empty title, as in the chunked pages. -->
  <xsl:include href="tamsel-untitled.xsl"/>
  <!-- A big book costs in proportion to its size, as in chunks: numbers,
       labels, footnotes and the index are looked up, and long tables made
       row by row, instead of walking the document for each. -->
  <xsl:include href="tamsel-lookups.xsl"/>
  <xsl:include href="tamsel-tables.xsl"/>

  <!-- A browser reads the page as it stands: no indentation, which would
       add blanks inside inline markup and preformatted text. -->
  <xsl:output method="html" encoding="UTF-8" indent="no"/>
  <!-- One page is searched with the browser's own search: no box. -->
  <xsl:param name="tamsel.search" select="0"/>
  <!-- Nor a contents pane: the page holds its table of contents. -->
  <xsl:param name="tamsel.pane" select="0"/>

  <!-- Tables of contents and numbering, as in the chunked pages. -->
  <xsl:param name="toc.section.depth" select="2"/>
  <xsl:param name="generate.section.toc.level" select="0"/>
  <xsl:param name="section.autolabel" select="1"/>
  <xsl:param name="section.label.includes.component.label" select="1"/>

  <!-- Language from the document's own lang attribute, English when it
       has none. -->
  <xsl:param name="l10n.gentext.default.language" select="'en'"/>
  <xsl:param name="l10n.lang.value.rfc.compliant" select="1"/>

  <!-- The page stands on its own: no stylesheet, image or script from
       elsewhere. -->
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

  <!-- Standards mode in every browser. Written before the html element,
       where the stock stylesheet leaves room for what precedes it. -->
  <xsl:template name="user.preroot">
    <xsl:text disable-output-escaping="yes">&lt;!DOCTYPE html&gt;&#10;</xsl:text>
  </xsl:template>

  <!-- The content-type element in exactly the form vornish5 rewrites to
       name the reader's encoding, as on every chunked page. -->
  <xsl:template name="system.head.content">
    <xsl:param name="node" select="."/>
    <meta http-equiv="Content-Type" content="text/html; charset=utf-8"/>
    <meta name="viewport" content="width=device-width, initial-scale=1"/>
    <!-- Before head.content, so that a stylesheet named with the
         html.stylesheet parameter still overrides the product's look. -->
    <xsl:call-template name="tamsel.style"/>
  </xsl:template>

  <xsl:template name="root.attributes">
    <xsl:call-template name="language.attribute"/>
  </xsl:template>

</xsl:stylesheet>
