<?xml version="1.0"?>
<!DOCTYPE xsl:stylesheet [
<!-- Expressions of the stock index templates, as common/entities.ent of the
     stock stylesheets spells them. -->
<!ENTITY lowercase "'Aa&#192;&#224;&#193;&#225;&#194;&#226;&#195;&#227;&#196;&#228;&#197;&#229;&#256;&#257;&#258;&#259;&#260;&#261;&#461;&#462;&#478;&#479;&#480;&#481;&#506;&#507;&#512;&#513;&#514;&#515;&#550;&#551;&#7680;&#7681;&#7834;&#7840;&#7841;&#7842;&#7843;&#7844;&#7845;&#7846;&#7847;&#7848;&#7849;&#7850;&#7851;&#7852;&#7853;&#7854;&#7855;&#7856;&#7857;&#7858;&#7859;&#7860;&#7861;&#7862;&#7863;Bb&#384;&#385;&#595;&#386;&#387;&#7682;&#7683;&#7684;&#7685;&#7686;&#7687;Cc&#199;&#231;&#262;&#263;&#264;&#265;&#266;&#267;&#268;&#269;&#391;&#392;&#597;&#7688;&#7689;Dd&#270;&#271;&#272;&#273;&#394;&#599;&#395;&#396;&#453;&#498;&#545;&#598;&#7690;&#7691;&#7692;&#7693;&#7694;&#7695;&#7696;&#7697;&#7698;&#7699;Ee&#200;&#232;&#201;&#233;&#202;&#234;&#203;&#235;&#274;&#275;&#276;&#277;&#278;&#279;&#280;&#281;&#282;&#283;&#516;&#517;&#518;&#519;&#552;&#553;&#7700;&#7701;&#7702;&#7703;&#7704;&#7705;&#7706;&#7707;&#7708;&#7709;&#7864;&#7865;&#7866;&#7867;&#7868;&#7869;&#7870;&#7871;&#7872;&#7873;&#7874;&#7875;&#7876;&#7877;&#7878;&#7879;Ff&#401;&#402;&#7710;&#7711;Gg&#284;&#285;&#286;&#287;&#288;&#289;&#290;&#291;&#403;&#608;&#484;&#485;&#486;&#487;&#500;&#501;&#7712;&#7713;Hh&#292;&#293;&#294;&#295;&#542;&#543;&#614;&#7714;&#7715;&#7716;&#7717;&#7718;&#7719;&#7720;&#7721;&#7722;&#7723;&#7830;Ii&#204;&#236;&#205;&#237;&#206;&#238;&#207;&#239;&#296;&#297;&#298;&#299;&#300;&#301;&#302;&#303;&#304;&#407;&#616;&#463;&#464;&#520;&#521;&#522;&#523;&#7724;&#7725;&#7726;&#7727;&#7880;&#7881;&#7882;&#7883;Jj&#308;&#309;&#496;&#669;Kk&#310;&#311;&#408;&#409;&#488;&#489;&#7728;&#7729;&#7730;&#7731;&#7732;&#7733;Ll&#313;&#314;&#315;&#316;&#317;&#318;&#319;&#320;&#321;&#322;&#410;&#456;&#564;&#619;&#620;&#621;&#7734;&#7735;&#7736;&#7737;&#7738;&#7739;&#7740;&#7741;Mm&#625;&#7742;&#7743;&#7744;&#7745;&#7746;&#7747;Nn&#209;&#241;&#323;&#324;&#325;&#326;&#327;&#328;&#413;&#626;&#414;&#544;&#459;&#504;&#505;&#565;&#627;&#7748;&#7749;&#7750;&#7751;&#7752;&#7753;&#7754;&#7755;Oo&#210;&#242;&#211;&#243;&#212;&#244;&#213;&#245;&#214;&#246;&#216;&#248;&#332;&#333;&#334;&#335;&#336;&#337;&#415;&#416;&#417;&#465;&#466;&#490;&#491;&#492;&#493;&#510;&#511;&#524;&#525;&#526;&#527;&#554;&#555;&#556;&#557;&#558;&#559;&#560;&#561;&#7756;&#7757;&#7758;&#7759;&#7760;&#7761;&#7762;&#7763;&#7884;&#7885;&#7886;&#7887;&#7888;&#7889;&#7890;&#7891;&#7892;&#7893;&#7894;&#7895;&#7896;&#7897;&#7898;&#7899;&#7900;&#7901;&#7902;&#7903;&#7904;&#7905;&#7906;&#7907;Pp&#420;&#421;&#7764;&#7765;&#7766;&#7767;Qq&#672;Rr&#340;&#341;&#342;&#343;&#344;&#345;&#528;&#529;&#530;&#531;&#636;&#637;&#638;&#7768;&#7769;&#7770;&#7771;&#7772;&#7773;&#7774;&#7775;Ss&#346;&#347;&#348;&#349;&#350;&#351;&#352;&#353;&#536;&#537;&#642;&#7776;&#7777;&#7778;&#7779;&#7780;&#7781;&#7782;&#7783;&#7784;&#7785;Tt&#354;&#355;&#356;&#357;&#358;&#359;&#427;&#428;&#429;&#430;&#648;&#538;&#539;&#566;&#7786;&#7787;&#7788;&#7789;&#7790;&#7791;&#7792;&#7793;&#7831;Uu&#217;&#249;&#218;&#250;&#219;&#251;&#220;&#252;&#360;&#361;&#362;&#363;&#364;&#365;&#366;&#367;&#368;&#369;&#370;&#371;&#431;&#432;&#467;&#468;&#469;&#470;&#471;&#472;&#473;&#474;&#475;&#476;&#532;&#533;&#534;&#535;&#7794;&#7795;&#7796;&#7797;&#7798;&#7799;&#7800;&#7801;&#7802;&#7803;&#7908;&#7909;&#7910;&#7911;&#7912;&#7913;&#7914;&#7915;&#7916;&#7917;&#7918;&#7919;&#7920;&#7921;Vv&#434;&#651;&#7804;&#7805;&#7806;&#7807;Ww&#372;&#373;&#7808;&#7809;&#7810;&#7811;&#7812;&#7813;&#7814;&#7815;&#7816;&#7817;&#7832;Xx&#7818;&#7819;&#7820;&#7821;Yy&#221;&#253;&#255;&#376;&#374;&#375;&#435;&#436;&#562;&#563;&#7822;&#7823;&#7833;&#7922;&#7923;&#7924;&#7925;&#7926;&#7927;&#7928;&#7929;Zz&#377;&#378;&#379;&#380;&#381;&#382;&#437;&#438;&#548;&#549;&#656;&#657;&#7824;&#7825;&#7826;&#7827;&#7828;&#7829;&#7829;'">
<!ENTITY uppercase "'AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAABBBBBBBBBBBBBCCCCCCCCCCCCCCCCCDDDDDDDDDDDDDDDDDDDDDDDDEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEFFFFFFGGGGGGGGGGGGGGGGGGGGHHHHHHHHHHHHHHHHHHHHIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIJJJJJJKKKKKKKKKKKKKKLLLLLLLLLLLLLLLLLLLLLLLLLLMMMMMMMMMNNNNNNNNNNNNNNNNNNNNNNNNNNNOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOPPPPPPPPQQQRRRRRRRRRRRRRRRRRRRRRRRSSSSSSSSSSSSSSSSSSSSSSSTTTTTTTTTTTTTTTTTTTTTTTTTUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUVVVVVVVVWWWWWWWWWWWWWWWXXXXXXYYYYYYYYYYYYYYYYYYYYYYYZZZZZZZZZZZZZZZZZZZZZ'">
<!ENTITY primary   'normalize-space(concat(primary/@sortas, " ", primary))'>
<!ENTITY section '(ancestor-or-self::set|ancestor-or-self::book|ancestor-or-self::part|ancestor-or-self::reference|ancestor-or-self::partintro|ancestor-or-self::chapter|ancestor-or-self::appendix|ancestor-or-self::preface|ancestor-or-self::article|ancestor-or-self::section|ancestor-or-self::sect1|ancestor-or-self::sect2|ancestor-or-self::sect3|ancestor-or-self::sect4|ancestor-or-self::sect5|ancestor-or-self::refentry|ancestor-or-self::refsect1|ancestor-or-self::refsect2|ancestor-or-self::refsect3|ancestor-or-self::simplesect|ancestor-or-self::bibliography|ancestor-or-self::glossary|ancestor-or-self::index|ancestor-or-self::webpage|ancestor-or-self::topic)[last()]'>
<!ENTITY scope 'count(ancestor::node()|$scope) = count(ancestor::node()) and ($role = @role or $type = @type or (string-length($role) = 0 and string-length($type) = 0))'>
<!-- The elements a footnote's count is split at. -->
<!ENTITY footnote.group 'self::chapter or self::appendix or self::preface or self::article or self::partintro or self::refentry or self::glossary or self::bibliography or self::index or self::colophon or self::sect1 or self::section[not(parent::section)] or self::refsect1'>
<!-- The info elements whose keywords a page's head shows. -->
<!ENTITY infos 'self::chapterinfo or self::appendixinfo or self::prefaceinfo or self::bookinfo or self::setinfo or self::articleinfo or self::artheader or self::sect1info or self::sect2info or self::sect3info or self::sect4info or self::sect5info or self::sectioninfo or self::refsect1info or self::refsect2info or self::refsect3info or self::bibliographyinfo or self::glossaryinfo or self::indexinfo or self::refentryinfo or self::partinfo or self::referenceinfo or self::docinfo or self::info'>
]>
<!--
  The stock HTML templates whose cost grows with the square of the book,
  replaced by versions that look things up, where they serve a single page
  as well as chunks: the numbers and labels of components and of formal
  objects, citations, footnote numbers, the keywords of a page's head, and
  the index with its entries.

  The stock templates walk the preceding and following axes, or the whole
  document, for every node they serve.  Here the candidates are gathered
  once per run into global variables, and a node's place among them is
  found with set:leading and set:trailing, which compare nodes instead of
  walking the tree.  Since libxslt copies a list each time it is named,
  what many nodes need from a long list (the number of a component, of a
  figure, of a footnote) is written once into a result tree fragment whose
  entries have ids of their own, the generated id of the node they
  describe, and read with id(), which looks an id up at once.

  The output is byte for byte that of the stock templates, and that
  includes the ids that generate-id() gives: tamsel-document.xsl numbers
  every element in document order before the first template runs, so no
  order of asking changes them.  The tables are made while the global
  variables are evaluated, and so ask for that numbering first.  No key()
  is called on a table: the first key() call on a document builds every
  key of the stylesheet, among them a stock key on generate-id() of every
  element, and numbering a table's entries would shift the ids of whatever
  is numbered after them.
  Where a case is outside what the lookups cover (numbering from a part,
  appendices of articles, footnotes in footnotes, nodes of another document
  than the one rendered), the stock template runs.

  Included by tamsel-linear.xsl, for the chunked pages, and by
  tamsel-page.xsl, for the one page.  The including stylesheet imports the
  stock templates these fall back on (html/chunk.xsl or html/docbook.xsl)
  and includes tamsel-document.xsl, whose variables these read; this file
  includes neither, so that each is there once.
-->
<xsl:stylesheet xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:exsl="http://exslt.org/common"
                xmlns:set="http://exslt.org/sets"
                xmlns:ql="urn:x-orbel:quarnel:places"
                exclude-result-prefixes="exsl set ql"
                version="1.0">


<!-- Each is evaluated on first use, in one walk of the document. -->
<xsl:variable name="ql.books" select="$ql.doc//book"/>
<xsl:variable name="ql.sets" select="$ql.doc//set"/>
<xsl:variable name="ql.parts" select="$ql.doc//part"/>
<xsl:variable name="ql.prefaces" select="$ql.doc//preface"/>
<xsl:variable name="ql.chapters" select="$ql.doc//chapter"/>
<xsl:variable name="ql.appendices" select="$ql.doc//appendix"/>
<xsl:variable name="ql.articles" select="$ql.doc//article"/>
<xsl:variable name="ql.topics" select="$ql.doc//topic"/>
<xsl:variable name="ql.references" select="$ql.doc//reference"/>
<xsl:variable name="ql.refentries" select="$ql.doc//refentry"/>
<xsl:variable name="ql.colophons" select="$ql.doc//colophon"/>
<xsl:variable name="ql.bibliographies" select="$ql.doc//bibliography"/>
<xsl:variable name="ql.glossaries" select="$ql.doc//glossary"/>
<xsl:variable name="ql.indexes" select="$ql.doc//index"/>
<xsl:variable name="ql.setindexes" select="$ql.doc//setindex"/>
<xsl:variable name="ql.legalnotices" select="$ql.doc//legalnotice"/>

<!-- True where the context node belongs to the rendered document. -->
<xsl:template name="ql.in-doc">
  <xsl:if test="count(/ | $ql.doc) = 1">1</xsl:if>
</xsl:template>

<!-- ==================================================================== -->
<!-- Numbers of components: what xsl:number level="any" from="book" gives,
     the count of the same elements after the last book that starts before
     the context node, the node itself included. -->

<xsl:template name="ql.number-in-book">
  <xsl:choose>
    <xsl:when test="count(/ | $ql.doc) != 1">
      <xsl:number level="any" from="book"/>
    </xsl:when>
    <!-- In a document of one book at most: its place among its kind, from
         the table made once. -->
    <xsl:when test="$ql.one.book">
      <xsl:variable name="of" select="generate-id()"/>
      <xsl:for-each select="$ql.component.places">
        <xsl:value-of select="id($of)/@place"/>
      </xsl:for-each>
    </xsl:when>
    <!-- In a document of several books, counted from the last book. -->
    <xsl:when test="self::chapter">
      <xsl:call-template name="ql.number-among"><xsl:with-param name="all" select="$ql.chapters"/></xsl:call-template>
    </xsl:when>
    <xsl:when test="self::appendix">
      <xsl:call-template name="ql.number-among"><xsl:with-param name="all" select="$ql.appendices"/></xsl:call-template>
    </xsl:when>
    <xsl:when test="self::preface">
      <xsl:call-template name="ql.number-among"><xsl:with-param name="all" select="$ql.prefaces"/></xsl:call-template>
    </xsl:when>
    <xsl:when test="self::part">
      <xsl:call-template name="ql.number-among"><xsl:with-param name="all" select="$ql.parts"/></xsl:call-template>
    </xsl:when>
    <xsl:when test="self::reference">
      <xsl:call-template name="ql.number-among"><xsl:with-param name="all" select="$ql.references"/></xsl:call-template>
    </xsl:when>
    <xsl:when test="self::refentry">
      <xsl:call-template name="ql.number-among"><xsl:with-param name="all" select="$ql.refentries"/></xsl:call-template>
    </xsl:when>
    <xsl:when test="self::colophon">
      <xsl:call-template name="ql.number-among"><xsl:with-param name="all" select="$ql.colophons"/></xsl:call-template>
    </xsl:when>
    <xsl:when test="self::article">
      <xsl:call-template name="ql.number-among"><xsl:with-param name="all" select="$ql.articles"/></xsl:call-template>
    </xsl:when>
    <xsl:when test="self::bibliography">
      <xsl:call-template name="ql.number-among"><xsl:with-param name="all" select="$ql.bibliographies"/></xsl:call-template>
    </xsl:when>
    <xsl:when test="self::glossary">
      <xsl:call-template name="ql.number-among"><xsl:with-param name="all" select="$ql.glossaries"/></xsl:call-template>
    </xsl:when>
    <xsl:when test="self::index">
      <xsl:call-template name="ql.number-among"><xsl:with-param name="all" select="$ql.indexes"/></xsl:call-template>
    </xsl:when>
    <xsl:when test="self::topic">
      <xsl:call-template name="ql.number-among"><xsl:with-param name="all" select="$ql.topics"/></xsl:call-template>
    </xsl:when>
  </xsl:choose>
</xsl:template>

<!-- Where the book, if there is one, is the document element, a component's
     number is its place among the components of its kind.  The place of
     every component is written once into a table; searching the lists
     instead costs each number the length of its list, which in a book of
     thousands of chapters is most of the run. -->
<xsl:variable name="ql.one.book"
              select="not($ql.books[2]) and (not($ql.books) or count($ql.books | $ql.doc/*) = 1)"/>
<xsl:variable name="ql.component.table">
  <xsl:if test="$ql.ids.numbered">
    <xsl:call-template name="ql.places"><xsl:with-param name="of" select="$ql.chapters"/></xsl:call-template>
    <xsl:call-template name="ql.places"><xsl:with-param name="of" select="$ql.appendices"/></xsl:call-template>
    <xsl:call-template name="ql.places"><xsl:with-param name="of" select="$ql.prefaces"/></xsl:call-template>
    <xsl:call-template name="ql.places"><xsl:with-param name="of" select="$ql.parts"/></xsl:call-template>
    <xsl:call-template name="ql.places"><xsl:with-param name="of" select="$ql.references"/></xsl:call-template>
    <xsl:call-template name="ql.places"><xsl:with-param name="of" select="$ql.refentries"/></xsl:call-template>
    <xsl:call-template name="ql.places"><xsl:with-param name="of" select="$ql.colophons"/></xsl:call-template>
    <xsl:call-template name="ql.places"><xsl:with-param name="of" select="$ql.articles"/></xsl:call-template>
    <xsl:call-template name="ql.places"><xsl:with-param name="of" select="$ql.bibliographies"/></xsl:call-template>
    <xsl:call-template name="ql.places"><xsl:with-param name="of" select="$ql.glossaries"/></xsl:call-template>
    <xsl:call-template name="ql.places"><xsl:with-param name="of" select="$ql.indexes"/></xsl:call-template>
    <xsl:call-template name="ql.places"><xsl:with-param name="of" select="$ql.topics"/></xsl:call-template>
  </xsl:if>
</xsl:variable>
<xsl:variable name="ql.component.places" select="exsl:node-set($ql.component.table)"/>

<xsl:template name="ql.places">
  <xsl:param name="of"/>
  <xsl:for-each select="$of">
    <ql:place place="{position()}">
      <xsl:attribute name="xml:id"><xsl:value-of select="generate-id()"/></xsl:attribute>
    </ql:place>
  </xsl:for-each>
</xsl:template>

<!-- $all: every element of the context node's kind in document order, the
     context node among them; $froms: the elements the count restarts at,
     as xsl:number's from.  Each reference to $all copies it, so it is
     named as few times as the count allows. -->
<xsl:template name="ql.number-among">
  <xsl:param name="all"/>
  <xsl:param name="froms" select="$ql.books"/>
  <xsl:variable name="from" select="set:leading($froms | ., .)[last()]"/>
  <xsl:variable name="upto" select="count(set:leading($all, .)) + 1"/>
  <xsl:choose>
    <!-- Nothing comes before the document element. -->
    <xsl:when test="$from and count($from | /*) != 1">
      <xsl:value-of select="$upto - count(set:leading($all | $from, $from))"/>
    </xsl:when>
    <xsl:otherwise>
      <xsl:value-of select="$upto"/>
    </xsl:otherwise>
  </xsl:choose>
</xsl:template>

<!-- ==================================================================== -->
<!-- Labels of chapters, appendices, prefaces and references.  Counted from
     a part, or an appendix where the document has articles (they restart
     its count), the stock template runs. -->

<xsl:template name="ql.component-label">
  <xsl:param name="autolabel"/>
  <xsl:choose>
    <xsl:when test="@label">
      <xsl:value-of select="@label"/>
    </xsl:when>
    <xsl:when test="string($autolabel) != 0">
      <xsl:if test="$component.label.includes.part.label != 0 and
                      ancestor::part">
        <xsl:variable name="part.label">
          <xsl:apply-templates select="ancestor::part"
                               mode="label.markup"/>
        </xsl:variable>
        <xsl:if test="$part.label != ''">
          <xsl:value-of select="$part.label"/>
          <xsl:apply-templates select="ancestor::part"
                               mode="intralabel.punctuation">
            <xsl:with-param name="object" select="."/>
          </xsl:apply-templates>
        </xsl:if>
      </xsl:if>
      <xsl:variable name="format">
        <xsl:call-template name="autolabel.format">
          <xsl:with-param name="format" select="$autolabel"/>
        </xsl:call-template>
      </xsl:variable>
      <xsl:variable name="n">
        <xsl:call-template name="ql.number-in-book"/>
      </xsl:variable>
      <xsl:number value="$n" format="{$format}"/>
    </xsl:when>
  </xsl:choose>
</xsl:template>

<xsl:template match="chapter|appendix|preface|reference" mode="label.markup">
  <xsl:variable name="in.doc">
    <xsl:call-template name="ql.in-doc"/>
  </xsl:variable>
  <xsl:choose>
    <xsl:when test="$in.doc != '1'
                    or ($label.from.part != 0 and ancestor::part)
                    or (self::appendix and $ql.articles)">
      <xsl:apply-imports/>
    </xsl:when>
    <xsl:when test="self::chapter">
      <xsl:call-template name="ql.component-label">
        <xsl:with-param name="autolabel" select="$chapter.autolabel"/>
      </xsl:call-template>
    </xsl:when>
    <xsl:when test="self::appendix">
      <xsl:call-template name="ql.component-label">
        <xsl:with-param name="autolabel" select="$appendix.autolabel"/>
      </xsl:call-template>
    </xsl:when>
    <xsl:when test="self::preface">
      <xsl:call-template name="ql.component-label">
        <xsl:with-param name="autolabel" select="$preface.autolabel"/>
      </xsl:call-template>
    </xsl:when>
    <xsl:otherwise>
      <xsl:call-template name="ql.component-label">
        <xsl:with-param name="autolabel" select="$reference.autolabel"/>
      </xsl:call-template>
    </xsl:otherwise>
  </xsl:choose>
</xsl:template>

<!-- ==================================================================== -->
<!-- Numbers of figures, tables, examples, procedures and equations.  The
     stock template counts them from the chapter or appendix before them or,
     where it gives no chapter label, from the book or article before them,
     walking back over the document for each one: in a long chapter, or
     outside chapters, that is a walk over much of the book.  Here they are
     counted in lists made once per run.  The stock counts any element of
     the same local name for figures, tables and examples, so the lists do
     too: a plain walk finds those outside any namespace, and the few in
     one are looked for among the namespaced elements, found once, rather
     than testing the local name of every element for every kind. -->

<xsl:variable name="ql.book.or.article" select="$ql.books | $ql.articles"/>
<xsl:variable name="ql.chapter.or.appendix" select="$ql.chapters | $ql.appendices"/>
<xsl:variable name="ql.namespaced" select="$ql.doc//*[namespace-uri()]"/>
<xsl:variable name="ql.figures" select="$ql.doc//figure | $ql.namespaced[local-name() = 'figure']"/>
<xsl:variable name="ql.tables" select="$ql.doc//table | $ql.namespaced[local-name() = 'table']"/>
<xsl:variable name="ql.examples" select="$ql.doc//example | $ql.namespaced[local-name() = 'example']"/>
<xsl:variable name="ql.equations" select="$ql.doc//equation"/>
<xsl:variable name="ql.titled.procedures"
              select="$ql.doc//procedure[title|blockinfo/title|info/title]"/>

<!-- The place of every figure, table, example, titled procedure and
     equation, counted from the last chapter or appendix before it (scope
     'c') and from the last book or article before it (scope 'b'), written
     once into a table.  Counting back to the chapter for every label costs
     each label the length of the chapter, or of the book, and a long
     chapter has labels in proportion to its objects. -->
<xsl:variable name="ql.object.table">
  <xsl:if test="$ql.ids.numbered">
    <xsl:call-template name="ql.object-table-of"><xsl:with-param name="all" select="$ql.figures"/></xsl:call-template>
    <xsl:call-template name="ql.object-table-of"><xsl:with-param name="all" select="$ql.tables"/></xsl:call-template>
    <xsl:call-template name="ql.object-table-of"><xsl:with-param name="all" select="$ql.examples"/></xsl:call-template>
    <xsl:call-template name="ql.object-table-of"><xsl:with-param name="all" select="$ql.equations"/></xsl:call-template>
    <xsl:call-template name="ql.object-table-of"><xsl:with-param name="all" select="$ql.titled.procedures"/></xsl:call-template>
  </xsl:if>
</xsl:variable>
<xsl:variable name="ql.object.places" select="exsl:node-set($ql.object.table)"/>

<xsl:template name="ql.object-table-of">
  <xsl:param name="all"/>
  <xsl:if test="$all">
    <xsl:call-template name="ql.object-places">
      <xsl:with-param name="list" select="$all | $ql.chapter.or.appendix"/>
      <xsl:with-param name="scope" select="'c'"/>
    </xsl:call-template>
    <xsl:call-template name="ql.object-places">
      <xsl:with-param name="list" select="$all | $ql.book.or.article"/>
      <xsl:with-param name="scope" select="'b'"/>
    </xsl:call-template>
  </xsl:if>
</xsl:template>

<!-- Entries for the objects of $list, a slice of the objects of one kind
     and the elements counted from, merged in document order.  $offset is
     the place in the whole list of the node before the slice; $from that
     of the last element counted from before the slice, 0 if none.  An
     object's number is its place less that of the last element counted
     from before it, as the objects in between are all of its kind.  The
     list is halved, so that the templates nest no deeper than its
     logarithm. -->
<xsl:template name="ql.object-places">
  <xsl:param name="list"/>
  <xsl:param name="scope"/>
  <xsl:param name="offset" select="0"/>
  <xsl:param name="from" select="0"/>
  <xsl:variable name="count" select="count($list)"/>
  <xsl:choose>
    <xsl:when test="$count = 1">
      <xsl:if test="$list[not(self::chapter or self::appendix or self::book or self::article)]">
        <ql:place place="{$offset + 1 - $from}">
          <xsl:attribute name="xml:id"><xsl:value-of select="concat($scope, '.', generate-id($list))"/></xsl:attribute>
        </ql:place>
      </xsl:if>
    </xsl:when>
    <xsl:when test="$count &gt; 1">
      <xsl:variable name="half" select="floor($count div 2)"/>
      <xsl:variable name="first" select="$list[position() &lt;= $half]"/>
      <xsl:variable name="last.from"
                    select="$first[self::chapter or self::appendix or self::book or self::article][last()]"/>
      <xsl:call-template name="ql.object-places">
        <xsl:with-param name="list" select="$first"/>
        <xsl:with-param name="scope" select="$scope"/>
        <xsl:with-param name="offset" select="$offset"/>
        <xsl:with-param name="from" select="$from"/>
      </xsl:call-template>
      <xsl:call-template name="ql.object-places">
        <xsl:with-param name="list" select="$list[position() &gt; $half]"/>
        <xsl:with-param name="scope" select="$scope"/>
        <xsl:with-param name="offset" select="$offset + $half"/>
        <xsl:with-param name="from"
                        select="$from * not($last.from)
                                + ($offset + count(set:leading($first, $last.from)) + 1) * boolean($last.from)"/>
      </xsl:call-template>
    </xsl:when>
  </xsl:choose>
</xsl:template>

<!-- The context figure, table, example, titled procedure or equation's
     place among those after the last element counted from before it
     (chapters and appendices for scope 'c', books and articles for 'b'),
     from the table. -->
<xsl:template name="ql.object-number">
  <xsl:param name="scope"/>
  <xsl:variable name="of" select="concat($scope, '.', generate-id())"/>
  <xsl:for-each select="$ql.object.places">
    <xsl:value-of select="id($of)/@place"/>
  </xsl:for-each>
</xsl:template>

<!-- The chapter's label, its punctuation and the number in the chapter, as
     the stock writes them. -->
<xsl:template name="ql.object-label-in">
  <xsl:param name="pchap"/>
  <xsl:apply-templates select="$pchap" mode="label.markup"/>
  <xsl:apply-templates select="$pchap" mode="intralabel.punctuation">
    <xsl:with-param name="object" select="."/>
  </xsl:apply-templates>
  <xsl:call-template name="ql.object-number">
    <xsl:with-param name="scope" select="'c'"/>
  </xsl:call-template>
</xsl:template>

<xsl:template match="figure|table|example" mode="label.markup">
  <xsl:variable name="pchap"
                select="(ancestor::chapter
                        |ancestor::appendix
                        |ancestor::article[ancestor::book])[last()]"/>
  <xsl:variable name="in.doc">
    <xsl:call-template name="ql.in-doc"/>
  </xsl:variable>
  <xsl:choose>
    <xsl:when test="@label or $in.doc != '1'">
      <xsl:apply-imports/>
    </xsl:when>
    <!-- A chapter or appendix with a label: known without making it. -->
    <xsl:when test="$pchap/@label != ''
                    or $pchap[not(@label)][(self::chapter and $chapter.autolabel != 0)
                                          or (self::appendix and $appendix.autolabel != 0)]">
      <xsl:call-template name="ql.object-label-in">
        <xsl:with-param name="pchap" select="$pchap"/>
      </xsl:call-template>
    </xsl:when>
    <xsl:otherwise>
      <xsl:variable name="prefix">
        <xsl:if test="count($pchap) &gt; 0">
          <xsl:apply-templates select="$pchap" mode="label.markup"/>
        </xsl:if>
      </xsl:variable>
      <xsl:choose>
        <xsl:when test="$prefix != ''">
          <xsl:call-template name="ql.object-label-in">
            <xsl:with-param name="pchap" select="$pchap"/>
          </xsl:call-template>
        </xsl:when>
        <xsl:otherwise>
          <xsl:call-template name="ql.object-number">
            <xsl:with-param name="scope" select="'b'"/>
          </xsl:call-template>
        </xsl:otherwise>
      </xsl:choose>
    </xsl:otherwise>
  </xsl:choose>
</xsl:template>

<!-- An untitled procedure is not among those counted, and keeps the stock
     template. -->
<xsl:template match="procedure|equation" mode="label.markup">
  <xsl:variable name="pchap"
                select="ancestor::chapter
                        |ancestor::appendix
                        |ancestor::article[ancestor::book]"/>
  <xsl:variable name="in.doc">
    <xsl:call-template name="ql.in-doc"/>
  </xsl:variable>
  <xsl:choose>
    <xsl:when test="@label or $in.doc != '1'
                    or (self::procedure and $formal.procedures = 0)
                    or (self::procedure and not(title|blockinfo/title|info/title))">
      <xsl:apply-imports/>
    </xsl:when>
    <xsl:when test="count($pchap) &gt; 0">
      <xsl:variable name="prefix">
        <xsl:apply-templates select="$pchap" mode="label.markup"/>
      </xsl:variable>
      <xsl:choose>
        <xsl:when test="$prefix != ''">
          <xsl:call-template name="ql.object-label-in">
            <xsl:with-param name="pchap" select="$pchap"/>
          </xsl:call-template>
        </xsl:when>
        <xsl:otherwise>
          <xsl:call-template name="ql.object-number">
            <xsl:with-param name="scope" select="'c'"/>
          </xsl:call-template>
        </xsl:otherwise>
      </xsl:choose>
    </xsl:when>
    <xsl:otherwise>
      <xsl:call-template name="ql.object-number">
        <xsl:with-param name="scope" select="'b'"/>
      </xsl:call-template>
    </xsl:otherwise>
  </xsl:choose>
</xsl:template>

<!-- ==================================================================== -->
<!-- Citations: the stock template looks for the bibliography entry whose
     abbreviation the citation gives among every element of the document;
     here among the abbreviations of entries, gathered once.  Entries do not
     nest, so the first abbreviation that matches, in document order,
     belongs to the first entry that has it. -->

<xsl:variable name="ql.biblio.abbrevs" select="$ql.doc//biblioentry/abbrev | $ql.doc//bibliomixed/abbrev"/>

<xsl:template match="citation">
  <xsl:variable name="in.doc">
    <xsl:call-template name="ql.in-doc"/>
  </xsl:variable>
  <xsl:variable name="abbrev" select="string(.)"/>
  <xsl:variable name="target" select="$ql.biblio.abbrevs[. = $abbrev][1]/.."/>
  <xsl:choose>
    <xsl:when test="$in.doc != '1'">
      <xsl:apply-imports/>
    </xsl:when>
    <xsl:when test="$target and not(xref) and not(link)">
      <xsl:text>[</xsl:text>
      <a>
        <xsl:apply-templates select="." mode="common.html.attributes"/>
        <xsl:attribute name="href">
          <xsl:call-template name="href.target">
            <xsl:with-param name="object" select="$target"/>
          </xsl:call-template>
        </xsl:attribute>

        <xsl:choose>
          <xsl:when test="$bibliography.numbered != 0">
            <xsl:call-template name="id.attribute"/>
            <xsl:apply-templates select="$target" mode="citation"/>
          </xsl:when>
          <xsl:otherwise>
            <xsl:call-template name="inline.charseq"/>
          </xsl:otherwise>
        </xsl:choose>

      </a>
      <xsl:text>]</xsl:text>
    </xsl:when>
    <xsl:otherwise>
      <xsl:text>[</xsl:text>
      <xsl:call-template name="inline.charseq"/>
      <xsl:text>]</xsl:text>
    </xsl:otherwise>
  </xsl:choose>
</xsl:template>

<!-- ==================================================================== -->
<!-- Footnote numbers.  The stock number of a footnote outside tables is one
     more than the unlabelled footnotes before it, less the footnotes of the
     tables before it: every footnote before it inside a table, since it is
     in none itself.  Footnotes in tables are counted within their table,
     which is cheap; a footnote inside a footnote is left to the stock
     template too.

     Counting all footnotes before a footnote costs too much for each one in
     a big book, so the count is split at the nearest enclosing component
     or top-level section: the footnotes before it, from a table made once
     per run, plus those before the footnote inside it. -->

<xsl:variable name="ql.footnotes" select="$ql.doc//footnote"/>
<xsl:variable name="ql.plain.footnotes" select="$ql.footnotes[not(@label)]"/>
<xsl:variable name="ql.table.footnotes"
              select="$ql.footnotes[ancestor::table or ancestor::informaltable]"/>

<!-- The elements a footnote's count is split at.  Any ancestor of the
     footnote would do; components and their top-level sections keep both
     the list and what is counted per footnote short.  Gathered from the
     lists of kinds and plain walks rather than one walk with the test
     above: a test on every element of a big book costs more than several
     walks that only compare names. -->
<xsl:variable name="ql.footnote.groups"
              select="$ql.chapters | $ql.appendices | $ql.prefaces | $ql.articles
                      | $ql.doc//partintro | $ql.refentries | $ql.glossaries
                      | $ql.bibliographies | $ql.indexes | $ql.colophons | $ql.doc//sect1
                      | $ql.doc//section[not(parent::section)] | $ql.doc//refsect1"/>

<!-- For every group, the unlabelled footnotes before it less the footnotes
     in tables before it. -->
<xsl:variable name="ql.footnote.base.table">
  <xsl:if test="$ql.ids.numbered">
    <xsl:call-template name="ql.footnote-bases">
      <xsl:with-param name="nodes" select="$ql.footnote.groups | $ql.footnotes"/>
      <xsl:with-param name="plain" select="0"/>
      <xsl:with-param name="intable" select="0"/>
    </xsl:call-template>
  </xsl:if>
</xsl:variable>
<xsl:variable name="ql.footnote.bases" select="exsl:node-set($ql.footnote.base.table)"/>

<!-- Running counts over groups and footnotes in document order, made by
     halving the list, so that the recursion stays shallow on any book. -->
<xsl:template name="ql.footnote-bases">
  <xsl:param name="nodes"/>
  <xsl:param name="plain"/>
  <xsl:param name="intable"/>
  <xsl:variable name="count" select="count($nodes)"/>
  <xsl:choose>
    <xsl:when test="$count &lt;= 32">
      <xsl:for-each select="$nodes">
        <xsl:if test="not(self::footnote)">
          <xsl:variable name="p" select="position()"/>
          <xsl:variable name="before" select="$nodes[position() &lt; $p][self::footnote]"/>
          <ql:group base="{$plain + count($before[not(@label)])
                           - $intable - count($before[ancestor::table or ancestor::informaltable])}">
            <xsl:attribute name="xml:id"><xsl:value-of select="generate-id()"/></xsl:attribute>
          </ql:group>
        </xsl:if>
      </xsl:for-each>
    </xsl:when>
    <xsl:otherwise>
      <xsl:variable name="half" select="floor($count div 2)"/>
      <xsl:variable name="first" select="$nodes[position() &lt;= $half]"/>
      <xsl:variable name="firstnotes" select="$first[self::footnote]"/>
      <xsl:call-template name="ql.footnote-bases">
        <xsl:with-param name="nodes" select="$first"/>
        <xsl:with-param name="plain" select="$plain"/>
        <xsl:with-param name="intable" select="$intable"/>
      </xsl:call-template>
      <xsl:call-template name="ql.footnote-bases">
        <xsl:with-param name="nodes" select="$nodes[position() &gt; $half]"/>
        <xsl:with-param name="plain" select="$plain + count($firstnotes[not(@label)])"/>
        <xsl:with-param name="intable"
                        select="$intable + count($firstnotes[ancestor::table or ancestor::informaltable])"/>
      </xsl:call-template>
    </xsl:otherwise>
  </xsl:choose>
</xsl:template>

<xsl:template match="footnote" mode="footnote.number">
  <xsl:variable name="in.doc">
    <xsl:call-template name="ql.in-doc"/>
  </xsl:variable>
  <xsl:choose>
    <xsl:when test="$in.doc != '1'
                    or string-length(@label) != 0
                    or ancestor::table or ancestor::informaltable
                    or ancestor::footnote">
      <xsl:apply-imports/>
    </xsl:when>
    <xsl:otherwise>
      <xsl:variable name="group"
                    select="ancestor::*[&footnote.group;][1]"/>
      <xsl:variable name="fnum">
        <xsl:choose>
          <xsl:when test="$group">
            <xsl:variable name="of" select="generate-id($group)"/>
            <xsl:variable name="base">
              <xsl:for-each select="$ql.footnote.bases">
                <xsl:value-of select="id($of)/@base"/>
              </xsl:for-each>
            </xsl:variable>
            <xsl:variable name="before" select="set:leading($group//footnote, .)"/>
            <xsl:value-of select="$base + count($before[not(@label)])
                                  - count($before[ancestor::table or ancestor::informaltable]) + 1"/>
          </xsl:when>
          <xsl:otherwise>
            <xsl:value-of select="count(set:leading($ql.plain.footnotes | ., .))
                                  - count(set:leading($ql.table.footnotes | ., .)) + 1"/>
          </xsl:otherwise>
        </xsl:choose>
      </xsl:variable>
      <xsl:choose>
        <xsl:when test="string-length($footnote.number.symbols) &gt;= $fnum">
          <xsl:value-of select="substring($footnote.number.symbols, $fnum, 1)"/>
        </xsl:when>
        <xsl:otherwise>
          <xsl:number value="$fnum" format="{$footnote.number.format}"/>
        </xsl:otherwise>
      </xsl:choose>
    </xsl:otherwise>
  </xsl:choose>
</xsl:template>

<!-- ==================================================================== -->
<!-- The keywords of every page's head: the stock template, with its
     twenty-four paths such as chapterinfo/keywordset taken from the
     element's info children, chosen in one pass.  libxml2 evaluates such a
     plain path by scanning the children and grandchildren of the element,
     and the template climbs to the root for every page, so every page paid
     for the top two levels of the whole book twenty-four times, and a
     chapter's pages for all the chapter's sections.  In the rendered
     document the info elements that hold keywords are gathered once, and
     an element's own are found among those.  The nodes and their order are
     the same. -->

<xsl:variable name="ql.keyword.infos"
              select="$ql.doc//keywordset/parent::*[&infos;]"/>

<xsl:template match="*" mode="head.keywords.content">
  <xsl:variable name="ql.here" select="count(/ | $ql.doc) = 1"/>
  <xsl:variable name="info"
                select="$ql.keyword.infos[$ql.here][count(parent::* | current()) = 1]
                        | (.)[not($ql.here)]/*[&infos;]"/>
  <xsl:if test="$info">
    <xsl:apply-templates select="$info[self::chapterinfo]/keywordset" mode="html.header"/>
    <xsl:apply-templates select="$info[self::appendixinfo]/keywordset" mode="html.header"/>
    <xsl:apply-templates select="$info[self::prefaceinfo]/keywordset" mode="html.header"/>
    <xsl:apply-templates select="$info[self::bookinfo]/keywordset" mode="html.header"/>
    <xsl:apply-templates select="$info[self::setinfo]/keywordset" mode="html.header"/>
    <xsl:apply-templates select="$info[self::articleinfo]/keywordset" mode="html.header"/>
    <xsl:apply-templates select="$info[self::artheader]/keywordset" mode="html.header"/>
    <xsl:apply-templates select="$info[self::sect1info]/keywordset" mode="html.header"/>
    <xsl:apply-templates select="$info[self::sect2info]/keywordset" mode="html.header"/>
    <xsl:apply-templates select="$info[self::sect3info]/keywordset" mode="html.header"/>
    <xsl:apply-templates select="$info[self::sect4info]/keywordset" mode="html.header"/>
    <xsl:apply-templates select="$info[self::sect5info]/keywordset" mode="html.header"/>
    <xsl:apply-templates select="$info[self::sectioninfo]/keywordset" mode="html.header"/>
    <xsl:apply-templates select="$info[self::refsect1info]/keywordset" mode="html.header"/>
    <xsl:apply-templates select="$info[self::refsect2info]/keywordset" mode="html.header"/>
    <xsl:apply-templates select="$info[self::refsect3info]/keywordset" mode="html.header"/>
    <xsl:apply-templates select="$info[self::bibliographyinfo]/keywordset" mode="html.header"/>
    <xsl:apply-templates select="$info[self::glossaryinfo]/keywordset" mode="html.header"/>
    <xsl:apply-templates select="$info[self::indexinfo]/keywordset" mode="html.header"/>
    <xsl:apply-templates select="$info[self::refentryinfo]/keywordset" mode="html.header"/>
    <xsl:apply-templates select="$info[self::partinfo]/keywordset" mode="html.header"/>
    <xsl:apply-templates select="$info[self::referenceinfo]/keywordset" mode="html.header"/>
    <xsl:apply-templates select="$info[self::docinfo]/keywordset" mode="html.header"/>
    <xsl:apply-templates select="$info[self::info]/keywordset" mode="html.header"/>
  </xsl:if>

  <xsl:if test="$inherit.keywords != 0
                and parent::*">
    <xsl:apply-templates select="parent::*" mode="head.keywords.content"/>
  </xsl:if>
</xsl:template>

<!-- ==================================================================== -->
<!-- The index of the whole book: the stock template, with the entry that
     each letter shows found once per letter.  The stock test, that an entry
     is the first of its letter in scope, copies and filters the whole
     letter for every entry.  The stock module declares the xlink
     namespace, which its result elements carry. -->

<!-- The letters of the key 'letter' that $terms have, each once: the
     letters of the second half that the first half lacks follow those of
     the first.  An entry whose letter is empty adds none. -->
<xsl:template name="ql.index-letters">
  <xsl:param name="terms"/>
  <xsl:variable name="count" select="count($terms)"/>
  <xsl:choose>
    <xsl:when test="$count = 1">
      <xsl:for-each select="$terms">
        <xsl:value-of select="translate(substring(&primary;, 1, 1), &lowercase;, &uppercase;)"/>
      </xsl:for-each>
    </xsl:when>
    <xsl:when test="$count &gt; 1">
      <xsl:variable name="half" select="floor($count div 2)"/>
      <xsl:variable name="first">
        <xsl:call-template name="ql.index-letters">
          <xsl:with-param name="terms" select="$terms[position() &lt;= $half]"/>
        </xsl:call-template>
      </xsl:variable>
      <xsl:variable name="second">
        <xsl:call-template name="ql.index-letters">
          <xsl:with-param name="terms" select="$terms[position() &gt; $half]"/>
        </xsl:call-template>
      </xsl:variable>
      <xsl:value-of select="concat($first, translate($second, $first, ''))"/>
    </xsl:when>
  </xsl:choose>
</xsl:template>

<!-- '|id|' for the entry that each of $letters shows, halving the string
     so that the templates nest no deeper than its logarithm. -->
<xsl:template name="ql.index-letter-entries">
  <xsl:param name="letters"/>
  <xsl:param name="scope"/>
  <xsl:param name="role"/>
  <xsl:param name="type"/>
  <xsl:variable name="length" select="string-length($letters)"/>
  <xsl:choose>
    <xsl:when test="$length = 1">
      <xsl:call-template name="ql.index-letter-entry">
        <xsl:with-param name="letter" select="$letters"/>
        <xsl:with-param name="scope" select="$scope"/>
        <xsl:with-param name="role" select="$role"/>
        <xsl:with-param name="type" select="$type"/>
      </xsl:call-template>
    </xsl:when>
    <xsl:when test="$length &gt; 1">
      <xsl:variable name="half" select="floor($length div 2)"/>
      <xsl:call-template name="ql.index-letter-entries">
        <xsl:with-param name="letters" select="substring($letters, 1, $half)"/>
        <xsl:with-param name="scope" select="$scope"/>
        <xsl:with-param name="role" select="$role"/>
        <xsl:with-param name="type" select="$type"/>
      </xsl:call-template>
      <xsl:call-template name="ql.index-letter-entries">
        <xsl:with-param name="letters" select="substring($letters, $half + 1)"/>
        <xsl:with-param name="scope" select="$scope"/>
        <xsl:with-param name="role" select="$role"/>
        <xsl:with-param name="type" select="$type"/>
      </xsl:call-template>
    </xsl:when>
  </xsl:choose>
</xsl:template>

<!-- The entry the stock index shows for $letter: the first entry of the
     letter where it is in scope, else the first that is; none where that
     one marks the end of a range. -->
<xsl:template name="ql.index-letter-entry">
  <xsl:param name="letter"/>
  <xsl:param name="scope"/>
  <xsl:param name="role"/>
  <xsl:param name="type"/>
  <xsl:variable name="all" select="key('letter', $letter)"/>
  <xsl:variable name="first" select="$all[1]"/>
  <xsl:variable name="in.scope" select="$first[&scope;]"/>
  <xsl:variable name="shown" select="$in.scope | $all[not($in.scope)][&scope;][1]"/>
  <xsl:for-each select="$shown[not(@class = 'endofrange')]">
    <xsl:value-of select="concat('|', generate-id(), '|')"/>
  </xsl:for-each>
</xsl:template>

<xsl:template name="generate-basic-index" xmlns:xlink="http://www.w3.org/1999/xlink">
  <xsl:param name="scope" select="NOTANODE"/>

  <xsl:variable name="role">
    <xsl:if test="$index.on.role != 0">
      <xsl:value-of select="@role"/>
    </xsl:if>
  </xsl:variable>

  <xsl:variable name="type">
    <xsl:if test="$index.on.type != 0">
      <xsl:value-of select="@type"/>
    </xsl:if>
  </xsl:variable>

  <!-- The entry each letter shows, found once per letter.  Asking of
     every entry whether it is the one copies the whole letter each time,
     and the entries of a letter grow with the book. -->
  <xsl:variable name="all.terms" select="//indexterm"/>
  <xsl:variable name="letters">
    <xsl:call-template name="ql.index-letters">
      <xsl:with-param name="terms" select="$all.terms"/>
    </xsl:call-template>
  </xsl:variable>
  <xsl:variable name="shown">
    <xsl:call-template name="ql.index-letter-entries">
      <xsl:with-param name="letters" select="string($letters)"/>
      <xsl:with-param name="scope" select="$scope"/>
      <xsl:with-param name="role" select="$role"/>
      <xsl:with-param name="type" select="$type"/>
    </xsl:call-template>
    <!-- Without entries the stock template calls no key(). -->
    <xsl:if test="$all.terms and key('letter', '')">
      <xsl:call-template name="ql.index-letter-entry">
        <xsl:with-param name="letter" select="''"/>
        <xsl:with-param name="scope" select="$scope"/>
        <xsl:with-param name="role" select="$role"/>
        <xsl:with-param name="type" select="$type"/>
      </xsl:call-template>
    </xsl:if>
  </xsl:variable>
  <xsl:variable name="shown.ids" select="string($shown)"/>
  <xsl:variable name="terms" select="//indexterm[contains($shown.ids, concat('|', generate-id(), '|'))]"/>

  <xsl:variable name="alphabetical"
                select="$terms[contains(concat(&lowercase;, &uppercase;),
                                        substring(&primary;, 1, 1))]"/>

  <xsl:variable name="others" select="$terms[not(contains(concat(&lowercase;,
                                                 &uppercase;),
                                             substring(&primary;, 1, 1)))]"/>
  <div class="index">
    <xsl:if test="$others">
      <xsl:choose>
        <xsl:when test="normalize-space($type) != '' and 
                        $others[@type = $type][count(.|key('primary', &primary;)[&scope;][1]) = 1]">
          <div class="indexdiv">
            <h3>
              <xsl:call-template name="gentext">
                <xsl:with-param name="key" select="'index symbols'"/>
              </xsl:call-template>
            </h3>
            <dl>
              <xsl:apply-templates select="$others[count(.|key('primary', &primary;)[&scope;][1]) = 1]"
                                   mode="index-symbol-div">
                <xsl:with-param name="position" select="position()"/>                                
                <xsl:with-param name="scope" select="$scope"/>
                <xsl:with-param name="role" select="$role"/>
                <xsl:with-param name="type" select="$type"/>
                <xsl:sort select="translate(&primary;, &lowercase;, &uppercase;)"/>
              </xsl:apply-templates>
            </dl>
          </div>
        </xsl:when>
        <xsl:when test="normalize-space($type) != ''"> 
          <!-- Output nothing, as there isn't a match for $other using this $type -->
        </xsl:when>  
        <xsl:otherwise>
          <div class="indexdiv">
            <h3>
              <xsl:call-template name="gentext">
                <xsl:with-param name="key" select="'index symbols'"/>
              </xsl:call-template>
            </h3>
            <dl>
              <xsl:apply-templates select="$others[count(.|key('primary',
                                          &primary;)[&scope;][1]) = 1]"
                                  mode="index-symbol-div">
                <xsl:with-param name="position" select="position()"/>                                
                <xsl:with-param name="scope" select="$scope"/>
                <xsl:with-param name="role" select="$role"/>
                <xsl:with-param name="type" select="$type"/>
                <xsl:sort select="translate(&primary;, &lowercase;, &uppercase;)"/>
              </xsl:apply-templates>
            </dl>
          </div>
        </xsl:otherwise>
      </xsl:choose>
    </xsl:if>

    <xsl:apply-templates select="$alphabetical" mode="index-div-basic">
      <xsl:with-param name="position" select="position()"/>
      <xsl:with-param name="scope" select="$scope"/>
      <xsl:with-param name="role" select="$role"/>
      <xsl:with-param name="type" select="$type"/>
      <xsl:sort select="translate(&primary;, &lowercase;, &uppercase;)"/>
    </xsl:apply-templates>
  </div>
</xsl:template>

<!-- A letter of the index: the stock template, with the first entry of each
     primary found once for the whole letter.  The stock test, that an entry
     is the first of its primary in scope, copies every entry of that
     primary for every entry of the letter, and a primary's entries grow
     with the book.  Here the letter's entries in scope are written out
     with their primaries in document order; set:distinct keeps the first
     of each, and the stock key of generated ids finds the entry again. -->
<xsl:template match="indexterm" mode="index-div-basic">
  <xsl:param name="scope" select="."/>
  <xsl:param name="role" select="''"/>
  <xsl:param name="type" select="''"/>
  <xsl:variable name="position" select="position()"/>
  <xsl:variable name="root" select="/"/>

  <xsl:variable name="key"
                select="translate(substring(&primary;, 1, 1),
                         &lowercase;,&uppercase;)"/>

  <xsl:variable name="entries">
    <xsl:for-each select="key('letter', $key)[&scope;]">
      <ql:entry id="{generate-id()}"><xsl:value-of select="&primary;"/></ql:entry>
    </xsl:for-each>
  </xsl:variable>
  <xsl:variable name="firsts" select="set:distinct(exsl:node-set($entries)/ql:entry)"/>

  <xsl:if test="$firsts">
    <div class="indexdiv">
      <xsl:if test="contains(concat(&lowercase;, &uppercase;), $key)">
        <h3>
          <xsl:value-of select="translate($key, &lowercase;, &uppercase;)"/>
        </h3>
      </xsl:if>
      <dl>
        <!-- One primary at a time, in the stock order: the sort sees the
             same keys in the same order as the stock one. -->
        <xsl:for-each select="$firsts">
          <xsl:sort select="translate(., &lowercase;, &uppercase;)"/>
          <xsl:variable name="id" select="string(@id)"/>
          <xsl:for-each select="$root">
            <xsl:apply-templates select="key('gid', $id)" mode="index-primary">
              <xsl:with-param name="position" select="$position"/>
              <xsl:with-param name="scope" select="$scope"/>
              <xsl:with-param name="role" select="$role"/>
              <xsl:with-param name="type" select="$type"/>
            </xsl:apply-templates>
          </xsl:for-each>
        </xsl:for-each>
      </dl>
    </div>
  </xsl:if>
</xsl:template>

<!-- ==================================================================== -->
<!-- Index entries: the stock templates, with the index found through the
     key instead of a search of the whole document for every entry. -->

<xsl:template match="indexterm" mode="reference">
  <xsl:param name="scope" select="."/>
  <xsl:param name="role" select="''"/>
  <xsl:param name="type" select="''"/>
  <xsl:param name="position"/>
  <xsl:param name="separator" select="''"/>
  <xsl:variable name="ql.here" select="count(/ | $ql.doc) = 1"/>
  
  <xsl:variable name="term.separator">
    <xsl:call-template name="index.separator">
      <xsl:with-param name="key" select="'index.term.separator'"/>
    </xsl:call-template>
  </xsl:variable>

  <xsl:variable name="number.separator">
    <xsl:call-template name="index.separator">
      <xsl:with-param name="key" select="'index.number.separator'"/>
    </xsl:call-template>
  </xsl:variable>

  <xsl:variable name="range.separator">
    <xsl:call-template name="index.separator">
      <xsl:with-param name="key" select="'index.range.separator'"/>
    </xsl:call-template>
  </xsl:variable>

  <xsl:choose>
    <xsl:when test="$separator != ''">
      <xsl:value-of select="$separator"/>
    </xsl:when>
    <xsl:when test="$position = 1">
      <xsl:value-of select="$term.separator"/>
    </xsl:when>
    <xsl:otherwise>
      <xsl:value-of select="$number.separator"/>
    </xsl:otherwise>
  </xsl:choose>

  <xsl:choose>
    <xsl:when test="@zone and string(@zone)">
      <xsl:call-template name="reference">
        <xsl:with-param name="zones" select="normalize-space(@zone)"/>
        <xsl:with-param name="position" select="position()"/>
        <xsl:with-param name="scope" select="$scope"/>
        <xsl:with-param name="role" select="$role"/>
        <xsl:with-param name="type" select="$type"/>
      </xsl:call-template>
    </xsl:when>
    <xsl:otherwise>
      <a>
        <xsl:apply-templates select="." mode="class.attribute"/>
        <xsl:variable name="title">
          <xsl:choose>
            <xsl:when test="$index.prefer.titleabbrev != 0">
              <xsl:apply-templates select="&section;" mode="titleabbrev.markup"/>
            </xsl:when>
            <xsl:otherwise>
              <xsl:apply-templates select="&section;" mode="title.markup"/>
            </xsl:otherwise>
          </xsl:choose>
        </xsl:variable>

        <xsl:attribute name="href">
          <xsl:choose>
            <xsl:when test="$index.links.to.section = 1">
              <xsl:call-template name="href.target">
                <xsl:with-param name="object" select="&section;"/>
                <xsl:with-param name="context" 
                                select="($ql.indexes[$ql.here][&scope;] | (/)[not($ql.here)]//index[&scope;] | $ql.setindexes[$ql.here][&scope;] | (/)[not($ql.here)]//setindex[&scope;])[1]"/>
              </xsl:call-template>
            </xsl:when>
            <xsl:otherwise>
              <xsl:call-template name="href.target">
                <xsl:with-param name="object" select="."/>
                <xsl:with-param name="context" 
                                select="($ql.indexes[$ql.here][&scope;] | (/)[not($ql.here)]//index[&scope;] | $ql.setindexes[$ql.here][&scope;] | (/)[not($ql.here)]//setindex[&scope;])[1]"/>
              </xsl:call-template>
            </xsl:otherwise>
          </xsl:choose>

        </xsl:attribute>

        <xsl:value-of select="$title"/> <!-- text only -->
      </a>

      <xsl:variable name="id" select="(@id|@xml:id)[1]"/>
      <xsl:if test="key('endofrange', $id)[&scope;]">
        <xsl:apply-templates select="key('endofrange', $id)[&scope;][last()]"
                             mode="reference">
          <xsl:with-param name="position" select="position()"/>
          <xsl:with-param name="scope" select="$scope"/>
          <xsl:with-param name="role" select="$role"/>
          <xsl:with-param name="type" select="$type"/>
          <xsl:with-param name="separator" select="$range.separator"/>
        </xsl:apply-templates>
      </xsl:if>
    </xsl:otherwise>
  </xsl:choose>
</xsl:template>

<xsl:template name="reference">
  <xsl:param name="scope" select="."/>
  <xsl:param name="role" select="''"/>
  <xsl:param name="type" select="''"/>
  <xsl:param name="zones"/>
  <xsl:variable name="ql.here" select="count(/ | $ql.doc) = 1"/>

  <xsl:choose>
    <xsl:when test="contains($zones, ' ')">
      <xsl:variable name="zone" select="substring-before($zones, ' ')"/>
      <xsl:variable name="target" select="key('sections', $zone)"/>

      <a>
        <xsl:apply-templates select="." mode="class.attribute"/>
        <xsl:call-template name="id.attribute"/>
        <xsl:attribute name="href">
          <xsl:call-template name="href.target">
            <xsl:with-param name="object" select="$target[1]"/>
            <xsl:with-param name="context" select="($ql.indexes[$ql.here][&scope;][not(preceding-sibling::index[&scope;])] | (/)[not($ql.here)]//index[&scope;][1])"/>
          </xsl:call-template>
        </xsl:attribute>
        <xsl:apply-templates select="$target[1]" mode="index-title-content"/>
      </a>
      <xsl:text>, </xsl:text>
      <xsl:call-template name="reference">
        <xsl:with-param name="zones" select="substring-after($zones, ' ')"/>
        <xsl:with-param name="position" select="position()"/>
        <xsl:with-param name="scope" select="$scope"/>
        <xsl:with-param name="role" select="$role"/>
        <xsl:with-param name="type" select="$type"/>
      </xsl:call-template>
    </xsl:when>
    <xsl:otherwise>
      <xsl:variable name="zone" select="$zones"/>
      <xsl:variable name="target" select="key('sections', $zone)"/>

      <a>
        <xsl:apply-templates select="." mode="class.attribute"/>
        <xsl:call-template name="id.attribute"/>
        <xsl:attribute name="href">
          <xsl:call-template name="href.target">
            <xsl:with-param name="object" select="$target[1]"/>
            <xsl:with-param name="context" select="($ql.indexes[$ql.here][&scope;][not(preceding-sibling::index[&scope;])] | (/)[not($ql.here)]//index[&scope;][1])"/>
          </xsl:call-template>
        </xsl:attribute>
        <xsl:apply-templates select="$target[1]" mode="index-title-content"/>
      </a>
    </xsl:otherwise>
  </xsl:choose>
</xsl:template>

</xsl:stylesheet>
