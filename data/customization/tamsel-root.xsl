<?xml version="1.0" encoding="utf-8"?>
<!--
  The way from a page to the root of the output, where the files written
  once for every page lie (the style sheet, the scripts, the search index).
  A page in a subdirectory (a dbhtml dir, a chunk name with directories)
  links them relatively, so the output works wherever it is copied and from
  file:// alike.

  Included by tamsel-chunk.xsl; needs the chunker's templates.
-->
<xsl:stylesheet xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                version="1.0">

  <!-- "" for a page at the root, "../" once for each directory the page's
       file lies below it. -->
  <xsl:template name="tamsel.root.prefix">
    <xsl:param name="node" select="."/>
    <xsl:variable name="file">
      <xsl:apply-templates select="$node" mode="chunk-filename"/>
    </xsl:variable>
    <xsl:call-template name="tamsel.parent.steps">
      <xsl:with-param name="path" select="$file"/>
    </xsl:call-template>
  </xsl:template>

  <xsl:template name="tamsel.parent.steps">
    <xsl:param name="path"/>
    <xsl:variable name="rest" select="substring-after($path, '/')"/>
    <xsl:choose>
      <xsl:when test="not(contains($path, '/'))"/>
      <!-- "./" and empty steps go nowhere. -->
      <xsl:when test="starts-with($path, './') or starts-with($path, '/')">
        <xsl:call-template name="tamsel.parent.steps">
          <xsl:with-param name="path" select="$rest"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise>
        <xsl:text>../</xsl:text>
        <xsl:call-template name="tamsel.parent.steps">
          <xsl:with-param name="path" select="$rest"/>
        </xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

</xsl:stylesheet>
