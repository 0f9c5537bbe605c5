<?xml version="1.0"?>
<!DOCTYPE xsl:stylesheet [
<!-- A chunk candidate of the rendered document below a dbhtml
     stop-chunking instruction is none. -->
<!ENTITY chunking '(not($ql.doc.stops) or not(ancestor::*/processing-instruction(&apos;dbhtml&apos;)[normalize-space(.) =&apos;stop-chunking&apos;]))'>
]>
<!--
  The stock chunking stylesheet with the templates whose cost grows with the
  square of the book replaced by versions that look things up.

  The stock templates that name chunk files, find the previous and next
  chunk, gather the footnotes at the foot of a page, test for a legal
  notice on every page and link one page to another walk the preceding and
  following axes, or the whole document, for every node they serve.  Here the candidates are gathered once per run into global
  variables, and a node's place among them is found with set:leading and
  set:trailing, which compare nodes instead of walking the tree.  Since
  libxslt copies a list each time it is named, what every page needs from
  a long list (the number of a component, the previous and next page) is
  written once into a result tree fragment whose entries have ids of their
  own, the generated id of the node they describe, and read with id(),
  which looks an id up at once.  Every node has a generated id, so a node
  without an id of its own is found as quickly as one with.

  The output is byte for byte that of the stock templates, and that
  includes the ids that generate-id() gives: tamsel-document.xsl numbers
  every element in document order before the first template runs, so no
  order of asking changes them.  The tables are made while the global
  variables are evaluated, and so ask for that numbering first.  No key()
  is called on a table: the first key() call on a document builds every
  key of the stylesheet, among them a stock key on generate-id() of every
  element, and numbering a table's entries would shift the ids of whatever
  is numbered after them.
  Where a case is outside what the lookups cover (numbering from a part,
  appendices of articles, footnotes in footnotes, nodes of another document
  than the one rendered), the stock template runs.

  The lookups that do not depend on chunking (the numbers and labels of
  components, formal objects and footnotes, citations, keywords and the
  index) are in tamsel-lookups.xsl, which this file includes and the
  one-page stylesheet shares.

  This file imports the stock html/chunk.xsl itself, so a customization
  layer imports this file in its place.
-->
<xsl:stylesheet xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:exsl="http://exslt.org/common"
                xmlns:set="http://exslt.org/sets"
                xmlns:qe="urn:x-orbel:quarnel:engine"
                xmlns:ql="urn:x-orbel:quarnel:places"
                exclude-result-prefixes="exsl set qe ql"
                version="1.0">

<xsl:import href="http://docbook.sourceforge.net/release/xsl/current/html/chunk.xsl"/>
<xsl:include href="tamsel-tables.xsl"/>
<xsl:include href="tamsel-crowded.xsl"/>
<xsl:include href="tamsel-document.xsl"/>
<xsl:include href="tamsel-lookups.xsl"/>
<xsl:include href="tamsel-split.xsl"/>

<!-- ==================================================================== -->
<!-- Chunk file names of components: the steps of the stock template, with
     the number looked up. -->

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
        <xsl:call-template name="ql.number-in-book"/>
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
<!-- The footnotes at the foot of a page.  The stock templates take the
     chunk's footnotes one per call, each call passing on a copy of the
     rest of them: a chapter with a thousand footnotes in its sections goes
     deeper than libxslt lets templates nest, and the run fails.  Here the
     footnotes are taken in one loop, in the same order. -->

<!-- The footnotes of $footnotes that the page of $node shows at its foot
     (not in another chunk, not in a table, which shows its own), rendered
     there or, when counting, one character for each. -->
<xsl:template name="ql.footnotes-at-foot">
  <xsl:param name="node"/>
  <xsl:param name="footnotes"/>
  <xsl:param name="counting" select="false()"/>
  <xsl:for-each select="$footnotes">
    <xsl:variable name="in.other.chunk">
      <xsl:call-template name="in.other.chunk">
        <xsl:with-param name="chunk" select="$node"/>
        <xsl:with-param name="node" select="."/>
      </xsl:call-template>
    </xsl:variable>
    <xsl:if test="not($in.other.chunk != 0) and not(ancestor::table | ancestor::informaltable)">
      <xsl:choose>
        <xsl:when test="$counting">x</xsl:when>
        <xsl:otherwise>
          <xsl:apply-templates select="." mode="process.footnote.mode"/>
        </xsl:otherwise>
      </xsl:choose>
    </xsl:if>
  </xsl:for-each>
</xsl:template>

<xsl:template name="count.footnotes.in.this.chunk">
  <xsl:param name="node" select="."/>
  <xsl:param name="footnotes" select="$node//footnote"/>
  <xsl:param name="count" select="0"/>
  <xsl:variable name="shown">
    <xsl:call-template name="ql.footnotes-at-foot">
      <xsl:with-param name="node" select="$node"/>
      <xsl:with-param name="footnotes" select="$footnotes"/>
      <xsl:with-param name="counting" select="true()"/>
    </xsl:call-template>
  </xsl:variable>
  <xsl:choose>
    <!-- The count as given, as the stock passes it on unchanged. -->
    <xsl:when test="string-length($shown) = 0">
      <xsl:value-of select="$count"/>
    </xsl:when>
    <xsl:otherwise>
      <xsl:value-of select="$count + string-length($shown)"/>
    </xsl:otherwise>
  </xsl:choose>
</xsl:template>

<xsl:template name="process.footnotes.in.this.chunk">
  <xsl:param name="node" select="."/>
  <xsl:param name="footnotes" select="$node//footnote"/>
  <xsl:call-template name="ql.footnotes-at-foot">
    <xsl:with-param name="node" select="$node"/>
    <xsl:with-param name="footnotes" select="$footnotes"/>
  </xsl:call-template>
</xsl:template>

<!-- ==================================================================== -->
<!-- Previous and next chunk.  The stock template takes the nearest of some
     thirty axis walks; that is the last candidate before the chunk and the
     first after it, where the candidates are the kinds it names, less
     a few that it takes only when they are not ancestors (or, for a
     bibliography in a part, not descendants), plus the enclosing sets.  The
     candidates are gathered once per run from the rendered document; a chunk
     of any other document gets the stock walks.  Levels deeper than the
     chunked ones are not walked at all: the depth is tested once, on the
     document, rather than on every section of that level. -->

<xsl:variable name="ql.section.chunks"
              select="$ql.doc[$chunk.section.depth &gt; 0]//sect1[&chunking;]
                      | $ql.doc[$chunk.section.depth &gt; 1]//sect2[&chunking;]
                      | $ql.doc[$chunk.section.depth &gt; 2]//sect3[&chunking;]
                      | $ql.doc[$chunk.section.depth &gt; 3]//sect4[&chunking;]
                      | $ql.doc[$chunk.section.depth &gt; 4]//sect5[&chunking;]
                      | $ql.doc//section[$chunk.section.depth &gt; count(ancestor::section) and &chunking;]"/>

<xsl:variable name="ql.component.chunks"
              select="$ql.books | $ql.prefaces | $ql.chapters | $ql.appendices | $ql.parts
                      | $ql.references | $ql.refentries | $ql.colophons | $ql.articles | $ql.topics
                      | $ql.bibliographies[parent::article or parent::book or parent::part]
                      | $ql.glossaries[parent::article or parent::book or parent::part]
                      | $ql.setindexes[$generate.index != 0]"/>

<xsl:variable name="ql.prev.candidates"
              select="$ql.component.chunks | $ql.section.chunks
                      | $ql.indexes[$generate.index != 0][parent::article or parent::book or parent::part]"/>

<xsl:variable name="ql.next.candidates"
              select="$ql.component.chunks | $ql.section.chunks
                      | $ql.indexes[$generate.index != 0][parent::article or parent::book]"/>

<xsl:variable name="ql.part.bibliographies" select="$ql.bibliographies[parent::part]"/>

<!-- vornish5 shows the pages made out of the pages to make while it runs
     on a terminal, and offers the functions for it only then.  The pages
     are the elements that the chunk template takes for chunks, among the
     kinds that can be; counted once, before the first page is made. -->
<xsl:variable name="ql.pages.announced">
  <xsl:if test="function-available('qe:pages-to-make') and $ql.ids.numbered">
    <xsl:variable name="pages">
      <xsl:for-each select="$ql.sets | $ql.prev.candidates | $ql.next.candidates
                            | $ql.legalnotices[$generate.legalnotice.link != 0]">
        <xsl:variable name="ischunk">
          <xsl:call-template name="chunk"/>
        </xsl:variable>
        <xsl:if test="$ischunk = '1'">x</xsl:if>
      </xsl:for-each>
    </xsl:variable>
    <xsl:value-of select="qe:pages-to-make(string-length($pages))"/>
  </xsl:if>
</xsl:variable>

<!-- The page before and after each page, written once into a table, as
     the numbers of components are.  Finding them among all pages for every
     page costs each page the length of the book.  The table is made by
     halving the list, so that its templates nest no deeper than the
     logarithm of the pages. -->
<xsl:variable name="ql.neighbour.table">
  <xsl:if test="$ql.ids.numbered">
    <xsl:call-template name="ql.neighbours">
      <xsl:with-param name="pages" select="$ql.prev.candidates"/>
      <xsl:with-param name="kind" select="'prev'"/>
      <xsl:with-param name="before" select="/.."/>
    </xsl:call-template>
    <xsl:call-template name="ql.neighbours">
      <xsl:with-param name="pages" select="$ql.next.candidates"/>
      <xsl:with-param name="kind" select="'next'"/>
      <xsl:with-param name="before" select="/.."/>
    </xsl:call-template>
  </xsl:if>
</xsl:variable>
<xsl:variable name="ql.neighbours" select="exsl:node-set($ql.neighbour.table)"/>

<!-- An entry for each page of $pages and the page before it, $before for
     the first: under the page for 'prev', under the page before for
     'next'. -->
<xsl:template name="ql.neighbours">
  <xsl:param name="pages"/>
  <xsl:param name="kind"/>
  <xsl:param name="before"/>
  <xsl:variable name="count" select="count($pages)"/>
  <xsl:choose>
    <xsl:when test="$count = 1">
      <xsl:variable name="key" select="$pages[$kind = 'prev'] | $before[$kind = 'next']"/>
      <xsl:variable name="value" select="$before[$kind = 'prev'] | $pages[$kind = 'next']"/>
      <xsl:if test="$key and $value">
        <ql:neighbour page="{generate-id($value)}">
          <xsl:attribute name="xml:id"><xsl:value-of select="concat($kind, '.', generate-id($key))"/></xsl:attribute>
        </ql:neighbour>
      </xsl:if>
    </xsl:when>
    <xsl:when test="$count &gt; 1">
      <xsl:variable name="half" select="floor($count div 2)"/>
      <xsl:call-template name="ql.neighbours">
        <xsl:with-param name="pages" select="$pages[position() &lt;= $half]"/>
        <xsl:with-param name="kind" select="$kind"/>
        <xsl:with-param name="before" select="$before"/>
      </xsl:call-template>
      <xsl:call-template name="ql.neighbours">
        <xsl:with-param name="pages" select="$pages[position() &gt; $half]"/>
        <xsl:with-param name="kind" select="$kind"/>
        <xsl:with-param name="before" select="$pages[position() = $half]"/>
      </xsl:call-template>
    </xsl:when>
  </xsl:choose>
</xsl:template>

<!-- The generated id of the page the table gives as the context page's
     neighbour of $kind; nothing for the first page's 'prev' and the last
     page's 'next', or for a page not among the candidates. -->
<xsl:template name="ql.neighbour">
  <xsl:param name="kind"/>
  <xsl:variable name="of" select="concat($kind, '.', generate-id())"/>
  <xsl:for-each select="$ql.neighbours">
    <xsl:value-of select="id($of)/@page"/>
  </xsl:for-each>
</xsl:template>

<xsl:template name="chunk-all-sections">
  <xsl:param name="content">
    <xsl:apply-imports/>
  </xsl:param>

  <xsl:choose>
    <xsl:when test="count(/ | $ql.doc) = 1">
      <xsl:variable name="this" select="."/>
      <xsl:variable name="before.gid">
        <xsl:call-template name="ql.neighbour">
          <xsl:with-param name="kind" select="'prev'"/>
        </xsl:call-template>
      </xsl:variable>
      <xsl:variable name="after.gid">
        <xsl:call-template name="ql.neighbour">
          <xsl:with-param name="kind" select="'next'"/>
        </xsl:call-template>
      </xsl:variable>
      <!-- The page before, unless it is one of the ancestors the stock
           template passes over; the page after, unless it is a part's
           bibliography inside this page. -->
      <xsl:variable name="before" select="key('gid', string($before.gid))"/>
      <xsl:variable name="after" select="key('gid', string($after.gid))"/>
      <xsl:variable name="before.passed"
                    select="$before[self::refentry or self::colophon or self::bibliography or self::glossary
                                    or self::index or self::setindex]
                                   [count(. | $this/ancestor::*) = count($this/ancestor::*)]"/>
      <xsl:variable name="after.passed"
                    select="$after[self::bibliography][parent::part]
                                  [count(ancestor::* | $this) = count(ancestor::*)]"/>
      <xsl:choose>
        <xsl:when test="$before and not($before.passed) and $after and not($after.passed)">
          <xsl:call-template name="process-chunk">
            <xsl:with-param name="prev" select="($before | ancestor::set)[last()]"/>
            <xsl:with-param name="next" select="$after"/>
            <xsl:with-param name="content" select="$content"/>
          </xsl:call-template>
        </xsl:when>
        <xsl:otherwise>
          <xsl:variable name="prev"
                        select="(set:difference(set:leading($ql.prev.candidates | ., .),
                                                ancestor::refentry | ancestor::colophon
                                                | ancestor::bibliography | ancestor::glossary
                                                | ancestor::index | ancestor::setindex)
                                 | ancestor::set)[last()]"/>
          <xsl:variable name="next"
                        select="set:difference(set:trailing($ql.next.candidates | ., .),
                                               $ql.part.bibliographies[count(ancestor::* | $this)
                                                                       = count(ancestor::*)])[1]"/>
          <xsl:call-template name="process-chunk">
            <xsl:with-param name="prev" select="$prev"/>
            <xsl:with-param name="next" select="$next"/>
            <xsl:with-param name="content" select="$content"/>
          </xsl:call-template>
        </xsl:otherwise>
      </xsl:choose>
    </xsl:when>
    <xsl:otherwise>
      <xsl:call-template name="ql.chunk-all-sections.stock">
        <xsl:with-param name="content" select="$content"/>
      </xsl:call-template>
    </xsl:otherwise>
  </xsl:choose>
</xsl:template>

<!-- The stock template's walks, unchanged. -->
<xsl:template name="ql.chunk-all-sections.stock">
  <xsl:param name="content"/>

  <xsl:variable name="prev-v1"
    select="(preceding::sect1[$chunk.section.depth &gt; 0 and not(ancestor::*/processing-instruction('dbhtml')[normalize-space(.) ='stop-chunking'])][1]
             |preceding::sect2[$chunk.section.depth &gt; 1 and not(ancestor::*/processing-instruction('dbhtml')[normalize-space(.) ='stop-chunking'])][1]
             |preceding::sect3[$chunk.section.depth &gt; 2 and not(ancestor::*/processing-instruction('dbhtml')[normalize-space(.) ='stop-chunking'])][1]
             |preceding::sect4[$chunk.section.depth &gt; 3 and not(ancestor::*/processing-instruction('dbhtml')[normalize-space(.) ='stop-chunking'])][1]
             |preceding::sect5[$chunk.section.depth &gt; 4 and not(ancestor::*/processing-instruction('dbhtml')[normalize-space(.) ='stop-chunking'])][1]
             |preceding::section[$chunk.section.depth &gt; count(ancestor::section) and not(ancestor::*/processing-instruction('dbhtml')[normalize-space(.) ='stop-chunking'])][1])[last()]"/>

  <xsl:variable name="prev-v2"
    select="(ancestor::sect1[$chunk.section.depth &gt; 0 and not(ancestor::*/processing-instruction('dbhtml')[normalize-space(.) ='stop-chunking'])][1]
             |ancestor::sect2[$chunk.section.depth &gt; 1 and not(ancestor::*/processing-instruction('dbhtml')[normalize-space(.) ='stop-chunking'])][1]
             |ancestor::sect3[$chunk.section.depth &gt; 2 and not(ancestor::*/processing-instruction('dbhtml')[normalize-space(.) ='stop-chunking'])][1]
             |ancestor::sect4[$chunk.section.depth &gt; 3 and not(ancestor::*/processing-instruction('dbhtml')[normalize-space(.) ='stop-chunking'])][1]
             |ancestor::sect5[$chunk.section.depth &gt; 4 and not(ancestor::*/processing-instruction('dbhtml')[normalize-space(.) ='stop-chunking'])][1]
             |ancestor::section[$chunk.section.depth &gt; count(ancestor::section) and not(ancestor::*/processing-instruction('dbhtml')[normalize-space(.) ='stop-chunking'])][1])[last()]"/>

  <xsl:variable name="prev"
    select="(preceding::book[1]
             |preceding::preface[1]
             |preceding::chapter[1]
             |preceding::appendix[1]
             |preceding::part[1]
             |preceding::reference[1]
             |preceding::refentry[1]
             |preceding::colophon[1]
             |preceding::article[1]
             |preceding::topic[1]
             |preceding::bibliography[parent::article or parent::book or parent::part][1]
             |preceding::glossary[parent::article or parent::book or parent::part][1]
             |preceding::index[$generate.index != 0]
                               [parent::article or parent::book or parent::part][1]
             |preceding::setindex[$generate.index != 0][1]
             |ancestor::set
             |ancestor::book[1]
             |ancestor::preface[1]
             |ancestor::chapter[1]
             |ancestor::appendix[1]
             |ancestor::part[1]
             |ancestor::reference[1]
             |ancestor::article[1]
             |ancestor::topic[1]
             |$prev-v1
             |$prev-v2)[last()]"/>

  <xsl:variable name="next-v1"
    select="(following::sect1[$chunk.section.depth &gt; 0 and not(ancestor::*/processing-instruction('dbhtml')[normalize-space(.) ='stop-chunking'])][1]
             |following::sect2[$chunk.section.depth &gt; 1 and not(ancestor::*/processing-instruction('dbhtml')[normalize-space(.) ='stop-chunking'])][1]
             |following::sect3[$chunk.section.depth &gt; 2 and not(ancestor::*/processing-instruction('dbhtml')[normalize-space(.) ='stop-chunking'])][1]
             |following::sect4[$chunk.section.depth &gt; 3 and not(ancestor::*/processing-instruction('dbhtml')[normalize-space(.) ='stop-chunking'])][1]
             |following::sect5[$chunk.section.depth &gt; 4 and not(ancestor::*/processing-instruction('dbhtml')[normalize-space(.) ='stop-chunking'])][1]
             |following::section[$chunk.section.depth &gt; count(ancestor::section) and not(ancestor::*/processing-instruction('dbhtml')[normalize-space(.) ='stop-chunking'])][1])[1]"/>

  <xsl:variable name="next-v2"
    select="(descendant::sect1[$chunk.section.depth &gt; 0 and not(ancestor::*/processing-instruction('dbhtml')[normalize-space(.) ='stop-chunking'])][1]
             |descendant::sect2[$chunk.section.depth &gt; 1 and not(ancestor::*/processing-instruction('dbhtml')[normalize-space(.) ='stop-chunking'])][1]
             |descendant::sect3[$chunk.section.depth &gt; 2 and not(ancestor::*/processing-instruction('dbhtml')[normalize-space(.) ='stop-chunking'])][1]
             |descendant::sect4[$chunk.section.depth &gt; 3 and not(ancestor::*/processing-instruction('dbhtml')[normalize-space(.) ='stop-chunking'])][1]
             |descendant::sect5[$chunk.section.depth &gt; 4 and not(ancestor::*/processing-instruction('dbhtml')[normalize-space(.) ='stop-chunking'])][1]
             |descendant::section[$chunk.section.depth 
                                  &gt; count(ancestor::section) and not(ancestor::*/processing-instruction('dbhtml')[normalize-space(.) ='stop-chunking'])][1])[1]"/>

  <xsl:variable name="next"
    select="(following::book[1]
             |following::preface[1]
             |following::chapter[1]
             |following::appendix[1]
             |following::part[1]
             |following::reference[1]
             |following::refentry[1]
             |following::colophon[1]
             |following::bibliography[parent::article or parent::book or parent::part][1]
             |following::glossary[parent::article or parent::book or parent::part][1]
             |following::index[$generate.index != 0]
                               [parent::article or parent::book][1]
             |following::article[1]
             |following::topic[1]
             |following::setindex[$generate.index != 0][1]
             |descendant::book[1]
             |descendant::preface[1]
             |descendant::chapter[1]
             |descendant::appendix[1]
             |descendant::article[1]
             |descendant::topic[1]
             |descendant::bibliography[parent::article or parent::book][1]
             |descendant::glossary[parent::article or parent::book or parent::part][1]
             |descendant::index[$generate.index != 0]
                               [parent::article or parent::book][1]
             |descendant::colophon[1]
             |descendant::setindex[$generate.index != 0][1]
             |descendant::part[1]
             |descendant::reference[1]
             |descendant::refentry[1]
             |$next-v1
             |$next-v2)[1]"/>

  <xsl:call-template name="process-chunk">
    <xsl:with-param name="prev" select="$prev"/>
    <xsl:with-param name="next" select="$next"/>
    <xsl:with-param name="content" select="$content"/>
  </xsl:call-template>
</xsl:template>

<!-- The stock template builds the whole page as a fragment and hands it to
     write.chunk, which copies it into its marker; the page holds every
     chunk nested in it, so each level of chunks copied all the pages below
     it once more, and held them twice until it was done. Here the page is
     written into its marker as it is made. The marker and its doctype are
     write.chunk's in tamsel-chunk.xsl, for the page that chunk-element-content
     makes, whose root is always an html element. -->
<xsl:template name="process-chunk">
  <xsl:param name="prev" select="."/>
  <xsl:param name="next" select="."/>
  <xsl:param name="content">
    <xsl:apply-imports/>
  </xsl:param>

  <xsl:variable name="ischunk">
    <xsl:call-template name="chunk"/>
  </xsl:variable>

  <xsl:variable name="chunkfn">
    <xsl:if test="$ischunk='1'">
      <xsl:apply-templates mode="chunk-filename" select="."/>
    </xsl:if>
  </xsl:variable>

  <xsl:if test="$ischunk='0'">
    <xsl:message>
      <xsl:text>Error </xsl:text>
      <xsl:value-of select="name(.)"/>
      <xsl:text> is not a chunk!</xsl:text>
    </xsl:message>
  </xsl:if>

  <xsl:variable name="filename">
    <xsl:call-template name="make-relative-filename">
      <xsl:with-param name="base.dir" select="$chunk.base.dir"/>
      <xsl:with-param name="base.name" select="$chunkfn"/>
    </xsl:call-template>
  </xsl:variable>

  <FILENAME filename="{$filename}">
    <xsl:if test="$chunker.output.method = 'html'">
      <xsl:text disable-output-escaping="yes">&lt;!DOCTYPE html&gt;&#10;</xsl:text>
    </xsl:if>
    <xsl:call-template name="chunk-element-content">
      <xsl:with-param name="prev" select="$prev"/>
      <xsl:with-param name="next" select="$next"/>
      <xsl:with-param name="content" select="$content"/>
    </xsl:call-template>
  </FILENAME>
  <xsl:call-template name="tamsel.shared.files">
    <xsl:with-param name="filename" select="$filename"/>
  </xsl:call-template>
  <xsl:if test="function-available('qe:page-made')">
    <xsl:value-of select="qe:page-made()"/>
  </xsl:if>
</xsl:template>

<!-- ==================================================================== -->

<!-- ==================================================================== -->
<!-- The head of every page: the stock template, with the document-wide
     search for a legal notice looked up. -->

<xsl:template name="html.head">
  <xsl:param name="prev" select="/foo"/>
  <xsl:param name="next" select="/foo"/>
  <xsl:variable name="ql.here" select="count(/ | $ql.doc) = 1"/>
  <xsl:variable name="this" select="."/>
  <xsl:variable name="home" select="/*[1]"/>
  <xsl:variable name="up" select="parent::*"/>

  <head>
    <xsl:call-template name="system.head.content"/>
    <xsl:call-template name="head.content"/>

    <!-- home link not valid in HTML5 -->
    <xsl:if test="$home and $div.element != 'section'">
      <link rel="home">
        <xsl:attribute name="href">
          <xsl:call-template name="href.target">
            <xsl:with-param name="object" select="$home"/>
          </xsl:call-template>
        </xsl:attribute>
        <xsl:attribute name="title">
          <xsl:apply-templates select="$home"
                               mode="object.title.markup.textonly"/>
        </xsl:attribute>
      </link>
    </xsl:if>

    <!-- up link not valid in HTML5 -->
    <xsl:if test="$up and $div.element != 'section'">
      <link rel="up">
        <xsl:attribute name="href">
          <xsl:call-template name="href.target">
            <xsl:with-param name="object" select="$up"/>
          </xsl:call-template>
        </xsl:attribute>
        <xsl:attribute name="title">
          <xsl:apply-templates select="$up" mode="object.title.markup.textonly"/>
        </xsl:attribute>
      </link>
    </xsl:if>

    <xsl:if test="$prev">
      <link rel="prev">
        <xsl:attribute name="href">
          <xsl:call-template name="href.target">
            <xsl:with-param name="object" select="$prev"/>
          </xsl:call-template>
        </xsl:attribute>
        <xsl:attribute name="title">
          <xsl:apply-templates select="$prev" mode="object.title.markup.textonly"/>
        </xsl:attribute>
      </link>
    </xsl:if>

    <xsl:if test="$next">
      <link rel="next">
        <xsl:attribute name="href">
          <xsl:call-template name="href.target">
            <xsl:with-param name="object" select="$next"/>
          </xsl:call-template>
        </xsl:attribute>
        <xsl:attribute name="title">
          <xsl:apply-templates select="$next" mode="object.title.markup.textonly"/>
        </xsl:attribute>
      </link>
    </xsl:if>

    <xsl:if test="$html.extra.head.links != 0">
      <xsl:for-each select="//part
                            |//reference
                            |//preface
                            |//chapter
                            |//article
                            |//refentry
                            |//appendix[not(parent::article)]|appendix
                            |//glossary[not(parent::article)]|glossary
                            |//index[not(parent::article)]|index">
        <link rel="{local-name(.)}">
          <xsl:attribute name="href">
            <xsl:call-template name="href.target">
              <xsl:with-param name="context" select="$this"/>
              <xsl:with-param name="object" select="."/>
            </xsl:call-template>
          </xsl:attribute>
          <xsl:attribute name="title">
            <xsl:apply-templates select="." mode="object.title.markup.textonly"/>
          </xsl:attribute>
        </link>
      </xsl:for-each>

      <xsl:for-each select="section|sect1|refsection|refsect1">
        <link>
          <xsl:attribute name="rel">
            <xsl:choose>
              <xsl:when test="local-name($this) = 'section'
                              or local-name($this) = 'refsection'">
                <xsl:value-of select="'subsection'"/>
              </xsl:when>
              <xsl:otherwise>
                <xsl:value-of select="'section'"/>
              </xsl:otherwise>
            </xsl:choose>
          </xsl:attribute>
          <xsl:attribute name="href">
            <xsl:call-template name="href.target">
              <xsl:with-param name="context" select="$this"/>
              <xsl:with-param name="object" select="."/>
            </xsl:call-template>
          </xsl:attribute>
          <xsl:attribute name="title">
            <xsl:apply-templates select="." mode="object.title.markup.textonly"/>
          </xsl:attribute>
        </link>
      </xsl:for-each>

      <xsl:for-each select="sect2|sect3|sect4|sect5|refsect2|refsect3">
        <link rel="subsection">
          <xsl:attribute name="href">
            <xsl:call-template name="href.target">
              <xsl:with-param name="context" select="$this"/>
              <xsl:with-param name="object" select="."/>
            </xsl:call-template>
          </xsl:attribute>
          <xsl:attribute name="title">
            <xsl:apply-templates select="." mode="object.title.markup.textonly"/>
          </xsl:attribute>
        </link>
      </xsl:for-each>
    </xsl:if>

    <!-- * if we have a legalnotice and user wants it output as a -->
    <!-- * separate page and $html.head.legalnotice.link.types is -->
    <!-- * non-empty, we generate a link or links for each value in -->
    <!-- * $html.head.legalnotice.link.types -->
    <xsl:if test="($ql.legalnotices[$ql.here] | (/)[not($ql.here)]//legalnotice)
                  and not($generate.legalnotice.link = 0)
                  and not($html.head.legalnotice.link.types = '')">
      <xsl:call-template name="make.legalnotice.head.links"/>
    </xsl:if>

    <xsl:call-template name="user.head.content"/>
  </head>
</xsl:template>

<!-- ==================================================================== -->
<!-- Links from a table of contents.  The stock template asks three times
     whether the table's owner equals the linked node as a string, which
     for the book's table builds the text of the whole book for every
     line of it whenever libxml2's quick hash of the two texts agrees,
     which on the namespace-free copy of a DocBook 5 document is often.
     The answer is found once, and mostly without building either text.
     The search for directory instructions, which looks among the children
     of every ancestor and so among all the chapters of a book, is left out
     where the rendered document has none. -->

<!-- '1' where $nodes has a node whose string value is the context node's,
     as $nodes = . would say.  An ancestor's text equals its descendant's
     only if it holds no text outside it, and the nearest text before or
     after the descendant, where it lies inside the ancestor, shows that. -->
<xsl:template name="ql.same-string">
  <xsl:param name="nodes"/>
  <xsl:choose>
    <xsl:when test="count($nodes | .) = count($nodes)">1</xsl:when>
    <xsl:when test="count($nodes) = 1 and count(ancestor::node() | $nodes) = count(ancestor::node())">
      <xsl:variable name="before" select="preceding::text()[1]"/>
      <xsl:variable name="after" select="following::text()[1]"/>
      <xsl:choose>
        <xsl:when test="string-length($before) != 0
                        and count($before/ancestor::node() | $nodes) = count($before/ancestor::node())"/>
        <xsl:when test="string-length($after) != 0
                        and count($after/ancestor::node() | $nodes) = count($after/ancestor::node())"/>
        <xsl:when test="$nodes = .">1</xsl:when>
      </xsl:choose>
    </xsl:when>
    <xsl:when test="$nodes = .">1</xsl:when>
  </xsl:choose>
</xsl:template>

<xsl:template name="href.target">
  <xsl:param name="context" select="."/>
  <xsl:param name="object" select="."/>
  <xsl:param name="toc-context" select="."/>
  <xsl:variable name="ql.same.context">
    <xsl:call-template name="ql.same-string">
      <xsl:with-param name="nodes" select="$toc-context"/>
    </xsl:call-template>
  </xsl:variable>
  <xsl:variable name="toc-output-dir">
    <xsl:if test="$ql.same.context != '1'">
      <xsl:call-template name="dbhtml-dir">
        <xsl:with-param name="context"
          select="$toc-context[$ql.doc.dirs or count(/ | $ql.doc) != 1]/ancestor-or-self::*[processing-instruction('dbhtml')[contains(.,'dir')]][last()]"/>
      </xsl:call-template>
    </xsl:if>
  </xsl:variable>
  <xsl:variable name="linked-file-output-dir">
    <xsl:if test="$ql.same.context != '1'">
      <xsl:call-template name="dbhtml-dir">
        <xsl:with-param name="context"
          select="self::node()[$ql.doc.dirs or count(/ | $ql.doc) != 1]/ancestor-or-self::*[processing-instruction('dbhtml')[contains(.,'dir')]][last()]"/>
      </xsl:call-template>
    </xsl:if>
  </xsl:variable>
  <xsl:variable name="href.to.uri">
    <xsl:call-template name="href.target.uri">
      <xsl:with-param name="object" select="$object"/>
    </xsl:call-template>
  </xsl:variable>
  <xsl:variable name="href.from.uri">
    <xsl:choose>
      <xsl:when test="$ql.same.context != '1'">
        <xsl:call-template name="href.target.uri">
          <xsl:with-param name="object" select="$toc-context"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise>
        <xsl:call-template name="href.target.uri">
          <xsl:with-param name="object" select="$context"/>
        </xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:variable>
  <xsl:variable name="href.to">
    <xsl:choose>
      <xsl:when test="not($toc-output-dir = $linked-file-output-dir)">
        <xsl:value-of select="$href.to.uri"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:call-template name="trim.common.uri.paths">
          <xsl:with-param name="uriA" select="$href.to.uri"/>
          <xsl:with-param name="uriB" select="$href.from.uri"/>
          <xsl:with-param name="return" select="'A'"/>
        </xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:variable>
  <xsl:variable name="href.from">
    <xsl:call-template name="trim.common.uri.paths">
      <xsl:with-param name="uriA" select="$href.to.uri"/>
      <xsl:with-param name="uriB" select="$href.from.uri"/>
      <xsl:with-param name="return" select="'B'"/>
    </xsl:call-template>
  </xsl:variable>
  <xsl:variable name="depth">
    <xsl:call-template name="count.uri.path.depth">
      <xsl:with-param name="filename" select="$href.from"/>
    </xsl:call-template>
  </xsl:variable>
  <xsl:variable name="href">
    <xsl:call-template name="copy-string">
      <xsl:with-param name="string" select="'../'"/>
      <xsl:with-param name="count" select="$depth"/>
    </xsl:call-template>
    <xsl:value-of select="$href.to"/>
  </xsl:variable>
  <xsl:value-of select="$href"/>
</xsl:template>

</xsl:stylesheet>
