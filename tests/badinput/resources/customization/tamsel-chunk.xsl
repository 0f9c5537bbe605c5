<?xml version="1.0"?>
<!-- Writes every chunk element as a chunk marker around its text, the way
     the product's chunking stylesheet does: as a literal result element, so
     that the serialiser escapes what the name holds. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" encoding="UTF-8" omit-xml-declaration="yes"/>
  <xsl:template match="/">
    <html><xsl:apply-templates/></html>
  </xsl:template>
  <xsl:template match="chunk">
    <FILENAME filename="{@name}"><page><xsl:apply-templates/></page></FILENAME>
  </xsl:template>
</xsl:stylesheet>
