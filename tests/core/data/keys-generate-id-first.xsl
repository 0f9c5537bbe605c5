<?xml version="1.0"?>
<!-- The first key that asks generate-id() gives ids to other nodes first, so
     the keys are made as libxslt makes them, all at the first key() call. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:key name="by-text-id" match="e" use="generate-id(text())"/>
  <xsl:key name="by-id" match="*" use="generate-id()"/>
  <xsl:template match="/">
    <xsl:value-of select="concat(key('by-text-id', generate-id(//e[4]/text()))/@n, ' ')"/>
    <xsl:for-each select="//e[position() mod 300 = 1]">
      <xsl:value-of select="concat(generate-id(), '/', generate-id(text()), '/', key('by-id', generate-id())/@n, ' ')"/>
    </xsl:for-each>
  </xsl:template>
</xsl:stylesheet>
