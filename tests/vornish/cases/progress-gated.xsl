<?xml version="1.0"?>
<!-- A layer over the default stylesheet, copied beside it, that holds the
     run before its first page at the gate document named by the parameter
     (before it is split among processes), and names every chapter in a
     message as it comes to it. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:import href="tamsel-chunk.xsl"/>
  <xsl:param name="start.gate" select="''"/>
  <xsl:template match="/">
    <xsl:value-of select="document($start.gate)/gate"/>
    <xsl:apply-imports/>
  </xsl:template>
  <xsl:template match="chapter">
    <xsl:message>chapter: <xsl:value-of select="@id"/></xsl:message>
    <xsl:apply-imports/>
  </xsl:template>
</xsl:stylesheet>
