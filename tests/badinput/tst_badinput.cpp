// Hostile and broken inputs, each run through the program it targets: the
// run must end in bounded time and memory with the one clear message and
// the right status, and must leave no half-written output behind.

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far more than any of these runs needs, far less than the CTest timeout.
constexpr int timeLimitMs = 30000;
// Twice the time limit, so a run that is merely slow ends by itself and is reported with its time,
// while one that hangs is killed here and reported as not having ended.
constexpr int killAfterMs = 60000;
#ifdef BADINPUT_SANITIZED
// The sanitizers reserve terabytes of address space and keep freed memory
// in quarantine: no cap, and a looser bound on the peak.
constexpr int addressSpaceCapMb = 0;
// Used with the slack in checkBounds(): a case that allows 200 MB gets 200 * 3 + 512 = 1112 MB
// under the sanitizers.
constexpr int memoryFactor = 3;
constexpr int memorySlackMb = 512;
#else
// Handed to the wrapper program as its second argument. It lies far above the peak any case
// allows, so a run that grows moderately past its bound is still measured and reported with a
// figure.
constexpr int addressSpaceCapMb = 4096;
constexpr int memoryFactor = 1;
constexpr int memorySlackMb = 0;
#endif

// Planted before a run and compared byte for byte after a failed one. The comparison catches a run
// that truncates or replaces the earlier output before it knows whether it will succeed.
const QByteArray oldIndex = "<p>the good page of an earlier run</p>\n";
const QByteArray logPrefix = "orbel.quarnel.core: ";

// What one run left behind. The defaults describe a run that never got anywhere, so a field that
// was not filled in fails the checks instead of passing them.
struct Outcome {
    bool finished = false;
    // Stays at -1 for a crash or a kill as well. The cases expect 0 or 1, so -1 can match none of
    // them.
    int status = -1;
    qint64 elapsedMs = 0;
    // Whole megabytes, rounded down. Zero means that no usable figure was reported, which
    // checkBounds() treats as a failure.
    qint64 peakMb = 0;
    QByteArray err;
};

// A file that cannot be opened gives a marker instead of an empty array, so a missing output is
// not mistaken for an empty one in a comparison. run() relies on this too: the marker is not a
// number and converts to a peak of 0.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// Replaces a file that exists already; the directory must be there. The flush belongs to the
// result because write() may only have filled the buffer, and an error such as a full disk would
// show up later.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.flush();
}

// A text as the programs' messages show it: quoted and escaped.
QString quoted(const QString &text)
{
    QString result;
    // QDebug puts the quotes around the string and turns a quote or a newline inside it into an
    // escape, then appends a blank, which the trimming removes. Blanks within the text are kept
    // because they lie inside the quotes.
    QDebug(&result) << text;
    return result.trimmed();
}

QStringList entriesOf(const QString &dir)
{
    // Hidden entries are listed so that a leftover temporary file with a leading dot is noticed,
    // and system entries because FIFOs and dangling links are left out otherwise. The order by
    // name lets the result be compared with a plain list.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The lines that the programs write themselves, told apart from what
// libxml2 says on the same stream.
QStringList ownMessages(const QByteArray &err)
{
    QStringList found;
    const QList<QByteArray> lines = err.split('\n');
    for (const QByteArray &line : lines) {
        // Lines without the prefix are dropped, and the rest keep their order, so comparing the
        // result checks number, order and wording at once. A message must fit on one line for
        // this, which holds for odd file names because their newlines are escaped.
        if (line.startsWith(logPrefix))
            found << QString::fromUtf8(line.mid(logPrefix.size()));
    }
    return found;
}

QByteArray pageHeader(const QByteArray &internalSubset = QByteArray())
{
    // The system identifier uses the reserved "invalid" domain, which no name server resolves, so
    // the DTD can be found only through a local mapping.
    QByteArray header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<!DOCTYPE doc PUBLIC \"-//Quarnel Bad Input//DTD Page 1.0//EN\" "
                        "\"http://quarnel.invalid/page.dtd\"";
    // With a subset the declaration ends in " [", the declarations and "]>"; without one it ends
    // in a plain ">". Each declaration passed in brings its own newline.
    if (!internalSubset.isEmpty())
        header += " [\n" + internalSubset + "]";
    return header + ">\n";
}

// The big documents are made here rather than stored: a fixture of a
// name in the cases directory is taken as it is.
QByteArray document(const QString &name)
{
    // 100000 elements inside one another, in a file of only about 700 KB: the size is harmless,
    // and the depth is what strains a parser or any recursive walk over the tree.
    if (name == QLatin1String("gen:deep-nesting")) {
        const int depth = 100000;
        return pageHeader() + "<doc>" + QByteArray("<p>").repeated(depth) + "deep" + QByteArray("</p>").repeated(depth)
            + "</doc>\n";
    }
    if (name == QLatin1String("gen:huge-attribute"))
        return pageHeader() + "<doc note=\"" + QByteArray(50 * 1024 * 1024, 'a') + "\">text</doc>\n";
    // Each reference to the entity copies its 50000 characters again:
    // 50000 references make 2.5 GB from a 300 KB file.
    const QByteArray bigEntity = "<!ENTITY big \"" + QByteArray(50000, 'x') + "\">\n";
    // The entity is declared once and never nested, so a guard that only looks at the depth of
    // entities inside entities would not notice it.
    if (name == QLatin1String("gen:quadratic-blowup"))
        return pageHeader(bigEntity) + "<doc>" + QByteArray("&big;").repeated(50000) + "</doc>\n";
    // The same expansion inside an attribute value, which a parser has to build up as one string
    // instead of passing it on in pieces.
    if (name == QLatin1String("gen:quadratic-attribute"))
        return pageHeader(bigEntity) + "<doc note=\"" + QByteArray("&big;").repeated(50000) + "\">text</doc>\n";
    return readAll(QStringLiteral(BADINPUT_CASES "/") + name);
}

// Read by another parser than the program's own line patterns; the DTD
// and the language files themselves are not needed for that.
bool isWellFormed(const QString &path)
{
    // Neither validation nor loading of the DTD is asked for, so only the syntax of the file
    // itself is judged. A missing xmllint, a crash and a timeout all count as not well-formed.
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), path});
    if (!xmllint.waitForFinished(60000) || xmllint.exitStatus() != QProcess::NormalExit)
        return false;
    // The parser's complaint goes to the test log, since the caller sees only true or false.
    if (xmllint.exitCode() != 0)
        qWarning("%s", xmllint.readAllStandardError().constData());
    return xmllint.exitCode() == 0;
}

QByteArray l10nCatalogue(const QByteArray &entries)
{
    return "<?xml version='1.0'?>\n<!DOCTYPE l:i18n SYSTEM \"l10n.dtd\">\n"
           "<l:i18n xmlns:l=\"http://docbook.sourceforge.net/xmlns/l10n/1.0\">\n"
        + entries + "</l:i18n>\n";
}

QByteArray garbage(int size)
{
    // The fixed seed gives the same bytes on every run, so a failure with this input can be
    // repeated.
    QRandomGenerator random(20240229);
    QByteArray bytes(size, '\0');
    for (char &byte : bytes)
        byte = static_cast<char>(random.bounded(256));
    return bytes;
}

// A listener on the loopback that accepts connections and never answers:
// a program that reached for the network would connect to it and wait.
int listenOnLoopback(quint16 &port)
{
    // Non-blocking, because takeConnections() accepts until the queue is empty and would otherwise
    // wait there forever. Closed on exec, so the programs under test do not inherit the listener.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is still 0 at the bind, which lets the kernel pick a free one, and getsockname()
    // then reads back which it was. The kernel completes connections into the backlog without an
    // accept, so they can be counted after a run has ended.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(fd, 64) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return -1;
    port = ntohs(address.sin_port);
    return fd;
}

// The connections made to the listener since the last call.
int takeConnections(int listener)
{
    int count = 0;
    // Each waiting connection is accepted, counted and closed. The loop ends when accept4()
    // returns -1, which on this non-blocking socket is what an empty queue gives.
    for (int connection; (connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0; ++count)
        ::close(connection);
    return count;
}

} // namespace

// Every test function takes its rows from the function of the same name with "_data", and init()
// runs before each row. A row then prepares its input, starts the program through run(), passes
// the outcome to checkBounds() and compares status, messages and files. Rows share only the home
// directory and the listener; the work directory is new for each.
class TestBadInput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void vornish_data();
    void vornish();
    void tessaly_data();
    void tessaly();
    void offline_data();
    void offline();
    void oddPaths_data();
    void oddPaths();
    void cleanupTestCase();

private:
    // Starts the program through the wrapper that caps and measures it, waits for its end and
    // collects the results. It judges nothing itself: a hang or a crash is recorded in the outcome
    // for the caller to check.
    Outcome run(const QString &program, const QStringList &args, const QString &workDir) const;
    // The QVERIFY macros return from the function they stand in. A failed bound therefore marks
    // the row as failed and leaves this function, while the calling test goes on to its own
    // checks.
    void checkBounds(const Outcome &outcome, int maxPeakMb) const;
    void setUpTessalyInput(const QString &catalogue, const QString &custom) const;
    QString path(const QString &relative) const { return m_work->filePath(relative); }

    void setUpOfflineInput(const QStringList &files) const;

    // Lives as long as the test object and serves as the home of every run. It also holds the
    // wrapper's report, outside the work directory, so the listings of that directory are not
    // disturbed.
    QTemporaryDir m_home;
    // Replaced by init() for each row; replacing it deletes the directory of the row before with
    // everything in it.
    QScopedPointer<QTemporaryDir> m_work;
    int m_listener = -1;
    // Kept as text because it is put in place of the word "PORT" in fixtures, arguments and
    // expected messages.
    QString m_port;
};

void TestBadInput::initTestCase()
{
    QVERIFY(m_home.isValid());
    // A program that was not built would otherwise fail in every row with a puzzling outcome. A
    // failure here keeps the test functions from running at all and names the path.
    for (const char *program : {BOUNDEDRUN_PATH, VORNISH_PATH, TESSALY_PATH})
        QVERIFY2(QFileInfo(QString::fromUtf8(program)).isExecutable(), program);
    quint16 port = 0;
    m_listener = listenOnLoopback(port);
    QVERIFY2(m_listener >= 0, "no listener on the loopback");
    m_port = QString::number(port);
}

void TestBadInput::cleanupTestCase()
{
    // The descriptor is still -1 when the listener could not be opened or initTestCase() ended
    // before that point.
    if (m_listener >= 0)
        ::close(m_listener);
}

// Each case gets "in/" for its input and "out/" to run in, holding the
// output of an earlier, good run.
void TestBadInput::init()
{
    // A fresh directory for each row, so that no file of one case can satisfy or spoil the checks
    // of the next.
    m_work.reset(new QTemporaryDir);
    QVERIFY(m_work->isValid());
    QVERIFY(QDir(m_work->path()).mkpath(QStringLiteral("in")));
    QVERIFY(QDir(m_work->path()).mkpath(QStringLiteral("out")));
}

Outcome TestBadInput::run(const QString &program, const QStringList &args, const QString &workDir) const
{
    // Built from nothing instead of copied, so that settings of the user, such as their own XML
    // catalogs, cannot change a result. PATH is passed on because the programs start tools by
    // name.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
    env.insert(QStringLiteral("HOME"), m_home.path());
    // The expected messages contain system texts such as "No such file or directory", which a
    // localised environment would translate. UTF-8 is needed for the file names outside ASCII.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // Each variable points to a path of its own inside the temporary home, for example
    // "xdg_data_home", so neither the user's files nor the system-wide data directories are
    // searched.
    for (const char *name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_CACHE_HOME",
                             "XDG_RUNTIME_DIR"})
        env.insert(QString::fromLatin1(name), m_home.filePath(QString::fromLatin1(name).toLower()));
    // Sanitizer settings of the test environment have to be passed on by hand, as the environment
    // of the process starts out empty. Unset ones are left out and not passed as empty values.
    for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (qEnvironmentVariableIsSet(name))
            env.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
    }

    const QString report = m_home.filePath(QStringLiteral("peak"));
    // The report has the same name for each run. Without the removal, a wrapper that failed to
    // write one would leave the figure of the previous run to be read.
    QFile::remove(report);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(workDir);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    // The wrapper takes the report file, the cap in megabytes and the program; whatever follows is
    // given to the program as its own arguments.
    process.start(QStringLiteral(BOUNDEDRUN_PATH),
                  QStringList{report, QString::number(addressSpaceCapMb), program} + args);
    Outcome outcome;
    // False after the time is up, and also when the wrapper could not be started at all.
    outcome.finished = process.waitForFinished(killAfterMs);
    outcome.elapsedMs = timer.elapsed();
    if (!outcome.finished)
        process.kill();
    // After a kill this waits until the process is really gone, so that its exit status and the
    // rest of its error output can be read. For a run that ended by itself it returns at once.
    process.waitForFinished();
    outcome.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.err = process.readAllStandardError();
    // The report is divided by 1024 to get megabytes, so 204800 becomes 200. A missing or
    // unreadable report gives 0.
    outcome.peakMb = readAll(report).trimmed().toLongLong() / 1024;
    return outcome;
}

void TestBadInput::checkBounds(const Outcome &outcome, int maxPeakMb) const
{
    // Checked first, since the time and the peak of a killed run say nothing useful.
    QVERIFY2(outcome.finished, "the run did not end");
    QVERIFY2(outcome.elapsedMs < timeLimitMs, qPrintable(QStringLiteral("took %1 ms").arg(outcome.elapsedMs)));
    QVERIFY2(outcome.peakMb > 0, "no peak memory reported");
    // Widened to 64 bits before the multiplication. A case with 300 MB keeps that bound in a plain
    // build and gets 300 * 3 + 512 = 1412 MB in a sanitized one.
    const qint64 bound = qint64(maxPeakMb) * memoryFactor + memorySlackMb;
    QVERIFY2(outcome.peakMb <= bound, qPrintable(QStringLiteral("peak %1 MB, bound %2 MB").arg(outcome.peakMb).arg(bound)));
    // One message, not a flood of them.
    QVERIFY2(outcome.err.size() < 64 * 1024, outcome.err.left(2000).constData());
}

void TestBadInput::vornish_data()
{
    // The input is a fixture or a "gen:" name for document(), and the file name is what it is
    // called in "in/". In the messages "%1" stands for the quoted document path and "%2" for the
    // input directory. An empty list of written files means that the earlier page must survive
    // unchanged.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<int>("maxPeakMb");

    const QString doc = QStringLiteral("doc.xml");
    const QStringList noArgs;
    const QStringList unparsable{QStringLiteral("Error: Unable to parse %1")};
    const QStringList nothing;
    const QStringList check{QStringLiteral("--check")};

    QTest::newRow("not well-formed") << "not-well-formed.xml" << doc << noArgs << 1 << unparsable << nothing << 200;
    QTest::newRow("undefined entity") << "undefined-entity.xml" << doc << noArgs << 1 << unparsable << nothing << 200;
    // A DTD that cannot be loaded may hold the entities and defaults that
    // the document needs: the run fails and says which file, and why.
    QTest::newRow("missing DTD") << "missing-dtd.xml" << doc << noArgs << 1
                                 << QStringList{QStringLiteral("Could not load \"%2/gone-missing.dtd\": "
                                                               "No such file or directory")}
                                        + unparsable
                                 << nothing << 200;
    // With the check switched on, xmllint rejects the document first. The run stops with that one
    // message, and the usual line about the parse does not follow.
    QTest::newRow("missing DTD, checked") << "missing-dtd.xml" << doc << check << 1
                                          << QStringList{QStringLiteral("Error: `xmllint --noout` outputted text")}
                                          << nothing << 200;
    QTest::newRow("billion laughs") << "billion-laughs.xml" << doc << noArgs << 1 << unparsable << nothing << 200;
    QTest::newRow("billion laughs, checked") << "billion-laughs.xml" << doc << check << 1
                                             << QStringList{QStringLiteral("Error: `xmllint --noout` outputted text")}
                                             << nothing << 200;
    // The bound of 300 MB lies far below the 2.5 GB of the full expansion, so the case passes only
    // if the parser gives up early.
    QTest::newRow("quadratic blowup") << "gen:quadratic-blowup" << doc << noArgs << 1 << unparsable << nothing << 300;
    QTest::newRow("quadratic blowup in an attribute") << "gen:quadratic-attribute" << doc << noArgs << 1 << unparsable
                                                      << nothing << 300;
    QTest::newRow("100000 deep") << "gen:deep-nesting" << doc << noArgs << 1 << unparsable << nothing << 200;
    // A higher bound than elsewhere, because the 50 MB of the value are really in the file and may
    // be held more than once while it is read.
    QTest::newRow("50 MB attribute") << "gen:huge-attribute" << doc << noArgs << 1 << unparsable << nothing << 400;
    QTest::newRow("invalid UTF-8") << "invalid-utf8.xml" << doc << noArgs << 1 << unparsable << nothing << 200;
    QTest::newRow("NUL bytes") << "nul-bytes.xml" << doc << noArgs << 1 << unparsable << nothing << 200;
    // Blanks, both kinds of quotes, letters outside ASCII and a newline in one name. The expected
    // message shows it in escaped form, so it still takes a single line.
    const QString oddName = QStringLiteral("odd name \"quoted\" it's grüße\nnewline.xml");
    QTest::newRow("odd document name, bad document") << "not-well-formed.xml" << oddName << noArgs << 1 << unparsable
                                                     << nothing << 200;
    // The serialiser escapes the names in the markers; the files get the
    // names themselves, which the pages link to.
    QTest::newRow("odd document and chunk names")
        << "chunk-names.xml" << oddName << noArgs << 0 << nothing
        << QStringList{QStringLiteral("grüße-日本.html"), QStringLiteral("index.html"),
                       QStringLiteral("it's \"quoted\".html"), QStringLiteral("new\nline.html"),
                       QStringLiteral("with space.html")}
        << 200;
    // A stylesheet that writes the markers as text may put references in a
    // name that stand for no file name: such a page is not written.
    const QString noCharacter = QStringLiteral("The chunk name \"%1\" holds or refers to a zero character, or refers to no character");
    // A name that cannot be used gives two messages, first the reason and then the failed write
    // with an empty name. Three bad names therefore make six messages, while the other three pages
    // are still written and the status is 1.
    const QString unwritten = QStringLiteral("Could not write \"\"");
    QTest::newRow("chunk names with a zero character")
        << "chunk-zero.xml" << doc << QStringList{QStringLiteral("--stylesheet"), QStringLiteral("customization/raw-markers.xsl")}
        << 1
        << QStringList{noCharacter.arg(QStringLiteral("zero&#0;.html")), unwritten,
                       noCharacter.arg(QStringLiteral("sub&#0;/x.html")), unwritten,
                       noCharacter.arg(QStringLiteral("surrogate&#xD800;.html")), unwritten}
        << QStringList{QStringLiteral("a&b.html"), QStringLiteral("good.html"), QStringLiteral("index.html")} << 200;
    // A refused name costs only its own page: "inside.html" and the index are still written, and
    // the status tells of the failure.
    QTest::newRow("chunk names leading outside")
        << "chunk-escape.xml" << doc << noArgs << 1
        << QStringList{QStringLiteral("Refusing to write outside the output directory \"../escaped.html\""),
                       QStringLiteral("Refusing to write outside the output directory \"/nonexistent-quarnel/abs.html\"")}
        << QStringList{QStringLiteral("index.html"), QStringLiteral("inside.html")} << 200;
    // Opening a FIFO for writing normally blocks until somebody reads from it. The run has to
    // report a failed write instead of waiting for that.
    QTest::newRow("index.html a FIFO nobody reads")
        << "plain.xml" << doc << noArgs << 1 << QStringList{QStringLiteral("Could not write \"index.html\"")}
        << QStringList{QStringLiteral("fifo")} << 200;
    // vornish() removes the "fifo:" and creates the FIFO under the remaining name. That name is
    // relative, so it lies in "out/", where the program runs.
    QTest::newRow("cache a FIFO nobody reads")
        << "plain.xml" << doc << QStringList{QStringLiteral("--cache"), QStringLiteral("fifo:cache.gz")} << 1
        << QStringList{QStringLiteral("\"Could not write to cache file cache.gz.\"")} << nothing << 200;
    QTest::newRow("stylesheet that is not XSLT")
        << "plain.xml" << doc << QStringList{QStringLiteral("--stylesheet"), QStringLiteral("customization/not-xslt.xsl")}
        << 1 << unparsable << nothing << 200;
}

void TestBadInput::vornish()
{
    QFETCH(QString, input);
    QFETCH(QString, fileName);
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, written);
    QFETCH(int, maxPeakMb);

    const QString documentPath = path(QStringLiteral("in/") + fileName);
    QVERIFY(writeFile(documentPath, document(input)));
    // "fifo" as the only file written: the earlier page is a FIFO instead.
    const bool indexIsFifo = written == QStringList{QStringLiteral("fifo")};
    if (indexIsFifo)
        QCOMPARE(mkfifo(QFile::encodeName(path(QStringLiteral("out/index.html"))).constData(), 0600), 0);
    else
        QVERIFY(writeFile(path(QStringLiteral("out/index.html")), oldIndex));
    // An argument "fifo:NAME" is given as NAME, made a FIFO in "out/".
    QStringList fifos;
    // By reference, because the prefix has to be gone from the arguments that are passed on below.
    for (QString &arg : args) {
        if (!arg.startsWith(QLatin1String("fifo:")))
            continue;
        arg.remove(0, 5);
        fifos << arg;
        QCOMPARE(mkfifo(QFile::encodeName(path(QStringLiteral("out/") + arg)).constData(), 0600), 0);
    }

    // The working directory is "out/", so pages with relative names land there next to the earlier
    // index. The document is given by its absolute path and comes last.
    const Outcome outcome = run(QStringLiteral(VORNISH_PATH),
                                QStringList{QStringLiteral("--srcdir"), QStringLiteral(BADINPUT_RESOURCES)} + args
                                    + QStringList{documentPath},
                                path(QStringLiteral("out")));
    checkBounds(outcome, maxPeakMb);
    QCOMPARE(outcome.status, status);
    // Filled in here because the temporary path is not known when the rows are made. "%1" brings
    // its own quotes, whereas "%2" is put into a text that is quoted already.
    messages.replaceInStrings(QStringLiteral("%1"), quoted(documentPath));
    messages.replaceInStrings(QStringLiteral("%2"), path(QStringLiteral("in")));
    QCOMPARE(ownMessages(outcome.err), messages);

    // Nothing escaped the output directory, and a failed run left the good
    // page as it was.
    QCOMPARE(entriesOf(m_work->path()), (QStringList{QStringLiteral("in"), QStringLiteral("out")}));
    // Nothing new may have appeared: the listing must be the old index and the FIFOs made above.
    // For the cache case that is "cache.gz" and "index.html", sorted to match the order of
    // entriesOf().
    if (written.isEmpty() || indexIsFifo) {
        QStringList expected = fifos + QStringList{QStringLiteral("index.html")};
        expected.sort();
        QCOMPARE(entriesOf(path(QStringLiteral("out"))), expected);
        // A FIFO is checked by its presence alone, because opening it for reading would block the
        // test.
        if (!indexIsFifo)
            QCOMPARE(readAll(path(QStringLiteral("out/index.html"))), oldIndex);
    } else {
        // The names are compared in sorted order, so a row has to list its files that way. Only
        // the names are checked here, not what the pages contain.
        QCOMPARE(entriesOf(path(QStringLiteral("out"))), written);
    }
}

// Catalogue and custom directory are built from a name each; "xsl/",
// "custom/" and "out/" lie side by side in "in/".
void TestBadInput::setUpTessalyInput(const QString &catalogue, const QString &custom) const
{
    QDir in(path(QStringLiteral("in")));
    QVERIFY(in.mkpath(QStringLiteral("xsl/common")));
    const QString cataloguePath = in.filePath(QStringLiteral("xsl/common/l10n.xml"));
    const QByteArray twoLanguages = "<l:l10n language=\"af\" href=\"af.xml\"/>\n<l:l10n language=\"de\" href=\"de.xml\"/>\n";
    if (catalogue == QLatin1String("garbage")) {
        QVERIFY(writeFile(cataloguePath, garbage(4 * 1024 * 1024)));
    } else if (catalogue == QLatin1String("huge-line")) {
        // A 100 MB line that almost matches an entry, between two entries.
        QVERIFY(writeFile(cataloguePath,
                          l10nCatalogue("<l:l10n language=\"af\" href=\"af.xml\"/>\n<l:l10n language=\""
                                        + QByteArray(100 * 1024 * 1024, 'x')
                                        + "\"\n<l:l10n language=\"de\" href=\"de.xml\"/>\n")));
    } else if (catalogue == QLatin1String("gigabyte-line")) {
        // The same with a line of 1 GiB, left as a hole in the file: it
        // reads as zero bytes and takes no room on disk.
        const QByteArray whole = l10nCatalogue("<l:l10n language=\"af\" href=\"af.xml\"/>\n<l:l10n language=\"@\"\n"
                                               "<l:l10n language=\"de\" href=\"de.xml\"/>\n");
        // The "@" marks the place of the hole and occurs nowhere else in the text. It is not
        // written itself: what stands before it comes first, then the hole, then what follows it.
        const int hole = whole.indexOf('@');
        QFile file(cataloguePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(whole.left(hole)), qint64(hole));
        // Growing the file adds 1 GiB of zero bytes after the first part. The position does not
        // move with the size, hence the seek to the new end before the rest is written.
        QVERIFY(file.resize(hole + qint64(1024) * 1024 * 1024));
        QVERIFY(file.seek(file.size()));
        QCOMPARE(file.write(whole.mid(hole + 1)), qint64(whole.size() - hole - 1));
        QVERIFY(file.flush());
    } else if (catalogue == QLatin1String("entity form")) {
        // Here the languages are named by entity declarations and references, with no language
        // element in the file. tessaly() recognises from the index which of the two forms was
        // written.
        QVERIFY(writeFile(cataloguePath, "<?xml version='1.0'?>\n<!DOCTYPE l:i18n SYSTEM \"l10n.dtd\" [\n"
                                         "<!ENTITY af SYSTEM \"af.xml\">\n<!ENTITY de SYSTEM \"de.xml\">\n]>\n"
                                         "<l:i18n xmlns:l=\"http://docbook.sourceforge.net/xmlns/l10n/1.0\">\n"
                                         "&af;\n&de;\n</l:i18n>\n"));
    } else if (catalogue == QLatin1String("fifo")) {
        QCOMPARE(mkfifo(QFile::encodeName(cataloguePath).constData(), 0600), 0);
    } else {
        // Every other name, such as "good", gives a catalogue with the two languages af and de.
        // The expected counts build on these two.
        QVERIFY(writeFile(cataloguePath, l10nCatalogue(twoLanguages)));
    }

    // Made for each case, so with "none" the directory exists but is empty.
    QVERIFY(in.mkpath(QStringLiteral("custom")));
    const QString customDir = in.filePath(QStringLiteral("custom/"));
    if (custom == QLatin1String("10000 files")) {
        // The numbers are padded to five digits, from "lang00000.xml" to "lang09999.xml". The
        // files are empty, and with the two languages of the catalogue they make the expected
        // 10002.
        for (int i = 0; i < 10000; ++i)
            QVERIFY(writeFile(customDir + QStringLiteral("lang%1.xml").arg(i, 5, 10, QLatin1Char('0')), QByteArray()));
    } else if (custom == QLatin1String("odd entries")) {
        // Nothing that can't be listed as a file may hang or fail the run.
        QVERIFY(QFile::link(QStringLiteral("nowhere.xml"), customDir + QStringLiteral("dangling.xml")));
        QCOMPARE(mkfifo(QFile::encodeName(customDir + QStringLiteral("fifo.xml")).constData(), 0600), 0);
        QVERIFY(in.mkpath(QStringLiteral("custom/directory.xml")));
        // A link to the directory it lies in, which a scan that follows links downwards would
        // never get to the end of.
        QVERIFY(QFile::link(QStringLiteral("."), customDir + QStringLiteral("loop.xml")));
        QVERIFY(writeFile(customDir + QStringLiteral("locked.xml"), "<l:l10n/>\n"));
        // The mode is taken away only after the content is written. The file still counts as a
        // language, because listing it needs no right to read it: af, de, locked and xx make the
        // expected 4.
        QCOMPARE(chmod(QFile::encodeName(customDir + QStringLiteral("locked.xml")).constData(), 0), 0);
        QVERIFY(writeFile(customDir + QStringLiteral("xx.xml"), "<l:l10n/>\n"));
    } else if (custom == QLatin1String("odd names")) {
        // Seven names with characters that XML, a line-based format or a format string would
        // misread. "%1.xml" is for the last of these: inserted into a text with further arguments
        // to come, it would be taken for a place to fill. With af and de they make 9.
        for (const char *name : {"my lang.xml", "a&b.xml", "q\"uote.xml", "lt<.xml", "grüße.xml", "new\nline.xml",
                                 "%1.xml"})
            QVERIFY(writeFile(customDir + QString::fromUtf8(name), "<l:l10n/>\n"));
    } else if (custom == QLatin1String("fifo")) {
        // The directory has to go first, since mkfifo() fails on a name that exists. The slash at
        // the end of the path is cut off because the FIFO itself is meant.
        QVERIFY(in.rmdir(QStringLiteral("custom")));
        QCOMPARE(mkfifo(QFile::encodeName(customDir.chopped(1)).constData(), 0600), 0);
    }
}

void TestBadInput::tessaly_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<bool>("indexIsFifo");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("messages");
    // The number of entries the new index must hold, or -1 when no new index may be written. Zero
    // is a result of its own: an index is written, but without any language.
    QTest::addColumn<int>("languages");
    QTest::addColumn<int>("maxPeakMb");

    const QStringList nothing;
    const QString good = QStringLiteral("good");
    const QString none = QStringLiteral("none");
    QTest::newRow("binary garbage catalogue") << "garbage" << none << false << 0 << nothing << 0 << 200;
    // No catalogue line comes near a megabyte: a longer one is refused, not
    // read whole, and the earlier index stays.
    const QStringList overlong{QStringLiteral("\"in/xsl/common/l10n.xml\" line 5 is longer than 1048576 characters")};
    // The bound of 200 MB is low enough to catch a program that collects the whole line, certainly
    // at 1 GiB, before it looks at the length.
    QTest::newRow("100 MB line") << "huge-line" << none << false << 1 << overlong << -1 << 200;
    QTest::newRow("1 GiB line") << "gigabyte-line" << none << false << 1 << overlong << -1 << 200;
    QTest::newRow("10000 custom files") << good << "10000 files" << false << 0 << nothing << 10002 << 200;
    QTest::newRow("odd custom entries") << good << "odd entries" << false << 0 << nothing << 4 << 200;
    // The element form escapes what an attribute cannot hold; the entity
    // form writes entity names as they are, whatever the file was called.
    QTest::newRow("odd custom names, element form") << good << "odd names" << false << 0 << nothing << 9 << 200;
    QTest::newRow("odd custom names, entity form") << "entity form" << "odd names" << false << 0 << nothing << 9 << 200;
    // A custom directory that cannot be listed counts as empty, so the two languages of the
    // catalogue remain.
    QTest::newRow("custom directory is a FIFO") << good << "fifo" << false << 0 << nothing << 2 << 200;
    QTest::newRow("catalogue is a FIFO") << "fifo" << none << false << 1
                                         << QStringList{QStringLiteral("\"in/xsl/common/l10n.xml\"  not found")} << -1
                                         << 200;
    QTest::newRow("index is a FIFO nobody reads") << good << none << true << 1
                                                  << QStringList{QStringLiteral("\"Could not write out/all-l10n.xml\"")}
                                                  << -1 << 200;
}

void TestBadInput::tessaly()
{
    QFETCH(QString, catalogue);
    QFETCH(QString, custom);
    QFETCH(bool, indexIsFifo);
    QFETCH(int, status);
    QFETCH(QStringList, messages);
    QFETCH(int, languages);
    QFETCH(int, maxPeakMb);

    setUpTessalyInput(catalogue, custom);
    const QString index = path(QStringLiteral("out/all-l10n.xml"));
    if (indexIsFifo)
        QCOMPARE(mkfifo(QFile::encodeName(index).constData(), 0600), 0);
    else
        QVERIFY(writeFile(index, oldIndex));

    // All paths are relative to the work directory, which is why the expected messages name
    // "in/xsl/common/l10n.xml" directly and need no placeholder.
    const Outcome outcome = run(QStringLiteral(TESSALY_PATH),
                                {QStringLiteral("in/xsl"), QStringLiteral("in/custom"), QStringLiteral("out")},
                                m_work->path());
    checkBounds(outcome, maxPeakMb);
    QCOMPARE(outcome.status, status);
    QCOMPARE(ownMessages(outcome.err), messages);

    // Only the index itself, never a temporary file beside it.
    QCOMPARE(entriesOf(path(QStringLiteral("out"))), QStringList{QStringLiteral("all-l10n.xml")});
    // The run was to fail, so the earlier index must be unchanged. One that is a FIFO is not read,
    // as that would block.
    if (languages < 0) {
        if (!indexIsFifo)
            QCOMPARE(readAll(index), oldIndex);
        return;
    }
    const QByteArray written = readAll(index);
    // The path in the document type is built from the first argument as it was given, relative and
    // not resolved.
    QVERIFY(written.startsWith("<?xml version='1.0'?>\n<!DOCTYPE l:i18n SYSTEM \"in/xsl/common/l10n.dtd\""));
    const bool entityForm = written.contains("<!ENTITY ");
    // The form is taken from the index itself, and each form has one piece of text per language to
    // count. The blank at its end keeps longer names from matching.
    QCOMPARE(written.count(entityForm ? "<!ENTITY " : "<l:l10n language="), languages);
    // Without languages the index has no root element at all, and an entity
    // named after an odd file name is not an XML name.
    if (languages > 0 && !entityForm)
        QVERIFY(isWellFormed(index));
}

// Each entry names a fixture of the cases directory, copied into "in/"
// with "PORT" replaced by the listener's port; the first is the document.
// "dir:", "locked:" and "gen:" entries make what a fixture cannot hold.
void TestBadInput::setUpOfflineInput(const QStringList &files) const
{
    for (const QString &file : files) {
        // The part after the last colon, or the whole entry without one:
        // "locked:locked-chapter.xml" becomes "locked-chapter.xml". Every kind of entry gets its
        // name in "in/" this way.
        const QString name = file.section(QLatin1Char(':'), -1);
        const QString target = path(QStringLiteral("in/") + name);
        if (file.startsWith(QLatin1String("dir:"))) {
            QVERIFY(QDir().mkpath(target));
        } else if (file.startsWith(QLatin1String("locked:"))) {
            QVERIFY(writeFile(target, "text nobody may read"));
            // Done after the writing, because the file could not be opened for it any more.
            QCOMPARE(chmod(QFile::encodeName(target).constData(), 0), 0);
        } else if (file == QLatin1String("gen:huge-entity.xml")) {
            // One text node over libxml2's limit of 10,000,000 characters,
            // with more of the chapter after it.
            QVERIFY(writeFile(target, pageHeader("<!ENTITY chapter SYSTEM \"huge-chapter.xml\">\n")
                                          + "<doc>&chapter;</doc>\n"));
            // 10000100 characters, just over the limit, so it is the limit that is tested and not
            // the sheer size. The second paragraph is what would be lost if the parser stopped
            // there and the run went on as if nothing had happened.
            QVERIFY(writeFile(path(QStringLiteral("in/huge-chapter.xml")),
                              "<p>" + QByteArray(10000100, 'x') + "</p><p>the rest of the chapter</p>"));
        } else {
            // The word is replaced wherever it stands, so a fixture may use "PORT" in capitals for
            // nothing else.
            QVERIFY(writeFile(target, readAll(QStringLiteral(BADINPUT_CASES "/") + name).replace("PORT", m_port.toUtf8())));
        }
    }
}

void TestBadInput::offline_data()
{
    // Besides "PORT", arguments and messages may hold "%in" for the input directory, and messages
    // "%1" for the quoted document path. offline() fills these in once the paths are known.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QByteArray>("page");

    const QStringList noArgs;
    const QStringList unparsable{QStringLiteral("Error: Unable to parse %1")};
    const QString url = QStringLiteral("\"http://127.0.0.1:PORT/%1\"");
    const auto refused = [&](const QString &file) {
        return QStringLiteral("Refusing to read %1 from the network: only local files are read").arg(url.arg(file));
    };
    const auto notLoaded = [&](const QString &file, const QString &reason) {
        // Both values go in with a single call, so a "%" that the file name brings along is not
        // taken for another place to fill.
        return QStringLiteral("Could not load %1: %2").arg(file, reason);
    };
    const QString offlineReason = QStringLiteral("only local files are read, never the network");
    const QStringList fetching{QStringLiteral("--stylesheet"), QStringLiteral("customization/network.xsl")};
    // An empty page stands for a failed run: offline() then expects the index of the earlier run.
    const QByteArray failed;

    // Nothing is fetched: what a document or a parameter reads with
    // document() is left out with a warning, and the run goes on.
    QTest::newRow("document() of a URL in the document")
        << QStringList{QStringLiteral("network-fetch.xml")} << fetching << 0
        << QStringList{refused(QStringLiteral("included.html"))} << QByteArray("<html>before  after</html>\n");
    // The URL comes from the command line here and not from the document, so it reaches the
    // stylesheet by another way. The refusal must be the same.
    QTest::newRow("document() of a URL in a parameter")
        << QStringList{QStringLiteral("plain.xml")}
        << fetching + QStringList{QStringLiteral("--param"), QStringLiteral("extra=document('http://127.0.0.1:PORT/param.xml')")}
        << 0 << QStringList{refused(QStringLiteral("param.xml"))} << QByteArray("<html>Quarnel renders</html>\n");
    // What the document itself needs must be there.
    QTest::newRow("DTD URL no catalog maps")
        << QStringList{QStringLiteral("network-dtd.xml")} << noArgs << 1
        << QStringList{notLoaded(url.arg(QStringLiteral("unmapped.dtd")), offlineReason)} + unparsable << failed;
    QTest::newRow("DTD URL no catalog maps, checked")
        << QStringList{QStringLiteral("network-dtd.xml")} << QStringList{QStringLiteral("--check")} << 1
        << QStringList{QStringLiteral("Error: `xmllint --noout` outputted text")} << failed;
    QTest::newRow("entity URL")
        << QStringList{QStringLiteral("network-entity.xml")} << noArgs << 1
        << QStringList{notLoaded(url.arg(QStringLiteral("chapter.xml")), offlineReason)} + unparsable << failed;
    // Two messages before the usual one, for the file that was not loaded and for the inclusion
    // that failed with it. The "%1" given as second value is inserted as plain text and stays
    // there for offline() to replace with the document path.
    QTest::newRow("XInclude of a URL")
        << QStringList{QStringLiteral("network-xinclude.xml")} << QStringList{QStringLiteral("--xinclude")} << 1
        << QStringList{notLoaded(url.arg(QStringLiteral("chapter.xml")), offlineReason),
                       QStringLiteral("Could not include %1 at line 3 of %2").arg(url.arg(QStringLiteral("chapter.xml")),
                                                                                   QStringLiteral("%1"))}
            + unparsable
        << failed;
    // The fallback makes up for what could not be fetched, so the run succeeds and is not to say
    // anything about it.
    QTest::newRow("XInclude of a URL as text, with a fallback")
        << QStringList{QStringLiteral("network-xinclude-fallback.xml")} << QStringList{QStringLiteral("--xinclude")}
        << 0 << QStringList() << QByteArray("<html>before no notes after</html>\n");
    QTest::newRow("stylesheet import URL")
        << QStringList{QStringLiteral("plain.xml"), QStringLiteral("network-import.xsl")}
        << QStringList{QStringLiteral("--stylesheet"), QStringLiteral("%in/network-import.xsl")} << 1
        << QStringList{refused(QStringLiteral("imported.xsl"))} + unparsable << failed;
    QTest::newRow("stylesheet include URL")
        << QStringList{QStringLiteral("plain.xml"), QStringLiteral("network-include.xsl")}
        << QStringList{QStringLiteral("--stylesheet"), QStringLiteral("%in/network-include.xsl")} << 1
        << QStringList{refused(QStringLiteral("included.xsl"))} + unparsable << failed;
    QTest::newRow("stylesheet writing a file of its own")
        << QStringList{QStringLiteral("plain.xml"), QStringLiteral("writes-file.xsl")}
        << QStringList{QStringLiteral("--stylesheet"), QStringLiteral("%in/writes-file.xsl")} << 1 << unparsable
        << failed;

    // An entity that cannot be read would be a chapter missing from the
    // pages: the run fails instead, naming the file and the reason.
    const QString chapter = QStringLiteral("\"%in/%1\"");
    QTest::newRow("missing chapter entity")
        << QStringList{QStringLiteral("entity-missing.xml")} << noArgs << 1
        << QStringList{notLoaded(chapter.arg(QStringLiteral("missing-chapter.xml")), QStringLiteral("No such file or directory"))}
            + unparsable
        << failed;
    QTest::newRow("chapter entity is a directory")
        << QStringList{QStringLiteral("entity-directory.xml"), QStringLiteral("dir:chapter-directory")} << noArgs << 1
        << QStringList{notLoaded(chapter.arg(QStringLiteral("chapter-directory")), QStringLiteral("Is a directory"))}
            + unparsable
        << failed;
    QTest::newRow("unreadable chapter entity")
        << QStringList{QStringLiteral("entity-unreadable.xml"), QStringLiteral("locked:locked-chapter.xml")} << noArgs
        << 1
        << QStringList{notLoaded(chapter.arg(QStringLiteral("locked-chapter.xml")), QStringLiteral("Permission denied"))}
            + unparsable
        << failed;
    QTest::newRow("chapter entity over libxml2's text limit")
        << QStringList{QStringLiteral("gen:huge-entity.xml")} << noArgs << 1
        << QStringList{notLoaded(chapter.arg(QStringLiteral("huge-chapter.xml")),
                                 QStringLiteral("xmlSAX2Characters: huge text node"))}
            + unparsable
        << failed;
}

void TestBadInput::offline()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QStringList, messages);
    QFETCH(QByteArray, page);

    // Root reads every file, unless the capabilities that let it are gone.
    QString program = QStringLiteral(VORNISH_PATH);
    QStringList wrapper;
    // For root, mode 0 does not stop reading, and the case would find a readable chapter. setpriv
    // drops the two capabilities behind this before it starts the real program, so the wrapper
    // runs setpriv, which runs the program.
    if (files.join(QLatin1Char(' ')).contains(QLatin1String("locked:")) && geteuid() == 0) {
        program = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (program.isEmpty())
            QSKIP("running as root, and no setpriv to drop the right to read every file");
        wrapper = QStringList{QStringLiteral("--bounding-set"), QStringLiteral("-dac_override,-dac_read_search"),
                              QStringLiteral(VORNISH_PATH)};
    }
    setUpOfflineInput(files);
    QVERIFY(writeFile(path(QStringLiteral("out/index.html")), oldIndex));
    // The first entry is the document, without its prefix: "gen:huge-entity.xml" is found as
    // "huge-entity.xml".
    const QString documentPath = path(QStringLiteral("in/") + files.first().section(QLatin1Char(':'), -1));
    args.replaceInStrings(QStringLiteral("%in"), path(QStringLiteral("in")));
    args.replaceInStrings(QStringLiteral("PORT"), m_port);
    // Empties the queue, so that the count after the run covers this run alone.
    takeConnections(m_listener);

    const Outcome outcome = run(program,
                                wrapper + QStringList{QStringLiteral("--srcdir"), QStringLiteral(BADINPUT_RESOURCES)}
                                    + args + QStringList{documentPath},
                                path(QStringLiteral("out")));
    // Checked ahead of everything else, because a connection explains a run that then took too
    // long or said something unexpected.
    QCOMPARE(takeConnections(m_listener), 0);
    checkBounds(outcome, 300);
    QCOMPARE(outcome.status, status);
    messages.replaceInStrings(QStringLiteral("%1"), quoted(documentPath));
    messages.replaceInStrings(QStringLiteral("%in"), path(QStringLiteral("in")));
    messages.replaceInStrings(QStringLiteral("PORT"), m_port);
    QCOMPARE(ownMessages(outcome.err), messages);
    QCOMPARE(entriesOf(path(QStringLiteral("out"))), QStringList{QStringLiteral("index.html")});
    // A row without a page expects the earlier index, byte for byte; any other row expects exactly
    // the page it names.
    QCOMPARE(readAll(path(QStringLiteral("out/index.html"))), page.isEmpty() ? oldIndex : page);
}

void TestBadInput::oddPaths_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<bool>("relativeDocument");

    // In a URI, "#" starts a fragment, "?" a query and "%" an escape, and "a:" looks like a
    // scheme. Every name is tried with a relative and an absolute document path, as the two are
    // turned into URIs in different ways.
    for (const char *name : {"with blank", "h#sh 100% why?", "it's \"quoted\"", "grüße 日本", "a:b"}) {
        const QString directory = QString::fromUtf8(name);
        QTest::newRow(name) << directory << true;
        QTest::newRow(qPrintable(directory + QStringLiteral(", absolute"))) << directory << false;
    }
}

// The document, its entities, the resource tree and every output lie in
// a directory whose name a URI would misread: each chapter still arrives.
void TestBadInput::oddPaths()
{
    QFETCH(QString, directory);
    QFETCH(bool, relativeDocument);

    QDir top(path(directory));
    QVERIFY(top.mkpath(QStringLiteral("res/customization")) && top.mkpath(QStringLiteral("doc/parts"))
            && top.mkpath(QStringLiteral("out")));
    // The resources are copied so that the catalog, the DTD and the stylesheet lie under the odd
    // name as well. Used from their own place they would test only the path of the document.
    for (const char *file : {"catalog.xml", "page.dtd", "tamsel-chunk.xsl"}) {
        const QString name = QStringLiteral("customization/") + QString::fromLatin1(file);
        QVERIFY(QFile::copy(QStringLiteral(BADINPUT_RESOURCES "/") + name, top.filePath(QStringLiteral("res/") + name)));
    }
    QVERIFY(writeFile(top.filePath(QStringLiteral("doc/book.xml")),
                      pageHeader("<!ENTITY one SYSTEM \"parts/one.xml\">\n<!ENTITY two SYSTEM \"parts/two.xml\">\n")
                          + "<doc><chunk name=\"one.html\">&one;</chunk><chunk name=\"sub/two.html\">&two;</chunk></doc>\n"));
    // The document declares no entity "product", so the word "Quarnel" in the expected page shows
    // that the DTD was found and loaded from the odd directory.
    QVERIFY(writeFile(top.filePath(QStringLiteral("doc/parts/one.xml")), "chapter one of &product;"));
    QVERIFY(writeFile(top.filePath(QStringLiteral("doc/parts/two.xml")), "chapter two"));

    const QString out = top.filePath(QStringLiteral("out"));
    // The relative path starts from "out", where the program runs, and not from the directory of
    // the test.
    QString document = relativeDocument ? QStringLiteral("../doc/book.xml") : top.filePath(QStringLiteral("doc/book.xml"));
    const QStringList resources{QStringLiteral("--srcdir"), top.filePath(QStringLiteral("res"))};
    // The document is captured by reference: a later assignment to it changes what the next call
    // renders. A run must end with status 0 and without a message of its own.
    const auto render = [&](const QStringList &args) {
        const Outcome outcome = run(QStringLiteral(VORNISH_PATH), resources + args + QStringList{document}, out);
        checkBounds(outcome, 200);
        QVERIFY2(outcome.status == 0 && ownMessages(outcome.err).isEmpty(), outcome.err.constData());
    };

    render({QStringLiteral("--check")});
    QCOMPARE(readAll(top.filePath(QStringLiteral("out/one.html"))), QByteArray("<page>chapter one of Quarnel</page>"));
    // The name of the chunk contains a directory that nobody made beforehand, so the program has
    // to create "sub" itself.
    QCOMPARE(readAll(top.filePath(QStringLiteral("out/sub/two.html"))), QByteArray("<page>chapter two</page>"));

    // One file for the whole document, with a blank in its name. The search for the text of the
    // first chapter shows that the entity arrived this way too.
    render({QStringLiteral("-o"), QStringLiteral("whole page.html")});
    QVERIFY(readAll(top.filePath(QStringLiteral("out/whole page.html"))).contains("chapter one of Quarnel"));

    // Inclusions resolve against the document's real place too.
    QVERIFY(writeFile(top.filePath(QStringLiteral("doc/split.xml")),
                      pageHeader() + "<doc xmlns:xi=\"http://www.w3.org/2001/XInclude\"><chunk name=\"three.html\">"
                                     "<xi:include href=\"parts/three.xml\"/> <xi:include href=\"parts/two.xml\" parse=\"text\"/>"
                                     "</chunk></doc>\n"));
    // This part is included as markup and "two.xml" as plain text, so both kinds of inclusion have
    // to resolve their path. The blank between the two elements is the one between the two
    // sentences of the expected page.
    QVERIFY(writeFile(top.filePath(QStringLiteral("doc/parts/three.xml")), "<p>chapter three</p>"));
    const QString book = document;
    document = relativeDocument ? QStringLiteral("../doc/split.xml") : top.filePath(QStringLiteral("doc/split.xml"));
    render({QStringLiteral("--xinclude")});
    QCOMPARE(readAll(top.filePath(QStringLiteral("out/three.html"))),
             QByteArray("<page>chapter three chapter two</page>"));
    // Back to the document with the entities, whose second chapter is looked for in the cache
    // below.
    document = book;

    render({QStringLiteral("--cache"), top.filePath(QStringLiteral("out/cache file.gz"))});
    QProcess gunzip;
    // Unpacked by gzip and not by the program, so the cache is read independently of the code that
    // wrote it.
    gunzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), top.filePath(QStringLiteral("out/cache file.gz"))});
    QVERIFY(gunzip.waitForFinished());
    QVERIFY(gunzip.readAllStandardOutput().contains("<page>chapter two</page>"));
}

// Sets up an application without a GUI, so the tests need no display.
QTEST_GUILESS_MAIN(TestBadInput)
#include "tst_badinput.moc"
