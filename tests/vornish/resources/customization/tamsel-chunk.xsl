<?xml version="1.0"?>
<!-- The default stylesheet of this tree: the chunking one, marked. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:import href="chunks.xsl"/>
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:template match="/">
    <xsl:text>default:</xsl:text>
    <xsl:apply-templates/>
  </xsl:template>
</xsl:stylesheet>
