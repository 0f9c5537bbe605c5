<?xml version="1.0"?>
<!-- The string value of the document element, as plain text. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:template match="/">
    <xsl:value-of select="/*"/>
  </xsl:template>
</xsl:stylesheet>
