<?xml version="1.0"?>
<!-- An include that no catalog maps: it must be refused, not fetched. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:include href="http://127.0.0.1:PORT/included.xsl"/>
  <xsl:template match="/"><html/></xsl:template>
</xsl:stylesheet>
