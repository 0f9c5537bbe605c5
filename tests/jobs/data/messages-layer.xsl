<?xml version="1.0"?>
<!-- Messages from where every process walks (each chapter, before it is
     given to one) and from inside the chapters (each section). -->
<xsl:stylesheet xmlns:xsl="http://www.w3.org/1999/XSL/Transform" version="1.0">
  <xsl:import href="tamsel-chunk.xsl"/>
  <xsl:template match="chapter">
    <xsl:message>chapter <xsl:value-of select="title"/></xsl:message>
    <xsl:apply-imports/>
  </xsl:template>
  <xsl:template match="sect1">
    <xsl:message>section <xsl:value-of select="title"/></xsl:message>
    <xsl:apply-imports/>
  </xsl:template>
</xsl:stylesheet>
