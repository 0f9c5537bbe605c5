<?xml version="1.0"?>
<!-- Pages are written by vornish5 alone; a stylesheet that writes a file
     or makes a directory of its own is refused. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:exsl="http://exslt.org/common" extension-element-prefixes="exsl">
  <xsl:template match="/">
    <html><exsl:document href="made/written.html"><p>written</p></exsl:document></html>
  </xsl:template>
</xsl:stylesheet>
