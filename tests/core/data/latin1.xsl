<?xml version="1.0"?>
<!-- Declares ISO-8859-1, yet writes characters that encoding cannot hold. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" encoding="ISO-8859-1"/>
  <xsl:template match="/">
    <p>&#xE9; &#x20AC; &#x1D11E;</p>
  </xsl:template>
</xsl:stylesheet>
