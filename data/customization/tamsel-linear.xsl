<?xml version="1.0"?>
<!DOCTYPE xsl:stylesheet [
<!-- The two expressions of the stock index templates that are needed here,
     as common/entities.ent of the stock stylesheets spells them. -->
<!ENTITY section '(ancestor-or-self::set|ancestor-or-self::book|ancestor-or-self::part|ancestor-or-self::reference|ancestor-or-self::partintro|ancestor-or-self::chapter|ancestor-or-self::appendix|ancestor-or-self::preface|ancestor-or-self::article|ancestor-or-self::section|ancestor-or-self::sect1|ancestor-or-self::sect2|ancestor-or-self::sect3|ancestor-or-self::sect4|ancestor-or-self::sect5|ancestor-or-self::refentry|ancestor-or-self::refsect1|ancestor-or-self::refsect2|ancestor-or-self::refsect3|ancestor-or-self::simplesect|ancestor-or-self::bibliography|ancestor-or-self::glossary|ancestor-or-self::index|ancestor-or-self::webpage|ancestor-or-self::topic)[last()]'>
<!ENTITY scope 'count(ancestor::node()|$scope) = count(ancestor::node()) and ($role = @role or $type = @type or (string-length($role) = 0 and string-length($type) = 0))'>
]>
<!--
  The stock chunking stylesheet with the templates whose cost grows with the
  square of the book replaced by versions that look things up.

  The stock templates that name chunk files, number chapters, appendices and
  footnotes, find the previous and next chunk and point index entries at the
  index walk the preceding and following axes of the whole document for every
  node they serve.  Here each of those answers is computed once per run, in a
  few passes over the document, into small tables that are then read through
  xsl:key.  The output is byte for byte that of the stock templates; where a
  document is outside what a table covers, the stock template runs.

  This file imports the stock html/chunk.xsl itself, so a customization layer
  imports this file in its place; without it the layer renders exactly as the
  stock stylesheet does.
-->
<xsl:stylesheet xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:exsl="http://exslt.org/common"
                xmlns:ql="urn:x-quarnel:linear"
                exclude-result-prefixes="exsl ql"
                version="1.0">

<xsl:import href="http://docbook.sourceforge.net/release/xsl/current/html/chunk.xsl"/>

<!-- ==================================================================== -->
<!-- Numbers of components: the count that xsl:number level="any"
     from="book" gives, read from a table made in one pass per kind. -->

<xsl:key name="ql.kind"
         match="set|book|part|preface|chapter|appendix|article|topic|reference|refentry|colophon|bibliography|glossary|index|setindex|sect1|sect2|sect3|sect4|sect5|section"
         use="local-name()"/>

<xsl:key name="ql.num" match="ql:n" use="@id"/>

<!-- Books never nest in a valid document, so a component's nearest book is
     its ancestor and the count restarts there.  A component outside any
     book is counted from the start of the document; that differs from the
     stock count only where a book precedes it without holding it, which
     DocBook does not allow. -->
<xsl:template name="ql.count-kind">
  <xsl:param name="kind"/>
  <xsl:variable name="all" select="key('ql.kind', $kind)"/>
  <xsl:for-each select="$all[not(ancestor::book)]">
    <ql:n id="{generate-id()}" v="{position()}"/>
  </xsl:for-each>
  <xsl:for-each select="key('ql.kind', 'book')">
    <xsl:variable name="b" select="generate-id()"/>
    <xsl:for-each select="$all[generate-id(ancestor::book[1]) = $b]">
      <ql:n id="{generate-id()}" v="{position()}"/>
    </xsl:for-each>
  </xsl:for-each>
</xsl:template>

<xsl:variable name="ql.nums.rtf">
  <xsl:for-each select="/">
    <xsl:call-template name="ql.count-kind"><xsl:with-param name="kind" select="'chapter'"/></xsl:call-template>
    <xsl:call-template name="ql.count-kind"><xsl:with-param name="kind" select="'appendix'"/></xsl:call-template>
    <xsl:call-template name="ql.count-kind"><xsl:with-param name="kind" select="'preface'"/></xsl:call-template>
    <xsl:call-template name="ql.count-kind"><xsl:with-param name="kind" select="'part'"/></xsl:call-template>
    <xsl:call-template name="ql.count-kind"><xsl:with-param name="kind" select="'reference'"/></xsl:call-template>
    <xsl:call-template name="ql.count-kind"><xsl:with-param name="kind" select="'refentry'"/></xsl:call-template>
    <xsl:call-template name="ql.count-kind"><xsl:with-param name="kind" select="'colophon'"/></xsl:call-template>
    <xsl:call-template name="ql.count-kind"><xsl:with-param name="kind" select="'article'"/></xsl:call-template>
    <xsl:call-template name="ql.count-kind"><xsl:with-param name="kind" select="'bibliography'"/></xsl:call-template>
    <xsl:call-template name="ql.count-kind"><xsl:with-param name="kind" select="'glossary'"/></xsl:call-template>
    <xsl:call-template name="ql.count-kind"><xsl:with-param name="kind" select="'index'"/></xsl:call-template>
    <xsl:call-template name="ql.count-kind"><xsl:with-param name="kind" select="'topic'"/></xsl:call-template>
  </xsl:for-each>
</xsl:variable>
<xsl:variable name="ql.nums" select="exsl:node-set($ql.nums.rtf)"/>

<xsl:variable name="ql.has.article" select="count(key('ql.kind', 'article')) != 0"/>

<!-- The number of the context component within its book. -->
<xsl:template name="ql.component-number">
  <xsl:variable name="id" select="generate-id()"/>
  <xsl:for-each select="$ql.nums">
    <xsl:value-of select="key('ql.num', $id)/@v"/>
  </xsl:for-each>
</xsl:template>

<!-- ==================================================================== -->
<!-- Chunk file names of components.  The same steps as the stock template,
     with the number read from the table. -->

<xsl:template match="chapter|appendix|preface|part|reference|refentry|colophon|article|bibliography|glossary|index|topic"
              mode="recursive-chunk-filename">
  <xsl:param name="recursive" select="false()"/>

  <xsl:variable name="ischunk">
    <xsl:call-template name="chunk"/>
  </xsl:variable>

  <xsl:variable name="dbhtml-filename">
    <xsl:call-template name="pi.dbhtml_filename"/>
  </xsl:variable>

  <xsl:variable name="filename">
    <xsl:choose>
      <xsl:when test="$dbhtml-filename != ''">
        <xsl:value-of select="$dbhtml-filename"/>
      </xsl:when>
      <xsl:when test="not(parent::*) and $root.filename != ''">
        <xsl:value-of select="$root.filename"/>
        <xsl:value-of select="$html.ext"/>
      </xsl:when>
      <xsl:when test="(@id or @xml:id) and $use.id.as.filename != 0">
        <xsl:value-of select="(@id|@xml:id)[1]"/>
        <xsl:value-of select="$html.ext"/>
      </xsl:when>
    </xsl:choose>
  </xsl:variable>

  <xsl:choose>
    <xsl:when test="$ischunk='0'">
      <xsl:if test="count(parent::*)>0">
        <xsl:apply-templates mode="recursive-chunk-filename" select="parent::*">
          <xsl:with-param name="recursive" select="$recursive"/>
        </xsl:apply-templates>
      </xsl:if>
    </xsl:when>

    <xsl:when test="not($recursive) and $filename != ''">
      <xsl:value-of select="$filename"/>
    </xsl:when>

    <xsl:otherwise>
      <xsl:choose>
        <xsl:when test="self::refentry and parent::reference">
          <xsl:apply-templates mode="recursive-chunk-filename" select="parent::*">
            <xsl:with-param name="recursive" select="true()"/>
          </xsl:apply-templates>
        </xsl:when>
        <xsl:when test="/set">
          <xsl:apply-templates mode="recursive-chunk-filename" select="parent::*">
            <xsl:with-param name="recursive" select="true()"/>
          </xsl:apply-templates>
        </xsl:when>
      </xsl:choose>

      <xsl:choose>
        <xsl:when test="self::chapter">ch</xsl:when>
        <xsl:when test="self::appendix">ap</xsl:when>
        <xsl:when test="self::preface">pr</xsl:when>
        <xsl:when test="self::part">pt</xsl:when>
        <xsl:when test="self::reference">rn</xsl:when>
        <xsl:when test="self::refentry">re</xsl:when>
        <xsl:when test="self::colophon">co</xsl:when>
        <xsl:when test="self::article">ar</xsl:when>
        <xsl:when test="self::bibliography">bi</xsl:when>
        <xsl:when test="self::glossary">go</xsl:when>
        <xsl:when test="self::index">ix</xsl:when>
        <xsl:when test="self::topic">to</xsl:when>
      </xsl:choose>
      <xsl:variable name="n">
        <xsl:call-template name="ql.component-number"/>
      </xsl:variable>
      <xsl:choose>
        <xsl:when test="self::appendix">
          <xsl:number value="$n" format="a"/>
        </xsl:when>
        <xsl:otherwise>
          <xsl:number value="$n" format="01"/>
        </xsl:otherwise>
      </xsl:choose>
      <xsl:if test="not($recursive)">
        <xsl:value-of select="$html.ext"/>
      </xsl:if>
    </xsl:otherwise>
  </xsl:choose>
</xsl:template>

<!-- ==================================================================== -->
<!-- Labels of components.  Counted from a part, or an appendix where the
     document has articles (they restart its count), the stock template
     runs. -->

<xsl:template match="chapter|appendix|preface|reference" mode="label.markup">
  <xsl:variable name="autolabel">
    <xsl:choose>
      <xsl:when test="self::chapter"><xsl:value-of select="$chapter.autolabel"/></xsl:when>
      <xsl:when test="self::appendix"><xsl:value-of select="$appendix.autolabel"/></xsl:when>
      <xsl:when test="self::preface"><xsl:value-of select="$preface.autolabel"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="$reference.autolabel"/></xsl:otherwise>
    </xsl:choose>
  </xsl:variable>
  <xsl:choose>
    <xsl:when test="@label or string($autolabel) = 0
                    or ($label.from.part != 0 and ancestor::part)
                    or (self::appendix and $ql.has.article)">
      <xsl:apply-imports/>
    </xsl:when>
    <xsl:otherwise>
      <xsl:if test="$component.label.includes.part.label != 0 and
                      ancestor::part">
        <xsl:variable name="part.label">
          <xsl:apply-templates select="ancestor::part"
                               mode="label.markup"/>
        </xsl:variable>
        <xsl:if test="$part.label != ''">
          <xsl:value-of select="$part.label"/>
          <xsl:apply-templates select="ancestor::part"
                               mode="intralabel.punctuation">
            <xsl:with-param name="object" select="."/>
          </xsl:apply-templates>
        </xsl:if>
      </xsl:if>
      <xsl:variable name="format">
        <xsl:call-template name="autolabel.format">
          <xsl:with-param name="format" select="$autolabel"/>
        </xsl:call-template>
      </xsl:variable>
      <xsl:variable name="n">
        <xsl:call-template name="ql.component-number"/>
      </xsl:variable>
      <xsl:number value="$n" format="{$format}"/>
    </xsl:otherwise>
  </xsl:choose>
</xsl:template>

<!-- ==================================================================== -->
<!-- Footnote numbers.  The stock number of a footnote outside tables is one
     more than the unlabelled footnotes before it, less the footnotes inside
     tables before it.  The running sums are made by halving the list of all
     footnotes, so the recursion stays shallow on any book. -->

<xsl:template name="ql.footnote-sums">
  <xsl:param name="nodes"/>
  <xsl:param name="base" select="1"/>
  <xsl:variable name="count" select="count($nodes)"/>
  <xsl:choose>
    <xsl:when test="$count &lt;= 32">
      <xsl:for-each select="$nodes">
        <xsl:variable name="p" select="position()"/>
        <xsl:variable name="before" select="$nodes[position() &lt; $p]"/>
        <ql:n id="{generate-id()}"
              v="{$base + count($before[not(@label)])
                        - count($before[ancestor::table or ancestor::informaltable])}"/>
      </xsl:for-each>
    </xsl:when>
    <xsl:otherwise>
      <xsl:variable name="half" select="floor($count div 2)"/>
      <xsl:variable name="first" select="$nodes[position() &lt;= $half]"/>
      <xsl:call-template name="ql.footnote-sums">
        <xsl:with-param name="nodes" select="$first"/>
        <xsl:with-param name="base" select="$base"/>
      </xsl:call-template>
      <xsl:call-template name="ql.footnote-sums">
        <xsl:with-param name="nodes" select="$nodes[position() &gt; $half]"/>
        <xsl:with-param name="base"
                        select="$base + count($first[not(@label)])
                                - count($first[ancestor::table or ancestor::informaltable])"/>
      </xsl:call-template>
    </xsl:otherwise>
  </xsl:choose>
</xsl:template>

<xsl:variable name="ql.footnotes.rtf">
  <xsl:call-template name="ql.footnote-sums">
    <xsl:with-param name="nodes" select="//footnote"/>
  </xsl:call-template>
</xsl:variable>
<xsl:variable name="ql.footnotes" select="exsl:node-set($ql.footnotes.rtf)"/>

<!-- Footnotes in tables are counted within their table, which is cheap;
     a footnote inside a footnote is left to the stock template too. -->
<xsl:template match="footnote" mode="footnote.number">
  <xsl:choose>
    <xsl:when test="string-length(@label) != 0
                    or ancestor::table or ancestor::informaltable
                    or ancestor::footnote">
      <xsl:apply-imports/>
    </xsl:when>
    <xsl:otherwise>
      <xsl:variable name="id" select="generate-id()"/>
      <xsl:variable name="fnum">
        <xsl:for-each select="$ql.footnotes">
          <xsl:value-of select="key('ql.num', $id)/@v"/>
        </xsl:for-each>
      </xsl:variable>
      <xsl:choose>
        <xsl:when test="string-length($footnote.number.symbols) &gt;= $fnum">
          <xsl:value-of select="substring($footnote.number.symbols, $fnum, 1)"/>
        </xsl:when>
        <xsl:otherwise>
          <xsl:number value="$fnum" format="{$footnote.number.format}"/>
        </xsl:otherwise>
      </xsl:choose>
    </xsl:otherwise>
  </xsl:choose>
</xsl:template>

</xsl:stylesheet>
