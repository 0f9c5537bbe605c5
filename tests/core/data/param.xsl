<?xml version="1.0"?>
<!-- Writes its parameter, so that a test sees how the value was evaluated. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:param name="word" select="'default'"/>
  <xsl:template match="/">
    <xsl:text>[</xsl:text>
    <xsl:value-of select="$word"/>
    <xsl:text>]</xsl:text>
  </xsl:template>
</xsl:stylesheet>
