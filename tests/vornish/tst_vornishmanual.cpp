// The bundled manual rendered with the product's own default stylesheet and
// resource tree, as the project's build does it: the real DocBook DTDs and
// stylesheets through the real catalogs.

#include "vornishtest.h"

#include <docbookxslt.h>
#include <tamselcompressiondevice.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

// Renders the manual with --check, reads the pages back to look for leftover markers, cut-off ends
// and broken links, then renders again with --cache and compares the cache with the pages on disk.
// The slots run in declaration order and depend on it: checksAndRenders fills m_pages, and the
// later ones skip when it is empty. They share one work directory and one environment, both set up
// in initTestCase.
class VornishManualTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    QString m_work;
    QStringList m_pages;

    bool renderManual(QProcess &vornish, const QStringList &extra);

private Q_SLOTS:
    void initTestCase();
    void checksAndRenders();
    void pagesAreComplete();
    void linksResolve();
    void cacheHoldsEveryPage();
};

bool VornishManualTest::renderManual(QProcess &vornish, const QStringList &extra)
{
    // The result only says that the process ended normally, so callers still have to check the
    // exit code.
    return runVornish(vornish,
                      QStringList{QStringLiteral("--srcdir"), QStringLiteral(QUARNEL_DATADIR)} + extra
                          + QStringList{QStringLiteral(MANUAL_PATH)},
                      m_work, m_env);
}

void VornishManualTest::initTestCase()
{
    // A QSKIP in initTestCase skips the test functions of the whole class, not just this one.
    if (!QFileInfo::exists(QStringLiteral(MANUAL_PATH)))
        QSKIP("the bundled manual (doc/manual/index.docbook) is not written yet");
    if (!QFileInfo::exists(QStringLiteral(QUARNEL_DATADIR "/customization/tamsel-chunk.xsl")))
        QSKIP("the default stylesheet is not in the build tree's resource tree yet");
    QVERIFY(m_home.isValid());
    m_env = testEnvironment(m_home.path());
    m_work = m_home.filePath(QStringLiteral("html"));
    QVERIFY(QDir().mkpath(m_work));
    // This affects the test process alone; the child takes its locale from m_env.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
}

void VornishManualTest::checksAndRenders()
{
    QProcess vornish;
    QVERIFY(renderManual(vornish, QStringList{QStringLiteral("--check")}));
    // Compared before the exit code, so that a failing run shows its messages.
    QCOMPARE(QString::fromUtf8(vornish.readAllStandardError()), QString());
    QCOMPARE(vornish.exitCode(), 0);
    m_pages = QDir(m_work).entryList(QStringList{QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    QVERIFY(m_pages.contains(QStringLiteral("index.html")));
    QVERIFY2(m_pages.size() > 1, "the default stylesheet writes one page per chunk");
}

void VornishManualTest::pagesAreComplete()
{
    if (m_pages.isEmpty())
        QSKIP("the manual was not rendered");
    for (const QString &page : qAsConst(m_pages)) {
        const QByteArray html = fileContents(m_work + QLatin1Char('/') + page);
        QVERIFY2(!html.contains("<FILENAME "), qPrintable(page));
        QVERIFY2(html.contains("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"),
                 qPrintable(page));
        // Trailing white space is allowed, but a page cut off before its closing tag fails.
        QVERIFY2(html.trimmed().endsWith("</html>"), qPrintable(page));
    }
}

void VornishManualTest::linksResolve()
{
    if (m_pages.isEmpty())
        QSKIP("the manual was not rendered");
    // Excluding the colon leaves out targets with a scheme, and a bare "#id" does not match
    // because a file name must come first. For "ch01.html#intro" the first group is "ch01.html",
    // which can be looked up in m_pages.
    const QRegularExpression link(QStringLiteral("href=\"([^\"#:]+\\.html)(#[^\"]*)?\""));
    for (const QString &page : qAsConst(m_pages)) {
        const QString html = QString::fromUtf8(fileContents(m_work + QLatin1Char('/') + page));
        auto matches = link.globalMatch(html);
        while (matches.hasNext()) {
            const QString target = matches.next().captured(1);
            QVERIFY2(m_pages.contains(target), qPrintable(page + QStringLiteral(" links to ") + target));
        }
    }
}

void VornishManualTest::cacheHoldsEveryPage()
{
    if (m_pages.isEmpty())
        QSKIP("the manual was not rendered");
    QProcess vornish;
    QVERIFY(renderManual(vornish, QStringList{QStringLiteral("--cache"), QStringLiteral("manual.cache.xz")}));
    QCOMPARE(vornish.exitCode(), 0);

    // The entries are compared with the page files byte for byte, so both forms of output must
    // carry the same text.
    TamselCompressionDevice device(m_work + QStringLiteral("/manual.cache.xz"));
    QVERIFY2(device.open(QIODevice::ReadOnly), qPrintable(device.errorString()));
    const QString stored = QString::fromUtf8(device.readAll());
    QVERIFY(device.finish());
    for (const QString &page : qAsConst(m_pages))
        QVERIFY2(Quarnel::extractFileToBuffer(stored, page) == fileContents(m_work + QLatin1Char('/') + page),
                 qPrintable(page));
}

QTEST_GUILESS_MAIN(VornishManualTest)
#include "tst_vornishmanual.moc"
