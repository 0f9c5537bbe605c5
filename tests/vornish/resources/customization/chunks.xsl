<?xml version="1.0"?>
<!-- Writes every chunk element as a chunk marker around its content, and
     every meta element as the UTF-8 content-type header. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:template match="chunk">
    <xsl:text>&lt;FILENAME filename="</xsl:text>
    <xsl:value-of select="@name"/>
    <xsl:text>"&gt;</xsl:text>
    <xsl:apply-templates/>
    <xsl:text>&lt;/FILENAME&gt;</xsl:text>
  </xsl:template>
  <xsl:template match="meta">
    <xsl:text>&lt;meta http-equiv="Content-Type" content="text/html; charset=utf-8"&gt;</xsl:text>
  </xsl:template>
</xsl:stylesheet>
