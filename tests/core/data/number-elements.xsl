<?xml version="1.0"?>
<!-- Every element numbered at once, as the default stylesheet numbers the
     document it renders: with the engine's function where it is offered,
     with count(descendant::*[generate-id()]) elsewhere; for the source, a
     copy held by a global variable and one held by a local variable, then
     ids and keys by generated id asked in another order. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:exsl="http://exslt.org/common"
                xmlns:qe="urn:x-orbel:quarnel:engine"
                exclude-result-prefixes="exsl qe">
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:key name="by-id" match="*" use="generate-id()"/>
  <xsl:variable name="copy-rtf"><xsl:copy-of select="/*"/></xsl:variable>
  <xsl:variable name="copy" select="exsl:node-set($copy-rtf)"/>
  <xsl:variable name="prepared">
    <xsl:if test="function-available('qe:prepare-document')">
      <xsl:value-of select="qe:prepare-document($copy)"/>
    </xsl:if>
  </xsl:variable>
  <xsl:variable name="numbered">
    <xsl:value-of select="substring($prepared, 1, 0)"/>
    <xsl:choose>
      <xsl:when test="function-available('qe:number-elements')">
        <xsl:value-of select="concat(qe:number-elements(/), ' ', qe:number-elements($copy))"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:value-of select="concat(count(/descendant::*[generate-id()]), ' ',
                                     count($copy/descendant::*[generate-id()]))"/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:variable>
  <xsl:template match="/">
    <xsl:value-of select="concat($numbered, ' ')"/>
    <xsl:variable name="local-rtf"><xsl:copy-of select="//e[position() &lt; 30]"/></xsl:variable>
    <xsl:variable name="local" select="exsl:node-set($local-rtf)"/>
    <xsl:choose>
      <xsl:when test="function-available('qe:number-elements')">
        <xsl:value-of select="concat(qe:number-elements($local), ' ')"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:value-of select="concat(count($local/descendant::*[generate-id()]), ' ')"/>
      </xsl:otherwise>
    </xsl:choose>
    <xsl:for-each select="//e[position() mod 250 = 0] | $copy//e[position() mod 250 = 0] | $local/e[5]">
      <xsl:sort select="@n" data-type="number" order="descending"/>
      <xsl:value-of select="concat(generate-id(), '/', generate-id(text()), ' ')"/>
    </xsl:for-each>
    <xsl:value-of select="concat(generate-id(key('by-id', generate-id(//e[17]))), ' ')"/>
    <xsl:for-each select="$copy">
      <xsl:value-of select="concat(generate-id(key('by-id', generate-id(//e[17]))), ' ')"/>
    </xsl:for-each>
    <xsl:for-each select="$local">
      <xsl:value-of select="generate-id(key('by-id', generate-id(e[7])))"/>
    </xsl:for-each>
  </xsl:template>
</xsl:stylesheet>
