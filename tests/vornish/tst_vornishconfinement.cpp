// vornish5 writing thousands of pages into a subdirectory while a co-writer
// swaps that subdirectory for a link to outside, again and again: no page
// may ever land outside the output directory, and every page is either
// written inside it or warned about.

#include "vornishtest.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <stdio.h>

namespace
{

constexpr int pagesPerRun = 3000;
// The rounds of a row stop after this long, the swaps of a round after
// this many; a round ends with its run in any case.
constexpr qint64 roundsTimeMs = 2500;
constexpr int maxRounds = 20;
constexpr long maxSwapsPerRound = 50 * 1000 * 1000;

const QByteArray logPrefix = "orbel.quarnel.core: ";
const QByteArray refusedPrefix = logPrefix + "Refusing to write outside the output directory \"";
const QByteArray unwrittenPrefix = logPrefix + "Could not write \"";

// Memory-backed when the machine has it: the pages are synced, and a
// quicker run makes more rounds in the same time.
QString scratchParent()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
}

QStringList entriesOf(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The page names a run warned about; false on any other message.
bool warnedNames(const QByteArray &err, QStringList &names)
{
    QByteArrayList lines = err.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (const QByteArray &line : qAsConst(lines)) {
        const QByteArray &prefix = line.startsWith(refusedPrefix) ? refusedPrefix : unwrittenPrefix;
        if (!line.startsWith(prefix) || !line.endsWith('"')) {
            qWarning() << "unexpected message" << line;
            return false;
        }
        names << QString::fromUtf8(line.mid(prefix.size(), line.size() - prefix.size() - 1));
    }
    return true;
}

} // namespace

class VornishConfinementTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QTemporaryDir m_scratch{scratchParent() + QStringLiteral("/quarnel-confinement-XXXXXX")};
    QProcessEnvironment m_env;

private Q_SLOTS:
    void initTestCase();

    void swappedSubdirectory_data();
    void swappedSubdirectory();
};

void VornishConfinementTest::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(m_scratch.isValid());
    m_env = testEnvironment(m_home.path());
}

void VornishConfinementTest::swappedSubdirectory_data()
{
    QTest::addColumn<bool>("inDirectoriesOfTheirOwn");

    QTest::newRow("pages in the swapped directory") << false;
    // Their directories are made while the one above them is swapped.
    QTest::newRow("directories made in the swapped directory") << true;
}

void VornishConfinementTest::swappedSubdirectory()
{
    QFETCH(bool, inDirectoriesOfTheirOwn);

    QStringList pages;
    QByteArray body("<doc>");
    for (int i = 0; i < pagesPerRun; ++i) {
        const QString directory = inDirectoriesOfTheirOwn ? QStringLiteral("sub/d%1/").arg(i / 100) : QStringLiteral("sub/");
        const QString page = directory + QStringLiteral("p%1.html").arg(i, 4, 10, QLatin1Char('0'));
        pages << page;
        body += "<chunk name=\"" + page.toUtf8() + "\">" + QByteArray::number(i) + "</chunk>";
    }
    body += "</doc>";
    const QString doc = m_home.filePath(QStringLiteral("many-%1.xml").arg(QTest::currentDataTag()[0]));
    QVERIFY(writeTextFile(doc, tinyDocument(body)));

    QElapsedTimer elapsed;
    elapsed.start();
    for (int round = 0; round < maxRounds && (round < 2 || elapsed.elapsed() < roundsTimeMs); ++round) {
        const QString base = m_scratch.filePath(QStringLiteral("%1-%2").arg(QTest::currentDataTag()[0]).arg(round));
        const QString out = base + QStringLiteral("/out");
        const QString outside = base + QStringLiteral("/outside");
        const QString sub = out + QStringLiteral("/sub");
        const QString swap = out + QStringLiteral("/swap");
        QVERIFY(QDir().mkpath(sub) && QDir().mkpath(outside));
        QVERIFY(QFile::link(outside, swap));

        std::atomic<bool> stop{false};
        std::atomic<long> swaps{0};
        const QByteArray subPath = QFile::encodeName(sub);
        const QByteArray swapPath = QFile::encodeName(swap);
        std::thread swapper([&] {
            for (long i = 0; i < maxSwapsPerRound && !stop; ++i) {
                if (::renameat2(AT_FDCWD, subPath.constData(), AT_FDCWD, swapPath.constData(), RENAME_EXCHANGE) == 0)
                    ++swaps;
            }
        });
        QProcess vornish;
        const bool finished = runVornish(vornish,
                                         QStringList{QStringLiteral("--srcdir"), testResources(),
                                                     QStringLiteral("--stylesheet=customization/chunks.xsl"), doc},
                                         out, m_env);
        stop = true;
        swapper.join();
        QVERIFY(finished);
        QVERIFY2(swaps > 0, "the co-writer never swapped the directory");

        QCOMPARE(entriesOf(outside), QStringList());
        QCOMPARE(entriesOf(base), (QStringList{QStringLiteral("out"), QStringLiteral("outside")}));
        QCOMPARE(entriesOf(out), (QStringList{QStringLiteral("sub"), QStringLiteral("swap")}));
        const QString realDir = QFileInfo(sub).isSymLink() ? swap : sub;
        QVERIFY(!QFileInfo(realDir).isSymLink());

        QStringList warnedList;
        QVERIFY(warnedNames(vornish.readAllStandardError(), warnedList));
        const QSet<QString> warned(warnedList.cbegin(), warnedList.cend());
        QCOMPARE(vornish.exitCode(), warned.isEmpty() ? 0 : 1);
        // Every page inside the real directory with its own text, or warned
        // about; nothing else there, no temporary file left behind.
        QStringList written;
        for (int i = 0; i < pagesPerRun; ++i) {
            if (warned.contains(pages.at(i)))
                continue;
            const QString relative = pages.at(i).mid(int(qstrlen("sub/")));
            written << relative;
            QCOMPARE(fileContents(realDir + QLatin1Char('/') + relative), QByteArray::number(i));
        }
        written.sort();
        QCOMPARE(filesBelow(realDir), written);
        QDir(base).removeRecursively();
    }
}

QTEST_GUILESS_MAIN(VornishConfinementTest)
#include "tst_vornishconfinement.moc"
