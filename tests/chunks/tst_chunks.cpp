/*
 * Tests how a text with nested FILENAME markers is taken apart. splitOut returns the content of
 * the chunk at a given index, forEachChunk reports all chunks in one pass, and
 * Quarnel::extractFileToBuffer looks a chunk up by its decoded name and returns encoded bytes. The
 * tables give texts in a shorthand that expand turns into real markers before the tested functions
 * see them. The one-pass walk is checked against splitOut itself, so the splitOut table is the
 * base for both. Extraction depends on the locale codec, a global setting that is UTF-8 for the
 * run and put back at the end.
 */
#include "docbookxslt.h"
#include "docbookxslt_p.h"

#include <QRegularExpression>
#include <QTest>
#include <QTextCodec>

namespace
{

// Writes the chunk markers of a case in short: [name] is a complete opening
// marker of that name and [/] a closing marker.
QString expand(const QString &shorthand)
{
    // "[a]P[/]" becomes <FILENAME filename="a">P</FILENAME>. The name is inserted as it stands, so
    // a row can put escaped characters such as &amp; into the attribute.
    QString text = shorthand;
    // Must come first: the pattern below would also match [/] and make an opening marker named "/"
    // of it.
    text.replace(QStringLiteral("[/]"), QStringLiteral("</FILENAME>"));
    text.replace(QRegularExpression(QStringLiteral("\\[([^\\]]+)\\]")), QStringLiteral("<FILENAME filename=\"\\1\">"));
    return text;
}

// Gives the index of the first such marker, or -1. The closing quote is part of the search, so "a"
// does not find "a.html", and the tag need not be complete. The name is compared as written,
// without decoding.
int markerOf(const QString &text, const QString &name)
{
    return text.indexOf(QLatin1String("<FILENAME filename=\"") + name + QLatin1Char('"'));
}

// One call of the forEachChunk callback, kept for comparison. index is where the opening marker
// starts in the text, and name is already decoded.
struct Chunk
{
    int index;
    QString name;
    QString content;
};

// Keeps the order of the calls, which the tests rely on when they compare by position.
QVector<Chunk> allChunks(const QString &text)
{
    QVector<Chunk> chunks;
    forEachChunk(text, [&chunks](int index, const QString &name, const QString &content) {
        chunks.append({index, name, content});
    });
    return chunks;
}

} // namespace

class ChunksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void splitOut_data();
    void splitOut();
    void splitOutOutsideTheText();
    void everyChunkInOnePass_data();
    void everyChunkInOnePass();
    void chunkNames();
    void chunkNameDecoding_data();
    void chunkNameDecoding();
    void extract_data();
    void extract();
    void extractEncodesForTheLocale();

private:
    // Only borrowed: Qt owns its codecs, so this is not deleted.
    QTextCodec *m_savedCodec = nullptr;
};

void ChunksTest::initTestCase()
{
    // The old codec must be read before the next line replaces it.
    m_savedCodec = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
}

void ChunksTest::cleanupTestCase()
{
    QTextCodec::setCodecForLocale(m_savedCodec);
}

// The expected content is in shorthand too, because some results still contain markers.
void ChunksTest::splitOut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("content");

    QTest::newRow("one chunk") << "head[a.html]P[/]tail" << "a.html" << "P";
    // The nested chunk goes from its opening to its closing marker, and the outer text on both
    // sides is joined.
    QTest::newRow("nested, outer") << "[a.html]A1[b.html]B[/]A2[/]" << "a.html" << "A1A2";
    QTest::newRow("nested, inner") << "[a.html]A1[b.html]B[/]A2[/]" << "b.html" << "B";
    QTest::newRow("side by side, first") << "[a.html]A[/][b.html]B[/]" << "a.html" << "A";
    QTest::newRow("side by side, second") << "[a.html]A[/][b.html]B[/]" << "b.html" << "B";
    // The cut runs from the start of the first nested chunk to the end of the last one, so Y
    // between them is lost and X and Z remain.
    QTest::newRow("text between nested chunks goes") << "[a]X[b]B[/]Y[c]C[/]Z[/]" << "a" << "XZ";
    QTest::newRow("second of two nested") << "[a]X[b]B[/]Y[c]C[/]Z[/]" << "c" << "C";
    // Closing markers must be counted by depth: the first one closes c, the second b, the third a.
    // Stopping at the first would end the outer chunk inside C.
    QTest::newRow("three levels, outer") << "[a]A[b]B[c]C[/]B2[/]A2[/]" << "a" << "AA2";
    QTest::newRow("three levels, middle") << "[a]A[b]B[c]C[/]B2[/]A2[/]" << "b" << "BB2";
    QTest::newRow("three levels, inner") << "[a]A[b]B[c]C[/]B2[/]A2[/]" << "c" << "C";
    QTest::newRow("nested right at the start") << "[a][b]B[/]A[/]" << "a" << "A";
    QTest::newRow("nested right at the end") << "[a]A[b]B[/][/]" << "a" << "A";
    QTest::newRow("further attribute") << "<FILENAME filename=\"a\" role=\"x\">P[/]" << "a" << "P";
    QTest::newRow("empty chunk") << "[a][/]" << "a" << "";
    QTest::newRow("non-ASCII content")
        << QString::fromUtf8("[a]<p>caf\xc3\xa9 \xe2\x98\x83 \xf0\x9f\x98\x80</p>[/]") << "a"
        << QString::fromUtf8("<p>caf\xc3\xa9 \xe2\x98\x83 \xf0\x9f\x98\x80</p>");
    // These only resemble markers: an opening marker needs a space after FILENAME, and a closing
    // one needs the ">" right after it.
    QTest::newRow("other markup stays") << "[a]<FILENAMES/><FILENAME>x</FILENAMEX>[/]" << "a"
                                         << "<FILENAMES/><FILENAME>x</FILENAMEX>";

    // Outside the format: the chunk runs to the end of the text, a nested
    // chunk without its closing marker is cut to the end, and an opening tag
    // that never ends leaves nothing.
    QTest::newRow("unclosed chunk") << "[a]A<p>B" << "a" << "A<p>B";
    // With a never closed, its content runs to the end of the text, but the complete nested b is
    // still cut out.
    QTest::newRow("unclosed outer, closed inner") << "[a]A[b]B[/]C" << "a" << "AC";
    QTest::newRow("unclosed inner") << "[a]A[b]B" << "a" << "A";
    // The same text as in the row above, but asked for the inner chunk, which also runs to the
    // end.
    QTest::newRow("unclosed inner, inside it") << "[a]A[b]B" << "b" << "B";
    // The closed b is cut as usual. The later c has no closing marker, so here its opening marker
    // and text stay in the content.
    QTest::newRow("unclosed inner after a closed one") << "[a]A[b]B[/]C[c]D" << "a" << "AC[c]D";
    QTest::newRow("opening tag without end") << "<FILENAME filename=\"a\" A" << "a" << "";
    // The first ">" after the lead-in is that of the closing marker, so no content is left between
    // them.
    QTest::newRow("tag ends only in the closing marker") << "<FILENAME filename=\"a\" A[/]B" << "a" << "";
    // The tag ends at the first ">", here the one of b's marker. b still counts as nested, so the
    // first closing marker belongs to it and the second ends a, leaving "B[/]C".
    QTest::newRow("tag ends after a nested chunk") << "<FILENAME filename=\"a\" [b]B[/]C[/]" << "a" << "B[/]C";
    // Without the space after FILENAME this is no lead-in, just text.
    QTest::newRow("cut lead-in") << "[a]A<FILENAME" << "a" << "A<FILENAME";
    QTest::newRow("cut closing marker") << "[a]A</FILENAM" << "a" << "A</FILENAM";
}

void ChunksTest::splitOut()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, content);

    const QString parsed = expand(text);
    const int index = markerOf(parsed, name);
    // Guards against a mistyped row: without a marker, splitOut would get -1 and a row that
    // expects nothing could pass by accident.
    QVERIFY(index >= 0);
    // The :: is needed because this class has a slot of the same name, which would hide the
    // function.
    QCOMPARE(::splitOut(parsed, index), expand(content));
}

void ChunksTest::splitOutOutsideTheText()
{
    const QString parsed = expand(QStringLiteral("[a]A[/]"));
    // An index of -1 is what a failed indexOf search gives, so it must lead to an empty result.
    QCOMPARE(::splitOut(parsed, -1), QString());
    // The size is the first index past the last character.
    QCOMPARE(::splitOut(parsed, parsed.size()), QString());
    QCOMPARE(::splitOut(parsed, parsed.size() + 1), QString());
    QCOMPARE(::splitOut(QString(), 0), QString());
}

// A document shaped like a chunked manual: chapters holding sections holding
// subsections, each with text of its own before and after.
QString nestedManual(int chapters)
{
    // Each chapter holds one chunk of its own and three sections with one subsection each, seven
    // chunks in all, so five chapters give 35.
    QString text = QStringLiteral("<html>");
    for (int c = 0; c < chapters; ++c) {
        // expand runs before arg and leaves %1 alone, so one arg call fills the name and the
        // heading alike.
        text += expand(QStringLiteral("[ch%1.html]<h1>Chapter %1</h1>").arg(c));
        for (int s = 0; s < 3; ++s) {
            // For chapter 1 and section 2 the names are ch1s2.html and ch1s2a.html; the a after %2
            // is plain text.
            text += expand(QStringLiteral("[ch%1s%2.html]<h2>\u00a7 %2</h2>[ch%1s%2a.html]<p>deep</p>[/]<p>after</p>[/]")
                               .arg(c)
                               .arg(s));
        }
        text += QStringLiteral("<p>end of %1</p>").arg(c) + expand(QStringLiteral("[/]"));
    }
    return text + QStringLiteral("</html>");
}

// There is no column for expected results, as the test takes them from splitOut.
void ChunksTest::everyChunkInOnePass_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("nothing") << "";
    QTest::newRow("no chunk") << "<html><p>x</p></html>";
    QTest::newRow("three levels") << "[a]A[b]B[c]C[/]B2[/]A2[/]";
    QTest::newRow("between nested") << "[a]X[b]B[/]Y[c]C[/]Z[/]tail[d]D[/]";
    QTest::newRow("manual") << nestedManual(5);
    QTest::newRow("unclosed") << "[a]A[b]B[/]C[c]D";
    // Closing markers with nothing to close must not upset the depth count for the chunks that
    // follow.
    QTest::newRow("stray closing markers") << "[/][a]A[/][/][b]B[/]";
    QTest::newRow("tag ends late") << "<FILENAME filename=\"a\" [b]B[/]C[/][c]x";
    // Three lead-ins share one ">", the one that ends the closing marker. Each must still be
    // reported.
    QTest::newRow("lead-ins without tags") << "<FILENAME <FILENAME <FILENAME x[/]";
}

// The one-pass walk must give, marker by marker, exactly what a writer
// calling splitOut at every lead-in gets.
void ChunksTest::everyChunkInOnePass()
{
    QFETCH(QString, text);
    const QString parsed = expand(text);

    QVector<int> leadIns;
    // A lead-in is ten characters long and has "<" only at its start, so two cannot overlap and
    // going on eight characters later misses none.
    for (int at = parsed.indexOf(QLatin1String("<FILENAME ")); at >= 0;
         at = parsed.indexOf(QLatin1String("<FILENAME "), at + 8))
        leadIns.append(at);

    const QVector<Chunk> chunks = allChunks(parsed);
    // Must pass before the loop, which uses one index for both lists.
    QCOMPARE(chunks.size(), leadIns.size());
    for (int i = 0; i < chunks.size(); ++i) {
        QCOMPARE(chunks[i].index, leadIns[i]);
        QCOMPARE(chunks[i].content, ::splitOut(parsed, leadIns[i]));
    }
}

void ChunksTest::chunkNames()
{
    // The last marker is added after the expansion and breaks off inside its name, so it has
    // neither a closing quote nor a ">".
    const QString parsed = expand(QStringLiteral("[a.html]A[sub/b.html]B[/][/]")) + QStringLiteral("<FILENAME filename=\"c");
    const QVector<Chunk> chunks = allChunks(parsed);
    QCOMPARE(chunks.size(), 3);
    QCOMPARE(chunks[0].name, QStringLiteral("a.html"));
    QCOMPARE(chunks[1].name, QStringLiteral("sub/b.html"));
    // Without a closing quote the name runs to the end, as the writer reads it.
    QCOMPARE(chunks[2].name, QStringLiteral("c"));
    // value(0) returns a default Chunk when the list is empty, so this line cannot read past the
    // end.
    QCOMPARE(allChunks(QStringLiteral("<FILENAME x")).value(0).name, QString());
}

// attribute is the marker's attribute value as a serialiser writes it,
// quotes included. The chunk writer and extraction must agree on the name.
void ChunksTest::chunkNameDecoding_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("name"); // empty: not a usable file name

    QTest::newRow("plain") << "\"a.html\"" << "a.html";
    QTest::newRow("&amp;") << "\"a&amp;b.html\"" << "a&b.html";
    QTest::newRow("&lt; and &gt;") << "\"&lt;a&gt;.html\"" << "<a>.html";
    QTest::newRow("&quot;") << "\"it's &quot;q&quot;.html\"" << "it's \"q\".html";
    QTest::newRow("&apos;") << "\"it&apos;s.html\"" << "it's.html";
    QTest::newRow("decimal references") << "\"new&#10;tab&#9;.html\"" << "new\ntab\t.html";
    QTest::newRow("hexadecimal reference") << "\"a&#x26;b.html\"" << "a&b.html";
    // The digits of a hexadecimal reference may be upper or lower case.
    QTest::newRow("hexadecimal in capitals") << "\"&#xC4;&#xe4;.html\"" << QString::fromUtf8("\xc3\x84\xc3\xa4.html");
    // Many zeros in front do not make the number too large: it is still 65, the letter A.
    QTest::newRow("leading zeros") << "\"&#00000000065;.html\"" << "A.html";
    // 1F600 in hexadecimal is 128512 in decimal, so both references give the same character, which
    // takes two UTF-16 code units.
    QTest::newRow("beyond the BMP") << "\"&#x1F600;&#128512;.html\""
                                    << QString::fromUtf8("\xf0\x9f\x98\x80\xf0\x9f\x98\x80.html");
    // The literal is split before the "e", which would otherwise count as a further hexadecimal
    // digit of the escape.
    QTest::newRow("raw non-ASCII") << QString::fromUtf8("\"gr\xc3\xbc\xc3\x9f" "e.html\"")
                                   << QString::fromUtf8("gr\xc3\xbc\xc3\x9f" "e.html");
    // Decoding &amp; yields an & that must not be combined with the following "amp;" into another
    // reference.
    QTest::newRow("decoded once only") << "\"a&amp;amp;b.html\"" << "a&amp;b.html";
    QTest::newRow("a reference to a slash") << "\"sub&#47;a.html\"" << "sub/a.html";
    // The HTML serialiser quotes a name that holds a double quote with
    // single quotes, and writes "<" and ">" escaped, other characters raw.
    QTest::newRow("single quotes") << "'q\"u&lt;o&gt;t.html'" << "q\"u<o>t.html";
    QTest::newRow("double quote beside a single one") << "\"both&quot;and'.html\"" << "both\"and'.html";

    // Not a reference: stays as written.
    QTest::newRow("lone &") << "\"a&b.html\"" << "a&b.html";
    QTest::newRow("& at the end") << "\"a.html&\"" << "a.html&";
    QTest::newRow("unknown entity") << "\"a&nbsp;b&AMP;.html\"" << "a&nbsp;b&AMP;.html";
    QTest::newRow("without semicolon") << "\"a&amp b&#38 c&#x26\"" << "a&amp b&#38 c&#x26";
    QTest::newRow("no digits") << "\"&#;&#x;&#a;\"" << "&#;&#x;&#a;";
    // XML allows only a small x in a hexadecimal reference.
    QTest::newRow("capital X") << "\"&#X26;\"" << "&#X26;";
    // The first & starts no reference and stays; the two references after it give one & each.
    QTest::newRow("& before a reference") << "\"&&amp;&#38;\"" << "&&&";

    // References that no file name can hold.
    QTest::newRow("zero character") << "\"a&#0;b.html\"" << "";
    QTest::newRow("zero character, hexadecimal") << "\"a&#x0000;b.html\"" << "";
    // D800 is half of a surrogate pair and no character by itself.
    QTest::newRow("surrogate") << "\"a&#xD800;b.html\"" << "";
    // The last code point is 10FFFF, so this is the first number beyond it.
    QTest::newRow("beyond Unicode") << "\"a&#x110000;.html\"" << "";
    // Twenty nines do not fit into 64 bits, so a parser that let the number wrap around could end
    // up with some valid character.
    QTest::newRow("a huge number") << "\"a&#99999999999999999999;.html\"" << "";
    // The zero is added as a QChar because the row's text is otherwise converted from a C string,
    // which ends at a zero.
    QTest::newRow("raw zero character") << QStringLiteral("\"a") + QChar(0) + QStringLiteral("b.html\"") << "";
}

void ChunksTest::chunkNameDecoding()
{
    QFETCH(QString, attribute);
    QFETCH(QString, name);

    const QString text = QStringLiteral("<FILENAME filename=") + attribute + QStringLiteral(">C</FILENAME>");
    // Must be set before the call that warns. Qt Test also fails the row if the announced message
    // does not come, so the warning itself is required.
    if (name.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The chunk name .* refers to no character$")));
    const QVector<Chunk> chunks = allChunks(text);
    QCOMPARE(chunks.size(), 1);
    QCOMPARE(chunks[0].name, name);
    // An unusable name does not cost the chunk its content: the walk still reports it, with an
    // empty name.
    QCOMPARE(chunks[0].content, QStringLiteral("C"));

    if (!name.isEmpty())
        QCOMPARE(Quarnel::extractFileToBuffer(text, name), QByteArray("C"));
    // The name as written is not the file's name, unless nothing was decoded.
    const QString written = attribute.mid(1, attribute.size() - 2);
    // For "a&amp;b.html" the written form differs from a&b.html and must find nothing; for
    // "a.html" both are equal and the chunk is found.
    QCOMPARE(Quarnel::extractFileToBuffer(text, written), QByteArray(written == name ? "C" : ""));
}

void ChunksTest::extract_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");

    const QString meta = QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
    // Differs from meta only in the codec's own spelling, UTF-8, which extraction puts into the
    // header of a chunk.
    const QString localMeta = QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">");

    QTest::newRow("found") << "x[a.html]P[/]y" << "a.html" << QByteArray("P");
    QTest::newRow("nested") << "[a.html]A1[b.html]B[/]A2[/]" << "a.html" << QByteArray("A1A2");
    // Names must match in case and in full length, as this row and the next two show.
    QTest::newRow("other case") << "[A.html]P[/]" << "a.html" << QByteArray();
    QTest::newRow("longer name") << "[a.html.bak]P[/]" << "a.html" << QByteArray();
    QTest::newRow("prefix of a name") << "[a.html]P[/]" << "a" << QByteArray();
    // Gives the same empty bytes as a chunk that is not there.
    QTest::newRow("empty chunk") << "[a][/]" << "a" << QByteArray();
    QTest::newRow("first of two") << "[a]1[/][a]2[/]" << "a" << QByteArray("1");
    // A name with a place marker in it must be searched for literally.
    QTest::newRow("percent in the name") << "[%1]P[/]" << "%1" << QByteArray("P");
    QTest::newRow("no chunk, other name") << "<p>x</p>" << "a.html" << QByteArray();
    // A text without chunks counts as index.html. It is returned whole, and its charset stays in
    // the original spelling.
    QTest::newRow("no chunk, index.html") << QString(meta + QStringLiteral("<p>x</p>")) << "index.html"
                                          << QString(meta + QStringLiteral("<p>x</p>")).toUtf8();
    // When there are chunks but none is named index.html, that name gives the whole text, markers
    // included.
    QTest::newRow("chunks but no index.html") << "[a.html]A[/][b.html]B[/]" << "index.html"
                                              << expand(QStringLiteral("[a.html]A[/][b.html]B[/]")).toUtf8();
    // A real index.html chunk takes precedence over the whole text.
    QTest::newRow("index.html chunk") << "[index.html]I[/][a.html]A[/]" << "index.html" << QByteArray("I");
    QTest::newRow("charset header") << QString(QStringLiteral("[a]<head>") + meta + QStringLiteral("</head>[/]")) << "a"
                                    << QString(QStringLiteral("<head>") + localMeta + QStringLiteral("</head>")).toUtf8();
    QTest::newRow("unclosed") << "[a]A[b]B" << "a" << QByteArray("A");

    // Names that differ only by escaping name the same file: the first wins.
    QTest::newRow("escaped alike, first") << "[a&amp;b]1[/][a&#38;b]2[/][a&#x26;b]3[/]" << "a&b" << QByteArray("1");
    // All the spellings decode to a&b, so the order in the text decides, not the way of escaping.
    QTest::newRow("escaped alike, later first") << "[a&#x26;b]3[/][a&amp;b]1[/]" << "a&b" << QByteArray("3");
    // The first marker decodes to a&amp;b and the second to a&b. Comparing undecoded names would
    // return Y here.
    QTest::newRow("escaped once more") << "[a&amp;amp;b]X[/][a&amp;b]Y[/]" << "a&amp;b" << QByteArray("X");
    QTest::newRow("escaped once") << "[a&amp;amp;b]X[/][a&amp;b]Y[/]" << "a&b" << QByteArray("Y");
    QTest::newRow("single-quoted marker") << "[a]A[/]<FILENAME filename='q\"u'>Q[/]" << "q\"u" << QByteArray("Q");
    QTest::newRow("quote kinds do not mix") << "<FILENAME filename=\"a'>A[/]" << "a" << QByteArray();
    // forEachChunk does report a name that lacks its closing quote, but extraction does not accept
    // it as a match.
    QTest::newRow("no closing quote") << "<FILENAME filename=\"a" << "a" << QByteArray();
    QTest::newRow("no closing single quote") << "<FILENAME filename='a" << "a" << QByteArray();
    QTest::newRow("attribute cut short") << "<FILENAME filename=" << "" << QByteArray();
    // The name asked for is all that follows the equals sign, so taking an unquoted value up to
    // the end of the text would be noticed.
    QTest::newRow("unquoted attribute") << "<FILENAME filename=a>A[/]" << "a>A</FILENAME>" << QByteArray();
    QTest::newRow("index.html, escaped") << "[index&#46;html]I[/][a]A[/]" << "index.html" << QByteArray("I");
    // Asking for the name exactly as written does not help: a marker with an impossible reference
    // matches nothing.
    QTest::newRow("zero character is no name") << "[a&#0;b]P[/]" << "a&#0;b" << QByteArray();
}

void ChunksTest::extract()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);

    // Only the text is expanded; the name is passed as the caller would give it.
    QCOMPARE(Quarnel::extractFileToBuffer(expand(text), name), bytes);
}

void ChunksTest::extractEncodesForTheLocale()
{
    // Latin-1 has the é of the text but not the snowman, so both ways of encoding a character are
    // covered.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    const QString text = expand(QString::fromUtf8(
        "[a]<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">caf\xc3\xa9 \xe2\x98\x83[/]"));
    const QByteArray bytes = Quarnel::extractFileToBuffer(text, QStringLiteral("a"));
    // Set back before the comparison, because a failing QCOMPARE returns at once and would leave
    // Latin-1 in place for any later test.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));

    // The é becomes the single byte E9, the snowman U+2603 becomes the decimal reference &#9731;,
    // and the header names the codec really used.
    QCOMPARE(bytes, QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">caf\xe9 &#9731;"));
}

// Text handling needs no GUI, so a plain core application is enough.
QTEST_GUILESS_MAIN(ChunksTest)
#include "tst_chunks.moc"
