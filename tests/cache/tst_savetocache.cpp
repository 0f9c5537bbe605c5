/*
 * Checks that saveToCache writes the complete text as UTF-8 in the format its file name calls for,
 * and that it returns false when it cannot write. Stored files are read back through the
 * compression device and then tested with the format's own tool. initTestCase must run first,
 * since it sets a locale codec that cannot represent much of the test text; a detour through that
 * codec would then show as lost characters.
 */
#include "cachetestsupport.h"

#include <docbookxslt.h>

#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

class TestSaveToCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void storesTheWholeTextAsUtf8_data();
    void storesTheWholeTextAsUtf8();
    void reportsFilesItCouldNotWrite_data();
    void reportsFilesItCouldNotWrite();

private:
    QTemporaryDir m_dir;
};

void TestSaveToCache::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The cache is UTF-8 whatever the locale; a locale that cannot hold the
    // text shows it.
    qputenv("LC_ALL", "C");
    // This codec applies to the whole process. Latin-1 has É but no Cyrillic, Chinese or emoji.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
}

void TestSaveToCache::storesTheWholeTextAsUtf8_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("contents");

    const QString chunked = QStringLiteral(
        "<FILENAME filename=\"index.html\"><html><head>"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"
        "<title>\u00c9tude</title></head><body><p>\u041f\u0440\u0438\u0432\u0435\u0442</p></body></html></FILENAME>"
        "<FILENAME filename=\"ch01.html\"><html><head>"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"
        "</head><body>\u6f22\u5b57 \U0001F4D6</body></html></FILENAME>");
    // The text goes to the compressor in slices; here a surrogate pair spans
    // the first boundary between them.
    const QString emoji = QString::fromUcs4(U"\U0001F600", 1);
    // With 65535 letters in front, the emoji's first half is code unit 65535 and its second half
    // 65536, on either side of a 64 KiB boundary. Another pair ends the text, where a last slice
    // could lose it.
    const QString large = QString(64 * 1024 - 1, QLatin1Char('x')) + emoji + CacheTest::poorlyCompressibleText(600 * 1000) + emoji;

    // The name without an extension is included, and its expected format comes from
    // formatForFileName like the others.
    const char *const names[] = {"cache.gz", "cache.bz2", "cache.xz", "cache.zst", "cache"};
    for (const char *name : names) {
        QTest::addRow("%s empty", name) << QString::fromLatin1(name) << QString();
        QTest::addRow("%s chunked result", name) << QString::fromLatin1(name) << chunked;
        QTest::addRow("%s large", name) << QString::fromLatin1(name) << large;
    }
}

void TestSaveToCache::storesTheWholeTextAsUtf8()
{
    QFETCH(QString, name);
    QFETCH(QString, contents);

    const QString path = m_dir.filePath(name);
    QVERIFY(Quarnel::saveToCache(contents, path));
    bool ok = false;
    TamselCompressionDevice::Format format = TamselCompressionDevice::Gzip;
    // The format is the one the device found in the file's content, so comparing it with the one
    // expected for the name checks what was really written.
    const QByteArray stored = CacheTest::readBack(path, &ok, &format);
    QVERIFY(ok);
    QCOMPARE(format, TamselCompressionDevice::formatForFileName(name));
    QCOMPARE(stored, contents.toUtf8());
    // Decoding again shows that the text itself survives UTF-8, not only that two encodings agree.
    QCOMPARE(QString::fromUtf8(stored), contents);
    // Last, because a missing tool skips the rest of the test.
    CACHETEST_VERIFY_WITH_TOOL(format, path);
}

void TestSaveToCache::reportsFilesItCouldNotWrite_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("contents");
    QTest::newRow("missing directory") << "missing/cache.gz" << "text";
    // An empty path resolves to the temporary directory itself.
    QTest::newRow("a directory") << "" << "text";
    // Even an empty text has a compressed form of some bytes, so the full device must be noticed
    // here as well, although there is no content to write.
    QTest::newRow("full disk, empty text") << "/dev/full" << "";
    QTest::newRow("full disk, large text") << "/dev/full" << CacheTest::poorlyCompressibleText(1000 * 1000);
}

void TestSaveToCache::reportsFilesItCouldNotWrite()
{
    QFETCH(QString, path);
    QFETCH(QString, contents);

    const QString fileName = path.startsWith(QLatin1Char('/')) ? path : m_dir.filePath(path);
    if (fileName == QLatin1String("/dev/full") && !QFileInfo::exists(fileName))
        QSKIP("this system has no /dev/full");
    QVERIFY(!Quarnel::saveToCache(contents, fileName));
    // The failed call must not have created the missing directory.
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("missing"))));
}

QTEST_GUILESS_MAIN(TestSaveToCache)
#include "tst_savetocache.moc"
