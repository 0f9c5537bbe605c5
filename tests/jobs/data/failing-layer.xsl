<?xml version="1.0"?>
<!-- A message for every section, and the run stopped at the second section
     of chapter $stop.at. -->
<xsl:stylesheet xmlns:xsl="http://www.w3.org/1999/XSL/Transform" version="1.0">
  <xsl:import href="tamsel-chunk.xsl"/>
  <xsl:param name="stop.at" select="0"/>
  <xsl:template match="sect1">
    <xsl:message>section <xsl:value-of select="title"/></xsl:message>
    <xsl:if test="count(parent::chapter/preceding-sibling::chapter) + 1 = $stop.at
                  and count(preceding-sibling::sect1) = 1">
      <xsl:message terminate="yes">stopped at <xsl:value-of select="title"/></xsl:message>
    </xsl:if>
    <xsl:apply-imports/>
  </xsl:template>
</xsl:stylesheet>
