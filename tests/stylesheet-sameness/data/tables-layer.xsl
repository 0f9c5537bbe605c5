<?xml version="1.0"?>
<!-- A customization layer that shows what the default stylesheet's tables
     leave out of sight: separators as CSS borders, and each row's number,
     which the stock hook for a row's attributes receives. -->
<xsl:stylesheet xmlns:xsl="http://www.w3.org/1999/XSL/Transform" version="1.0">

<xsl:import href="tamsel-chunk.xsl"/>

<xsl:param name="table.borders.with.css" select="1"/>

<xsl:template name="tr.attributes">
  <xsl:param name="row" select="."/>
  <xsl:param name="rownum" select="0"/>
  <xsl:attribute name="title">
    <xsl:value-of select="concat('row ', $rownum, ' of ', local-name($row/..))"/>
  </xsl:attribute>
</xsl:template>

</xsl:stylesheet>
