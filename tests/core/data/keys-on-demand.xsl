<?xml version="1.0"?>
<!-- Keys asked for one after the other, with ids given before the first
     key() call and after it: keys by generated id under a plain and a
     prefixed name, with a string, a node-set and a tree fragment for
     value; a key of two definitions, one of them by generated id; a key
     that matches nothing, asked twice; a key whose use asks another key. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:exsl="http://exslt.org/common" xmlns:q="urn:x-test:keys"
                exclude-result-prefixes="exsl q">
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:key name="by-id" match="*" use="generate-id()"/>
  <xsl:key name="q:by-id" match="*" use="generate-id()"/>
  <xsl:key name="mixed" match="*" use="generate-id()"/>
  <xsl:key name="mixed" match="e" use="@n"/>
  <xsl:key name="by-n" match="e" use="@n"/>
  <xsl:key name="nothing" match="absent" use="."/>
  <xsl:key name="by-s-of-n" match="s" use="count(key('by-n', ../@n))"/>

  <xsl:variable name="early" select="concat(generate-id(//e[20]), generate-id(//e[10]/text()))"/>

  <xsl:template match="/">
    <xsl:value-of select="concat($early, ' ')"/>
    <xsl:value-of select="concat(key('by-id', generate-id(//e[3]))/@n, ' ')"/>
    <xsl:variable name="ids">
      <i><xsl:value-of select="generate-id(//e[7])"/></i>
      <i><xsl:value-of select="generate-id(//e[2])"/></i>
      <i><xsl:value-of select="generate-id(//e[7])"/></i>
      <i>no such id</i>
    </xsl:variable>
    <xsl:for-each select="key('q:by-id', exsl:node-set($ids)/i)">
      <xsl:value-of select="concat(@n, ',')"/>
    </xsl:for-each>
    <xsl:value-of select="concat(count(key('by-id', $ids)), ' ')"/>
    <xsl:value-of select="concat(count(key('mixed', '12')), '/', count(key('mixed', generate-id(//e[12]))), ' ')"/>
    <xsl:value-of select="concat(count(key('nothing', 'x')), count(key('nothing', 'x')), ' ')"/>
    <xsl:value-of select="concat(count(key('by-s-of-n', '1')), ' ')"/>
    <xsl:value-of select="concat(key('by-n', '2999'), ' ')"/>
    <xsl:for-each select="//e[position() mod 500 = 1]">
      <xsl:value-of select="concat(generate-id(), '/', generate-id(@n), '/', generate-id(text()), '/',
                                   generate-id(key('by-id', generate-id(s))), ' ')"/>
    </xsl:for-each>
  </xsl:template>
</xsl:stylesheet>
