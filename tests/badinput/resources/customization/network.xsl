<?xml version="1.0"?>
<!-- Reads what the document and a parameter point at with document(), as
     the stock stylesheets do for an included file. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" encoding="UTF-8" omit-xml-declaration="yes"/>
  <xsl:param name="extra" select="/.."/>
  <xsl:template match="/">
    <html><xsl:apply-templates/><xsl:copy-of select="$extra"/></html>
  </xsl:template>
  <xsl:template match="fetch">
    <xsl:copy-of select="document(@href, .)"/>
  </xsl:template>
</xsl:stylesheet>
