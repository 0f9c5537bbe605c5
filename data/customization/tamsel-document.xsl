<?xml version="1.0" encoding="utf-8"?>
<!--
  The document a run renders, readied before the first template runs.

  Included by tamsel-linear.xsl, whose templates read these variables, and
  by tamsel-chunk.xsl, so that the document is readied the same way
  whichever templates render it: its generated ids depend on it.
-->
<xsl:stylesheet xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:exsl="http://exslt.org/common"
                xmlns:qe="urn:x-orbel:quarnel:engine"
                exclude-result-prefixes="exsl qe"
                version="1.0">

<!-- The document the templates render: the source, or the namespace-free
     copy that the stock stylesheet makes of a DocBook 5 document. -->
<xsl:variable name="ql.doc.is.copy"
              select="$exsl.node.set.available != 0
                      and namespace-uri(/*) = 'http://docbook.org/ns/docbook'"/>
<xsl:variable name="ql.doc"
              select="exsl:node-set($no.namespace)[$ql.doc.is.copy] | (/)[not($ql.doc.is.copy)]"/>

<!-- The stock root template notes on every run that it renders the
     namespace-free copy of a DocBook 5 document; a build tool stays quiet
     on success.  It then renders the copy, as this does; the copy's root
     has no namespace on its element, so it and every other document go
     on to the stock root template (of whichever stylesheet is imported,
     the chunker or the one-page one) unchanged. -->
<xsl:template match="/">
  <xsl:choose>
    <xsl:when test="$exsl.node.set.available != 0
                    and namespace-uri(/*) = 'http://docbook.org/ns/docbook'">
      <xsl:apply-templates select="exsl:node-set($no.namespace)"/>
    </xsl:when>
    <xsl:otherwise>
      <xsl:apply-imports/>
    </xsl:otherwise>
  </xsl:choose>
</xsl:template>

<!-- vornish5 readies the source document before the run (it sizes the
     table of generated ids, and libxslt stamps every element with its
     document order), so that generate-id() and the ordering of nodes stay
     quick on a big book.  The copy of a DocBook 5 document is made during
     the run, so the program offers a function that does the same for it;
     with another processor the function is not there and nothing
     happens. -->
<xsl:variable name="ql.copy.prepared">
  <xsl:if test="$ql.doc.is.copy and function-available('qe:prepare-document')">
    <xsl:value-of select="qe:prepare-document($ql.doc)"/>
  </xsl:if>
</xsl:variable>

<!-- libxslt numbers generated ids in the order generate-id() is first
     asked for them, so whichever template asks first would decide the id
     of every element after it.  Here every element of the rendered
     document is numbered at once, in document order, before any template
     runs: an element's generated id then depends on the document alone,
     and templates may ask for ids in any order without changing the
     output.  libxslt evaluates global variables in no fixed order, so a
     global that asks for ids names this one first.  vornish5 offers a
     function that asks for the same ids in the same order without an
     expression evaluated for each element. -->
<xsl:variable name="ql.ids.numbered">
  <xsl:value-of select="$ql.copy.prepared"/>
  <xsl:choose>
    <xsl:when test="function-available('qe:number-elements')">
      <xsl:value-of select="qe:number-elements($ql.doc)"/>
    </xsl:when>
    <xsl:otherwise>
      <xsl:value-of select="count($ql.doc/descendant::*[generate-id()])"/>
    </xsl:otherwise>
  </xsl:choose>
</xsl:variable>

</xsl:stylesheet>
