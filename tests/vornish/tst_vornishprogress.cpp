// The progress line on a terminal: vornish5 runs on a pseudo-terminal of
// the test's own while the test holds the stylesheet at gates (named pipes
// that a document() call reads), so that the run lasts as long as the test
// wants and the line can be read at known points. The screen that the
// terminal would show at the end is worked out from what was written to it.
// The default stylesheet is held at its start and at its end by a layer of
// the test's, so that the line shows the pages it announced and the pages
// it made, which must both be the pages written.

#include "vornishtest.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

constexpr int runTimeoutMs = 60000;
// Longer than the second before the line first appears.
constexpr int holdWithoutLineMs = 1500;

// ThreadSanitizer holds a signal back while the program waits in the
// kernel (at a gate, here), so the line, which a timer's signal draws,
// never comes while the test waits for it.
#if defined(__SANITIZE_THREAD__)
constexpr bool signalsHeldBack = true;
#else
constexpr bool signalsHeldBack = false;
#endif
const char heldBackReason[] = "ThreadSanitizer delivers no signal while the run waits at a gate";

const QRegularExpression progressLine(QStringLiteral("^vornish5: (\\d+ of \\d+ pages, |\\d+ pages, )?\\d+:\\d\\d"));

// vornish5 on a pseudo-terminal of 100 columns: standard input, standard
// error and, unless it goes to a pipe, standard output.
class TerminalRun
{
public:
    ~TerminalRun()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        closeFd(m_master);
        closeFd(m_stdoutRead);
    }

    bool start(const QStringList &arguments, const QString &workDir, const QProcessEnvironment &env,
               bool stdoutToPipe)
    {
        std::vector<QByteArray> argStorage{QByteArray(VORNISH_PATH)};
        for (const QString &argument : arguments)
            argStorage.push_back(argument.toUtf8());
        std::vector<QByteArray> envStorage;
        const QStringList variables = env.toStringList();
        for (const QString &variable : variables)
            envStorage.push_back(variable.toUtf8());
        std::vector<char *> argv = pointers(argStorage);
        std::vector<char *> envp = pointers(envStorage);
        const QByteArray dir = QFile::encodeName(workDir);

        int pipeFds[2] = {-1, -1};
        if (stdoutToPipe && ::pipe2(pipeFds, O_CLOEXEC) != 0)
            return false;
        winsize size{};
        size.ws_row = 24;
        size.ws_col = 100;
        m_clock.start();
        m_pid = ::forkpty(&m_master, nullptr, nullptr, &size);
        if (m_pid == 0) {
            // Only what may be done between fork and exec.
            if (::chdir(dir.constData()) != 0 || (stdoutToPipe && ::dup2(pipeFds[1], STDOUT_FILENO) < 0))
                ::_exit(127);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        closeFd(pipeFds[1]);
        m_stdoutRead = pipeFds[0];
        return m_pid > 0;
    }

    // Reads what the terminal shows until it holds match, or the time is
    // up; the position of match's end in the transcript, -1 when it never
    // came.
    int waitFor(const QRegularExpression &match, int from = 0)
    {
        QElapsedTimer waiting;
        waiting.start();
        for (;;) {
            const QRegularExpressionMatch found = match.match(QString::fromUtf8(m_transcript), from);
            if (found.hasMatch()) {
                if (m_firstMatchMs < 0)
                    m_firstMatchMs = m_clock.elapsed();
                return found.capturedEnd();
            }
            if (waiting.elapsed() > runTimeoutMs || !readSome(100))
                return -1;
        }
    }

    // Keeps reading for ms, without waiting for anything.
    void readFor(int ms)
    {
        QElapsedTimer waiting;
        waiting.start();
        while (waiting.elapsed() < ms && readSome(int(ms - waiting.elapsed()))) {
        }
    }

    // Reads to the end and waits for the program: its exit status, -1 if
    // it did not end normally in time.
    int finish()
    {
        QElapsedTimer waiting;
        waiting.start();
        while (waiting.elapsed() < runTimeoutMs && readSome(100)) {
        }
        int status = 0;
        pid_t ended;
        while ((ended = ::waitpid(m_pid, &status, WNOHANG)) == 0 && waiting.elapsed() < runTimeoutMs)
            QTest::qWait(20);
        if (ended != m_pid)
            return -1;
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    QByteArray transcript() const { return m_transcript; }
    // When the test first saw what it waited for, after the start.
    qint64 firstMatchMs() const { return m_firstMatchMs; }

    QByteArray standardOutput()
    {
        QByteArray out;
        char buf[4096];
        ssize_t got;
        while ((got = ::read(m_stdoutRead, buf, sizeof buf)) > 0)
            out.append(buf, int(got));
        return out;
    }

private:
    pid_t m_pid = -1;
    int m_master = -1;
    int m_stdoutRead = -1;
    QByteArray m_transcript;
    QElapsedTimer m_clock;
    qint64 m_firstMatchMs = -1;

    static void closeFd(int fd)
    {
        if (fd >= 0)
            ::close(fd);
    }

    static std::vector<char *> pointers(std::vector<QByteArray> &storage)
    {
        std::vector<char *> result;
        for (QByteArray &item : storage)
            result.push_back(item.data());
        result.push_back(nullptr);
        return result;
    }

    // False once the terminal is closed (every process has let go of it).
    bool readSome(int timeoutMs)
    {
        pollfd fd{m_master, POLLIN, 0};
        const int ready = ::poll(&fd, 1, qMax(timeoutMs, 0));
        if (ready < 0)
            return errno == EINTR;
        if (ready == 0)
            return true;
        char buf[4096];
        const ssize_t got = ::read(m_master, buf, sizeof buf);
        if (got <= 0)
            return false;
        m_transcript.append(buf, int(got));
        return true;
    }
};

// The rows of text that a terminal shows after the transcript: carriage
// return, line feed and erase to the end of the line, as a terminal does
// them; empty rows at the end left out.
QStringList screenOf(const QByteArray &transcript)
{
    QStringList rows{QString()};
    int row = 0;
    int column = 0;
    const QString text = QString::fromUtf8(transcript);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            column = 0;
        } else if (c == QLatin1Char('\n')) {
            if (++row == rows.size())
                rows << QString();
        } else if (text.midRef(i, 3) == QLatin1String("\033[K")) {
            rows[row].truncate(column);
            i += 2;
        } else {
            QString &line = rows[row];
            if (line.size() <= column)
                line.append(QString(column - line.size() + 1, QLatin1Char(' ')));
            line[column++] = c;
        }
    }
    while (!rows.isEmpty() && rows.constLast().trimmed().isEmpty())
        rows.removeLast();
    return rows;
}

// A named pipe that holds a document() call of the stylesheet until the
// test opens it.
class Gate
{
public:
    explicit Gate(const QString &path) : m_path(path) { m_made = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }
    bool isValid() const { return m_made; }
    QString path() const { return m_path; }

    // Waits for the reader (the run) for up to timeoutMs, then lets it go
    // on; false when the run never came to the gate.
    bool open(int timeoutMs = runTimeoutMs) const
    {
        QElapsedTimer waiting;
        waiting.start();
        for (;;) {
            const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                const bool written = ::write(fd, "<gate/>", 7) == 7;
                ::close(fd);
                return written;
            }
            if (errno != ENXIO || waiting.elapsed() > timeoutMs)
                return false;
            QTest::qWait(20);
        }
    }

private:
    QString m_path;
    bool m_made = false;
};

// The pages written below dir, without the files that all pages share.
QStringList pagesBelow(const QString &dir)
{
    QStringList pages = filesBelow(dir);
    pages.erase(std::remove_if(pages.begin(), pages.end(),
                               [](const QString &file) { return !file.endsWith(QLatin1String(".html")); }),
                pages.end());
    return pages;
}

QStringList progressLinesOf(const QStringList &rows)
{
    QStringList found;
    for (const QString &row : rows) {
        if (progressLine.match(row).hasMatch())
            found << row;
    }
    return found;
}

} // namespace

class VornishProgressTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    QString m_work;
    int m_run = 0;

    QString m_productTree;

    QString freshDirectory();
    QStringList gatedArguments(const Gate &first, const Gate &second, const QStringList &extra) const;

private Q_SLOTS:
    void initTestCase();

    void terminal_data();
    void terminal();
    void noTerminal();
    void defaultStylesheetCounts_data();
    void defaultStylesheetCounts();
};

void VornishProgressTest::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_env = testEnvironment(m_home.path());
    m_env.insert(QStringLiteral("TERM"), QStringLiteral("xterm"));

    // The product's resource tree with the gated layer beside the default
    // stylesheet.
    if (!QFileInfo::exists(QStringLiteral(QUARNEL_DATADIR "/customization/tamsel-chunk.xsl")))
        return;
    m_productTree = m_home.filePath(QStringLiteral("tree"));
    QVERIFY(copyTree(QStringLiteral(QUARNEL_DATADIR), m_productTree));
    QVERIFY(QFile::copy(testCase(QStringLiteral("progress-gated.xsl")),
                        m_productTree + QStringLiteral("/customization/gated.xsl")));
}

QString VornishProgressTest::freshDirectory()
{
    const QString dir = m_home.filePath(QStringLiteral("run%1").arg(++m_run));
    return QDir().mkpath(dir) ? dir : QString();
}

// The test stylesheet announces three pages, makes the first, waits at
// the first gate, writes a message, makes the second, waits at the second
// gate and makes the third.
QStringList VornishProgressTest::gatedArguments(const Gate &first, const Gate &second, const QStringList &extra) const
{
    return QStringList{QStringLiteral("--srcdir"), testResources(), QStringLiteral("--stylesheet"),
                       QStringLiteral("customization/progress.xsl"), QStringLiteral("--stringparam"),
                       QStringLiteral("first.gate=") + first.path(), QStringLiteral("--stringparam"),
                       QStringLiteral("second.gate=") + second.path()}
        + extra + QStringList{testCase(QStringLiteral("whole.xml"))};
}

void VornishProgressTest::terminal_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<bool>("stdoutToPipe");
    QTest::addColumn<QString>("term");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("status");

    QTest::newRow("pages into files") << QStringList() << false << QStringLiteral("xterm") << true << 0;
    QTest::newRow("--stdout into a pipe") << QStringList{QStringLiteral("--stdout")} << true
                                          << QStringLiteral("xterm") << true << 0;
    // The pages themselves would be torn apart.
    QTest::newRow("--stdout onto the terminal") << QStringList{QStringLiteral("--stdout")} << false
                                                << QStringLiteral("xterm") << false << 0;
    QTest::newRow("a terminal that cannot redraw") << QStringList() << false << QStringLiteral("dumb") << false << 0;
    // Erased before the fatal message, which ends the run.
    QTest::newRow("failing run") << QStringList{QStringLiteral("--param"), QStringLiteral("fail=1")} << false
                                 << QStringLiteral("xterm") << true << 1;
}

void VornishProgressTest::terminal()
{
    QFETCH(QStringList, extra);
    QFETCH(bool, stdoutToPipe);
    QFETCH(QString, term);
    QFETCH(bool, shown);
    QFETCH(int, status);
    if (shown && signalsHeldBack)
        QSKIP(heldBackReason);

    const QString dir = freshDirectory();
    QVERIFY(!dir.isEmpty());
    const Gate first(dir + QStringLiteral("/first.gate"));
    const Gate second(dir + QStringLiteral("/second.gate"));
    QVERIFY(first.isValid() && second.isValid());
    QProcessEnvironment env = m_env;
    env.insert(QStringLiteral("TERM"), term);

    TerminalRun run;
    QVERIFY(run.start(gatedArguments(first, second, extra), dir, env, stdoutToPipe));
    if (shown) {
        const int drawn = run.waitFor(QRegularExpression(QStringLiteral("\rvornish5: 1 of 3 pages, 0:0\\d\033\\[K")));
        QVERIFY2(drawn >= 0, run.transcript().constData());
        QVERIFY2(run.firstMatchMs() >= 1000, "the line waits for the first second");
        QVERIFY(first.open());
        if (status == 0) {
            QVERIFY2(run.waitFor(QRegularExpression(QStringLiteral("\rvornish5: 2 of 3 pages, 0:0\\d\033\\[K")), drawn) >= 0,
                     run.transcript().constData());
        }
    } else {
        run.readFor(holdWithoutLineMs);
        QVERIFY(first.open());
    }
    if (status == 0)
        QVERIFY(second.open());
    QCOMPARE(run.finish(), status);

    const QByteArray transcript = run.transcript();
    if (!shown)
        QVERIFY2(!transcript.contains("vornish5:") && !transcript.contains("\033[K"), transcript.constData());
    // Whatever else was written stands on the screen whole, and the line
    // is gone.
    const QStringList screen = screenOf(transcript);
    QVERIFY2(progressLinesOf(screen).isEmpty(), qPrintable(screen.join(QLatin1Char('\n'))));
    QVERIFY2(screen.contains(QStringLiteral("halfway there")), qPrintable(screen.join(QLatin1Char('\n'))));
    if (status != 0)
        QVERIFY2(screen.constLast().contains(QLatin1String("Unable to parse")), qPrintable(screen.join(QLatin1Char('\n'))));
    if (stdoutToPipe)
        QVERIFY(run.standardOutput().contains("three.html"));
}

// Build logs stay quiet: standard error holds the stylesheet's message and
// nothing else, however long the run takes.
void VornishProgressTest::noTerminal()
{
    const QString dir = freshDirectory();
    QVERIFY(!dir.isEmpty());
    const Gate first(dir + QStringLiteral("/first.gate"));
    const Gate second(dir + QStringLiteral("/second.gate"));
    QVERIFY(first.isValid() && second.isValid());

    QProcess vornish;
    vornish.setWorkingDirectory(dir);
    vornish.setProcessEnvironment(m_env);
    vornish.start(QStringLiteral(VORNISH_PATH), gatedArguments(first, second, QStringList()));
    QVERIFY(vornish.waitForStarted());
    QTest::qWait(holdWithoutLineMs);
    QVERIFY(first.open());
    QVERIFY(second.open());
    QVERIFY(vornish.waitForFinished(runTimeoutMs));
    QCOMPARE(vornish.exitCode(), 0);
    QCOMPARE(vornish.readAllStandardError(), QByteArray("halfway there\n"));
    QCOMPARE(fileContents(dir + QStringLiteral("/three.html")), QByteArray("three.html"));
}

void VornishProgressTest::defaultStylesheetCounts_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QStringList>("params");

    const QString kinds = testCase(QStringLiteral("progress-kinds.docbook"));
    const QString manual = QStringLiteral(MANUAL_PATH);
    const QStringList oneJob{QStringLiteral("--jobs"), QStringLiteral("1")};
    // Forked workers make pages too, and every process makes the pages of
    // the book and its parts.
    const QStringList fourJobs{QStringLiteral("--jobs"), QStringLiteral("4")};
    QTest::newRow("manual, one process") << manual << oneJob;
    QTest::newRow("manual, four processes") << manual << fourJobs;
    QTest::newRow("pages of every kind, one process") << kinds << oneJob;
    QTest::newRow("pages of every kind, four processes") << kinds << fourJobs;
    QTest::newRow("legal notice on a page")
        << kinds << fourJobs + QStringList{QStringLiteral("--param"), QStringLiteral("generate.legalnotice.link=1")};
    QTest::newRow("deeper sections, first on their own page")
        << kinds
        << fourJobs
            + QStringList{QStringLiteral("--param"), QStringLiteral("chunk.section.depth=3"), QStringLiteral("--param"),
                          QStringLiteral("chunk.first.sections=0")};
}

// The total is announced before the first page; made and announced, as
// the debug log tells them at the end, are the pages written, and the
// pages are those of a run without the line. The messages of a run split
// among processes, written at its end, stand whole too.
void VornishProgressTest::defaultStylesheetCounts()
{
    QFETCH(QString, document);
    QFETCH(QStringList, params);
    if (m_productTree.isEmpty())
        QSKIP("the default stylesheet is not in the build tree's resource tree");
    if (signalsHeldBack)
        QSKIP(heldBackReason);

    const QString dir = freshDirectory();
    const QString plainDir = freshDirectory();
    QVERIFY(!dir.isEmpty() && !plainDir.isEmpty());
    const Gate start(dir + QStringLiteral("/start.gate"));
    QVERIFY(start.isValid());
    const QStringList tree{QStringLiteral("--srcdir"), m_productTree};
    QProcessEnvironment env = m_env;
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("orbel.quarnel.core.debug=true"));

    TerminalRun run;
    QVERIFY(run.start(tree
                          + QStringList{QStringLiteral("--stylesheet"), QStringLiteral("customization/gated.xsl"),
                                        QStringLiteral("--stringparam"), QStringLiteral("start.gate=") + start.path()}
                          + params + QStringList{document},
                      dir, env, false));
    const QRegularExpression announced(QStringLiteral("\rvornish5: 0 of (\\d+) pages"));
    QVERIFY2(run.waitFor(announced) >= 0, run.transcript().constData());
    const int shownToMake = announced.match(QString::fromUtf8(run.transcript())).captured(1).toInt();
    QVERIFY(start.open());
    QCOMPARE(run.finish(), 0);
    QVERIFY(QFile::remove(start.path()));

    const QStringList screen = screenOf(run.transcript());
    QVERIFY2(progressLinesOf(screen).isEmpty(), qPrintable(screen.join(QLatin1Char('\n'))));
    QVERIFY2(screen.filter(QRegularExpression(QStringLiteral("^chapter: "))).size() >= 2,
             qPrintable(screen.join(QLatin1Char('\n'))));
    const QRegularExpressionMatch counted =
        QRegularExpression(QStringLiteral("Pages made: (\\d+) of (\\d+)")).match(QString::fromUtf8(run.transcript()));
    QVERIFY2(counted.hasMatch(), qPrintable(screen.join(QLatin1Char('\n'))));
    const QStringList pages = pagesBelow(dir);
    QCOMPARE(shownToMake, pages.size());
    QCOMPARE(counted.captured(1).toInt(), pages.size());
    QCOMPARE(counted.captured(2).toInt(), pages.size());

    QProcess plain;
    QVERIFY(runVornish(plain, tree + params + QStringList{document}, plainDir, m_env));
    QCOMPARE(plain.exitCode(), 0);
    const QStringList files = filesBelow(dir);
    QCOMPARE(files, filesBelow(plainDir));
    for (const QString &file : files)
        QVERIFY2(fileContents(dir + QLatin1Char('/') + file) == fileContents(plainDir + QLatin1Char('/') + file),
                 qPrintable(file));
}

QTEST_GUILESS_MAIN(VornishProgressTest)
#include "tst_vornishprogress.moc"
