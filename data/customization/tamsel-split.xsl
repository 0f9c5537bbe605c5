<?xml version="1.0" encoding="utf-8"?>
<!--
  Marks where the top-level chunks of a book are made, so that vornish5
  can have several processes make them.

  A top-level chunk is rendered by an element that stands right below the
  document's containers (set, book, part, an article at the root). When the
  program offers the function qe:chunk-slot, it tells at each such element
  whether this process renders it ("make") or leaves it to another one
  ("skip"), and the element's place is marked with a processing instruction
  that the program removes when it puts the result together again. With
  another processor, or with one process, the function is not there and
  every element is rendered as the stock templates render it.

  Included by tamsel-linear.xsl, above the stock chunker, whose templates
  for these elements xsl:apply-imports reaches.
-->
<xsl:stylesheet xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:qe="urn:x-orbel:quarnel:engine"
                exclude-result-prefixes="qe"
                version="1.0">

<xsl:variable name="ql.split.offered" select="function-available('qe:chunk-slot')"/>
<!-- "late follows" where the run meets a costly slot after the book's
     components (the contents pane of tamsel-chunk.xsl, which says so): the
     split then gives it a worker of its own from the start. -->
<xsl:variable name="ql.split.late" select="''"/>

<xsl:template match="preface|chapter|appendix|article|topic|reference|refentry
                     |glossary|bibliography|colophon|index|setindex
                     |sect1|sect2|sect3|sect4|sect5|section">
  <xsl:choose>
    <xsl:when test="$ql.split.offered and parent::*
                    and not(ancestor::*[not(self::set or self::book or self::part
                                            or self::article[not(parent::*)])])
                    and not(self::article[not(parent::*)])">
      <!-- The first key() call gives the elements their generated ids: that,
           and the key of ids, is made before the workers start, once for all. -->
      <xsl:variable name="slot" select="qe:chunk-slot(key('id', ''), $ql.split.late)"/>
      <xsl:choose>
        <xsl:when test="$slot = 'skip'">
          <xsl:call-template name="ql.split.mark"/>
        </xsl:when>
        <xsl:when test="$slot = 'make'">
          <xsl:call-template name="ql.split.mark"/>
          <xsl:apply-imports/>
          <xsl:call-template name="ql.split.mark"/>
        </xsl:when>
        <xsl:otherwise>
          <xsl:apply-imports/>
        </xsl:otherwise>
      </xsl:choose>
    </xsl:when>
    <xsl:otherwise>
      <xsl:apply-imports/>
    </xsl:otherwise>
  </xsl:choose>
</xsl:template>

<!-- The mark of the current slot. A slot left to another process still
     has a string value, as the text made for it has: the stock templates
     keep some fragments only when they have one (the book's table of
     contents among its lists), and the mark must stay with them. vornish5
     removes that text with the mark. -->
<xsl:template name="ql.split.mark">
  <xsl:variable name="mark" select="qe:chunk-slot-mark()"/>
  <xsl:processing-instruction name="quarnel-slot">
    <xsl:value-of select="$mark"/>
  </xsl:processing-instruction>
  <xsl:if test="contains($mark, ' s ')">
    <xsl:value-of select="concat('quarnel-slot ', $mark)"/>
  </xsl:if>
</xsl:template>

<!-- The table of contents of a book's root page lists every chapter and
     section: one slot of its own, the first, so that the workers start
     before it is made. The stock template's body, marked. -->
<xsl:template name="division.toc">
  <xsl:param name="toc-context" select="."/>
  <xsl:param name="toc.title.p" select="true()"/>

  <xsl:variable name="slot">
    <xsl:if test="$ql.split.offered and self::book and not(parent::*) and count($toc-context | .) = 1">
      <xsl:value-of select="qe:chunk-slot(key('id', ''), $ql.split.late)"/>
    </xsl:if>
  </xsl:variable>
  <xsl:if test="$slot != ''">
    <xsl:call-template name="ql.split.mark"/>
  </xsl:if>
  <xsl:if test="$slot != 'skip'">
    <xsl:call-template name="make.toc">
      <xsl:with-param name="toc-context" select="$toc-context"/>
      <xsl:with-param name="toc.title.p" select="$toc.title.p"/>
      <xsl:with-param name="nodes" select="part|reference
                                           |preface|chapter|appendix
                                           |article
                                           |topic
                                           |bibliography|glossary|index
                                           |refentry
                                           |bridgehead[$bridgehead.in.toc != 0]"/>
    </xsl:call-template>
  </xsl:if>
  <xsl:if test="$slot = 'make'">
    <xsl:call-template name="ql.split.mark"/>
  </xsl:if>
</xsl:template>

<!-- The root book's lists of figures, tables, examples, equations and
     procedures walk the whole book: a slot each, or every process would
     make them all before its first chapter. A list with no entries makes
     nothing and is no slot. The stock template's body, marked. -->
<xsl:template name="list.of.titles">
  <xsl:param name="toc-context" select="."/>
  <xsl:param name="titles" select="'table'"/>
  <xsl:param name="nodes" select=".//table"/>

  <xsl:variable name="slot">
    <xsl:if test="$ql.split.offered and $nodes and self::book and not(parent::*) and count($toc-context | .) = 1">
      <xsl:value-of select="qe:chunk-slot(key('id', ''), $ql.split.late)"/>
    </xsl:if>
  </xsl:variable>
  <xsl:if test="$slot != ''">
    <xsl:call-template name="ql.split.mark"/>
  </xsl:if>
  <xsl:if test="$slot != 'skip'">
    <xsl:if test="$nodes">
      <div class="list-of-{$titles}s">
        <xsl:choose>
          <xsl:when test="$make.clean.html != 0">
            <div class="toc-title">
              <xsl:call-template name="gentext">
                <xsl:with-param name="key">
                  <xsl:choose>
                    <xsl:when test="$titles='table'">ListofTables</xsl:when>
                    <xsl:when test="$titles='figure'">ListofFigures</xsl:when>
                    <xsl:when test="$titles='equation'">ListofEquations</xsl:when>
                    <xsl:when test="$titles='example'">ListofExamples</xsl:when>
                    <xsl:when test="$titles='procedure'">ListofProcedures</xsl:when>
                    <xsl:otherwise>ListofUnknown</xsl:otherwise>
                  </xsl:choose>
                </xsl:with-param>
              </xsl:call-template>
            </div>
          </xsl:when>
          <xsl:otherwise>
            <p>
              <b>
                <xsl:call-template name="gentext">
                  <xsl:with-param name="key">
                    <xsl:choose>
                      <xsl:when test="$titles='table'">ListofTables</xsl:when>
                      <xsl:when test="$titles='figure'">ListofFigures</xsl:when>
                      <xsl:when test="$titles='equation'">ListofEquations</xsl:when>
                      <xsl:when test="$titles='example'">ListofExamples</xsl:when>
                      <xsl:when test="$titles='procedure'">ListofProcedures</xsl:when>
                      <xsl:otherwise>ListofUnknown</xsl:otherwise>
                    </xsl:choose>
                  </xsl:with-param>
                </xsl:call-template>
              </b>
            </p>
          </xsl:otherwise>
        </xsl:choose>

        <xsl:element name="{$toc.list.type}">
          <xsl:apply-templates select="$nodes" mode="toc">
            <xsl:with-param name="toc-context" select="$toc-context"/>
          </xsl:apply-templates>
        </xsl:element>
      </div>
    </xsl:if>
  </xsl:if>
  <xsl:if test="$slot = 'make'">
    <xsl:call-template name="ql.split.mark"/>
  </xsl:if>
</xsl:template>

</xsl:stylesheet>
