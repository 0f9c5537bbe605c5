<?xml version="1.0"?>
<!-- Ids of elements, attributes, text and a tree fragment's nodes, given in
     an order other than the document's, before and after a key on
     generate-id() numbers every element. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:exsl="http://exslt.org/common" exclude-result-prefixes="exsl">
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:key name="by-id" match="*" use="generate-id()"/>
  <xsl:template match="/">
    <xsl:for-each select="//e[position() mod 7 = 0]">
      <xsl:sort select="position()" data-type="number" order="descending"/>
      <xsl:value-of select="concat(generate-id(), ' ')"/>
    </xsl:for-each>
    <xsl:variable name="fragment"><f><g/></f></xsl:variable>
    <xsl:value-of select="concat(generate-id(exsl:node-set($fragment)/f/g), ' ')"/>
    <xsl:value-of select="concat(count(key('by-id', generate-id(//e[3]))), ' ')"/>
    <xsl:for-each select="//e">
      <xsl:value-of select="concat(generate-id(), '/', generate-id(@n), '/', generate-id(text()), ' ')"/>
    </xsl:for-each>
  </xsl:template>
</xsl:stylesheet>
