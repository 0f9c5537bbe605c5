<?xml version="1.0"?>
<!-- Makes three chunks and tells vornish5 about them as the product's
     stylesheets do. Before the second and the third it reads the gate
     documents named by the parameters, which the test holds closed for as
     long as it wants the run to last (named pipes), and between them it
     says something, as a stylesheet's message would; with fail, it stops
     the run there. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:qe="urn:x-orbel:quarnel:engine" exclude-result-prefixes="qe">
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:param name="first.gate" select="''"/>
  <xsl:param name="second.gate" select="''"/>
  <xsl:param name="fail" select="0"/>

  <xsl:template match="/">
    <xsl:if test="function-available('qe:pages-to-make')">
      <xsl:value-of select="qe:pages-to-make(3)"/>
    </xsl:if>
    <xsl:call-template name="page">
      <xsl:with-param name="name" select="'one.html'"/>
    </xsl:call-template>
    <xsl:value-of select="document($first.gate)/gate"/>
    <xsl:message>halfway there</xsl:message>
    <xsl:if test="$fail != 0">
      <xsl:message terminate="yes">given up</xsl:message>
    </xsl:if>
    <xsl:call-template name="page">
      <xsl:with-param name="name" select="'two.html'"/>
    </xsl:call-template>
    <xsl:value-of select="document($second.gate)/gate"/>
    <xsl:call-template name="page">
      <xsl:with-param name="name" select="'three.html'"/>
    </xsl:call-template>
  </xsl:template>

  <xsl:template name="page">
    <xsl:param name="name"/>
    <xsl:text>&lt;FILENAME filename="</xsl:text>
    <xsl:value-of select="$name"/>
    <xsl:text>"&gt;</xsl:text>
    <xsl:value-of select="$name"/>
    <xsl:text>&lt;/FILENAME&gt;</xsl:text>
    <xsl:if test="function-available('qe:page-made')">
      <xsl:value-of select="qe:page-made()"/>
    </xsl:if>
  </xsl:template>
</xsl:stylesheet>
