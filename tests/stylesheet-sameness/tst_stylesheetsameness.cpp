// The default stylesheet replaces the stock chunker's templates that walk
// the whole document with versions that look things up. They must change
// the cost only: rendered with the overrides and with the stock templates,
// a book gives the same chunk files with the same bytes, generated ids
// included: both stylesheets number them in document order before the
// first template runs (tamsel-document.xsl, which the default stylesheet
// includes itself, so its twin keeps it). The one-page stylesheet includes
// the overrides that do not depend on chunking, and is held to the same
// against its twin without them.

#include "renderfixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace
{

const QLatin1String linearImport("<xsl:import href=\"tamsel-linear.xsl\"/>");
const QLatin1String stockImport(
    "<xsl:import href=\"http://docbook.sourceforge.net/release/xsl/current/html/chunk.xsl\"/>");
const QLatin1String chunkImport("<xsl:import href=\"tamsel-chunk.xsl\"/>");
const QLatin1String stockTwinImport("<xsl:import href=\"tamsel-chunk-stock.xsl\"/>");
// The one-page stylesheet includes the overrides that do not depend on
// chunking; its twin leaves them out.
const QLatin1String pageStylesheet("tamsel-page.xsl");
const QLatin1String lookupsInclude("<xsl:include href=\"tamsel-lookups.xsl\"/>");
const QLatin1String tablesInclude("<xsl:include href=\"tamsel-tables.xsl\"/>");

// The stock render of the 1 MB book takes a minute or more on a slow machine.
constexpr int renderTimeoutMs = 600000;

using RenderFixtures::cleanEnvironment;
using RenderFixtures::copyTree;
using RenderFixtures::readAll;

// The name of the twin of a stylesheet with the overrides that leaves them
// out, which the test writes beside it.
QString stockTwin(const QString &stylesheet)
{
    return QFileInfo(stylesheet).completeBaseName() + QStringLiteral("-stock.xsl");
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QStringList filesBelow(const QString &dir)
{
    QStringList names;
    QDirIterator it(dir, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(dir).relativeFilePath(it.next());
    names.sort();
    return names;
}

// Where two chunks part, with some context, for the failure message.
QByteArray describeDifference(const QByteArray &a, const QByteArray &b)
{
    qsizetype at = 0;
    while (at < a.size() && at < b.size() && a.at(at) == b.at(at))
        ++at;
    const qsizetype from = qMax<qsizetype>(0, at - 80);
    return "sizes " + QByteArray::number(a.size()) + " and " + QByteArray::number(b.size())
        + ", first difference at byte " + QByteArray::number(at) + ":\n  overrides: " + a.mid(from, 160)
        + "\n  stock:     " + b.mid(from, 160);
}

} // namespace

class StylesheetSamenessTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    QString m_tree;
    QString m_python;

    QString generateBook(const QString &name, const QStringList &arguments);
    void startRender(QProcess &vornish, const QString &stylesheet, const QString &document,
                     const QString &outDir);

private Q_SLOTS:
    void initTestCase();
    void sameChunks_data();
    void sameChunks();
    void longTables_data();
    void longTables();
};

void StylesheetSamenessTest::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_env = cleanEnvironment(m_home.path());

    // A resource tree of the test's own: the product's, plus a twin of the
    // default stylesheet that imports the stock chunker instead of the
    // overrides and so leaves them out.
    m_tree = m_home.filePath(QStringLiteral("tree"));
    QVERIFY(copyTree(QStringLiteral(QUARNEL_DATADIR), m_tree));
    const QString customization = m_tree + QStringLiteral("/customization/");
    QByteArray twin = readAll(customization + QStringLiteral("tamsel-chunk.xsl"));
    QVERIFY2(twin.count(QByteArray(linearImport.data())) == 1,
             "the default stylesheet must import tamsel-linear.xsl exactly once");
    twin.replace(QByteArray(linearImport.data()), QByteArray(stockImport.data()));
    QVERIFY(writeFile(customization + stockTwin(QStringLiteral("tamsel-chunk.xsl")), twin));

    QByteArray pageTwin = readAll(customization + pageStylesheet);
    for (const QLatin1String &include : {lookupsInclude, tablesInclude}) {
        QVERIFY2(pageTwin.count(QByteArray(include.data())) == 1,
                 "the one-page stylesheet must include tamsel-lookups.xsl and tamsel-tables.xsl exactly once");
        pageTwin.replace(QByteArray(include.data()), QByteArray());
    }
    QVERIFY(writeFile(customization + stockTwin(pageStylesheet), pageTwin));

    // A customization layer over each of the two, for what the defaults
    // leave out of the output.
    QByteArray layer = readAll(QStringLiteral(SAMENESS_DATA "/tables-layer.xsl"));
    QVERIFY2(layer.count(QByteArray(chunkImport.data())) == 1,
             "the layer must import tamsel-chunk.xsl exactly once");
    QVERIFY(writeFile(customization + QStringLiteral("sameness-tables.xsl"), layer));
    layer.replace(QByteArray(chunkImport.data()), QByteArray(stockTwinImport.data()));
    QVERIFY(writeFile(customization + stockTwin(QStringLiteral("sameness-tables.xsl")), layer));

    m_python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QVERIFY2(!m_python.isEmpty(), "python3 is needed to generate the bench books");
}

// The bench generator's book for those arguments, seed 1, written as name;
// empty if it failed.
QString StylesheetSamenessTest::generateBook(const QString &name, const QStringList &arguments)
{
    const QString book = m_home.filePath(name);
    return RenderFixtures::generateBook(m_python, book, arguments) ? book : QString();
}

void StylesheetSamenessTest::startRender(QProcess &vornish, const QString &stylesheet, const QString &document,
                                         const QString &outDir)
{
    QDir().mkpath(outDir);
    vornish.setProgram(QStringLiteral(VORNISH_PATH));
    vornish.setArguments({QStringLiteral("--srcdir"), m_tree, QStringLiteral("--stylesheet"), stylesheet, document});
    vornish.setWorkingDirectory(outDir);
    vornish.setProcessEnvironment(m_env);
    vornish.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    vornish.start(QIODevice::ReadOnly);
}

void StylesheetSamenessTest::sameChunks_data()
{
    // A document, or the file name and arguments of a bench book to generate.
    QTest::addColumn<QString>("document");
    QTest::addColumn<QStringList>("generator");
    // The stylesheet with the overrides; stockTwin() names its twin.
    QTest::addColumn<QString>("stylesheet");
    const QString chunk = QStringLiteral("tamsel-chunk.xsl");
    const QString shape = QStringLiteral("--shape");
    const QString size = QStringLiteral("--size");
    QTest::newRow("bench book of 1 MB")
        << QStringLiteral("book-1M.docbook") << QStringList{shape, QStringLiteral("chapters"), size, QStringLiteral("1M")}
        << chunk;
    // Parts, a reference of manual pages whose tables are numbered through
    // the book, citations, glossary terms, nested section elements.
    QTest::newRow("bench book of parts and back matter, 512 KB")
        << QStringLiteral("parts-512K.docbook") << QStringList{shape, QStringLiteral("parts"), size, QStringLiteral("512K")}
        << chunk;
    // Chapters, sections, pages and objects without ids of their own, found
    // in the tables by their generated ids.
    QTest::newRow("bench book of parts with ids only where linked, 512 KB")
        << QStringLiteral("parts-linked-512K.docbook")
        << QStringList{shape, QStringLiteral("parts"), size, QStringLiteral("512K"), QStringLiteral("--ids"),
                       QStringLiteral("linked")}
        << chunk;
    // The stock stylesheet renders a copy without the namespace, which the
    // overrides must take for the document.
    QTest::newRow("bench book of parts in DocBook 5, 512 KB")
        << QStringLiteral("parts-512K.xml")
        << QStringList{shape, QStringLiteral("parts"), size, QStringLiteral("512K"), QStringLiteral("--docbook5")}
        << chunk;
    // Chapters that grow with the book: what is numbered or gathered per
    // chapter is counted over long chapters.
    QTest::newRow("bench book of four long chapters, 512 KB")
        << QStringLiteral("long-chapters-512K.docbook")
        << QStringList{shape, QStringLiteral("long-chapters"), size, QStringLiteral("512K")} << chunk;
    QTest::newRow("bundled manual") << QStringLiteral(MANUAL_PATH) << QStringList() << chunk;
    QTest::newRow("set of two books with indexes")
        << QStringLiteral(SAMENESS_DATA "/set-of-books.docbook") << QStringList() << chunk;
    QTest::newRow("index entries grouped by primary")
        << QStringLiteral(SAMENESS_DATA "/index-groups.docbook") << QStringList() << chunk;
    QTest::newRow("footnotes and formal objects")
        << QStringLiteral(SAMENESS_DATA "/numbering.docbook") << QStringList() << chunk;
    // Row numbers and separators reach the output only through a layer.
    QTest::newRow("tables, through a layer that shows row numbers and borders")
        << QStringLiteral(SAMENESS_DATA "/tables.docbook") << QStringList()
        << QStringLiteral("sameness-tables.xsl");
    // More children than the stock templates search for every page.
    QTest::newRow("crowded book and appendices")
        << QStringLiteral(SAMENESS_DATA "/crowded.docbook") << QStringList() << chunk;
    QTest::newRow("chunks in directories")
        << QStringLiteral(SAMENESS_DATA "/directories.docbook") << QStringList() << chunk;
    // Sections with empty titles: their pages, contents lines and names.
    QTest::newRow("sections with empty titles") << QStringLiteral(UNTITLED_SECTIONS) << QStringList() << chunk;

    // The same overrides under the one-page stylesheet, on html/docbook.xsl.
    const QString page = pageStylesheet;
    QTest::newRow("one page: bench book of parts and back matter, 512 KB")
        << QStringLiteral("parts-512K.docbook") << QStringList{shape, QStringLiteral("parts"), size, QStringLiteral("512K")}
        << page;
    QTest::newRow("one page: bench book of parts with ids only where linked, 512 KB")
        << QStringLiteral("parts-linked-512K.docbook")
        << QStringList{shape, QStringLiteral("parts"), size, QStringLiteral("512K"), QStringLiteral("--ids"),
                       QStringLiteral("linked")}
        << page;
    QTest::newRow("one page: bench book of parts in DocBook 5, 512 KB")
        << QStringLiteral("parts-512K.xml")
        << QStringList{shape, QStringLiteral("parts"), size, QStringLiteral("512K"), QStringLiteral("--docbook5")}
        << page;
    QTest::newRow("one page: bench book of four long chapters, 512 KB")
        << QStringLiteral("long-chapters-512K.docbook")
        << QStringList{shape, QStringLiteral("long-chapters"), size, QStringLiteral("512K")} << page;
    QTest::newRow("one page: bundled manual") << QStringLiteral(MANUAL_PATH) << QStringList() << page;
    QTest::newRow("one page: set of two books with indexes")
        << QStringLiteral(SAMENESS_DATA "/set-of-books.docbook") << QStringList() << page;
    QTest::newRow("one page: index entries grouped by primary")
        << QStringLiteral(SAMENESS_DATA "/index-groups.docbook") << QStringList() << page;
    QTest::newRow("one page: footnotes and formal objects")
        << QStringLiteral(SAMENESS_DATA "/numbering.docbook") << QStringList() << page;
    QTest::newRow("one page: sections with empty titles") << QStringLiteral(UNTITLED_SECTIONS) << QStringList() << page;
}

void StylesheetSamenessTest::sameChunks()
{
    QFETCH(QString, document);
    QFETCH(QStringList, generator);
    QFETCH(QString, stylesheet);
    if (!generator.isEmpty()) {
        document = generateBook(document, generator);
        QVERIFY2(!document.isEmpty(), "the bench generator failed");
    } else if (!QFileInfo::exists(document))
        QSKIP(qPrintable(document + QStringLiteral(" is not there")));

    const QString name = QFileInfo(document).completeBaseName() + QLatin1Char('-') + QFileInfo(stylesheet).completeBaseName();
    const QString linearDir = m_home.filePath(name + QStringLiteral("-overrides"));
    const QString stockDir = m_home.filePath(name + QStringLiteral("-stock"));

    // Side by side: the stock render is the slow one.
    QProcess linear;
    QProcess stock;
    startRender(linear, QStringLiteral("customization/") + stylesheet, document, linearDir);
    startRender(stock, QStringLiteral("customization/") + stockTwin(stylesheet), document, stockDir);
    QVERIFY(linear.waitForFinished(renderTimeoutMs));
    QVERIFY(stock.waitForFinished(renderTimeoutMs));
    QCOMPARE(linear.exitStatus(), QProcess::NormalExit);
    QCOMPARE(linear.exitCode(), 0);
    QCOMPARE(stock.exitStatus(), QProcess::NormalExit);
    QCOMPARE(stock.exitCode(), 0);

    const QStringList chunks = filesBelow(linearDir);
    if (stylesheet == pageStylesheet)
        QCOMPARE(chunks, QStringList{QStringLiteral("index.html")});
    else
        QVERIFY2(chunks.size() > 3, "the document should have been cut into chunks");
    QCOMPARE(chunks, filesBelow(stockDir));
    for (const QString &chunk : chunks) {
        const QByteArray a = readAll(linearDir + QLatin1Char('/') + chunk);
        const QByteArray b = readAll(stockDir + QLatin1Char('/') + chunk);
        if (a != b)
            QFAIL(qPrintable(chunk + QStringLiteral(": ") + QString::fromUtf8(describeDifference(a, b))));
    }
}

void StylesheetSamenessTest::longTables_data()
{
    QTest::addColumn<bool>("spans");
    QTest::newRow("rows one after another") << false;
    // The stock templates hand a spanned table's rows on one inside the
    // other and stop at a few hundred: there is no stock render to compare.
    QTest::newRow("a cell that spans rows") << true;
}

// A table of thousands of rows renders whole, every row with its number.
void StylesheetSamenessTest::longTables()
{
    QFETCH(bool, spans);
    constexpr int rows = 3000;
    QByteArray book = "<?xml version=\"1.0\"?>\n<!DOCTYPE book PUBLIC \"-//OASIS//DTD DocBook XML V4.5//EN\" "
                      "\"http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd\">\n"
                      "<book id=\"long\"><title>Long</title><chapter id=\"table\"><title>Table</title>\n"
                      "<table id=\"t\"><title>Rows</title><tgroup cols=\"2\"><tbody>\n";
    for (int row = 1; row <= rows; ++row) {
        const QByteArray n = QByteArray::number(row);
        if (spans && row == 10)
            book += "<row><entry morerows=\"2\">three rows</entry><entry>" + n + "</entry></row>\n";
        else if (spans && (row == 11 || row == 12))
            book += "<row><entry>" + n + "</entry></row>\n";
        else
            book += "<row><entry>" + n + "</entry><entry>cell</entry></row>\n";
    }
    book += "</tbody></tgroup></table></chapter>\n<chapter id=\"after\"><title>After</title><para>End.</para></chapter>"
            "</book>\n";
    const QString document = m_home.filePath(QStringLiteral("long-table.docbook"));
    QVERIFY(writeFile(document, book));

    const QString outDir = m_home.filePath(spans ? QStringLiteral("long-spans") : QStringLiteral("long-rows"));
    QProcess vornish;
    startRender(vornish, QStringLiteral("customization/sameness-tables.xsl"), document, outDir);
    QVERIFY(vornish.waitForFinished(renderTimeoutMs));
    QCOMPARE(vornish.exitStatus(), QProcess::NormalExit);
    QCOMPARE(vornish.exitCode(), 0);

    const QByteArray page = readAll(outDir + QStringLiteral("/table.html"));
    QCOMPARE(page.count("<tr"), rows);
    QVERIFY(page.contains("title=\"row " + QByteArray::number(rows) + " of tbody\""));
    QCOMPARE(page.contains("rowspan=\"3\""), spans);
}

QTEST_GUILESS_MAIN(StylesheetSamenessTest)
#include "tst_stylesheetsameness.moc"
