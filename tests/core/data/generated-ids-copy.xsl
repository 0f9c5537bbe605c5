<?xml version="1.0"?>
<!-- Ids of the nodes of a copy of the document made during the run, as the
     default stylesheet makes of a DocBook 5 document, after the table for
     the copy was sized where the engine offers that, given in an order
     other than the copy's and beside a key on generate-id(). -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:exsl="http://exslt.org/common"
                xmlns:qe="urn:x-orbel:quarnel:engine"
                exclude-result-prefixes="exsl qe">
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:key name="by-id" match="*" use="generate-id()"/>
  <xsl:variable name="copy-rtf"><xsl:copy-of select="/*"/></xsl:variable>
  <xsl:variable name="copy" select="exsl:node-set($copy-rtf)"/>
  <xsl:variable name="reserved">
    <xsl:if test="function-available('qe:prepare-document')">
      <xsl:value-of select="qe:prepare-document($copy)"/>
    </xsl:if>
  </xsl:variable>
  <xsl:template match="/">
    <xsl:if test="string($reserved) = 'true'">reserved </xsl:if>
    <xsl:for-each select="$copy//e[position() mod 7 = 0]">
      <xsl:sort select="position()" data-type="number" order="descending"/>
      <xsl:value-of select="concat(generate-id(), ' ')"/>
    </xsl:for-each>
    <xsl:for-each select="$copy">
      <xsl:value-of select="concat(count(key('by-id', generate-id(//e[3]))), ' ')"/>
    </xsl:for-each>
    <xsl:for-each select="//e[position() mod 100 = 0]">
      <xsl:value-of select="concat(generate-id(), ' ')"/>
    </xsl:for-each>
    <xsl:for-each select="$copy//e">
      <xsl:value-of select="concat(generate-id(), '/', generate-id(@n), '/', generate-id(text()), ' ')"/>
    </xsl:for-each>
  </xsl:template>
</xsl:stylesheet>
