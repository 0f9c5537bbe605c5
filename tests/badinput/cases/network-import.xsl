<?xml version="1.0"?>
<!-- An import that no catalog maps: it must be refused, not fetched. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:import href="http://127.0.0.1:PORT/imported.xsl"/>
  <xsl:template match="/"><html/></xsl:template>
</xsl:stylesheet>
