// The transformation: result kinds, parameters, indentation and the
// decoding of the serialised bytes. The documents' DTD is reached through
// the test tree's catalog only, the network being forbidden.

#include "coretest.h"

#include "docbookxslt.h"

#include <QTemporaryDir>

#include <libexslt/exslt.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <cstdio>

namespace
{

// Path of a file in the test data. CORE_DATA must expand to a string literal, since it is joined
// to the slash while compiling.
QString dataFile(const QString &name)
{
    return QStringLiteral(CORE_DATA "/") + name;
}

// Hands the core a parameter list of plain C strings: name, value, name, value. The vector only
// points into the byte arrays of params, so these must stay alive until the core returns, as they
// do for an argument held by the caller. The tests write ::transform, because inside the class the
// bare name would find the slot of the same name.
QString transform(const QString &document, const QString &stylesheet, const QByteArrayList &params,
                  int trailingNulls = 0)
{
    std::vector<const char *> vector;
    for (const QByteArray &entry : params) {
        vector.push_back(entry.constData());
    }
    // With the default count of 0 this adds nothing, so the list ends at its last value without
    // any terminator.
    vector.insert(vector.end(), trailingNulls, nullptr);
    return Quarnel::transform(document, stylesheet, vector);
}

// At file level because libxml2 calls the collector as a plain function, with no test object at
// hand. It keeps growing until a test clears it.
QByteArray s_libxmlMessages;

// Has the printf-like signature of libxml2's generic error handler. A message longer than 1023
// bytes is cut, since vsnprintf stays within the buffer and ends it with a null.
void collectLibxmlMessage(void *, const char *format, ...)
{
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // Appended, not assigned: libxml2 may deliver one message in several calls, and the test
    // searches all of them together.
    s_libxmlMessages += text;
}

// What libxslt itself gives, with the document parsed as the core parses it.
QString plainLibxsltResult(const QString &document, const QString &stylesheet)
{
    // The encoded name is a temporary that lives until the end of this statement, long enough for
    // the parser to read it.
    xsltStylesheetPtr style = xsltParseStylesheetFile(
        reinterpret_cast<const xmlChar *>(QFile::encodeName(stylesheet).constData()));
    // Entities are replaced by their text and the external DTD is loaded, but nothing is fetched
    // over the network.
    xmlDocPtr doc = xmlReadFile(QFile::encodeName(document).constData(), nullptr,
                                XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_NONET);
    // If either input failed to parse there is no result; text then stays null and size 0, and the
    // function returns an empty string. The freeing calls below accept null, so the failing path
    // needs no branch of its own.
    xmlDocPtr res = style && doc ? xsltApplyStylesheet(style, doc, nullptr) : nullptr;
    xmlChar *text = nullptr;
    int size = 0;
    if (res)
        xsltSaveResultToString(&text, &size, res, style);
    const QString result = QString::fromUtf8(reinterpret_cast<const char *>(text), size);
    xmlFree(text);
    xmlFreeDoc(res);
    xmlFreeDoc(doc);
    xsltFreeStylesheet(style);
    return result;
}

} // namespace

// QtTest runs initTestCase() first, then the other slots in the order declared, calling each _data
// slot before the test it belongs to. writeManyElements() is kept out of the slots section so that
// it is not run as a test.
class TestTransform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void transform_data();
    void transform();
    void trailingNulls();
    void missingStylesheetLeavesTheDocument();
    void indentSwitch();
    void largeResult_data();
    void largeResult();
    void nonAsciiPath();
    void generatedIdsAsLibxsltGivesThem_data();
    void generatedIdsAsLibxsltGivesThem();

private:
    QString writeManyElements();

    // Holds the documents the tests write and the copies they make; the directory goes when the
    // test object is destroyed.
    QTemporaryDir m_temp;
};

// A check that fails here keeps the tests from running at all. The non-ASCII document is written
// now because a row of transform_data() refers to it.
void TestTransform::initTestCase()
{
    QVERIFY(m_temp.isValid());
    Quarnel::setupStandardDirs(dataFile(QStringLiteral("resources")));
    // One character each of two, three and four UTF-8 bytes, spelled as bytes so that the source
    // file's own encoding plays no part.
    QVERIFY(CoreTest::writeFile(m_temp.filePath(QStringLiteral("non-ascii.xml")),
                                "<?xml version=\"1.0\"?>\n<t>\xc3\xa9 \xe2\x82\xac \xf0\x9d\x84\x9e</t>\n"));
}

// An empty expected string stands for a failed transformation. Parameter values are XPath
// expressions, so a string value carries its own quotes inside the C++ string.
void TestTransform::transform_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("stylesheet");
    QTest::addColumn<QByteArrayList>("params");
    QTest::addColumn<QString>("expected");

    const QString given = dataFile(QStringLiteral("given.xml"));
    const QString param = dataFile(QStringLiteral("param.xsl"));
    const QString text = dataFile(QStringLiteral("text.xsl"));

    QTest::newRow("no parameters") << given << param << QByteArrayList() << QStringLiteral("[default]");
    QTest::newRow("string literal") << given << param << QByteArrayList{"word", "'hello'"} << QStringLiteral("[hello]");
    // The expression is evaluated against the source document, so the value is the text of its
    // root element.
    QTest::newRow("expression on the document")
        << given << param << QByteArrayList{"word", "string(/given)"} << QStringLiteral("[from the document]");
    QTest::newRow("arithmetic") << given << param << QByteArrayList{"word", "1+2"} << QStringLiteral("[3]");
    // Without inner quotes, hello selects child elements of that name. The document's root element
    // is given, so nothing is selected and the value is the empty string, not the word.
    QTest::newRow("bare word is a path") << given << param << QByteArrayList{"word", "hello"} << QStringLiteral("[]");
    // A name the stylesheet does not declare must not disturb the pair after it.
    QTest::newRow("unknown parameter ignored")
        << given << param << QByteArrayList{"other", "'x'", "word", "'y'"} << QStringLiteral("[y]");
    // The quote is never closed, so the value is no valid expression. The whole call has to fail;
    // falling back to "[default]" would hide the mistake.
    QTest::newRow("refused parameter") << given << param << QByteArrayList{"word", "'unclosed"} << QString();

    QTest::newRow("entity from the catalog's DTD")
        << dataFile(QStringLiteral("note.xml")) << text << QByteArrayList() << QStringLiteral("Made by Quarnel.");
    QTest::newRow("undefined entity") << dataFile(QStringLiteral("undefined-entity.xml")) << text << QByteArrayList()
                                      << QString();
    QTest::newRow("not well-formed") << dataFile(QStringLiteral("not-well-formed.xml")) << text << QByteArrayList()
                                     << QString();
    QTest::newRow("missing document") << dataFile(QStringLiteral("missing.xml")) << text << QByteArrayList()
                                      << QString();
    QTest::newRow("missing stylesheet") << given << dataFile(QStringLiteral("missing.xsl")) << QByteArrayList()
                                        << QString();
    QTest::newRow("not a stylesheet") << given << dataFile(QStringLiteral("not-a-stylesheet.xsl")) << QByteArrayList()
                                      << QString();

    // No result document: reporting one space would pass for success.
    QTest::newRow("terminated") << given << dataFile(QStringLiteral("terminate.xsl")) << QByteArrayList() << QString();
    QTest::newRow("runtime error") << given << dataFile(QStringLiteral("runtime-error.xsl")) << QByteArrayList()
                                   << QString();
    // A run that succeeds without output gives one space, which keeps the empty string free to
    // mean failure.
    QTest::newRow("ran and wrote nothing") << given << dataFile(QStringLiteral("nothing.xsl")) << QByteArrayList()
                                           << QStringLiteral(" ");

    QTest::newRow("non-ASCII text") << m_temp.filePath(QStringLiteral("non-ascii.xml")) << text << QByteArrayList()
                                    << QStringLiteral("\u00e9 \u20ac \U0001D11E");
    // Without an encoder on the output buffer the bytes stay UTF-8 whatever
    // the declaration says.
    QTest::newRow("latin1 declaration")
        << given << dataFile(QStringLiteral("latin1.xsl")) << QByteArrayList()
        << QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<p>\u00e9 \u20ac \U0001D11E</p>\n");
}

void TestTransform::transform()
{
    QFETCH(QString, document);
    QFETCH(QString, stylesheet);
    QFETCH(QByteArrayList, params);
    QFETCH(QString, expected);

    const QString result = ::transform(document, stylesheet, params);
    QCOMPARE(result, expected);
    QCOMPARE(result.isEmpty(), expected.isEmpty());
}

// Callers may end the list with null pointers or leave them out. With two of them the core
// receives four entries: word, 'hello', null, null.
void TestTransform::trailingNulls()
{
    const QString given = dataFile(QStringLiteral("given.xml"));
    const QString param = dataFile(QStringLiteral("param.xsl"));
    const QByteArrayList pairs{"word", "'hello'"};
    QCOMPARE(::transform(given, param, pairs, 1), QStringLiteral("[hello]"));
    QCOMPARE(::transform(given, param, pairs, 2), QStringLiteral("[hello]"));
    // Here the null is the only entry, and must count as no parameters.
    QCOMPARE(::transform(given, param, QByteArrayList(), 1), QStringLiteral("[default]"));
}

// libxml2 reports every file it fails to open, so a document that was
// tried would show up among its messages.
void TestTransform::missingStylesheetLeavesTheDocument()
{
    // Neither file exists. Messages left from an earlier use would spoil the search below, so the
    // buffer is emptied before the handler is installed.
    s_libxmlMessages.clear();
    xmlSetGenericErrorFunc(nullptr, collectLibxmlMessage);
    const QString result = ::transform(dataFile(QStringLiteral("missing-document.xml")),
                                       dataFile(QStringLiteral("missing.xsl")), QByteArrayList());
    // Null brings back libxml2's default handler. This comes before the checks because a failing
    // QVERIFY returns at once and would leave the collector installed for later tests.
    xmlSetGenericErrorFunc(nullptr, nullptr);
    QVERIFY(result.isEmpty());
    // Shows that messages were collected at all; without it the next check would also pass on an
    // empty buffer.
    QVERIFY2(s_libxmlMessages.contains("missing.xsl"), s_libxmlMessages.constData());
    QVERIFY2(!s_libxmlMessages.contains("missing-document.xml"), s_libxmlMessages.constData());
}

// The switch is libxml2's global; each call sets it from its own stylesheet.
void TestTransform::indentSwitch()
{
    const QString nested = dataFile(QStringLiteral("nested.xml"));
    // Starts from the opposite of what the first stylesheet asks for, so the 1 found afterwards
    // must come from the call. The second call then starts at 1 and has to bring it back to 0.
    xmlIndentTreeOutput = 0;
    QCOMPARE(::transform(nested, dataFile(QStringLiteral("indent.xsl")), QByteArrayList()),
             QStringLiteral("<a>\n  <b/>\n</a>\n"));
    QCOMPARE(xmlIndentTreeOutput, 1);
    QCOMPARE(::transform(nested, dataFile(QStringLiteral("noindent.xsl")), QByteArrayList()),
             QStringLiteral("<a><b/></a>\n"));
    QCOMPARE(xmlIndentTreeOutput, 0);
}

void TestTransform::largeResult_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("character");

    // Far beyond libxml2's output blocks; with 2, 3 and 4 bytes a character
    // and these offsets some block boundary falls inside a character.
    QTest::newRow("two bytes") << QStringLiteral("a") << QStringLiteral("\u00e9");
    // Characters start at multiples of three, so a cut at byte 4096, which is 3 × 1365 + 1, falls
    // after the first byte of one.
    QTest::newRow("three bytes") << QString() << QStringLiteral("\u20ac");
    // The two-byte prefix makes characters start at 2, 6, 10 and so on, so a cut at any multiple
    // of four falls in the middle of one.
    QTest::newRow("four bytes") << QStringLiteral("ab") << QStringLiteral("\U0001D11E");
}

void TestTransform::largeResult()
{
    QFETCH(QString, prefix);
    QFETCH(QString, character);

    const QString content = prefix + character.repeated(30000);
    const QString document = m_temp.filePath(QStringLiteral("large.xml"));
    QVERIFY(CoreTest::writeFile(document, "<?xml version=\"1.0\"?>\n<t>" + content.toUtf8() + "</t>\n"));
    const QString result = ::transform(document, dataFile(QStringLiteral("text.xsl")), QByteArrayList());
    // Decoding the output piece by piece would turn a split character into replacement characters,
    // which this catches by name before the long strings are compared.
    QVERIFY(!result.contains(QChar::ReplacementCharacter));
    // Sizes count UTF-16 units: the four-byte character takes two, so that row expects 2 + 60000 =
    // 60002.
    QCOMPARE(result.size(), content.size());
    QCOMPARE(result, content);
}

// Directory, document and stylesheet all have names outside ASCII, and the directory name has a
// space too, so both paths must survive encoding on their way to the libraries.
void TestTransform::nonAsciiPath()
{
    const QString dir = m_temp.filePath(QStringLiteral("d\u00efr \u00fc"));
    // QFile::copy() does not create directories, so this one must exist first.
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(QFile::copy(dataFile(QStringLiteral("given.xml")), dir + QStringLiteral("/g\u00efven.xml")));
    QVERIFY(QFile::copy(dataFile(QStringLiteral("text.xsl")), dir + QStringLiteral("/t\u00ebxt.xsl")));
    QCOMPARE(::transform(dir + QStringLiteral("/g\u00efven.xml"), dir + QStringLiteral("/t\u00ebxt.xsl"),
                         QByteArrayList()),
             QStringLiteral("from the document"));
}

// The core sizes libxslt's table of generated ids for large documents,
// makes the source's keys as they are first asked for, and answers the keys
// by generated id from the ids themselves; the ids, the order in which they
// are given, and what key() gives must stay libxslt's.
void TestTransform::generatedIdsAsLibxsltGivesThem_data()
{
    // The marker is text that only the core's run puts before its result; words is a number of
    // spaces the output must exceed.
    QTest::addColumn<QString>("stylesheet");
    QTest::addColumn<QString>("reservedMarker");
    QTest::addColumn<int>("words");
    QTest::newRow("source document") << QStringLiteral("generated-ids.xsl") << QString() << 3000;
    // libxslt alone does not offer the function, so only our run says so;
    // where libxslt keeps its ids elsewhere, we do not offer it either.
#ifdef QUARNEL_HAVE_XSLT_GENERATED_IDS
    const QString marker = QStringLiteral("reserved ");
#else
    const QString marker;
#endif
    QTest::newRow("copy made during the run") << QStringLiteral("generated-ids-copy.xsl") << marker << 3000;
    QTest::newRow("keys of a copy made during the run") << QStringLiteral("keys-on-copy.xsl") << marker << 10;
    QTest::newRow("every element numbered at once") << QStringLiteral("number-elements.xsl") << QString() << 10;
    QTest::newRow("keys asked one after the other") << QStringLiteral("keys-on-demand.xsl") << QString() << 10;
    QTest::newRow("key() in a template's pattern") << QStringLiteral("keys-in-patterns.xsl") << QString() << 1;
    QTest::newRow("another key asks generate-id() first")
        << QStringLiteral("keys-generate-id-first.xsl") << QString() << 10;
}

void TestTransform::generatedIdsAsLibxsltGivesThem()
{
    QFETCH(QString, stylesheet);
    QFETCH(QString, reservedMarker);
    QFETCH(int, words);
    // The plain run goes straight to libxslt, so the EXSLT functions are registered here and not
    // left to whatever ran earlier.
    exsltRegisterAll();
    const QString document = writeManyElements();
    QVERIFY(!document.isEmpty());
    stylesheet = dataFile(stylesheet);

    const QString expected = plainLibxsltResult(document, stylesheet);
    // Had both runs failed, two empty strings would compare equal. Asking for more than the given
    // number of spaces proves that libxslt produced real output.
    QVERIFY(expected.count(QLatin1Char(' ')) > words);
    QCOMPARE(::transform(document, stylesheet, QByteArrayList()), reservedMarker + expected);
}

// Writes 3000 entries such as <e n="7">7<s/></e>, 6001 elements with the root. Every row writes
// the same content to the same file; an empty return value means the writing failed.
QString TestTransform::writeManyElements()
{
    QByteArray content = "<?xml version=\"1.0\"?>\n<t>";
    for (int i = 0; i < 3000; ++i)
        content += "<e n=\"" + QByteArray::number(i) + "\">" + QByteArray::number(i) + "<s/></e>";
    content += "</t>\n";
    const QString document = m_temp.filePath(QStringLiteral("many.xml"));
    return CoreTest::writeFile(document, content) ? document : QString();
}

CORETEST_MAIN(TestTransform)

#include "tst_transform.moc"
