// vornish5 --cache end to end: the cache holds the whole result as UTF-8,
// markers and charset headers untouched, and every page can be taken back
// out of it after decompressing.

#include "vornishtest.h"

#include <cachetestsupport.h>

#include <docbookxslt.h>
#include <tamselcompressiondevice.h>

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

class VornishCacheTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_env;

private Q_SLOTS:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void cacheReplacesOutput();
};

void VornishCacheTest::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_env = testEnvironment(m_home.path());
    // The pages come back in the locale's encoding: the one vornish5 ran with.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
}

void VornishCacheTest::roundTrip_data()
{
    QTest::addColumn<QString>("cacheName");
    QTest::addColumn<QString>("caseName");

    for (const char *cacheName : {"doc.cache.gz", "doc.cache.bz2", "doc.cache.xz", "doc.cache.zst", "doc.cache"}) {
        for (const char *caseName : {"nested", "sidebyside", "charset"})
            QTest::addRow("%s %s", caseName, cacheName) << QString::fromLatin1(cacheName) << QString::fromLatin1(caseName);
    }
}

void VornishCacheTest::roundTrip()
{
    QFETCH(QString, cacheName);
    QFETCH(QString, caseName);

    const QString work = m_home.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    QVERIFY(QDir().mkpath(work));
    const QString doc = testCase(caseName + QStringLiteral(".xml"));
    const QStringList common{QStringLiteral("--srcdir"), testResources(), QStringLiteral("--stylesheet=customization/chunks.xsl")};

    QProcess cached;
    QVERIFY(runVornish(cached, common + QStringList{QStringLiteral("--cache"), cacheName, doc}, work, m_env));
    QCOMPARE(cached.readAllStandardError(), QByteArray());
    QCOMPARE(cached.exitCode(), 0);

    // The same document written to standard output (all of it in one piece)
    // shows what the cache should hold, apart from the header rewrite that
    // only output files get.
    QProcess whole;
    QVERIFY(runVornish(whole, common + QStringList{QStringLiteral("--stdout"), doc}, work, m_env));
    const QString expectedText = QString::fromUtf8(whole.readAllStandardOutput())
                                     .replace(QLatin1String("charset=UTF-8"), QLatin1String("charset=utf-8"));

    CACHETEST_VERIFY_WITH_TOOL(TamselCompressionDevice::formatForFileName(cacheName), work + QLatin1Char('/') + cacheName);
    TamselCompressionDevice device(work + QLatin1Char('/') + cacheName);
    QVERIFY2(device.open(QIODevice::ReadOnly), qPrintable(device.errorString()));
    QCOMPARE(device.format(), TamselCompressionDevice::formatForFileName(cacheName));
    const QString stored = QString::fromUtf8(device.readAll());
    QVERIFY(device.finish());
    QCOMPARE(stored, expectedText);
    QVERIFY(stored.contains(QLatin1String("<FILENAME filename=\"")));

    const FileMap pages = parseExpected(fileContents(testCase(caseName + QStringLiteral(".expected"))));
    for (auto it = pages.cbegin(); it != pages.cend(); ++it)
        QCOMPARE(Quarnel::extractFileToBuffer(stored, it.key()), it.value());
}

void VornishCacheTest::cacheReplacesOutput()
{
    // With a cache, neither chunk files nor --stdout nor -o are written.
    const QString work = m_home.filePath(QStringLiteral("replaces"));
    QVERIFY(QDir().mkpath(work));
    QProcess vornish;
    QVERIFY(runVornish(vornish,
                       QStringList{QStringLiteral("--srcdir"), testResources(),
                                   QStringLiteral("--stylesheet=customization/chunks.xsl"), QStringLiteral("--stdout"),
                                   QStringLiteral("-o"), QStringLiteral("out.html"), QStringLiteral("--cache=c.gz"),
                                   testCase(QStringLiteral("nested.xml"))},
                       work, m_env));
    QCOMPARE(vornish.exitCode(), 0);
    QCOMPARE(vornish.readAllStandardOutput(), QByteArray());
    QCOMPARE(filesBelow(work), QStringList{QStringLiteral("c.gz")});
}

QTEST_GUILESS_MAIN(VornishCacheTest)
#include "tst_vornishcache.moc"
