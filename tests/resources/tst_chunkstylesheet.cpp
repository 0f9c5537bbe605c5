// The product's chunking stylesheet, run by the real vornish5 and by
// xsltproc against the build tree's resource tree: one well-formed chunk
// marker per page, nested as the chunker nests the pages, every page with
// the content-type element that the charset rewrite looks for, and the
// files the pages share written once beside them.

#include "vornishtest.h"

#include <QHash>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>

namespace
{

const QString openLeadIn = QStringLiteral("<FILENAME ");
const QString closeMarker = QStringLiteral("</FILENAME>");
const QString exactMeta = QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
// What vornish5 makes of it in a UTF-8 locale, whose codec Qt names UTF-8.
const QString rewrittenMeta = QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">");
// The chunks after the first page's: the files every page shares.
const QString sharedTree = QStringLiteral(",tamsel.css,tamsel-pane.js,tamsel-search.js,tamsel-search-index.js");
// What the contents pane's file holds before its script.
const QString contentsLead = QStringLiteral("var tamselContents = {\"title\": ");

bool isPage(const QString &name)
{
    return name.endsWith(QLatin1String(".html"));
}

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// One page as delimited by its pair of markers; the name is the filename attribute of the opening
// one.
struct Chunk {
    QString name;
    QString ownContent; // without the chunks nested in it
    QStringList children;
};

// An empty error means that the whole text was read. Otherwise reading stopped at the fault, and
// chunks and tree cover only a part of it.
struct Parsed {
    QList<Chunk> chunks; // in the order their markers open
    QString tree;        // e.g. "a(b,c(d))"
    QString error;
};

// Reads the chunk markers strictly: any deviation from the format is an
// error, and so is text outside the chunks other than blanks.
Parsed parseMarkers(const QString &text)
{
    // \G ties the match to the offset passed in; without it a malformed marker would be skipped in
    // favour of a later correct one. The name must not be empty.
    static const QRegularExpression openTag(QStringLiteral("\\G<FILENAME filename=\"([^\"<>]+)\">"));
    Parsed parsed;
    QList<int> open; // indexes into parsed.chunks
    // Holds one list of names per nesting level, the innermost last. For b inside a it grows from
    // [""] to ["a", ""] and ["a", "b", ""]; closing b leaves ["a", "b"], and closing a gives
    // ["a(b)"]. There is always one entry more than there are open chunks.
    QStringList treeParts{QString()};
    int pos = 0;
    // An empty text never enters the loop and gives no chunks and no error, so callers have to
    // check for a result themselves.
    while (pos < text.size()) {
        const int nextOpen = text.indexOf(openLeadIn, pos);
        const int nextClose = text.indexOf(closeMarker, pos);
        // The nearer of the two markers, or -1 when neither is left.
        const int next = nextOpen >= 0 && (nextClose < 0 || nextOpen < nextClose) ? nextOpen : nextClose;
        // Without another marker this is the whole rest of the text.
        const QString between = text.mid(pos, (next < 0 ? text.size() : next) - pos);
        if (open.isEmpty() && !between.trimmed().isEmpty())
            parsed.error = QStringLiteral("text outside any chunk: ") + between.left(80);
        // Text belongs to the innermost open chunk. After a nested chunk closes, what follows goes
        // to the parent again, so a parent's content is joined from the pieces around its
        // children.
        if (!open.isEmpty())
            parsed.chunks[open.last()].ownContent += between;
        // Comes after the text is handled, so that trailing text is also collected or reported.
        if (next < 0 || !parsed.error.isEmpty())
            break;
        // next is not negative here, so equality can only mean an opening marker.
        if (next == nextOpen) {
            const QRegularExpressionMatch match = openTag.match(text, next);
            if (!match.hasMatch()) {
                parsed.error = QStringLiteral("malformed opening marker: ") + text.mid(next, 80);
                break;
            }
            const QString name = match.captured(1);
            // The new chunk is not in the list of open ones yet, so the last of them is its
            // parent.
            if (!open.isEmpty())
                parsed.chunks[open.last()].children << name;
            parsed.chunks.append(Chunk{name, QString(), {}});
            open << parsed.chunks.size() - 1;
            // The name joins its siblings, with a comma unless it is the first; only then is an
            // empty list for its own children pushed.
            treeParts.last() += (treeParts.last().isEmpty() ? QString() : QStringLiteral(",")) + name;
            treeParts << QString();
            pos = next + match.capturedLength();
        } else {
            if (open.isEmpty()) {
                parsed.error = QStringLiteral("closing marker without an opening one");
                break;
            }
            open.removeLast();
            // The list of the closed chunk's children is put in brackets behind its name, which
            // ends the level above. A chunk without children gets no brackets.
            const QString inner = treeParts.takeLast();
            if (!inner.isEmpty())
                treeParts.last() += QLatin1Char('(') + inner + QLatin1Char(')');
            pos = next + closeMarker.size();
        }
    }
    // Keeps an earlier error, and names the innermost of the chunks left open.
    if (parsed.error.isEmpty() && !open.isEmpty())
        parsed.error = QStringLiteral("unclosed chunk ") + parsed.chunks[open.last()].name;
    parsed.tree = treeParts.first();
    return parsed;
}

// Environment for a run that finds DTDs and stylesheets through the generated catalog and keeps
// its cache and runtime files below home.
QProcessEnvironment catalogEnvironment(const QString &home)
{
    QProcessEnvironment env = testEnvironment(home);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    // The variable is a list separated by blanks, so the path goes in as an encoded URL, in which
    // a blank becomes %20.
    env.insert(QStringLiteral("XML_CATALOG_FILES"),
               QString::fromLatin1(QUrl::fromLocalFile(testResources() + QStringLiteral("/customization/catalog.xml")).toEncoded()));
    return env;
}

// The whole result of vornish5, markers included, for document.
QString renderWhole(const QString &document, const QStringList &options = QStringList())
{
    QTemporaryDir home;
    QProcess process;
    const QStringList arguments = QStringList{QStringLiteral("--stdout"), QStringLiteral("--srcdir"), testResources()}
                                  + options + QStringList{document};
    const bool ran = runVornish(process, arguments, home.path(), catalogEnvironment(home.path()));
    const QByteArray errors = process.readAllStandardError();
    if (!ran || process.exitCode() != 0 || !errors.isEmpty()) {
        qWarning("vornish5 failed: %s", errors.constData());
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A two-chapter book in the language lang (none when empty).
QByteArray languageBook(const QString &lang)
{
    // The attribute brings its own leading blank, so that an empty language gives a plain <book>.
    const QString attribute = lang.isEmpty() ? QString() : QStringLiteral(" lang=\"%1\"").arg(lang);
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<!DOCTYPE book PUBLIC \"-//OASIS//DTD DocBook XML V4.5//EN\"\n"
                          "  \"http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd\">\n"
                          "<book%1><title>B</title>\n"
                          "<chapter id=\"one\"><title>Eins</title><para>1</para></chapter>\n"
                          "<chapter id=\"two\"><title>Zwei</title><para>2</para></chapter>\n"
                          "</book>\n")
        .arg(attribute)
        .toUtf8();
}

}

class TestChunkStylesheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void markersNestAsTheBook();
    void rootidGetsTheSharedFilesToo();
    void everyPageStandsAlone();
    void stylesheetWritesTheExactMeta();
    void languageComesFromLang_data();
    void languageComesFromLang();
    void sharedFilesAreWrittenAsTheyStand();
    void pagesBelowTheRootLinkUp();
    void paneTurnedOff();
};

void TestChunkStylesheet::markersNestAsTheBook()
{
    const QString whole = renderWhole(testCase(QStringLiteral("book.docbook")));
    QVERIFY(!whole.isEmpty());
    const Parsed parsed = parseMarkers(whole);
    QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
    // Chunk files are named after the ids; sections below the first level
    // stay on their parent's page.
    // The files every page shares follow the first page's marker.
    QCOMPARE(parsed.tree, QStringLiteral("index.html(intro.html(intro-background.html,intro-goals.html),"
                                         "usage.html(options.html),reference.html)")
                              + sharedTree);
}

// Without index.html, the shared files follow the page of the element
// rootid names, which links them as every page does.
void TestChunkStylesheet::rootidGetsTheSharedFilesToo()
{
    const Parsed parsed = parseMarkers(renderWhole(testCase(QStringLiteral("book.docbook")),
                                                   {QStringLiteral("--stringparam"), QStringLiteral("rootid=intro")}));
    QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
    QCOMPARE(parsed.tree, QStringLiteral("intro.html(intro-background.html,intro-goals.html)") + sharedTree);
}

void TestChunkStylesheet::everyPageStandsAlone()
{
    const Parsed parsed = parseMarkers(renderWhole(testCase(QStringLiteral("book.docbook"))));
    QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
    QVERIFY(!parsed.chunks.isEmpty());
    for (const Chunk &chunk : parsed.chunks) {
        if (!isPage(chunk.name))
            continue;
        QString page = chunk.ownContent;
        const QByteArray name = chunk.name.toUtf8();
        QVERIFY2(page.startsWith(QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">")), name.constData());
        // The rewrite only fires on the exact element, so finding its
        // result proves the stylesheet wrote it exactly so, once.
        QCOMPARE(page.count(QStringLiteral("http-equiv")), 1);
        QVERIFY2(page.contains(rewrittenMeta), name.constData());
        QVERIFY2(page.contains(QStringLiteral("<meta name=\"viewport\"")), name.constData());
        // The look comes from the one file beside the pages.
        QCOMPARE(page.count(QStringLiteral("<style")), 0);
        QCOMPARE(page.count(QStringLiteral("<title>")), 1);
        QVERIFY2(page.contains(QStringLiteral("class=\"navheader\"")), name.constData());
        // Nothing from outside the output directory: the style sheet and
        // the scripts of the pane and of the search, from its root.
        QCOMPARE(page.count(QStringLiteral("rel=\"stylesheet\"")), 1);
        QCOMPARE(page.count(QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"tamsel.css\">")), 1);
        QCOMPARE(page.count(QStringLiteral("<script src=\"tamsel-pane.js\" defer></script>")), 1);
        page.remove(QStringLiteral("<script src=\"tamsel-pane.js\" defer></script>"));
        // Without JavaScript no pane: the script builds it.
        QVERIFY2(!page.contains(QStringLiteral("tamsel-pane")), name.constData());
        QCOMPARE(page.count(QStringLiteral("<script src=\"tamsel-search.js\" defer></script>")), 1);
        page.remove(QStringLiteral("<script src=\"tamsel-search.js\" defer></script>"));
        QVERIFY2(!page.contains(QStringLiteral(" src=")), name.constData());
        QVERIFY2(!page.contains(QStringLiteral("file:")), name.constData());
        QCOMPARE(page.count(QStringLiteral("</html>")), 1);
    }
}

// Straight from libxslt, before vornish5 rewrites anything; the stock
// stylesheets are imported through the catalog with the network off.
void TestChunkStylesheet::stylesheetWritesTheExactMeta()
{
    QVERIFY2(QFileInfo(QStringLiteral(TEST_XSLTPROC)).isExecutable(), "xsltproc is not installed");
    QTemporaryDir home;
    QProcess xsltproc;
    xsltproc.setProcessEnvironment(catalogEnvironment(home.path()));
    xsltproc.setWorkingDirectory(home.path());
    xsltproc.start(QStringLiteral(TEST_XSLTPROC),
                   {QStringLiteral("--nonet"), testResources() + QStringLiteral("/customization/tamsel-chunk.xsl"),
                    testCase(QStringLiteral("book.docbook"))});
    QVERIFY(xsltproc.waitForFinished(60000));
    const QByteArray errors = xsltproc.readAllStandardError();
    QVERIFY2(errors.isEmpty(), errors.constData());
    QCOMPARE(xsltproc.exitCode(), 0);
    QVERIFY2(QDir(home.path()).entryList(QDir::Files).isEmpty(), "the stylesheet wrote files of its own");

    const Parsed parsed = parseMarkers(QString::fromUtf8(xsltproc.readAllStandardOutput()));
    QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
    QCOMPARE(parsed.chunks.size(), 11);
    for (const Chunk &chunk : parsed.chunks) {
        if (!isPage(chunk.name))
            continue;
        QCOMPARE(chunk.ownContent.count(exactMeta), 1);
        QCOMPARE(chunk.ownContent.count(QStringLiteral("http-equiv")), 1);
    }
}

void TestChunkStylesheet::languageComesFromLang_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("htmlLang");
    QTest::addColumn<QString>("tocTitle");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("body");

    // Left-to-right languages expect a body without a dir attribute; Arabic is the row that needs
    // one.
    const QString ltr = QStringLiteral("<body>");
    // A book without a language is expected to come out in English.
    QTest::newRow("no lang") << QString() << QStringLiteral("en") << QStringLiteral("Table of Contents")
                             << QStringLiteral("Next") << ltr;
    QTest::newRow("de") << QStringLiteral("de") << QStringLiteral("de") << QStringLiteral("Inhaltsverzeichnis")
                        << QStringLiteral("Weiter") << ltr;
    QTest::newRow("fr") << QStringLiteral("fr") << QStringLiteral("fr") << QStringLiteral("Table des matières")
                        << QStringLiteral("Suivant") << ltr;
    // The underscore of the DocBook value has to become the hyphen that HTML language tags use.
    QTest::newRow("pt_BR") << QStringLiteral("pt_BR") << QStringLiteral("pt-BR") << QStringLiteral("Índice")
                           << QStringLiteral("Próxima") << ltr;
    QTest::newRow("ar") << QStringLiteral("ar") << QStringLiteral("ar") << QStringLiteral("قائمة المحتويات")
                        << QStringLiteral("التالي") << QStringLiteral("<body dir=\"rtl\">");
}

void TestChunkStylesheet::languageComesFromLang()
{
    QFETCH(QString, lang);
    QFETCH(QString, htmlLang);
    QFETCH(QString, tocTitle);
    QFETCH(QString, next);
    QFETCH(QString, body);

    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("book.docbook"));
    QVERIFY(writeTextFile(document, languageBook(lang)));
    const Parsed parsed = parseMarkers(renderWhole(document));
    QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
    QCOMPARE(parsed.tree, QStringLiteral("index.html(one.html,two.html)") + sharedTree);
    const QString index = parsed.chunks.first().ownContent;
    QVERIFY2(index.contains(QStringLiteral("<html lang=\"%1\">").arg(htmlLang)), qPrintable(index.left(200)));
    QVERIFY2(index.contains(tocTitle), qPrintable(tocTitle));
    QVERIFY2(index.contains(next), qPrintable(next));
    QVERIFY2(index.contains(body), qPrintable(body));
    // The pane is named in the book's language too.
    const QString pane = parsed.chunks.at(parsed.chunks.size() - 3).ownContent;
    QVERIFY2(pane.startsWith(contentsLead + QStringLiteral("\"%1\", ").arg(tocTitle)), qPrintable(pane.left(200)));
}

// Written once, after the pages, as they stand: the HTML output method
// must not write a style sheet's ">" as a reference. ASCII only, since a
// character reference, all a narrower locale encoding could write for
// anything else, means nothing in a style sheet.
void TestChunkStylesheet::sharedFilesAreWrittenAsTheyStand()
{
    const Parsed parsed = parseMarkers(renderWhole(testCase(QStringLiteral("book.docbook"))));
    QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
    QHash<QString, QString> shared;
    for (const Chunk &chunk : parsed.chunks) {
        if (!isPage(chunk.name)) {
            QVERIFY2(!shared.contains(chunk.name), qPrintable(chunk.name));
            shared.insert(chunk.name, chunk.ownContent);
        }
    }
    const QString css = shared.value(QStringLiteral("tamsel.css"));
    QVERIFY(css.contains(QStringLiteral(":root {")));
    QVERIFY(css.contains(QStringLiteral(".book > .titlepage")));
    QVERIFY(css.contains(QStringLiteral(".tamsel-search {")));
    QVERIFY(css.contains(QStringLiteral(".tamsel-pane {")));
    QVERIFY(isAscii(css));
    QVERIFY(!css.contains(QLatin1Char('&')) && !css.contains(QLatin1Char('<')));

    // The pane's file: the table, then the script as it stands.
    const QString pane = shared.value(QStringLiteral("tamsel-pane.js"));
    QVERIFY2(pane.startsWith(contentsLead), qPrintable(pane.left(100)));
    const int tableEnd = pane.indexOf(QStringLiteral("};\n")) + 3;
    QVERIFY(tableEnd > 3);
    QVERIFY2(pane.contains(QStringLiteral("[\"intro.html\",\"1. Introduction\",[[\"intro-background.html\",")),
             qPrintable(pane.left(400)));
    QVERIFY(pane.contains(QStringLiteral("[\"intro-background.html#intro-history\",\"1.1.1. History\"]")));
    const QString script = pane.mid(tableEnd);
    QVERIFY(script.contains(QStringLiteral(" && ")));
    QVERIFY(script.contains(QStringLiteral("tamselContents")));
    QVERIFY(isAscii(script));
    QVERIFY(!script.contains(QStringLiteral("&gt;")) && !script.contains(QStringLiteral("&amp;")));
}

// A page in a directory of its own links the style sheet from the root,
// where it is written once. A stylesheet named with html.stylesheet comes
// after the look, so that it overrides it.
void TestChunkStylesheet::pagesBelowTheRootLinkUp()
{
    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("book.docbook"));
    QVERIFY(writeTextFile(document, QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<!DOCTYPE book PUBLIC \"-//OASIS//DTD DocBook XML V4.5//EN\"\n"
        "  \"http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd\">\n"
        "<book><title>B</title>\n"
        "<chapter id=\"one\"><?dbhtml dir=\"guide\"?><title>Eins \"\\&amp;&lt;</title><para>1</para>\n"
        "<sect1 id=\"deep\"><?dbhtml dir=\"more\"?><title>Tief</title><para>1</para></sect1></chapter>\n"
        "</book>\n")));
    QTemporaryDir home;
    QProcess process;
    QVERIFY(runVornish(process, {QStringLiteral("--stdout"), QStringLiteral("--srcdir"), testResources(),
                                 QStringLiteral("--stringparam"), QStringLiteral("html.stylesheet=mine.css"), document},
                       home.path(), catalogEnvironment(home.path())));
    QCOMPARE(process.readAllStandardError(), QByteArray());
    const Parsed parsed = parseMarkers(QString::fromUtf8(process.readAllStandardOutput()));
    QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
    QCOMPARE(parsed.tree, QStringLiteral("index.html(guide/one.html(guide/more/deep.html))") + sharedTree);
    const QStringList ups{QString(), QStringLiteral("../"), QStringLiteral("../../")};
    for (int level = 0; level < ups.size(); ++level) {
        const QString &page = parsed.chunks.at(level).ownContent;
        const int look = page.indexOf(QStringLiteral("href=\"%1tamsel.css\"").arg(ups.at(level)));
        QVERIFY2(look > 0, qPrintable(parsed.chunks.at(level).name));
        QVERIFY(page.indexOf(QStringLiteral("href=\"%1mine.css\"").arg(ups.at(level))) > look);
        QVERIFY(page.contains(QStringLiteral("<script src=\"%1tamsel-pane.js\" defer></script>").arg(ups.at(level))));
    }
    // The pane's table names the pages by their paths from the root, and
    // its strings hold a title's quote and backslash escaped, its "&" and
    // "<" as the text of a page holds them.
    const QString pane = parsed.chunks.at(4).ownContent;
    QCOMPARE(parsed.chunks.at(4).name, QStringLiteral("tamsel-pane.js"));
    const QString table = QStringLiteral("[\"guide/one.html\",\"1. Eins \\\"\\\\&amp;&lt;\",[[\"guide/more/deep.html\",\"1.1. Tief\"]]]");
    QVERIFY2(pane.contains(table), qPrintable(pane.left(400)));
    QJsonParseError error;
    const int tableStart = pane.indexOf(QLatin1Char('{'));
    const int tableEnd = pane.indexOf(QStringLiteral("};\n")) + 1;
    QJsonDocument::fromJson(pane.mid(tableStart, tableEnd - tableStart).toUtf8(), &error);
    QCOMPARE(error.errorString(), QJsonParseError().errorString());
}

// tamsel.pane=0 writes neither the pane's file nor its script element nor
// its part of the style sheet.
void TestChunkStylesheet::paneTurnedOff()
{
    const Parsed parsed = parseMarkers(renderWhole(testCase(QStringLiteral("book.docbook")),
                                                   {QStringLiteral("--param"), QStringLiteral("tamsel.pane=0")}));
    QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
    QCOMPARE(parsed.tree, QStringLiteral("index.html(intro.html(intro-background.html,intro-goals.html),"
                                         "usage.html(options.html),reference.html),"
                                         "tamsel.css,tamsel-search.js,tamsel-search-index.js"));
    for (const Chunk &chunk : parsed.chunks)
        QVERIFY2(!chunk.ownContent.contains(QStringLiteral("tamsel-pane")), qPrintable(chunk.name));
}

QTEST_GUILESS_MAIN(TestChunkStylesheet)

#include "tst_chunkstylesheet.moc"
