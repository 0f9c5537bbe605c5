// The one-page stylesheet, run by the real vornish5 against the build tree's
// resource tree: the whole document as one page that stands alone, written
// whole wherever the result goes, and every link of it leading to an anchor
// inside it.

#include "vornishtest.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>

namespace
{

const QString pageStylesheet = QStringLiteral("customization/tamsel-page.xsl");

// The ids and anchor names of a page, and the values of its href and src
// attributes, as libxml2's HTML serialiser writes them: in start tags,
// double-quoted. Text holds every "<" escaped, and the style sheet holds
// none, so each "<" that a letter follows opens a tag.
struct Links {
    QSet<QString> anchors;
    QStringList hrefs;
    QStringList sources;
};

QString attributeValue(const QString &raw)
{
    QString value = raw;
    value.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return value;
}

Links linksOf(const QString &page)
{
    static const QRegularExpression tag(QStringLiteral("<[a-zA-Z][^>]*>"));
    static const QRegularExpression attribute(QStringLiteral("\\s(id|name|href|src)=\"([^\"]*)\""));
    Links links;
    QRegularExpressionMatchIterator tags = tag.globalMatch(page);
    while (tags.hasNext()) {
        QRegularExpressionMatchIterator it = attribute.globalMatch(tags.next().captured(0));
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            const QString name = match.captured(1);
            const QString value = attributeValue(match.captured(2));
            if (name == QLatin1String("href"))
                links.hrefs << value;
            else if (name == QLatin1String("src"))
                links.sources << value;
            else
                links.anchors << value;
        }
    }
    return links;
}

// Links of the page that do not stay in it: a fragment without its anchor,
// or anything but a fragment that is not a web or mail address.
QStringList brokenLinks(const QString &page)
{
    const Links links = linksOf(page);
    QStringList broken;
    for (const QString &href : links.hrefs) {
        if (href.startsWith(QLatin1Char('#'))) {
            if (!links.anchors.contains(QUrl::fromPercentEncoding(href.mid(1).toUtf8())))
                broken << href;
            continue;
        }
        const QString scheme = QUrl(href).scheme();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto"))
            broken << href;
    }
    return broken;
}

QString styleOf(const QString &page)
{
    const int start = page.indexOf(QStringLiteral("<style"));
    return start < 0 ? QString() : page.mid(start, page.indexOf(QStringLiteral("</style>"), start) - start);
}

// A two-chapter book in the language lang.
QByteArray languageBook(const QString &lang)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<!DOCTYPE book PUBLIC \"-//OASIS//DTD DocBook XML V4.5//EN\"\n"
                          "  \"http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd\">\n"
                          "<book lang=\"%1\"><title>B</title>\n"
                          "<chapter id=\"one\"><title>Eins</title><para>1</para></chapter>\n"
                          "<chapter id=\"two\"><title>Zwei</title><para>2</para></chapter>\n"
                          "</book>\n")
        .arg(lang)
        .toUtf8();
}

}

class TestPageStylesheet : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    QString m_work;

    // Renders document with the one-page stylesheet in m_work; the
    // standard output, or a null array when the run failed or said
    // anything on standard error.
    QByteArray render(const QString &document, const QStringList &options = QStringList());

private Q_SLOTS:
    void initTestCase();
    void init();

    void pageStandsAlone_data();
    void pageStandsAlone();
    void linksStayInThePage_data();
    void linksStayInThePage();
    void imagesAreNamedAsTheDocumentNamesThem();
    void writtenWholeWhereverTheResultGoes_data();
    void writtenWholeWhereverTheResultGoes();
    void languageComesFromLang_data();
    void languageComesFromLang();
};

QByteArray TestPageStylesheet::render(const QString &document, const QStringList &options)
{
    QProcess vornish;
    const QStringList arguments = QStringList{QStringLiteral("--srcdir"), testResources(), QStringLiteral("--stylesheet"),
                                              pageStylesheet}
        + options + QStringList{document};
    const bool ran = runVornish(vornish, arguments, m_work, m_env);
    const QByteArray errors = vornish.readAllStandardError();
    if (!ran || vornish.exitCode() != 0 || !errors.isEmpty()) {
        qWarning("vornish5 failed: %s", errors.constData());
        return QByteArray();
    }
    const QByteArray out = vornish.readAllStandardOutput();
    return out.isNull() ? QByteArray("") : out;
}

void TestPageStylesheet::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_env = testEnvironment(m_home.path());
    m_env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
}

void TestPageStylesheet::init()
{
    m_work = m_home.filePath(QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-')
                             + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    QVERIFY(QDir().mkpath(m_work));
}

void TestPageStylesheet::pageStandsAlone_data()
{
    QTest::addColumn<QString>("document");
    QTest::newRow("bundled manual") << QStringLiteral(TEST_MANUAL);
    QTest::newRow("book of links") << testCase(QStringLiteral("one-page.docbook"));
}

void TestPageStylesheet::pageStandsAlone()
{
    QFETCH(QString, document);
    QVERIFY(!render(document).isNull());
    QCOMPARE(filesBelow(m_work), QStringList{QStringLiteral("index.html")});
    const QString page = QString::fromUtf8(fileContents(m_work + QStringLiteral("/index.html")));

    QVERIFY2(!page.contains(QStringLiteral("<FILENAME")), "the page holds chunk markers");
    QVERIFY2(page.startsWith(QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">")), qPrintable(page.left(100)));
    // Written exactly so by the stylesheet, or vornish5 would not have
    // rewritten it to name the locale's encoding.
    const QString head = page.left(page.indexOf(QStringLiteral("</head>")));
    QCOMPARE(head.count(QStringLiteral("http-equiv")), 1);
    QVERIFY(head.contains(QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">")));
    QVERIFY(head.contains(QStringLiteral("<meta name=\"viewport\"")));
    QCOMPARE(head.count(QStringLiteral("<title>")), 1);
    QCOMPARE(page.count(QStringLiteral("</html>")), 1);
    // The product's look inside the page, readable in any encoding.
    QCOMPARE(page.count(QStringLiteral("<style")), 1);
    const QString style = styleOf(page);
    QVERIFY(style.contains(QStringLiteral("--accent")));
    QVERIFY2(std::all_of(style.cbegin(), style.cend(), [](QChar c) { return c.unicode() < 0x80; }),
             "the style sheet is not ASCII only");
    // Nothing from outside the page: no style sheet, script or frame, and
    // no navigation between pages that are not there.
    QVERIFY(!page.contains(QStringLiteral("<link")));
    QVERIFY(!page.contains(QStringLiteral("<script")));
    const QStringList sources = linksOf(page).sources;
    for (const QString &source : sources)
        QVERIFY2(QUrl(source).isRelative() && !source.startsWith(QLatin1Char('/')), qPrintable(source));
    QVERIFY(!page.contains(QStringLiteral("class=\"navheader\"")));
    QVERIFY(page.contains(QStringLiteral("class=\"toc\"")));
}

void TestPageStylesheet::linksStayInThePage_data()
{
    QTest::addColumn<QString>("document");
    // Links that the book must hold, each to an anchor inside the page.
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("bundled manual") << QStringLiteral(TEST_MANUAL) << QStringList();
    QTest::newRow("book of links") << testCase(QStringLiteral("one-page.docbook"))
                                   << QStringList{QStringLiteral("#usage"),        // table of contents, xref
                                                  QStringLiteral("#usage-deep"),   // a section two levels down
                                                  QStringLiteral("#plan"),         // a figure
                                                  QStringLiteral("#options-table"),
                                                  QStringLiteral("#options"),      // a link
                                                  QStringLiteral("#ftn.first-note"), // a footnote and ...
                                                  QStringLiteral("#first-note"),   // ... back
                                                  QStringLiteral("#g-chunk"),      // glossary terms
                                                  QStringLiteral("#g-page"),
                                                  QStringLiteral("#tdg"),          // a citation
                                                  QStringLiteral("#q-one"),        // a question
                                                  QStringLiteral("#index")};
}

void TestPageStylesheet::linksStayInThePage()
{
    QFETCH(QString, document);
    QFETCH(QStringList, expected);
    QVERIFY(!render(document).isNull());
    const QString page = QString::fromUtf8(fileContents(m_work + QStringLiteral("/index.html")));
    const Links links = linksOf(page);
    QVERIFY2(links.hrefs.size() > 20, "the page has hardly any links");
    const QStringList broken = brokenLinks(page);
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char(' '))));
    for (const QString &href : qAsConst(expected))
        QVERIFY2(links.hrefs.contains(href), qPrintable(href));
    // An index entry links to the section of its term.
    if (!expected.isEmpty())
        QVERIFY(page.contains(QStringLiteral("chunk, <a class=\"indexterm\" href=\"#usage\">")));
}

void TestPageStylesheet::imagesAreNamedAsTheDocumentNamesThem()
{
    QVERIFY(!render(testCase(QStringLiteral("one-page.docbook"))).isNull());
    const QString page = QString::fromUtf8(fileContents(m_work + QStringLiteral("/index.html")));
    QCOMPARE(linksOf(page).sources, QStringList{QStringLiteral("pictures/plan.png")});
}

void TestPageStylesheet::writtenWholeWhereverTheResultGoes_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("written"); // empty: standard output

    QTest::newRow("index.html") << QStringList() << QStringLiteral("index.html");
    QTest::newRow("-o") << QStringList{QStringLiteral("-o"), QStringLiteral("book.html")} << QStringLiteral("book.html");
    QTest::newRow("--stdout") << QStringList{QStringLiteral("--stdout")} << QString();
}

// The links are fragments only, so the page works under whatever name it
// is written; what is written is the same everywhere.
void TestPageStylesheet::writtenWholeWhereverTheResultGoes()
{
    QFETCH(QStringList, options);
    QFETCH(QString, written);

    const QString document = testCase(QStringLiteral("one-page.docbook"));
    const QByteArray out = render(document, options);
    QVERIFY(!out.isNull());
    const QByteArray page = written.isEmpty() ? out : fileContents(m_work + QLatin1Char('/') + written);
    QCOMPARE(filesBelow(m_work), written.isEmpty() ? QStringList() : QStringList{written});
    QVERIFY(written.isEmpty() || out.isEmpty());
    QVERIFY2(page.startsWith("<!DOCTYPE html>\n"), page.left(100).constData());
    QVERIFY2(page.trimmed().endsWith("</html>"), page.right(100).constData());
    QVERIFY(brokenLinks(QString::fromUtf8(page)).isEmpty());

    // The same bytes as in the default place.
    const QString reference = m_work + QStringLiteral("/reference");
    QVERIFY(QDir().mkpath(reference));
    QProcess vornish;
    QVERIFY(runVornish(vornish, {QStringLiteral("--srcdir"), testResources(), QStringLiteral("--stylesheet"), pageStylesheet, document},
                       reference, m_env));
    QCOMPARE(vornish.exitCode(), 0);
    QCOMPARE(page, fileContents(reference + QStringLiteral("/index.html")));
}

void TestPageStylesheet::languageComesFromLang_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("tocTitle");
    QTest::addColumn<QString>("body");

    QTest::newRow("de") << QStringLiteral("de") << QStringLiteral("Inhaltsverzeichnis") << QStringLiteral("<body>");
    QTest::newRow("ar") << QStringLiteral("ar") << QStringLiteral("قائمة المحتويات")
                        << QStringLiteral("<body dir=\"rtl\">");
}

void TestPageStylesheet::languageComesFromLang()
{
    QFETCH(QString, lang);
    QFETCH(QString, tocTitle);
    QFETCH(QString, body);

    const QString document = m_work + QStringLiteral("/book.docbook");
    QVERIFY(writeTextFile(document, languageBook(lang)));
    QVERIFY(!render(document, {QStringLiteral("-o"), QStringLiteral("page.html")}).isNull());
    const QString page = QString::fromUtf8(fileContents(m_work + QStringLiteral("/page.html")));
    QVERIFY2(page.contains(QStringLiteral("<html lang=\"%1\">").arg(lang)), qPrintable(page.left(200)));
    QVERIFY(page.contains(tocTitle));
    QVERIFY(page.contains(body));
}

QTEST_GUILESS_MAIN(TestPageStylesheet)

#include "tst_pagestylesheet.moc"
