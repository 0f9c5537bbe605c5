// plimble5 against the real vornish5 (with the test's own resource tree in
// the generic data locations, since the wrapper passes no --srcdir) and
// against stub scripts that stand in for it.

#include "plimblesandbox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>

namespace
{

// Prefix of the wrapper's own messages on standard error. What the child wrote is passed on
// without it, so the expected texts show who is speaking.
const QByteArray category = "orbel.quarnel.core: ";

#ifdef PLIMBLE_SANITIZED
// The sanitizers reserve terabytes of address space up front: no cap.
constexpr int addressSpaceCapMb = 0;
#else
// Limit in megabytes, handed to the program at BOUNDEDRUN_PATH in
// largeErrorOutputInBoundedMemory().
constexpr int addressSpaceCapMb = 512;
#endif
// Some ten times what the wrapper needs, a fifth of the report's size.
constexpr qint64 maxPeakMb = 64;

// A file that cannot be read gives an empty array, the same as an empty file; the callers' later
// checks have to notice it.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Runs the wrapper as a separate process and judges it by its exit code, its two outputs and the
// files left behind. Qt calls init() and cleanup() around every data row, so no row sees the
// stubs, links or settings of another. Stubs are used where the child's behaviour must be exact,
// the real vornish5 where the two have to work together.
class TestPlimble : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void argumentCount_data();
    void argumentCount();
    void helpAndVersion_data();
    void helpAndVersion();
    void helpNotWritable();
    void noVornish_data();
    void noVornish();

    void realChild_data();
    void realChild();
    void inclusionsAndStandardInput_data();
    void inclusionsAndStandardInput();

    void childArguments_data();
    void childArguments();
    void exitStatus_data();
    void exitStatus();
    void errorOutputPassedWhole();
    void errorOutputWithoutSpool_data();
    void errorOutputWithoutSpool();
    void largeErrorOutputInBoundedMemory();
    void errorOutputNotWritable_data();
    void errorOutputNotWritable();
    void largeOutputDiscarded();

private:
    // Lies beside the tmp directory and not in it, so the mark does not upset the check in
    // cleanup().
    QString marker() const { return m_sandbox->path(QStringLiteral("started")); }
    QByteArray markingStub(const QByteArray &rest) const;

    // Held by pointer because every row gets a new one. The data functions run before init(), so
    // they must not use it.
    std::unique_ptr<PlimbleSandbox> m_sandbox;
};

void TestPlimble::init()
{
    // Replacing the old sandbox also deletes its directory with everything the previous row left
    // there.
    m_sandbox.reset(new PlimbleSandbox);
    QVERIFY(m_sandbox->isValid());
}

// The error output is spooled to a file without a name: whatever the run
// did, nothing is left in TMPDIR.
void TestPlimble::cleanup()
{
    // Hidden and system entries are listed too, so a leftover with a leading dot would not go
    // unnoticed.
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    QCOMPARE(QDir(m_sandbox->tmpDir()).entryList(all), QStringList());
}

// The stub leaves a mark, so a test can tell whether any child ran.
QByteArray TestPlimble::markingStub(const QByteArray &rest) const
{
    // The redirection creates the file before the rest of the stub runs, so even a stub that fails
    // at once leaves its mark. The quotes keep a path with blanks in one piece.
    return ": > '" + QFile::encodeName(marker()) + "'\n" + rest;
}

void TestPlimble::argumentCount_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList();
    QTest::newRow("two") << QStringList{QStringLiteral("a.xml"), QStringLiteral("b.xml")};
    // --xinclude comes before the one document, or it is not an option.
    QTest::newRow("--xinclude after the document") << QStringList{QStringLiteral("a.xml"), QStringLiteral("--xinclude")};
    // The option does not count as a document, but two documents remain after it, which is one too
    // many.
    QTest::newRow("--xinclude and two") << QStringList{QStringLiteral("--xinclude"), QStringLiteral("a.xml"),
                                                       QStringLiteral("b.xml")};
}

void TestPlimble::argumentCount()
{
    QFETCH(QStringList, arguments);
    // This stub would succeed, so the status 1 expected below has to come from the wrapper itself.
    QVERIFY(m_sandbox->addStub(markingStub("exit 0")));
    const PlimbleRun run = m_sandbox->run(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.standardError, category + "wrong argument count\n");
    QVERIFY(run.standardOutput.isEmpty());
    // The count is checked before the child is started, not after.
    QVERIFY(!QFile::exists(marker()));
}

void TestPlimble::helpAndVersion_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QByteArray>("firstLine");

    // The usage line names the program by the path it was started with, and prepare() starts it by
    // this same macro.
    const QByteArray usage = "Usage: " + QByteArray(PLIMBLE_PATH) + " [options] xml";
    QTest::newRow("--help") << QStringLiteral("--help") << usage;
    QTest::newRow("-h") << QStringLiteral("-h") << usage;
    QTest::newRow("--version") << QStringLiteral("--version") << QByteArray("plimble5 5.0");
    QTest::newRow("-v") << QStringLiteral("-v") << QByteArray("plimble5 5.0");
}

// Answered on standard output, with no vornish5 started, and none needed.
void TestPlimble::helpAndVersion()
{
    QFETCH(QString, argument);
    QFETCH(QByteArray, firstLine);
    QVERIFY(m_sandbox->addStub(markingStub("exit 0")));
    const PlimbleRun run = m_sandbox->run({argument});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.standardError, QByteArray());
    // Just the first line is compared, so the wording of the option list can change without
    // touching this test.
    QCOMPARE(run.standardOutput.left(run.standardOutput.indexOf('\n')), firstLine);
    QVERIFY(run.standardOutput.endsWith('\n'));
    QVERIFY(!QFile::exists(marker()));
}

void TestPlimble::helpNotWritable()
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full");
    QProcess process;
    m_sandbox->prepare(process, {QStringLiteral("--help")});
    // Every write to /dev/full fails as if the disk were full. It is set after prepare(), which
    // leaves the output channels alone.
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start();
    QVERIFY(process.waitForFinished(20000));
    // Help that nobody could read is a failure, although --help itself was understood.
    QCOMPARE(process.exitCode(), 1);
    QCOMPARE(process.readAllStandardError(),
             category + "Could not write to standard output: " + QByteArray(std::strerror(ENOSPC)) + "\n");
}

void TestPlimble::noVornish_data()
{
    QTest::addColumn<bool>("notExecutable");
    QTest::newRow("absent") << false;
    QTest::newRow("not executable") << true;
}

void TestPlimble::noVornish()
{
    QFETCH(bool, notExecutable);
    // The default search path goes on to /usr/bin and /bin, where an installed vornish5 would be
    // found and spoil both rows.
    m_sandbox->setSearchPath(m_sandbox->binDir());
    if (notExecutable) {
        QVERIFY(m_sandbox->addStub("exit 0"));
        // A file of the right name that may not be executed counts as not found, with the same
        // message as no file at all.
        QVERIFY(QFile::setPermissions(m_sandbox->binDir() + QLatin1String("/vornish5"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    // No such document exists in the working directory, yet the message must be about the
    // executable, since that is looked for first.
    const PlimbleRun run = m_sandbox->run({QStringLiteral("valid.xml")});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.standardError, category + "Could not find vornish5 executable in PATH\n");
}

void TestPlimble::realChild_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("exitCode");
    // No parts means no error output, one part is the whole of it, and two are its beginning and
    // its end.
    QTest::addColumn<QByteArrayList>("errorParts");

    QTest::newRow("valid") << QStringLiteral("valid.xml") << 0 << QByteArrayList();
    QTest::newRow("valid, in a subdirectory") << QStringLiteral("docs/valid.xml") << 0 << QByteArrayList();
    // $W stands for the working directory, which is not known yet: the row's sandbox is made after
    // this function has run. The test puts the real path in.
    QTest::newRow("valid, absolute") << QStringLiteral("$W/docs/valid.xml") << 0 << QByteArrayList();
    QTest::newRow("invalid") << QStringLiteral("invalid.xml") << 1
                             << QByteArrayList{"invalid.xml:6: element chapter: validity error",
                                               category + "Error: `xmllint --noout` outputted text\n"};
    // The expected text still starts with "invalid.xml:6" and not with "docs/": the report names
    // the document without its directory.
    QTest::newRow("invalid, in a subdirectory")
        << QStringLiteral("docs/invalid.xml") << 1
        << QByteArrayList{"invalid.xml:6: element chapter: validity error",
                          category + "Error: `xmllint --noout` outputted text\n"};
    // The wrapper passes on both the message and the status 1 for a document that is not there.
    QTest::newRow("missing") << QStringLiteral("missing.xml") << 1
                             << QByteArrayList{category + "Error: File \"missing.xml\" does not exist.\n"};
}

// The error output starts with the first part and ends with the last; in
// between come xmllint's context lines.
void TestPlimble::realChild()
{
    QFETCH(QString, document);
    QFETCH(int, exitCode);
    QFETCH(QByteArrayList, errorParts);

    const QString work = m_sandbox->workDir();
    // Both directories get the same two documents, for the rows that name a subdirectory as well
    // as for those that do not.
    for (const QString &dir : {work, work + QLatin1String("/docs")}) {
        QVERIFY(QDir().mkpath(dir));
        for (const char *name : {"valid.xml", "invalid.xml"}) {
            QVERIFY(QFile::copy(QLatin1String(PLIMBLE_DOCUMENTS "/") + QLatin1String(name),
                                dir + QLatin1Char('/') + QLatin1String(name)));
        }
    }
    QVERIFY(m_sandbox->linkVornish(QStringLiteral(VORNISH_PATH)));
    // environment() passes this on as XDG_DATA_HOME, where the real vornish5 then finds its
    // resource tree.
    m_sandbox->setDataHome(QStringLiteral(PLIMBLE_RESOURCES));

    const PlimbleRun run = m_sandbox->run({document.replace(QLatin1String("$W"), work)});
    QVERIFY(run.finished);
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QVERIFY2(run.standardOutput.isEmpty(), run.standardOutput.constData());
    // join() of an empty list is an empty array, so this one comparison serves the rows with no
    // part and with one.
    if (errorParts.size() < 2) {
        QCOMPARE(run.standardError, errorParts.join());
    } else {
        QVERIFY2(run.standardError.startsWith(errorParts.first()), run.standardError.constData());
        QVERIFY2(run.standardError.endsWith(errorParts.last()), run.standardError.constData());
    }
    // Compared after the error output, so that when a row fails the report shows what the child
    // said and not just a wrong number.
    QCOMPARE(run.exitCode, exitCode);
    // The result went to the child's standard output, never into files.
    QCOMPARE(QDir(work).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("invalid.xml"), QStringLiteral("valid.xml")}));
}

void TestPlimble::inclusionsAndStandardInput_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Name of the document to feed to standard input; when empty, the wrapper is run without
    // input.
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArrayList>("errorParts");

    const QString xinclude = QStringLiteral("--xinclude");
    const QString standardInput = QStringLiteral("-");
    const QByteArray xmllintSaid = category + "Error: `xmllint --noout` outputted text\n";
    QTest::newRow("--xinclude, valid") << QStringList{xinclude, QStringLiteral("split.xml")} << QString() << 0
                                       << QByteArrayList();
    QTest::newRow("--xinclude, inclusion fails") << QStringList{xinclude, QStringLiteral("broken-split.xml")}
                                                 << QString() << 1 << QByteArrayList{"", xmllintSaid};
    // Without the option the inclusion elements stay in the document, and the validation rejects
    // them. This shows that the wrapper does not turn inclusions on by itself.
    QTest::newRow("inclusions not made do not validate") << QStringList{QStringLiteral("split.xml")} << QString()
                                                         << 1 << QByteArrayList{"split.xml:", xmllintSaid};
    QTest::newRow("standard input") << QStringList{standardInput} << QStringLiteral("valid.xml") << 0
                                    << QByteArrayList();
    // A document from standard input has no name, so the report calls it "-" where the other rows
    // have the file name.
    QTest::newRow("standard input, invalid")
        << QStringList{standardInput} << QStringLiteral("invalid.xml") << 1
        << QByteArrayList{"-:6: element chapter: validity error", xmllintSaid};
    // Relative to the directory the wrapper runs in.
    QTest::newRow("standard input, --xinclude") << QStringList{xinclude, standardInput} << QStringLiteral("split.xml")
                                                << 0 << QByteArrayList();
}

void TestPlimble::inclusionsAndStandardInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, input);
    QFETCH(int, exitCode);
    QFETCH(QByteArrayList, errorParts);

    const QString work = m_sandbox->workDir();
    const QString documents = QStringLiteral(PLIMBLE_DOCUMENTS "/");
    for (const char *name : {"valid.xml", "invalid.xml", "split.xml", "broken-split.xml", "parts/para.xml"}) {
        const QString file = QLatin1String(name);
        // "parts/para.xml" needs its directory before the copy. For the other names path() is ".",
        // which already exists.
        QVERIFY(QDir(work).mkpath(QFileInfo(file).path()));
        QVERIFY(QFile::copy(documents + file, work + QLatin1Char('/') + file));
    }
    QVERIFY(m_sandbox->linkVornish(QStringLiteral(VORNISH_PATH)));
    m_sandbox->setDataHome(QStringLiteral(PLIMBLE_RESOURCES));

    // The input is read from the original documents, while inclusions are looked up from the
    // working directory; that is why the parts are copied there as well.
    const PlimbleRun run = input.isEmpty() ? m_sandbox->run(arguments)
                                           : m_sandbox->runWithInput(arguments, readAll(documents + input));
    QVERIFY(run.finished);
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QVERIFY2(run.standardOutput.isEmpty(), run.standardOutput.constData());
    if (errorParts.isEmpty()) {
        QCOMPARE(run.standardError, QByteArray());
    } else {
        QVERIFY2(run.standardError.startsWith(errorParts.first()), run.standardError.constData());
        QVERIFY2(run.standardError.endsWith(errorParts.last()), run.standardError.constData());
    }
    QCOMPARE(run.exitCode, exitCode);
}

void TestPlimble::childArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The stub prints each argument in brackets, so an argument that was split, joined or lost
    // shows up in the comparison.
    QTest::addColumn<QByteArray>("expected");

    const QString xinclude = QStringLiteral("--xinclude");
    QTest::newRow("plain") << QStringList{QStringLiteral("book.xml")} << QByteArray("[--check][--stdout][book.xml]");
    // The two letters U+00F6 must reach the child as the UTF-8 bytes c3 b6, and the blank must not
    // split the name.
    QTest::newRow("blanks and non-ASCII") << QStringList{QStringLiteral("my b\u00f6\u00f6k.xml")}
                                          << QByteArray("[--check][--stdout][my b\xc3\xb6\xc3\xb6k.xml]");
    // Otherwise the child would read the name as an option of its own.
    QTest::newRow("looks like an option") << QStringList{QStringLiteral("--output=x.xml")}
                                          << QByteArray("[--check][--stdout][--][--output=x.xml]");
    // A single hyphen also starts like an option, so it gets the separator too.
    QTest::newRow("standard input") << QStringList{QStringLiteral("-")} << QByteArray("[--check][--stdout][--][-]");
    QTest::newRow("--xinclude") << QStringList{xinclude, QStringLiteral("book.xml")}
                                << QByteArray("[--check][--stdout][--xinclude][book.xml]");
    // The same word twice: the first is the option and stands before the separator, the second is
    // the document and stands after it.
    QTest::newRow("--xinclude, looks like an option") << QStringList{xinclude, xinclude}
                                                      << QByteArray("[--check][--stdout][--xinclude][--][--xinclude]");
    // Help and version are asked for alone; otherwise these are documents.
    QTest::newRow("./--help") << QStringList{QStringLiteral("./--help")}
                              << QByteArray("[--check][--stdout][./--help]");
    QTest::newRow("--help after --xinclude") << QStringList{xinclude, QStringLiteral("--help")}
                                             << QByteArray("[--check][--stdout][--xinclude][--][--help]");
    QTest::newRow("-v after --xinclude") << QStringList{xinclude, QStringLiteral("-v")}
                                         << QByteArray("[--check][--stdout][--xinclude][--][-v]");
    // Alone, it can only be the document.
    QTest::newRow("--xinclude alone") << QStringList{xinclude} << QByteArray("[--check][--stdout][--][--xinclude]");
}

void TestPlimble::childArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expected);
    // The quoted "$@" keeps blanks inside an argument. The stub writes to standard error because
    // the wrapper drops the child's standard output.
    QVERIFY(m_sandbox->addStub("for a in \"$@\"; do printf '[%s]' \"$a\" >&2; done"));
    const PlimbleRun run = m_sandbox->run(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.standardError, expected);
    QCOMPARE(run.exitCode, 0);
}

void TestPlimble::exitStatus_data()
{
    // Goes into the first line of the stub, after "#!".
    QTest::addColumn<QByteArray>("interpreter");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("errorOutput");

    const QByteArray sh = "/bin/sh";
    // No core files from the stubs that crash on purpose.
    const QByteArray noCore = "ulimit -c 0; ";
    // A code of the child's own, neither 0 nor 1, so it cannot be confused with the wrapper's own
    // failures.
    QTest::newRow("exit code passed through") << sh << QByteArray("echo oops >&2; exit 7") << 7
                                              << QByteArray("oops\n");
    // A child ended by a signal is reported as shells do it, 128 plus the signal number: 139 here
    // for signal 11, and 137 for signal 9 in the next row.
    QTest::newRow("segmentation fault") << sh << noCore + "kill -SEGV $$" << 128 + 11 << QByteArray();
    QTest::newRow("killed") << sh << QByteArray("kill -KILL $$") << 128 + 9 << QByteArray();
    // What was written before the signal must still come through, even without a line break at its
    // end; the status is 143.
    QTest::newRow("terminated after writing") << sh << QByteArray("printf partial >&2; kill -TERM $$") << 128 + 15
                                              << QByteArray("partial");
    // The file exists and is executable, so the search finds it, but the system cannot start it
    // without its interpreter. That gives 254, apart from the 1 for a vornish5 that is not found.
    QTest::newRow("cannot be started") << QByteArray("/nonexistent/interpreter") << QByteArray("exit 0") << 254
                                       << category + "Could not start \"%BIN%/vornish5\": ";
}

void TestPlimble::exitStatus()
{
    QFETCH(QByteArray, interpreter);
    QFETCH(QByteArray, body);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, errorOutput);

    QVERIFY(m_sandbox->addStub(body, interpreter));
    const PlimbleRun run = m_sandbox->run({QStringLiteral("book.xml")});
    QVERIFY(run.finished);
    // The wrapper itself must end normally, even when its child was killed by a signal.
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, exitCode);
    // The directory is filled in here because the data function runs before the row's sandbox is
    // made. Texts without the placeholder stay as they are.
    errorOutput.replace("%BIN%", QFile::encodeName(m_sandbox->binDir()));
    // 254 occurs just in the row for a failed start, the one whose text is not known in full. The
    // others are compared exactly and are done here.
    if (exitCode != 254) {
        QCOMPARE(run.standardError, errorOutput);
        return;
    }
    // The reason after the name is the system's, in Qt's words.
    QVERIFY2(run.standardError.startsWith(errorOutput), run.standardError.constData());
    QVERIFY(run.standardError.endsWith('\n'));
    // Together with the check before it this means exactly one line: the one line break is the
    // last character.
    QCOMPARE(run.standardError.count('\n'), 1);
}

void TestPlimble::errorOutputPassedWhole()
{
    // The doubled backslashes leave \000 and \n for the shell's printf, which turns them into a
    // zero byte and a line break. The text on standard output is there to show that it is not
    // passed on.
    QVERIFY(m_sandbox->addStub("printf 'the document' ; printf 'before\\000after\\n' >&2; exit 2"));
    const PlimbleRun run = m_sandbox->run({QStringLiteral("book.xml")});
    QVERIFY(run.finished);
    // The length has to be given, as the array would otherwise end at the zero byte: 6 for
    // "before", 1 for the zero, 5 for "after" and 1 for the line break make 13.
    QCOMPARE(run.standardError, QByteArray("before\0after\n", 13));
    QVERIFY(run.standardOutput.isEmpty());
    QCOMPARE(run.exitCode, 2);
}

// With no place for a spool the child's error output still comes through
// whole, and its status with it.
void TestPlimble::errorOutputWithoutSpool_data()
{
    QTest::addColumn<QString>("temporaryDir");
    // Both names are relative to the sandbox; the test turns them into full paths.
    QTest::newRow("missing") << QStringLiteral("no-such-dir");
    QTest::newRow("a file") << QStringLiteral("tmp-file");
}

void TestPlimble::errorOutputWithoutSpool()
{
    QFETCH(QString, temporaryDir);
    // Opening the file for writing creates it, and the temporary object closes it again at once.
    // It is made for both rows, though just one of them uses it.
    QVERIFY(QFile(m_sandbox->path(QStringLiteral("tmp-file"))).open(QIODevice::WriteOnly));
    // Neither a missing directory nor a plain file can hold a temporary file. cleanup() still
    // looks into the usual tmp directory, which this does not change.
    m_sandbox->setTemporaryDir(m_sandbox->path(temporaryDir));
    QVERIFY(m_sandbox->addStub("printf 'before\\000after\\n' >&2; exit 2"));
    const PlimbleRun run = m_sandbox->run({QStringLiteral("book.xml")});
    QVERIFY(run.finished);
    QCOMPARE(run.standardError, QByteArray("before\0after\n", 13));
    QCOMPARE(run.exitCode, 2);
}

// A report far larger than the wrapper may grow: 300 MB with zero bytes
// inside, under a 512 MB cap on the wrapper's address space. Compared by
// size and checksum, so that the test itself stays small.
void TestPlimble::largeErrorOutputInBoundedMemory()
{
    const qint64 zeroBlocks = 300;
    // One block of 1 MB is kept and used 300 times below, so the test never holds the 314572800
    // zero bytes at once.
    const QByteArray zeros(1024 * 1024, '\0');
    QVERIFY(m_sandbox->addStub("{ printf 'report start\\n'; head -c " + QByteArray::number(zeroBlocks * zeros.size())
                               + " /dev/zero; printf '\\nreport end\\n'; } >&2; exit 3"));
    const QString peakReport = m_sandbox->path(QStringLiteral("peak"));
    const QString errorFile = m_sandbox->path(QStringLiteral("stderr"));
    QProcess process;
    // Called for the environment and the working directory. Program and arguments are replaced
    // right after it, so the order matters.
    m_sandbox->prepare(process, {});
    process.setProgram(QStringLiteral(BOUNDEDRUN_PATH));
    // First the file for the measured peak, then the cap, then the command to run under it with
    // its own argument.
    process.setArguments({peakReport, QString::number(addressSpaceCapMb), QStringLiteral(PLIMBLE_PATH),
                          QStringLiteral("book.xml")});
    process.setStandardOutputFile(QProcess::nullDevice());
    // Written straight to a file, since QProcess would otherwise collect the whole report in the
    // memory of this test.
    process.setStandardErrorFile(errorFile);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        QFAIL("plimble5 did not end");
    }
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // The stub's own status, which must survive both the wrapper and the program that measures it.
    QCOMPARE(process.exitCode(), 3);

    QCryptographicHash expected(QCryptographicHash::Sha1);
    expected.addData("report start\n");
    for (qint64 i = 0; i < zeroBlocks; ++i)
        expected.addData(zeros);
    expected.addData("\nreport end\n");
    QFile written(errorFile);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The two text lines add 13 and 12 bytes to the zeros, which makes 314572825 in all. A wrong
    // size is easier to read in a failure than a wrong checksum.
    QCOMPARE(written.size(), zeroBlocks * zeros.size() + 25);
    QCryptographicHash actual(QCryptographicHash::Sha1);
    QVERIFY(actual.addData(&written));
    QCOMPARE(actual.result().toHex(), expected.result().toHex());

    // Dividing by 1024 turns the reported figure into megabytes and rounds down: 66559 gives 64
    // and still passes, 66560 gives 65 and fails.
    const qint64 peakMb = readAll(peakReport).trimmed().toLongLong() / 1024;
    // Requiring more than 0 keeps a missing or unreadable peak file from passing as a very small
    // one.
    QVERIFY2(peakMb > 0 && peakMb <= maxPeakMb, qPrintable(QStringLiteral("peak %1 MB").arg(peakMb)));
}

// A report that never reached the reader must not pass for a success; a
// failing child's own status stays.
void TestPlimble::errorOutputNotWritable_data()
{
    QTest::addColumn<int>("childStatus");
    QTest::addColumn<int>("exitCode");
    // The child's 0 becomes 1, because its report was lost.
    QTest::newRow("child succeeded") << 0 << 1;
    // The 2 is already a failure and says more than a general 1 would, so it is kept.
    QTest::newRow("child failed") << 2 << 2;
}

void TestPlimble::errorOutputNotWritable()
{
    QFETCH(int, childStatus);
    QFETCH(int, exitCode);
    QVERIFY(m_sandbox->addStub("echo 'the report' >&2; exit " + QByteArray::number(childStatus)));
    QProcess process;
    m_sandbox->prepare(process, {QStringLiteral("book.xml")});
    // The wrapper's own standard error goes to the full device. The child's writing still succeeds
    // if the wrapper takes it in, so it reaches the exit status of the row.
    process.setStandardErrorFile(QStringLiteral("/dev/full"));
    process.start(QIODevice::ReadOnly);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
}

// A large document on the child's standard output must neither block the
// child nor reach the wrapper's own output.
void TestPlimble::largeOutputDiscarded()
{
    // 20 million bytes are far more than a pipe holds, so if nobody took them head would block and
    // the run would time out. The word "done" comes after them and proves that the child got past
    // that point.
    QVERIFY(m_sandbox->addStub("head -c 20000000 /dev/zero; echo done >&2"));
    const PlimbleRun run = m_sandbox->run({QStringLiteral("book.xml")});
    QVERIFY(run.finished);
    // Nothing but that word may appear, so none of the zero bytes ended up in the error output
    // either.
    QCOMPARE(run.standardError, QByteArray("done\n"));
    QVERIFY(run.standardOutput.isEmpty());
    QCOMPARE(run.exitCode, 0);
}

QTEST_GUILESS_MAIN(TestPlimble)

#include "tst_plimble.moc"
