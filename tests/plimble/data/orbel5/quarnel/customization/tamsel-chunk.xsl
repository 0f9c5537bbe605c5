<?xml version="1.0"?>
<!-- Stands in for the chunking stylesheet: one small page, no chunks. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html"/>
  <xsl:template match="/book">
    <html><body><h1><xsl:value-of select="title"/></h1></body></html>
  </xsl:template>
</xsl:stylesheet>
