// Many vornish5 runs at once, as a parallel documentation build starts
// them: each run's files must be byte for byte what the same run gives
// alone, whether the runs share a document or not.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// The number of runs in each round, serial and parallel alike. With a shared document all of them
// read the same file.
constexpr int runCount = 16;
// Must stay above 2, since book() gives pages 1 and 2 their special places.
constexpr int pagesPerBook = 12;

using FileTree = QMap<QString, QByteArray>;

// QFile buffers what it is given, so flush() is part of the result: without it a full disk could
// pass as success. The file is closed on return, before a process reads it.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.flush();
}

// Every regular file below dir with its contents, by path relative to dir.
FileTree treeOf(const QString &dir, const QString &prefix = QString())
{
    FileTree tree;
    // Hidden entries are listed as well, so a leftover temporary file with a leading dot counts as
    // a difference between two runs.
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString name = prefix + entry.fileName();
        if (entry.isDir()) {
            // The prefix grows on the way down, giving keys such as "sub/page1.html". A directory
            // without files leaves no trace in the map.
            const FileTree inner = treeOf(entry.filePath(), name + QLatin1Char('/'));
            for (auto it = inner.cbegin(); it != inner.cend(); ++it)
                tree.insert(it.key(), it.value());
            continue;
        }
        QFile file(entry.filePath());
        // A file that can't be opened still gets an entry, so its name takes part in the
        // comparison.
        tree.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    return tree;
}

// A book of its own for each number: other titles, other page texts, a
// page in a subdirectory and a nested page, and text beyond ASCII so that
// the locale's encoding is at work.
QByteArray book(int number)
{
    // The document has no internal subset, so the entity product must come from the DTD, which
    // each run therefore has to load. The literals below go out as the source's bytes and must be
    // UTF-8 to match the declaration.
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE book PUBLIC \"-//Quarnel Concurrency//DTD Book 1.0//EN\" \"book.dtd\">\n"
                      "<book><title>&product; book "
        + QByteArray::number(number) + "</title>\n";
    for (int page = 0; page < pagesPerBook; ++page) {
        const QByteArray name = page == 1 ? "sub/page1.html" : "page" + QByteArray::number(page) + ".html";
        // The number of the book is in the text of each page, so a page that ended up in another
        // run's output would show. The filler adds 60 * 28 = 1680 bytes a page.
        text += "<page name=\"" + name + "\">Book " + QByteArray::number(number) + ", page "
            + QByteArray::number(page) + ": Grüße, €, 日本. " + QByteArray("Lorem ipsum dolor sit amet. ").repeated(60);
        // Opened before page 2 is closed, which makes it a child of that page and not a sibling.
        if (page == 2)
            text += "<page name=\"nested.html\">nested in book " + QByteArray::number(number) + "</page>";
        text += "</page>\n";
    }
    return text + "</book>\n";
}

} // namespace

// Runs the program 16 times in turn and then 16 times together, and compares the directories they
// leave behind. All files live below m_dir, which is removed with the test object.
class TestConcurrency : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void sameResultsAsSerial_data();
    void sameResultsAsSerial();

private:
    QProcess *startVornish(const QStringList &extraArgs, const QString &document, const QString &workDir) const;

    QTemporaryDir m_dir;
    // Starts out empty, so a child process sees only the variables that initTestCase() inserts,
    // whatever the caller's environment holds.
    QProcessEnvironment m_env;
};

void TestConcurrency::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QFileInfo(QStringLiteral(VORNISH_PATH)).isExecutable());
    m_env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
    m_env.insert(QStringLiteral("HOME"), m_dir.path());
    m_env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    m_env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // Each one points to a path of its own in the temporary directory, such as xdg_data_home, so
    // no settings or data of the user running the test can affect the output.
    for (const char *name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_CACHE_HOME",
                             "XDG_RUNTIME_DIR"})
        m_env.insert(QString::fromLatin1(name), m_dir.filePath(QString::fromLatin1(name).toLower()));
    // Sanitizer settings have to be copied by hand because the environment is not inherited; unset
    // ones stay unset.
    for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (qEnvironmentVariableIsSet(name))
            m_env.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
    }
}

// Returns as soon as the process is launched, without waiting, which is what lets runs overlap.
// The caller owns the process and learns of a failed start from waitForFinished().
QProcess *TestConcurrency::startVornish(const QStringList &extraArgs, const QString &document,
                                        const QString &workDir) const
{
    auto *process = new QProcess;
    process->setProcessEnvironment(m_env);
    process->setWorkingDirectory(workDir);
    process->start(QStringLiteral(VORNISH_PATH),
                   QStringList{QStringLiteral("--srcdir"), QStringLiteral(CONCURRENCY_RESOURCES)} + extraArgs
                       + QStringList{document});
    return process;
}

void TestConcurrency::sameResultsAsSerial_data()
{
    // Each row pairs the choice of one shared document or one for each run with the options passed
    // between --srcdir and the document.
    QTest::addColumn<bool>("sameDocument");
    QTest::addColumn<QStringList>("extraArgs");

    // An empty list: the program runs without an output option.
    const QStringList chunks;
    const QStringList whole{QStringLiteral("--output"), QStringLiteral("whole.html")};
    const QStringList checked{QStringLiteral("--check")};
    QTest::newRow("different documents, chunks") << false << chunks;
    QTest::newRow("same document, chunks") << true << chunks;
    QTest::newRow("different documents, whole") << false << whole;
    QTest::newRow("same document, whole") << true << whole;
    QTest::newRow("same document, checked") << true << checked;
}

void TestConcurrency::sameResultsAsSerial()
{
    QFETCH(bool, sameDocument);
    QFETCH(QStringList, extraArgs);

    // A directory for each row, named after its tag, so that no row finds the files of another.
    const QString root = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    QStringList documents;
    for (int i = 0; i < runCount; ++i) {
        const int number = sameDocument ? 0 : i;
        const QString document = root + QStringLiteral("/book%1.xml").arg(number);
        // With a shared document every i gives book0.xml, which is written in the first pass only
        // and then left as it is.
        if (!QFileInfo::exists(document)) {
            QVERIFY(QDir().mkpath(root));
            QVERIFY(writeFile(document, book(number)));
        }
        documents << document;
        // Each run gets its own working directory, so equal relative output names don't collide;
        // what the runs still have in common is their input.
        QVERIFY(QDir().mkpath(root + QStringLiteral("/serial%1").arg(i)));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/parallel%1").arg(i)));
    }

    // One after the other first: what each run gives alone.
    for (int i = 0; i < runCount; ++i) {
        // The smart pointer matters when a check fails: it returns from the test at once, and the
        // destructor then ends the process.
        std::unique_ptr<QProcess> process(startVornish(extraArgs, documents.at(i), root + QStringLiteral("/serial%1").arg(i)));
        QVERIFY(process->waitForFinished(60000));
        // A run must be silent as well as successful; a single warning fails the row.
        QCOMPARE(process->readAllStandardError(), QByteArray());
        QCOMPARE(process->exitCode(), 0);
    }

    // Then all at once.
    std::vector<std::unique_ptr<QProcess>> running;
    // All processes are started before the first wait; waiting inside this loop would make the
    // runs serial again.
    for (int i = 0; i < runCount; ++i)
        running.emplace_back(startVornish(extraArgs, documents.at(i), root + QStringLiteral("/parallel%1").arg(i)));
    for (int i = 0; i < runCount; ++i) {
        QProcess &process = *running.at(i);
        // The time limit is twice that of a serial run, as 16 processes now compete for the
        // machine.
        QVERIFY2(process.waitForFinished(120000), qPrintable(QStringLiteral("run %1 did not end").arg(i)));
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.readAllStandardError(), QByteArray());
        QCOMPARE(process.exitCode(), 0);
    }

    // Shows that different books do give different files. If they didn't, the comparison below
    // would pass even when runs mixed up their output.
    if (!sameDocument)
        QVERIFY(treeOf(root + QStringLiteral("/serial0")) != treeOf(root + QStringLiteral("/serial1")));
    for (int i = 0; i < runCount; ++i) {
        const FileTree serial = treeOf(root + QStringLiteral("/serial%1").arg(i));
        // Two empty trees would compare equal, so a program that wrote nothing has to be caught
        // here.
        QVERIFY(!serial.isEmpty());
        const FileTree parallel = treeOf(root + QStringLiteral("/parallel%1").arg(i));
        // The names are compared first, so a missing or extra file fails separately from one with
        // other contents.
        QCOMPARE(parallel.keys(), serial.keys());
        QVERIFY2(parallel == serial, qPrintable(QStringLiteral("run %1 differs").arg(i)));
    }
}

QTEST_GUILESS_MAIN(TestConcurrency)
#include "tst_concurrency.moc"
