<?xml version="1.0"?>
<!-- Keys of a copy of the document made during the run and held by a
     global variable, as the default stylesheet makes of a DocBook 5
     document, once the engine readied it where it offers that; beside
     them the same keys of the source, and of a copy held by a local
     variable, which the engine leaves to libxslt. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:exsl="http://exslt.org/common"
                xmlns:qe="urn:x-orbel:quarnel:engine"
                exclude-result-prefixes="exsl qe">
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:key name="by-id" match="*" use="generate-id()"/>
  <xsl:key name="by-n" match="e" use="@n"/>
  <xsl:variable name="copy-rtf"><xsl:copy-of select="/*"/></xsl:variable>
  <xsl:variable name="copy" select="exsl:node-set($copy-rtf)"/>
  <xsl:variable name="reserved">
    <xsl:if test="function-available('qe:prepare-document')">
      <xsl:value-of select="qe:prepare-document($copy)"/>
    </xsl:if>
  </xsl:variable>
  <xsl:template match="/">
    <xsl:if test="string($reserved) = 'true'">reserved </xsl:if>
    <xsl:variable name="source" select="/"/>
    <xsl:for-each select="$copy">
      <xsl:value-of select="concat(key('by-n', '42')/@n, ' ', generate-id(key('by-id', generate-id(//e[9]))), ' ')"/>
      <xsl:variable name="ids">
        <i><xsl:value-of select="generate-id(//e[5])"/></i>
        <i><xsl:value-of select="generate-id(//e[2]/s)"/></i>
      </xsl:variable>
      <xsl:value-of select="concat(count(key('by-id', exsl:node-set($ids)/i)), ' ')"/>
      <xsl:value-of select="concat(count(key('by-id', generate-id($source//e[9]))), ' ')"/>
    </xsl:for-each>
    <xsl:value-of select="concat(generate-id(key('by-id', generate-id(//e[9]))), ' ', key('by-n', '7')/@n, ' ')"/>
    <xsl:variable name="local-rtf"><xsl:copy-of select="//e[position() &lt; 50]"/></xsl:variable>
    <xsl:variable name="local" select="exsl:node-set($local-rtf)"/>
    <xsl:if test="function-available('qe:prepare-document')">
      <xsl:value-of select="substring(qe:prepare-document($local), 1, 0)"/>
    </xsl:if>
    <xsl:for-each select="$local">
      <xsl:value-of select="concat(key('by-n', '3')/@n, ' ', generate-id(key('by-id', generate-id(e[4]))), ' ')"/>
    </xsl:for-each>
    <xsl:for-each select="$copy//e[position() mod 400 = 1]">
      <xsl:value-of select="concat(generate-id(), '/', generate-id(text()), ' ')"/>
    </xsl:for-each>
  </xsl:template>
</xsl:stylesheet>
