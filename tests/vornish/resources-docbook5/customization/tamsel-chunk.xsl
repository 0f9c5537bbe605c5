<?xml version="1.0"?>
<!-- The default stylesheet of this tree: the document's text. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text" encoding="UTF-8"/>
</xsl:stylesheet>
