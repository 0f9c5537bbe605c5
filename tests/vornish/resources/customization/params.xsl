<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:param name="a" select="'unset'"/>
  <xsl:param name="key" select="'unset'"/>
  <xsl:template match="/">
    <xsl:value-of select="concat('a=', $a, ';key=', $key)"/>
  </xsl:template>
</xsl:stylesheet>
