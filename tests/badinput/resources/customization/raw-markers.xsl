<?xml version="1.0"?>
<!-- Writes each chunk's name into its marker untouched, as a stylesheet
     that builds the markers as text would: the name may then hold
     references that no serialiser writes. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" encoding="UTF-8" omit-xml-declaration="yes"/>
  <xsl:template match="/">
    <html><xsl:apply-templates/></html>
  </xsl:template>
  <xsl:template match="chunk">
    <xsl:text disable-output-escaping="yes">&lt;FILENAME filename="</xsl:text>
    <xsl:value-of select="@name" disable-output-escaping="yes"/>
    <xsl:text disable-output-escaping="yes">"&gt;</xsl:text>
    <page><xsl:apply-templates/></page>
    <xsl:text disable-output-escaping="yes">&lt;/FILENAME&gt;</xsl:text>
  </xsl:template>
</xsl:stylesheet>
