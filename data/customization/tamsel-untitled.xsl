<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE xsl:stylesheet [
<!-- A section whose titles are all empty: no text, and no picture in place
     of text. A title that holds only empty markup counts as empty. -->
<!ENTITY untitled "not((title|info/title|sectioninfo/title|sect1info/title|sect2info/title
                        |sect3info/title|sect4info/title|sect5info/title|titleabbrev|info/titleabbrev)
                       [normalize-space(.) != '' or .//inlinemediaobject or .//inlinegraphic])">
<!-- The nearest enclosing element whose title is not empty. -->
<!ENTITY titled.ancestor "ancestor::*[(title|info/title|bookinfo/title|articleinfo/title|chapterinfo/title
                                        |appendixinfo/title|prefaceinfo/title|partinfo/title|sectioninfo/title
                                        |sect1info/title|sect2info/title|sect3info/title|sect4info/title)
                                       [normalize-space(.) != '']][1]">
]>
<!--
  Sections whose title is empty.

  Real books hold sections with an empty title, kept for their id or their
  content. The stock templates give each a heading and a line in the tables
  of contents that show nothing but its number. Here such a section keeps
  its element, its id and its content where they are, but gets no heading
  and no line of its own in a table of contents; the sections inside it are
  listed in its place. It keeps its place in the numbering, so that every
  other section has the number it has in any other rendering of the
  source.

  Where the section must be named (cross references, the title of its own
  page, the navigation to it, the index), it is named by the nearest
  element around it that has a title: a reader who follows the link lands
  in that one's text. An xreflabel or an endterm still wins.

  Included by tamsel-chunk.xsl and tamsel-page.xsl.
-->
<xsl:stylesheet xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                version="1.0">

  <!-- ==================================================================
       No heading. The title page templates wrap the heading in a div of
       its own; leaving the title out there leaves no empty element
       behind. Anchors inside the title still land. -->

  <xsl:template name="ql.untitled.heading">
    <xsl:apply-templates select=".//anchor"/>
  </xsl:template>

  <xsl:template match="section[&untitled;]/title|section[&untitled;]/info/title|sectioninfo[parent::section[&untitled;]]/title"
                mode="section.titlepage.recto.auto.mode">
    <xsl:call-template name="ql.untitled.heading"/>
  </xsl:template>
  <xsl:template match="sect1[&untitled;]/title|sect1[&untitled;]/info/title|sect1info[parent::sect1[&untitled;]]/title"
                mode="sect1.titlepage.recto.auto.mode">
    <xsl:call-template name="ql.untitled.heading"/>
  </xsl:template>
  <xsl:template match="sect2[&untitled;]/title|sect2[&untitled;]/info/title|sect2info[parent::sect2[&untitled;]]/title"
                mode="sect2.titlepage.recto.auto.mode">
    <xsl:call-template name="ql.untitled.heading"/>
  </xsl:template>
  <xsl:template match="sect3[&untitled;]/title|sect3[&untitled;]/info/title|sect3info[parent::sect3[&untitled;]]/title"
                mode="sect3.titlepage.recto.auto.mode">
    <xsl:call-template name="ql.untitled.heading"/>
  </xsl:template>
  <xsl:template match="sect4[&untitled;]/title|sect4[&untitled;]/info/title|sect4info[parent::sect4[&untitled;]]/title"
                mode="sect4.titlepage.recto.auto.mode">
    <xsl:call-template name="ql.untitled.heading"/>
  </xsl:template>
  <xsl:template match="sect5[&untitled;]/title|sect5[&untitled;]/info/title|sect5info[parent::sect5[&untitled;]]/title"
                mode="sect5.titlepage.recto.auto.mode">
    <xsl:call-template name="ql.untitled.heading"/>
  </xsl:template>
  <xsl:template match="simplesect[&untitled;]/title|simplesect[&untitled;]/info/title"
                mode="simplesect.titlepage.recto.auto.mode">
    <xsl:call-template name="ql.untitled.heading"/>
  </xsl:template>

  <!-- ==================================================================
       No line in a table of contents: the sections inside take its
       place, down to the depth the table would list them. -->

  <xsl:template match="section[&untitled;]|sect1[&untitled;]|sect2[&untitled;]|sect3[&untitled;]
                       |sect4[&untitled;]|sect5[&untitled;]|simplesect[&untitled;]"
                mode="toc">
    <xsl:param name="toc-context" select="."/>
    <xsl:variable name="depth">
      <xsl:choose>
        <xsl:when test="self::section"><xsl:value-of select="count(ancestor::section) + 1"/></xsl:when>
        <xsl:when test="self::simplesect">9</xsl:when>
        <xsl:otherwise><xsl:value-of select="substring-after(local-name(), 'sect')"/></xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:if test="$toc.section.depth &gt; $depth">
      <xsl:apply-templates mode="toc"
                           select="section|sect1|sect2|sect3|sect4|sect5|refentry
                                   |simplesect[$simplesect.in.toc != 0]
                                   |bridgehead[$bridgehead.in.toc != 0]">
        <xsl:with-param name="toc-context" select="$toc-context"/>
      </xsl:apply-templates>
    </xsl:if>
  </xsl:template>

  <!-- ==================================================================
       Named by the nearest element with a title. -->

  <xsl:template match="section[&untitled;]|sect1[&untitled;]|sect2[&untitled;]|sect3[&untitled;]
                       |sect4[&untitled;]|sect5[&untitled;]|simplesect[&untitled;]"
                mode="xref-to">
    <xsl:param name="referrer"/>
    <xsl:param name="xrefstyle"/>
    <xsl:param name="verbose" select="1"/>
    <xsl:variable name="titled" select="&titled.ancestor;"/>
    <xsl:choose>
      <xsl:when test="$titled">
        <xsl:apply-templates select="$titled" mode="xref-to">
          <xsl:with-param name="referrer" select="$referrer"/>
          <xsl:with-param name="xrefstyle" select="$xrefstyle"/>
          <xsl:with-param name="verbose" select="$verbose"/>
        </xsl:apply-templates>
      </xsl:when>
      <xsl:otherwise>
        <xsl:apply-imports/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="section[&untitled;]|sect1[&untitled;]|sect2[&untitled;]|sect3[&untitled;]
                       |sect4[&untitled;]|sect5[&untitled;]|simplesect[&untitled;]"
                mode="object.title.markup">
    <xsl:variable name="titled" select="&titled.ancestor;"/>
    <xsl:choose>
      <xsl:when test="$titled">
        <!-- Without anchors: the ones of the element named are its own. -->
        <xsl:apply-templates select="$titled" mode="object.title.markup"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:apply-imports/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- The title alone, as the index names the section an entry is in. -->
  <xsl:template match="section[&untitled;]|sect1[&untitled;]|sect2[&untitled;]|sect3[&untitled;]
                       |sect4[&untitled;]|sect5[&untitled;]|simplesect[&untitled;]"
                mode="title.markup">
    <xsl:variable name="titled" select="&titled.ancestor;"/>
    <xsl:choose>
      <xsl:when test="$titled">
        <xsl:apply-templates select="$titled" mode="title.markup"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:apply-imports/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

</xsl:stylesheet>
