<?xml version="1.0"?>
<!-- One chunk per page, nested pages in chunks of their own, each with the
     book's title and a content-type header to rewrite. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" encoding="UTF-8" omit-xml-declaration="yes"/>
  <xsl:template match="/book">
    <html><xsl:apply-templates select="page"/></html>
  </xsl:template>
  <xsl:template match="page">
    <FILENAME filename="{@name}">
      <html>
        <head>
          <meta http-equiv="Content-Type" content="text/html; charset=utf-8"/>
          <title><xsl:value-of select="/book/title"/></title>
        </head>
        <body><xsl:apply-templates/></body>
      </html>
    </FILENAME>
  </xsl:template>
</xsl:stylesheet>
