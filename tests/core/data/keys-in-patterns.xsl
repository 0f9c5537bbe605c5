<?xml version="1.0"?>
<!-- A template with key() in its pattern, which needs every key at once, and
     a key by generated id asked from another document. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:exsl="http://exslt.org/common" exclude-result-prefixes="exsl">
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:key name="by-id" match="*" use="generate-id()"/>
  <xsl:key name="by-n" match="e" use="@n"/>
  <xsl:template match="/">
    <xsl:variable name="fragment"><f><g/></f></xsl:variable>
    <xsl:for-each select="exsl:node-set($fragment)/f">
      <xsl:value-of select="concat(count(key('by-id', generate-id(g))), ' ')"/>
    </xsl:for-each>
    <xsl:apply-templates select="//e[position() &lt; 20]"/>
    <xsl:value-of select="generate-id(key('by-id', generate-id(//e[5])))"/>
  </xsl:template>
  <xsl:template match="key('by-n', '7')">
    <xsl:value-of select="concat('seven:', generate-id(), ' ')"/>
  </xsl:template>
  <xsl:template match="e"/>
</xsl:stylesheet>
