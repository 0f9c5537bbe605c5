/*
 * Runs TamselCompressionDevice against real files in one temporary directory. Most tests take the
 * same path: compress a text with writeCompressed, perhaps alter or join the stored bytes, then
 * read them back with CacheTest::readBack or a second device and compare. The outcome of a stream
 * comes from finish(), since a read that stops early looks the same whether the file ended or was
 * damaged. Where a format's standard tool is installed, it serves as an independent judge of what
 * the device writes or as a source of streams to read. The last two tests write into FIFOs and
 * need care with threads and open order, so that a failure does not become a hang.
 */
#include "cachetestsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using Format = TamselCompressionDevice::Format;
// Qt Test keeps table values by metatype, so addColumn<Format> and QFETCH(Format, ...) need this
// declaration. It must stand at global scope, before its first use.
Q_DECLARE_METATYPE(TamselCompressionDevice::Format)

namespace
{

// The string of each pair serves both as the file extension and as part of a row name. Tables
// built by looping over this list pick up a new format from one added line.
const QVector<QPair<const char *, Format>> &allFormats()
{
    // Built on the first call and kept, so callers may hold the returned reference.
    static const QVector<QPair<const char *, Format>> formats = {
        {"gz", TamselCompressionDevice::Gzip},
        {"bz2", TamselCompressionDevice::Bzip2},
        {"xz", TamselCompressionDevice::Xz},
        {"zst", TamselCompressionDevice::Zstd},
    };
    return formats;
}

// Writes content through the device in pieces of changing sizes, as a
// caller that streams its output would.
bool writeInPieces(TamselCompressionDevice &device, const QByteArray &content)
{
    // The sizes mix single bytes with blocks of up to 100000 bytes. Content of 10 bytes goes out
    // as 1, 7 and 2, because the third piece is cut from 4096 to what is left.
    static const int pieceSizes[] = {1, 7, 4096, 100000, 65536, 3};
    int start = 0;
    // Empty content makes no write call at all and still counts as success.
    for (int i = 0; start < content.size(); ++i) {
        const int length = qMin(pieceSizes[i % 6], content.size() - start);
        // A short write counts as failure too; the rest of the piece is not retried.
        if (device.write(content.constData() + start, length) != length)
            return false;
        start += length;
    }
    return true;
}

// The reverse lookup of allFormats(); a format that is not in the list gives an empty string.
QString extensionOf(Format format)
{
    for (const auto &known : allFormats()) {
        if (known.second == format)
            return QLatin1String(known.first);
    }
    return QString();
}

// The extension of fileName decides the format. The result is true when opening, every write and
// finish() succeeded, and a failed step keeps the later ones from running.
bool writeCompressed(const QString &fileName, const QByteArray &content)
{
    TamselCompressionDevice device(fileName);
    return device.open(QIODevice::WriteOnly) && writeInPieces(device, content) && device.finish();
}

// mkfifo fails when the path already exists, so each test needs a FIFO name of its own.
bool makeFifo(const QString &path)
{
    return mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// Should an open of a FIFO wait for a reader after all, this one becomes
// its reader after some seconds: the test then fails instead of hanging.
// The read end stays open until the end, so nothing written to it raises
// SIGPIPE.
class FifoRescue
{
public:
    // The thread copies path, since the caller's string may be gone by the time the wait ends.
    // wait_for returns false when the ten seconds pass without a cancel, and then the read end is
    // opened. O_NONBLOCK lets that open return even if no writer has come.
    explicit FifoRescue(const QString &path)
        : m_thread([this, path] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_done.wait_for(lock, std::chrono::seconds(10), [this] { return m_cancelled; }))
                m_readEnd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        })
    {
    }
    // Cancels the wait, so a test that did not block loses no time here.
    ~FifoRescue()
    {
        {
            // The flag changes under the mutex; otherwise the thread could check it, miss the
            // notification and sleep out its ten seconds.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_cancelled = true;
        }
        m_done.notify_all();
        // After the join no other thread touches m_readEnd, so it can be read without the lock.
        m_thread.join();
        if (m_readEnd >= 0)
            ::close(m_readEnd);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_cancelled = false;
    int m_readEnd = -1;
    // Declared last on purpose: members are initialised in this order, and the thread uses the
    // mutex, the condition and both values as soon as it starts.
    std::thread m_thread;
};

}

// Qt Test runs each slot once per row of the table that the slot of the same name with _data
// fills. All tests share m_dir, so each uses file names of its own, while rows of one test may
// overwrite the same file: the three gz rows of roundTrip all write round.gz.
class TestCompressionDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void nameChoosesFormat_data();
    void nameChoosesFormat();
    void roundTrip_data();
    void roundTrip();
    void readsInSmallPieces_data();
    void readsInSmallPieces();
    void readingGoesByContentNotName_data();
    void readingGoesByContentNotName();
    void readsToolOutputAndConcatenatedStreams_data();
    void readsToolOutputAndConcatenatedStreams();
    void damagedFileFailsLoudly_data();
    void damagedFileFailsLoudly();
    void refusesToReadWhatIsNotCompressed_data();
    void refusesToReadWhatIsNotCompressed();
    void refusesOtherOpenModes_data();
    void refusesOtherOpenModes();
    void writeFailureIsReported_data();
    void writeFailureIsReported();
    void replacesExistingFileKeepingItsPermissions();
    void destroyingTheDeviceCompletesTheFile();
    void fifoWithoutReaderFailsAtOnce();
    void fifoWithSlowReaderGetsEveryByte();

private:
    QTemporaryDir m_dir;
};

// A failure here keeps Qt Test from running the other slots, so they may rely on m_dir.
void TestCompressionDevice::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Child processes inherit this, so the tools report in untranslated text.
    qputenv("LC_ALL", "C");
}

void TestCompressionDevice::nameChoosesFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Format>("format");
    QTest::addColumn<QByteArray>("signature");

    const QByteArray gzip("\x1f\x8b", 2);
    QTest::newRow(".gz") << "a.gz" << TamselCompressionDevice::Gzip << gzip;
    QTest::newRow(".bz2") << "a.bz2" << TamselCompressionDevice::Bzip2 << QByteArray("BZh9");
    // The literal is split because the 7 would otherwise be read as part of the hexadecimal
    // escape. The length is given since the signature ends in a zero byte, at which a plain
    // conversion would stop.
    QTest::newRow(".xz") << "a.xz" << TamselCompressionDevice::Xz << QByteArray("\xfd" "7zXZ\x00", 6);
    QTest::newRow(".zst") << "a.zst" << TamselCompressionDevice::Zstd << QByteArray("\x28\xb5\x2f\xfd");
    QTest::newRow("upper case") << "A.XZ" << TamselCompressionDevice::Xz << QByteArray("\xfd" "7zXZ\x00", 6);
    QTest::newRow("double extension") << "book.tar.bz2" << TamselCompressionDevice::Bzip2 << QByteArray("BZh9");
    // From here on no row has a known last extension, and each must fall back to gzip.
    QTest::newRow("other extension") << "a.html" << TamselCompressionDevice::Gzip << gzip;
    QTest::newRow("extension not last") << "a.xz.tmp" << TamselCompressionDevice::Gzip << gzip;
    QTest::newRow("no extension") << "cache" << TamselCompressionDevice::Gzip << gzip;
    QTest::newRow("near miss") << "a.zstd" << TamselCompressionDevice::Gzip << gzip;
    // The known extension belongs to the directory, so looking for the last dot in the whole path
    // would wrongly choose zstd.
    QTest::newRow("extension of the directory") << "dir.zst/cache" << TamselCompressionDevice::Gzip << gzip;
}

void TestCompressionDevice::nameChoosesFormat()
{
    QFETCH(QString, name);
    QFETCH(Format, format);
    QFETCH(QByteArray, signature);

    QCOMPARE(TamselCompressionDevice::formatForFileName(name), format);
    const QString path = m_dir.filePath(name);
    // Needed for dir.zst/cache; for the other names the directory exists and mkpath simply
    // succeeds.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QVERIFY(writeCompressed(path, "some text"));
    // Compares stored bytes, so the format really written is checked, not just the one
    // formatForFileName reports.
    QVERIFY(CacheTest::fileContent(path).startsWith(signature));
}

void TestCompressionDevice::roundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");

    const QByteArray chunked = QStringLiteral(
        "<FILENAME filename=\"index.html\"><html><head>"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"
        "</head><body>Gr\u00fc\u00dfe \u2013 \u65e5\u672c</body></html></FILENAME>\n"
        "<FILENAME filename=\"b.html\"><p>\U0001F600</p></FILENAME>").toUtf8();
    // Made once, outside the loop, because it is costly to build and each row can share it.
    const QByteArray large = CacheTest::poorlyCompressibleText(1500 * 1000).toUtf8();
    for (const auto &format : allFormats()) {
        const QString name = QStringLiteral("round.") + QLatin1String(format.first);
        QTest::addRow("%s empty", format.first) << name << QByteArray();
        QTest::addRow("%s chunked non-ASCII", format.first) << name << chunked;
        QTest::addRow("%s larger than the buffers", format.first) << name << large;
    }
}

// Three checks follow each other: the bytes read back, the outcome of reading, and the standard
// tool's verdict on the file.
void TestCompressionDevice::roundTrip()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);

    const QString path = m_dir.filePath(name);
    QVERIFY(writeCompressed(path, content));
    bool ok = false;
    QCOMPARE(CacheTest::readBack(path, &ok), content);
    QVERIFY(ok);
    // Comes last because it may skip: without the tool the row is marked as skipped, but the
    // comparisons above have already passed.
    CACHETEST_VERIFY_WITH_TOOL(TamselCompressionDevice::formatForFileName(name), path);
}

void TestCompressionDevice::readsInSmallPieces_data()
{
    QTest::addColumn<QString>("name");
    for (const auto &format : allFormats())
        QTest::newRow(format.first) << QStringLiteral("pieces.") + QLatin1String(format.first);
}

// Unbuffered, the decoder is asked for one byte at a time: every call must
// still give a byte until the very end.
void TestCompressionDevice::readsInSmallPieces()
{
    QFETCH(QString, name);

    const QByteArray content = CacheTest::poorlyCompressibleText(150 * 1000).toUtf8();
    const QString path = m_dir.filePath(name);
    QVERIFY(writeCompressed(path, content));
    TamselCompressionDevice device(path);
    // Unbuffered switches off the read buffer of QIODevice, which would otherwise fetch larger
    // blocks and hide how the decoder handles tiny requests.
    QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    QByteArray back;
    char c;
    // getChar returns false at the end and on an error alike. The size, atEnd() and finish() below
    // tell the two apart.
    while (device.getChar(&c))
        back += c;
    // The size goes first, as a wrong count says more than a difference somewhere in a long text.
    QCOMPARE(back.size(), content.size());
    QCOMPARE(back, content);
    QVERIFY(device.atEnd());
    QVERIFY2(device.finish(), qPrintable(device.errorString()));
}

void TestCompressionDevice::readingGoesByContentNotName_data()
{
    QTest::addColumn<QString>("writtenAs");
    QTest::addColumn<QString>("readAs");
    QTest::addColumn<Format>("format");
    QTest::newRow("xz named .gz") << "w.xz" << "r.gz" << TamselCompressionDevice::Xz;
    QTest::newRow("zstd named .bz2") << "w.zst" << "r.bz2" << TamselCompressionDevice::Zstd;
    QTest::newRow("bzip2 without extension") << "w.bz2" << "r" << TamselCompressionDevice::Bzip2;
    QTest::newRow("gzip named .xz") << "w.gz" << "r.xz" << TamselCompressionDevice::Gzip;
}

void TestCompressionDevice::readingGoesByContentNotName()
{
    QFETCH(QString, writtenAs);
    QFETCH(QString, readAs);
    QFETCH(Format, format);

    const QString written = m_dir.filePath(writtenAs);
    const QString read = m_dir.filePath(readAs);
    // QFile::rename does not overwrite, so a file left at the target would make it fail. Having
    // nothing to remove is fine, hence the ignored result.
    QFile::remove(read);
    QVERIFY(writeCompressed(written, "renamed"));
    QVERIFY(QFile::rename(written, read));
    bool ok = false;
    Format found = TamselCompressionDevice::Gzip;
    QCOMPARE(CacheTest::readBack(read, &ok, &found), QByteArray("renamed"));
    QVERIFY(ok);
    // The found format must be that of the writing name: for w.xz renamed to r.gz this is Xz,
    // although formatForFileName would say Gzip for the new name.
    QCOMPARE(found, format);
}

void TestCompressionDevice::readsToolOutputAndConcatenatedStreams_data()
{
    QTest::addColumn<Format>("format");
    for (const auto &format : allFormats())
        QTest::newRow(format.first) << format.second;
}

// The standard tools read a file of several streams as their concatenation;
// so does the device, including one stream written by the tool itself.
void TestCompressionDevice::readsToolOutputAndConcatenatedStreams()
{
    QFETCH(Format, format);

    const QString tool = QStandardPaths::findExecutable(CacheTest::toolFor(format));
    if (tool.isEmpty())
        QSKIP(qPrintable(CacheTest::toolFor(format) + QStringLiteral(" is not installed")));
    const QByteArray first = CacheTest::poorlyCompressibleText(200 * 1000).toUtf8();
    const QByteArray second = QByteArrayLiteral("and a second stream\n");

    QProcess compressor;
    // With -c and no file name the tool compresses its standard input to its standard output.
    compressor.start(tool, {QStringLiteral("-c")});
    QVERIFY(compressor.waitForStarted());
    compressor.write(first);
    // Tells the tool that its input ends once the queued bytes are written; without it the tool
    // would wait for more and the wait below would time out.
    compressor.closeWriteChannel();
    QVERIFY(compressor.waitForFinished(60000));
    QCOMPARE(compressor.exitCode(), 0);
    const QByteArray fromTool = compressor.readAllStandardOutput();

    // The extension makes writeCompressed choose the same format as the tool's stream, as both
    // halves of the joined file must match.
    const QString ours = m_dir.filePath(QStringLiteral("second.") + extensionOf(format));
    QVERIFY(writeCompressed(ours, second));
    // Has no extension, so only the content can tell the format. Each row overwrites it.
    const QString joined = m_dir.filePath(QStringLiteral("joined"));
    QVERIFY(CacheTest::writeFile(joined, fromTool + CacheTest::fileContent(ours)));

    bool ok = false;
    // A decoder that stopped at the end of the first stream would return first alone and fail
    // here.
    QCOMPARE(CacheTest::readBack(joined, &ok), first + second);
    QVERIFY(ok);
}

// Gives twelve rows, three kinds of damage for each of the four formats.
void TestCompressionDevice::damagedFileFailsLoudly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("damage");
    for (const auto &format : allFormats()) {
        const QString name = QStringLiteral("damaged.") + QLatin1String(format.first);
        for (const char *damage : {"cut short", "last byte lost", "byte changed"})
            QTest::addRow("%s %s", format.first, damage) << name << QString::fromLatin1(damage);
    }
}

// A cache that lost its end, even only its check, or whose data changed, must
// not read back as if it were whole.
void TestCompressionDevice::damagedFileFailsLoudly()
{
    QFETCH(QString, name);
    QFETCH(QString, damage);

    const QByteArray content = CacheTest::poorlyCompressibleText(100 * 1000).toUtf8();
    const QString path = m_dir.filePath(name);
    QVERIFY(writeCompressed(path, content));
    // All three kinds of damage start from a complete, valid file, so the damage alone can explain
    // a failure.
    QByteArray stored = CacheTest::fileContent(path);
    // Of 101 stored bytes this drops 50 and keeps 51, which leaves the beginning intact. open()
    // below can therefore succeed in each case, and the damage has to show later.
    if (damage == QLatin1String("cut short"))
        stored.chop(stored.size() / 2);
    else if (damage == QLatin1String("last byte lost"))
        stored.chop(1);
    else
        stored[stored.size() / 2] = static_cast<char>(stored.at(stored.size() / 2) ^ 0x10);
    QVERIFY(CacheTest::writeFile(path, stored));

    TamselCompressionDevice device(path);
    QVERIFY(device.open(QIODevice::ReadOnly));
    // readAll returns whatever could be decoded and gives no sign of failure by itself.
    const QByteArray back = device.readAll();
    // Checked for this damage alone: with just the last byte lost, the whole content may come out
    // before the decoder notices.
    if (damage == QLatin1String("cut short"))
        QVERIFY(back.size() < content.size());
    QVERIFY(!device.finish());
    // The message must name the file, so that a user can find the damaged one.
    QVERIFY2(device.errorString().contains(path), qPrintable(device.errorString()));
}

void TestCompressionDevice::refusesToReadWhatIsNotCompressed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty file") << "empty.gz" << QByteArray();
    QTest::newRow("plain text") << "plain.gz" << QByteArray("<html>not compressed</html>");
    QTest::newRow("only a signature's start") << "short.xz" << QByteArray("\xfd" "7z");
    // The content column is unused here; the test sees the name's prefix and creates no file.
    QTest::newRow("missing file") << "missing.gz" << QByteArray();
}

void TestCompressionDevice::refusesToReadWhatIsNotCompressed()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);

    const QString path = m_dir.filePath(name);
    if (!name.startsWith(QLatin1String("missing")))
        QVERIFY(CacheTest::writeFile(path, content));
    TamselCompressionDevice device(path);
    QVERIFY(!device.open(QIODevice::ReadOnly));
    QVERIFY(!device.isOpen());
    QVERIFY(device.errorString().contains(path));
    // finish() must not report success for a device whose open failed.
    QVERIFY(!device.finish());
}

void TestCompressionDevice::refusesOtherOpenModes_data()
{
    // The mode travels as an int, which needs no metatype declaration, and is turned back into an
    // OpenMode in the test.
    QTest::addColumn<int>("mode");
    QTest::newRow("read-write") << int(QIODevice::ReadWrite);
    QTest::newRow("append") << int(QIODevice::WriteOnly | QIODevice::Append);
    QTest::newRow("nothing") << int(QIODevice::NotOpen);
}

void TestCompressionDevice::refusesOtherOpenModes()
{
    QFETCH(int, mode);

    const QString path = m_dir.filePath(QStringLiteral("modes.gz"));
    // Writes a valid file first, so that the read below shows whether the refused open truncated
    // or changed it.
    QVERIFY(writeCompressed(path, "kept"));
    TamselCompressionDevice device(path);
    QVERIFY(!device.open(QIODevice::OpenMode(mode)));
    QVERIFY(!device.errorString().isEmpty());
    bool ok = false;
    QCOMPARE(CacheTest::readBack(path, &ok), QByteArray("kept"));
}

// A path that starts with a slash is used as it is, others lie below the temporary directory, so
// "." is that directory itself. The opens column says whether the failure comes from open() or
// later.
void TestCompressionDevice::writeFailureIsReported_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("size");
    QTest::newRow("missing directory") << "no/such/dir/c.gz" << false << 10;
    QTest::newRow("a directory") << "." << false << 10;
    // Small output waits in the buffer and fails when the stream is finished,
    // large output fails while writing.
    QTest::newRow("full disk at the end") << "/dev/full" << true << 10;
    // On Linux a write to /dev/full fails as if no space were left. This much poorly compressible
    // text cannot stay in the buffers.
    QTest::newRow("full disk while writing") << "/dev/full" << true << 1000 * 1000;
}

void TestCompressionDevice::writeFailureIsReported()
{
    QFETCH(QString, path);
    QFETCH(bool, opens);
    QFETCH(int, size);

    const QString fileName = path.startsWith(QLatin1Char('/')) ? path : m_dir.filePath(path);
    if (opens && !QFileInfo::exists(fileName))
        QSKIP("this system has no /dev/full");
    TamselCompressionDevice device(fileName);
    QCOMPARE(device.open(QIODevice::WriteOnly), opens);
    if (opens) {
        // The result is ignored because it depends on the size; what counts in both cases is that
        // finish() fails.
        device.write(CacheTest::poorlyCompressibleText(size).toUtf8());
        // close() keeps the outcome for finish() to tell.
        device.close();
    }
    QVERIFY(!device.finish());
    QVERIFY2(device.errorString().contains(fileName), qPrintable(device.errorString()));
    // A failed open must not have created the missing parent directories.
    QVERIFY(!QFileInfo(m_dir.filePath(QStringLiteral("no"))).exists());
}

void TestCompressionDevice::replacesExistingFileKeepingItsPermissions()
{
    const QString path = m_dir.filePath(QStringLiteral("replaced.zst"));
    // The mask belongs to the whole process. It is fixed so that the expected mode is known: 0666
    // without 022 gives 0644.
    const mode_t oldMask = umask(022);
    const bool written = writeCompressed(path, CacheTest::poorlyCompressibleText(300 * 1000).toUtf8());
    // Restored before the check, since a failing QVERIFY returns at once and would leave the mask
    // changed for later tests.
    umask(oldMask);
    QVERIFY(written);
    // Qt reports the rights of the owner and those of the current user as separate flags; for
    // one's own file both are set.
    const QFile::Permissions readWrite = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    // A new file is as readable as any other the user creates.
    QCOMPARE(QFileInfo(path).permissions(), readWrite | QFile::ReadGroup | QFile::ReadOther);

    // This is 0640, different from the 0644 seen before, so a rewrite that put the first mode back
    // would be noticed.
    QVERIFY(QFile::setPermissions(path, readWrite | QFile::ReadGroup));
    QVERIFY(writeCompressed(path, "short"));
    bool ok = false;
    QCOMPARE(CacheTest::readBack(path, &ok), QByteArray("short"));
    QVERIFY(ok);
    QCOMPARE(QFileInfo(path).permissions(), readWrite | QFile::ReadGroup);
    // Looks for leftovers: no second file whose name starts the same way, such as a temporary one,
    // may remain in the directory.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("replaced*")}, QDir::Files | QDir::Hidden), QStringList{QStringLiteral("replaced.zst")});
}

void TestCompressionDevice::destroyingTheDeviceCompletesTheFile()
{
    const QString path = m_dir.filePath(QStringLiteral("destroyed.bz2"));
    {
        // The block ends the device's life without close() or finish(), so the destructor has to
        // write out what is buffered and end the stream.
        TamselCompressionDevice device(path);
        QVERIFY(device.open(QIODevice::WriteOnly));
        QCOMPARE(device.write("never closed"), qint64(12));
    }
    bool ok = false;
    QCOMPARE(CacheTest::readBack(path, &ok), QByteArray("never closed"));
    QVERIFY(ok);
}

void TestCompressionDevice::fifoWithoutReaderFailsAtOnce()
{
    const QString path = m_dir.filePath(QStringLiteral("unread.gz"));
    QVERIFY(makeFifo(path));
    // Stands before the open it guards. Being declared before the device, it is also destroyed
    // after it, so a read end it had to open outlives the device.
    const FifoRescue rescue(path);
    TamselCompressionDevice device(path);
    // Had the open waited, the rescue would let it succeed after ten seconds and this check would
    // fail.
    QVERIFY(!device.open(QIODevice::WriteOnly));
    QCOMPARE(device.errorString(), QStringLiteral("Could not open %1 for writing: nothing reads from it").arg(path));
    // Nothing was put in its place or beside it.
    QVERIFY(QFileInfo(path).exists() && !QFileInfo(path).isFile());
    // QDir lists a FIFO only with the System filter.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("unread*")}, QDir::AllEntries | QDir::System | QDir::Hidden),
             QStringList{QStringLiteral("unread.gz")});
}

// The pipe fills up while the reader lags behind: the writes must wait for
// it, not fail as writes to a non-blocking pipe would.
void TestCompressionDevice::fifoWithSlowReaderGetsEveryByte()
{
    const QString path = m_dir.filePath(QStringLiteral("read.gz"));
    QVERIFY(makeFifo(path));
    // Opened before the device, which refuses a FIFO without a reader. O_NONBLOCK is needed here,
    // as a plain open for reading would wait for a writer.
    const int readEnd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(readEnd >= 0);
    const QByteArray content = CacheTest::poorlyCompressibleText(400 * 1000).toUtf8();

    TamselCompressionDevice device(path);
    const bool opened = device.open(QIODevice::WriteOnly);
    // With a writer there, the reader may block until the stream ends.
    fcntl(readEnd, F_SETFL, fcntl(readEnd, F_GETFL) & ~O_NONBLOCK);
    QByteArray received;
    // Takes at most 4096 bytes and then rests a millisecond, which is slow enough for the writer
    // to get ahead. read returns 0 once the writer has closed its end, and that ends the loop.
    std::thread reader([readEnd, &received] {
        char block[4096];
        ssize_t got;
        while ((got = ::read(readEnd, block, sizeof block)) > 0) {
            received.append(block, int(got));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const bool written = opened && writeInPieces(device, content) && device.finish();
    // Needed when a step above failed: with the write end still open, the reader would block and
    // the join would not return.
    device.close();
    // received belongs to the reader until this join, and the descriptor must stay open until
    // then.
    reader.join();
    ::close(readEnd);
    // Checked after the join, because an early return would destroy a running std::thread and
    // terminate the program.
    QVERIFY2(written, qPrintable(device.errorString()));

    // 64 KiB is the usual capacity of a pipe on Linux. More than that passed through, so the
    // writer cannot have put everything in without the reader's help.
    QVERIFY(received.size() > 64 * 1024);
    // The bytes go to a regular file so that readBack can open them like any other compressed
    // file.
    const QString copy = m_dir.filePath(QStringLiteral("received.gz"));
    QVERIFY(CacheTest::writeFile(copy, received));
    bool ok = false;
    QCOMPARE(CacheTest::readBack(copy, &ok), content);
    QVERIFY(ok);
}

// Creates an application object without a GUI, so the test runs without a display.
QTEST_GUILESS_MAIN(TestCompressionDevice)
#include "tst_compressiondevice.moc"
