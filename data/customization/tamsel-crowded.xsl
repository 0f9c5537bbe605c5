<?xml version="1.0"?>
<!--
  The dbhtml instructions, and the children of the elements that hold
  pages.

  For every page the stock templates look among all the children of some
  of its ancestors: the chunk test for a stop-chunking instruction among
  the parent's children, and the file name and directory of a page for
  dbhtml instructions among the children of the page and of each of its
  ancestors, one template call per ancestor.  So in a book of thousands of
  chapters, or a reference of thousands of manual pages, every page cost
  in proportion to its siblings, and in any book each link cost a walk up
  the tree.  Most documents have no such instructions at all: the
  instructions of the rendered document are gathered once, and where it
  has none of a kind, the answer is known without looking.  Where it has
  some, the document element's are gathered once too; for any other
  element, and for the elements of any other document, the stock search
  runs as before.  (Finding out whether some other element is crowded
  costs every page more than the search it would save in a usual book.)
  The title of the book, shown on every page, and of the other elements
  that hold pages is found among their first children.
-->
<xsl:stylesheet xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                version="1.0">

<!-- The dbhtml instructions of the rendered document.  The tests for
     directories and file names take in more than the stock parsing of the
     instructions would find, so they never miss one. -->
<xsl:variable name="ql.doc.pis" select="$ql.doc//processing-instruction('dbhtml')"/>
<xsl:variable name="ql.doc.stops" select="boolean($ql.doc.pis[normalize-space(.) = 'stop-chunking'])"/>
<xsl:variable name="ql.doc.dirs" select="boolean($ql.doc.pis[contains(., 'dir')])"/>
<xsl:variable name="ql.doc.filenames" select="boolean($ql.doc.pis[contains(., 'filename')])"/>

<!-- The document element, whose children are the book's chapters or the
     set's books: searched for every page, and gathered once. -->
<xsl:variable name="ql.root" select="$ql.doc/*"/>
<xsl:variable name="ql.root.pis" select="$ql.root/processing-instruction('dbhtml')"/>
<xsl:variable name="ql.root.stops" select="boolean($ql.root.pis[normalize-space(.) = 'stop-chunking'])"/>

<!-- The stock chunk test, with the search for a stop-chunking instruction
     made only where the document has one, and only for kinds of elements
     that can be chunks, and then among the document element's children
     looked up. -->
<xsl:template name="chunk">
  <xsl:param name="node" select="."/>
  <!-- returns 1 if $node is a chunk -->

  <!-- ==================================================================== -->
  <!-- What's a chunk?

       The root element
       appendix
       article
       bibliography  in article or part or book
       book
       chapter
       colophon
       glossary      in article or part or book
       index         in article or part or book
       part
       preface
       refentry
       reference
       sect{1,2,3,4,5}  if position()>1 && depth < chunk.section.depth
       section          if position()>1 && depth < chunk.section.depth
       set
       setindex
       topic
                                                                            -->
  <!-- ==================================================================== -->

  <xsl:choose>
    <!-- Any other kind is no chunk, whatever the instructions say. -->
    <xsl:when test="$node/parent::*
                    and not(contains(' sect1 sect2 sect3 sect4 sect5 section preface chapter appendix article topic part reference refentry index bibliography glossary colophon book set setindex legalnotice ',
                                     concat(' ', local-name($node), ' ')))">0</xsl:when>
    <!-- The stock test looks among all the parent's children; for the
         document element the answer is known. -->
    <xsl:when test="$node/parent::*
                    and ($ql.doc.stops or count($node/ancestor-or-self::node()[last()] | $ql.doc) != 1)
                    and ($node/parent::*/parent::*
                         and $node/parent::*/processing-instruction('dbhtml')[normalize-space(.) = 'stop-chunking']
                         or not($node/parent::*/parent::*)
                            and (count($node/parent::* | $ql.root) = 1 and $ql.root.stops
                                 or count($node/parent::* | $ql.root) != 1
                                    and $node/parent::*/processing-instruction('dbhtml')[normalize-space(.) = 'stop-chunking']))">0</xsl:when>
    <xsl:when test="not($node/parent::*)">1</xsl:when>

    <xsl:when test="local-name($node) = 'sect1'
                    and $chunk.section.depth &gt;= 1
                    and ($chunk.first.sections != 0
                         or count($node/preceding-sibling::sect1) &gt; 0)">
      <xsl:text>1</xsl:text>
    </xsl:when>
    <xsl:when test="local-name($node) = 'sect2'
                    and $chunk.section.depth &gt;= 2
                    and ($chunk.first.sections != 0
                         or count($node/preceding-sibling::sect2) &gt; 0)">
      <xsl:call-template name="chunk">
        <xsl:with-param name="node" select="$node/parent::*"/>
      </xsl:call-template>
    </xsl:when>
    <xsl:when test="local-name($node) = 'sect3'
                    and $chunk.section.depth &gt;= 3
                    and ($chunk.first.sections != 0
                         or count($node/preceding-sibling::sect3) &gt; 0)">
      <xsl:call-template name="chunk">
        <xsl:with-param name="node" select="$node/parent::*"/>
      </xsl:call-template>
    </xsl:when>
    <xsl:when test="local-name($node) = 'sect4'
                    and $chunk.section.depth &gt;= 4
                    and ($chunk.first.sections != 0
                         or count($node/preceding-sibling::sect4) &gt; 0)">
      <xsl:call-template name="chunk">
        <xsl:with-param name="node" select="$node/parent::*"/>
      </xsl:call-template>
    </xsl:when>
    <xsl:when test="local-name($node) = 'sect5'
                    and $chunk.section.depth &gt;= 5
                    and ($chunk.first.sections != 0
                         or count($node/preceding-sibling::sect5) &gt; 0)">
      <xsl:call-template name="chunk">
        <xsl:with-param name="node" select="$node/parent::*"/>
      </xsl:call-template>
    </xsl:when>
    <xsl:when test="local-name($node) = 'section'
                    and $chunk.section.depth &gt;= count($node/ancestor::section)+1
                    and ($chunk.first.sections != 0
                         or count($node/preceding-sibling::section) &gt; 0)">
      <xsl:call-template name="chunk">
        <xsl:with-param name="node" select="$node/parent::*"/>
      </xsl:call-template>
    </xsl:when>

    <xsl:when test="local-name($node)='preface'">1</xsl:when>
    <xsl:when test="local-name($node)='chapter'">1</xsl:when>
    <xsl:when test="local-name($node)='appendix'">1</xsl:when>
    <xsl:when test="local-name($node)='article'">1</xsl:when>
    <xsl:when test="local-name($node)='topic'">1</xsl:when>
    <xsl:when test="local-name($node)='part'">1</xsl:when>
    <xsl:when test="local-name($node)='reference'">1</xsl:when>
    <xsl:when test="local-name($node)='refentry'">1</xsl:when>
    <xsl:when test="local-name($node)='index' and ($generate.index != 0 or count($node/*) > 0)
                    and (local-name($node/parent::*) = 'article'
                    or local-name($node/parent::*) = 'book'
                    or local-name($node/parent::*) = 'part'
                    )">1</xsl:when>
    <xsl:when test="local-name($node)='bibliography'
                    and (local-name($node/parent::*) = 'article'
                    or local-name($node/parent::*) = 'book'
                    or local-name($node/parent::*) = 'part'
                    )">1</xsl:when>
    <xsl:when test="local-name($node)='glossary'
                    and (local-name($node/parent::*) = 'article'
                    or local-name($node/parent::*) = 'book'
                    or local-name($node/parent::*) = 'part'
                    )">1</xsl:when>
    <xsl:when test="local-name($node)='colophon'">1</xsl:when>
    <xsl:when test="local-name($node)='book'">1</xsl:when>
    <xsl:when test="local-name($node)='set'">1</xsl:when>
    <xsl:when test="local-name($node)='setindex'">1</xsl:when>
    <xsl:when test="local-name($node)='legalnotice'
                    and $generate.legalnotice.link != 0">1</xsl:when>
    <xsl:otherwise>0</xsl:otherwise>
  </xsl:choose>
</xsl:template>

<!-- The dbhtml instructions among $node's children, as the stock templates
     take them.  The two templates repeat each other: a helper between them
     and the stock one costs a call for every ancestor of every page, 1 % of
     a usual book's instructions.  Any other node is searched first, without
     naming a global variable, which libxslt looks up through every variable
     in scope. -->
<xsl:template name="pi.dbhtml_dir">
  <xsl:param name="node" select="."/>
  <xsl:choose>
    <xsl:when test="$node/parent::* or not($node) or count($node | $ql.root) != 1">
      <xsl:call-template name="dbhtml-attribute">
        <xsl:with-param name="pis" select="$node/processing-instruction('dbhtml')"/>
        <xsl:with-param name="attribute" select="'dir'"/>
      </xsl:call-template>
    </xsl:when>
    <xsl:otherwise>
      <xsl:call-template name="dbhtml-attribute">
        <xsl:with-param name="pis" select="$ql.root.pis"/>
        <xsl:with-param name="attribute" select="'dir'"/>
      </xsl:call-template>
    </xsl:otherwise>
  </xsl:choose>
</xsl:template>

<xsl:template name="pi.dbhtml_filename">
  <xsl:param name="node" select="."/>
  <xsl:choose>
    <xsl:when test="not($ql.doc.filenames) and count($node/ancestor-or-self::node()[last()] | $ql.doc) = 1"/>
    <xsl:when test="$node/parent::* or not($node) or count($node | $ql.root) != 1">
      <xsl:call-template name="dbhtml-attribute">
        <xsl:with-param name="pis" select="$node/processing-instruction('dbhtml')"/>
        <xsl:with-param name="attribute" select="'filename'"/>
      </xsl:call-template>
    </xsl:when>
    <xsl:otherwise>
      <xsl:call-template name="dbhtml-attribute">
        <xsl:with-param name="pis" select="$ql.root.pis"/>
        <xsl:with-param name="attribute" select="'filename'"/>
      </xsl:call-template>
    </xsl:otherwise>
  </xsl:choose>
</xsl:template>


<!-- The stock directory of a node, which calls itself for every ancestor,
     known to be none in a document without directory instructions. -->
<xsl:template name="dbhtml-dir">
  <xsl:param name="context" select="."/>
  <xsl:if test="$ql.doc.dirs or count($context/ancestor-or-self::node()[last()] | $ql.doc) != 1">
    <!-- directories are now inherited from previous levels -->
    <xsl:variable name="ppath">
      <xsl:if test="$context/parent::*">
        <xsl:call-template name="dbhtml-dir">
          <xsl:with-param name="context" select="$context/parent::*"/>
        </xsl:call-template>
      </xsl:if>
    </xsl:variable>
    <xsl:variable name="path">
      <xsl:call-template name="pi.dbhtml_dir">
        <xsl:with-param name="node" select="$context"/>
      </xsl:call-template>
    </xsl:variable>
    <xsl:choose>
      <xsl:when test="$path = ''">
        <xsl:if test="$ppath != ''">
          <xsl:value-of select="$ppath"/>
        </xsl:if>
      </xsl:when>
      <xsl:otherwise>
        <xsl:if test="$ppath != ''">
          <xsl:value-of select="$ppath"/>
          <xsl:if test="substring($ppath, string-length($ppath), 1) != '/'">
            <xsl:text>/</xsl:text>
          </xsl:if>
        </xsl:if>
        <xsl:value-of select="$path"/>
        <xsl:text>/</xsl:text>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:if>
</xsl:template>

<!-- Titles of the elements that hold pages.  The stock templates take the
     first of the title and the titles of the info elements in document
     order, which reads every child three times or more: the book's title,
     on every page, read all its chapters.  A title or an info element with
     a title comes among the first children; the first of those among the
     first four children is the stock one, and where there is none there
     the stock expression runs. -->
<xsl:template match="set" mode="title.markup">
  <xsl:param name="allow-anchors" select="0"/>
  <xsl:variable name="early"
                select="(*[1] | *[2] | *[3] | *[4])[self::title or (self::setinfo or self::info) and title][1]"/>
  <xsl:variable name="title" select="$early[self::title] | $early/title[1]
                                     | (self::node()[not($early)]/setinfo/title
                                      | self::node()[not($early)]/info/title
                                      | self::node()[not($early)]/title)[1]"/>
  <xsl:apply-templates select="$title" mode="title.markup">
    <xsl:with-param name="allow-anchors" select="$allow-anchors"/>
  </xsl:apply-templates>
</xsl:template>

<xsl:template match="book" mode="title.markup">
  <xsl:param name="allow-anchors" select="0"/>
  <xsl:variable name="early"
                select="(*[1] | *[2] | *[3] | *[4])[self::title or (self::bookinfo or self::info) and title][1]"/>
  <xsl:variable name="title" select="$early[self::title] | $early/title[1]
                                     | (self::node()[not($early)]/bookinfo/title
                                      | self::node()[not($early)]/info/title
                                      | self::node()[not($early)]/title)[1]"/>
  <xsl:apply-templates select="$title" mode="title.markup">
    <xsl:with-param name="allow-anchors" select="$allow-anchors"/>
  </xsl:apply-templates>
</xsl:template>

<xsl:template match="part" mode="title.markup">
  <xsl:param name="allow-anchors" select="0"/>
  <xsl:variable name="early"
                select="(*[1] | *[2] | *[3] | *[4])[self::title or (self::partinfo or self::info or self::docinfo) and title][1]"/>
  <xsl:variable name="title" select="$early[self::title] | $early/title[1]
                                     | (self::node()[not($early)]/partinfo/title
                                      | self::node()[not($early)]/info/title
                                      | self::node()[not($early)]/docinfo/title
                                      | self::node()[not($early)]/title)[1]"/>
  <xsl:apply-templates select="$title" mode="title.markup">
    <xsl:with-param name="allow-anchors" select="$allow-anchors"/>
  </xsl:apply-templates>
</xsl:template>

<xsl:template match="preface|chapter|appendix" mode="title.markup">
  <xsl:param name="allow-anchors" select="0"/>
  <xsl:variable name="early"
                select="(*[1] | *[2] | *[3] | *[4])[self::title or (self::docinfo or self::info or self::prefaceinfo or self::chapterinfo or self::appendixinfo) and title][1]"/>
  <xsl:variable name="title" select="$early[self::title] | $early/title[1]
                                     | (self::node()[not($early)]/docinfo/title
                                      | self::node()[not($early)]/info/title
                                      | self::node()[not($early)]/prefaceinfo/title
                                      | self::node()[not($early)]/chapterinfo/title
                                      | self::node()[not($early)]/appendixinfo/title
                                      | self::node()[not($early)]/title)[1]"/>
  <xsl:apply-templates select="$title" mode="title.markup">
    <xsl:with-param name="allow-anchors" select="$allow-anchors"/>
  </xsl:apply-templates>
</xsl:template>

<xsl:template match="article" mode="title.markup">
  <xsl:param name="allow-anchors" select="0"/>
  <xsl:variable name="early"
                select="(*[1] | *[2] | *[3] | *[4])[self::title or (self::artheader or self::articleinfo or self::info) and title][1]"/>
  <xsl:variable name="title" select="$early[self::title] | $early/title[1]
                                     | (self::node()[not($early)]/artheader/title
                                      | self::node()[not($early)]/articleinfo/title
                                      | self::node()[not($early)]/info/title
                                      | self::node()[not($early)]/title)[1]"/>
  <xsl:apply-templates select="$title" mode="title.markup">
    <xsl:with-param name="allow-anchors" select="$allow-anchors"/>
  </xsl:apply-templates>
</xsl:template>

<xsl:template match="reference" mode="title.markup">
  <xsl:param name="allow-anchors" select="0"/>
  <xsl:variable name="early"
                select="(*[1] | *[2] | *[3] | *[4])[self::title or (self::referenceinfo or self::docinfo or self::info) and title][1]"/>
  <xsl:variable name="title" select="$early[self::title] | $early/title[1]
                                     | (self::node()[not($early)]/referenceinfo/title
                                      | self::node()[not($early)]/docinfo/title
                                      | self::node()[not($early)]/info/title
                                      | self::node()[not($early)]/title)[1]"/>
  <xsl:apply-templates select="$title" mode="title.markup">
    <xsl:with-param name="allow-anchors" select="$allow-anchors"/>
  </xsl:apply-templates>
</xsl:template>

</xsl:stylesheet>
