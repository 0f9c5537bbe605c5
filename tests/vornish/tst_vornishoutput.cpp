// Writing the result end to end: whole or per chunk, the destinations and
// their precedence, chunk names that would leave the output directory,
// targets that cannot be replaced by renaming, and files that cannot be
// written.

#include "vornishtest.h"

#include <cachetestsupport.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Renders small documents with vornish5 and examines what the run leaves behind: the files, their
// contents and permissions, both output streams and the exit status. Before a row runs, init()
// sets m_work to an empty directory, the test function puts links, obstacles or earlier files into
// it, and render() then starts the program there. The order matters, since render() reads m_work
// at the moment of the call. Listings of the whole directory are compared with exact lists, so a
// stray or temporary file fails a test just as a missing one does.
QStringList entriesOf(const QString &dir)
{
    // The System flag brings in dangling links and FIFOs, which QDir otherwise leaves out, and
    // Hidden brings in dot files. Subdirectories are listed by name but not entered.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Qt Test calls initTestCase() once and init() before every row, and feeds a test function from
// the one of the same name ending in "_data".
class VornishOutputTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    // The directory that the program is started in. refusesNamesOutsideOutputDirectory() points it
    // elsewhere in mid-test, which lasts until the next init().
    QString m_work;

    bool render(QProcess &vornish, const QString &doc, const QStringList &extra = QStringList());

private Q_SLOTS:
    void initTestCase();
    void init();

    void chunkCases_data();
    void chunkCases();
    void wholeDocumentDestinations_data();
    void wholeDocumentDestinations();
    void outputDirectory_data();
    void outputDirectory();
    void outputDirectoryUnusable_data();
    void outputDirectoryUnusable();
    void refusesNamesOutsideOutputDirectory_data();
    void refusesNamesOutsideOutputDirectory();
    void fifoTargets_data();
    void fifoTargets();
    void writeFailures_data();
    void writeFailures();
    void failedWriteKeepsEarlierFile_data();
    void failedWriteKeepsEarlierFile();
    void replacingKeepsPermissions_data();
    void replacingKeepsPermissions();
};

void VornishOutputTest::initTestCase()
{
    // If the temporary directory cannot be made, the run stops here, before any path is built on
    // it.
    QVERIFY(m_home.isValid());
    m_env = testEnvironment(m_home.path());
}

void VornishOutputTest::init()
{
    // Tags may hold slashes: the row "-o /dev/stdout" becomes the single directory
    // "wholeDocumentDestinations--o _dev_stdout" and not a path of several levels.
    m_work = m_home.filePath(QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-')
                             + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char('/'), QLatin1Char('_')));
    // The tests compare complete listings, so nothing from an earlier row may remain.
    QDir(m_work).removeRecursively();
    QVERIFY(QDir().mkpath(m_work));
}

// The extra options go between the fixed ones and the document. The result tells only whether the
// run itself worked; status and output are left to the caller, as many rows expect a failure.
bool VornishOutputTest::render(QProcess &vornish, const QString &doc, const QStringList &extra)
{
    const QStringList arguments = QStringList{QStringLiteral("--srcdir"), testResources(),
                                              QStringLiteral("--stylesheet=customization/chunks.xsl")}
        + extra + QStringList{doc};
    return runVornish(vornish, arguments, m_work, m_env);
}

void VornishOutputTest::chunkCases_data()
{
    QTest::addColumn<QString>("doc");
    QTest::addColumn<FileMap>("expected");

    // The rows come from the directory: a new pair of an .xml and an .expected file becomes a test
    // without a change to the code.
    const QDir cases(testCase(QString()));
    const QStringList names = cases.entryList(QStringList{QStringLiteral("*.expected")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        // Cuts the nine characters of the suffix: "nested.expected" gives "nested", which names
        // the row and leads to "nested.xml".
        const QString base = name.chopped(int(qstrlen(".expected")));
        QTest::newRow(qPrintable(base)) << cases.filePath(base + QStringLiteral(".xml"))
                                        << parseExpected(fileContents(cases.filePath(name)));
    }
}

void VornishOutputTest::chunkCases()
{
    QFETCH(QString, doc);
    QFETCH(FileMap, expected);

    QProcess vornish;
    QVERIFY(render(vornish, doc));
    QCOMPARE(vornish.readAllStandardError(), QByteArray());
    QCOMPARE(vornish.exitCode(), 0);
    // The pages go to files, so nothing may appear on standard output.
    QCOMPARE(vornish.readAllStandardOutput(), QByteArray());
    // The names are compared before the contents, so a surplus page is caught as well, which the
    // loop over the expected files would not see.
    QCOMPARE(filesBelow(m_work), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(fileContents(m_work + QLatin1Char('/') + it.key()), it.value());
}

void VornishOutputTest::wholeDocumentDestinations_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("stdoutText");
    QTest::addColumn<FileMap>("files");

    // The whole text in one piece: the chunk of b.html lies inside that of a.html and c.html
    // inside b.html, while B2 and A2 follow the inner chunk they enclose.
    const QByteArray nested("<FILENAME filename=\"a.html\">A<FILENAME filename=\"b.html\">B"
                            "<FILENAME filename=\"c.html\">C</FILENAME>B2</FILENAME>A2</FILENAME>");
    // Spelt with a capital because stdout is a macro of the C library.
    const QString stdOut = QStringLiteral("--stdout");
    QTest::newRow("stdout keeps the markers") << QStringList{stdOut} << nested << FileMap();
    QTest::newRow("-o keeps the markers") << QStringList{QStringLiteral("-o"), QStringLiteral("whole.html")}
                                          << QByteArray() << FileMap{{QStringLiteral("whole.html"), nested}};
    // The later of two values counts, so first.html must not appear. "sub/../last.html" ends up
    // beside "sub", not in it.
    QTest::newRow("--output, last value") << QStringList{QStringLiteral("--output=first.html"),
                                                         QStringLiteral("--output=sub/../last.html")}
                                          << QByteArray() << FileMap{{QStringLiteral("last.html"), nested}};
    // A device cannot be replaced by renaming: it is written in place.
    QTest::newRow("-o /dev/stdout") << QStringList{QStringLiteral("-o"), QStringLiteral("/dev/stdout")} << nested
                                    << FileMap();
    // No whole.html may be left behind, although -o names it.
    QTest::newRow("stdout wins over -o") << QStringList{QStringLiteral("-o"), QStringLiteral("whole.html"), stdOut}
                                         << nested << FileMap();
}

void VornishOutputTest::wholeDocumentDestinations()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, stdoutText);
    QFETCH(FileMap, files);

    // Needed by the row that writes to "sub/../last.html". The empty directory does not disturb
    // the comparison below, which covers files only.
    QVERIFY(QDir(m_work).mkdir(QStringLiteral("sub")));
    QProcess vornish;
    QVERIFY(render(vornish, testCase(QStringLiteral("nested.xml")), arguments));
    QCOMPARE(vornish.readAllStandardError(), QByteArray());
    QCOMPARE(vornish.exitCode(), 0);
    QCOMPARE(vornish.readAllStandardOutput(), stdoutText);
    QCOMPARE(filesBelow(m_work), files.keys());
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        QCOMPARE(fileContents(m_work + QLatin1Char('/') + it.key()), it.value());
}

void VornishOutputTest::outputDirectory_data()
{
    QTest::addColumn<QString>("doc");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("stdoutText");
    QTest::addColumn<QStringList>("files");

    const QString nested = testCase(QStringLiteral("nested.xml"));
    const QString whole = testCase(QStringLiteral("whole.xml"));
    const QString d = QStringLiteral("-d");
    const QStringList pages{QStringLiteral("a.html"), QStringLiteral("b.html"), QStringLiteral("c.html")};
    // Puts a directory before every name: "existing" and "a.html" give "existing/a.html", the form
    // in which filesBelow() reports a page.
    const auto below = [](const QString &dir, const QStringList &names) {
        QStringList paths;
        for (const QString &name : names)
            paths << dir + QLatin1Char('/') + name;
        return paths;
    };
    // "@" stands for the test's working directory, where the run starts.
    QTest::newRow("missing parents are made") << nested << QStringList{d, QStringLiteral("html/en/v1")} << QByteArray()
                                              << below(QStringLiteral("html/en/v1"), pages);
    // The directory is made by the test function beforehand, and the slash at the end of its name
    // must make no difference.
    QTest::newRow("existing, long option") << nested << QStringList{QStringLiteral("--output-dir=existing/")}
                                           << QByteArray() << below(QStringLiteral("existing"), pages);
    // Becomes an absolute path in outputDirectory(), yet the pages are expected as "abs/a.html"
    // and so on, since the listing is relative to m_work.
    QTest::newRow("absolute") << nested << QStringList{d, QStringLiteral("@/abs")} << QByteArray()
                              << below(QStringLiteral("abs"), pages);
    QTest::newRow("blanks and odd characters") << nested << QStringList{d, QStringLiteral("my pages/#1 %20 'q' \u00e9t\u00e9")}
                                               << QByteArray()
                                               << below(QStringLiteral("my pages/#1 %20 'q' \u00e9t\u00e9"), pages);
    // The link leads to "existing", so that is where the pages are found. A link in the directory
    // given by the user is followed, unlike one met in a page's name, which
    // refusesNamesOutsideOutputDirectory() covers.
    QTest::newRow("through a link the user names") << nested << QStringList{d, QStringLiteral("link/sub")} << QByteArray()
                                                   << below(QStringLiteral("existing/sub"), pages);
    QTest::newRow("chunk subdirectories below it")
        << testCase(QStringLiteral("subdir.xml")) << QStringList{d, QStringLiteral("out")} << QByteArray()
        << below(QStringLiteral("out"),
                 {QStringLiteral("flat.html"), QStringLiteral("guide/part/page.html"), QStringLiteral("index.html")});
    QTest::newRow("no chunks: index.html inside") << whole << QStringList{d, QStringLiteral("out")} << QByteArray()
                                                  << QStringList{QStringLiteral("out/index.html")};
    // -o names its file from the current directory; nothing goes into DIR,
    // which is then not made, and neither with --stdout or --cache.
    QTest::newRow("-o stays in the current directory")
        << nested << QStringList{d, QStringLiteral("out"), QStringLiteral("-o"), QStringLiteral("whole.html")}
        << QByteArray() << QStringList{QStringLiteral("whole.html")};
    QTest::newRow("--stdout: nothing made") << whole << QStringList{d, QStringLiteral("out"), QStringLiteral("--stdout")}
                                            << QByteArray("Plain Quarnel text") << QStringList();
    QTest::newRow("--cache: nothing made")
        << whole << QStringList{d, QStringLiteral("out"), QStringLiteral("--cache"), QStringLiteral("doc.cache")}
        << QByteArray() << QStringList{QStringLiteral("doc.cache")};
}

void VornishOutputTest::outputDirectory()
{
    QFETCH(QString, doc);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, stdoutText);
    QFETCH(QStringList, files);

    QVERIFY(QDir().mkpath(m_work + QStringLiteral("/existing")));
    // The target is relative and resolves from the directory that holds the link, so "link" leads
    // to its neighbour "existing".
    QVERIFY(QFile::link(QStringLiteral("existing"), m_work + QStringLiteral("/link")));
    // Only an "@" at the start of an argument is replaced: "@/abs" turns into m_work followed by
    // "/abs".
    arguments.replaceInStrings(QRegularExpression(QStringLiteral("^@")), m_work);
    QProcess vornish;
    QVERIFY(render(vornish, doc, arguments));
    QCOMPARE(vornish.readAllStandardError(), QByteArray());
    QCOMPARE(vornish.exitCode(), 0);
    QCOMPARE(vornish.readAllStandardOutput(), stdoutText);
    // Lets the rows name their files in any order.
    files.sort();
    // The pages once, where they are, not again as seen through the link.
    QStringList found = filesBelow(m_work);
    // remove_if() moves the paths to keep to the front and returns where they end; erase() then
    // cuts off the rest.
    found.erase(std::remove_if(found.begin(), found.end(),
                               [](const QString &path) { return path.startsWith(QLatin1String("link/")); }),
                found.end());
    QCOMPARE(found, files);
    // With -o the document is one file with its markers, for which nested.expected has no entry.
    // The other rows of this document must give the same pages wherever they are put.
    if (doc == testCase(QStringLiteral("nested.xml")) && !arguments.contains(QStringLiteral("-o"))) {
        // The expected pages are keyed by bare name, so "existing/sub/a.html" is looked up as
        // "a.html".
        const FileMap pages = parseExpected(fileContents(testCase(QStringLiteral("nested.expected"))));
        for (const QString &file : qAsConst(files))
            QCOMPARE(fileContents(m_work + QLatin1Char('/') + file), pages.value(QFileInfo(file).fileName()));
    }
    // Made only where something went into it.
    QCOMPARE(QFileInfo::exists(m_work + QStringLiteral("/out")), !files.filter(QRegularExpression(QStringLiteral("^out/"))).isEmpty());
}

void VornishOutputTest::outputDirectoryUnusable_data()
{
    // The reason is the system's text for the error, which the program appends to its own message.
    QTest::addColumn<QString>("doc");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QByteArray>("reason");

    const QString nested = testCase(QStringLiteral("nested.xml"));
    QTest::newRow("a file in its place") << nested << QStringLiteral("file") << QByteArray("Not a directory");
    QTest::newRow("a file on the way") << nested << QStringLiteral("file/sub") << QByteArray("Not a directory");
    // The link points to "nowhere", which does not exist. Making missing parents must not go as
    // far as creating the target of a link.
    QTest::newRow("a dangling link") << nested << QStringLiteral("dangling/sub")
                                     << QByteArray("No such file or directory");
    // An empty name is an error and does not fall back to the current directory.
    QTest::newRow("empty") << nested << QString() << QByteArray("No such file or directory");
    // Found out before a long transformation, not after.
    QTest::newRow("before the document is parsed")
        << testCase(QStringLiteral("notxml.xml")) << QStringLiteral("file") << QByteArray("Not a directory");
}

void VornishOutputTest::outputDirectoryUnusable()
{
    QFETCH(QString, doc);
    QFETCH(QString, dir);
    QFETCH(QByteArray, reason);

    // Both obstacles are set up for all rows, so the final listing is the same whichever of them a
    // row runs into.
    QVERIFY(writeTextFile(m_work + QStringLiteral("/file"), "in the way"));
    QVERIFY(QFile::link(QStringLiteral("nowhere"), m_work + QStringLiteral("/dangling")));
    QProcess vornish;
    // The directory is an argument of its own, so an empty one still reaches the program as an
    // empty argument.
    QVERIFY(render(vornish, doc, {QStringLiteral("--output-dir"), dir}));
    QCOMPARE(vornish.readAllStandardError(), "orbel.quarnel.core: Error: The output directory \"" + dir.toUtf8()
                                                 + "\" cannot be used: " + reason + '\n');
    QCOMPARE(vornish.exitCode(), 1);
    // entriesOf() also shows directories and the dangling link, so a directory made before the
    // failure would be noticed.
    QCOMPARE(entriesOf(m_work), (QStringList{QStringLiteral("dangling"), QStringLiteral("file")}));
    QCOMPARE(fileContents(m_work + QStringLiteral("/file")), QByteArray("in the way"));
}

void VornishOutputTest::refusesNamesOutsideOutputDirectory_data()
{
    QTest::addColumn<bool>("viaOutputDir");

    QTest::newRow("current directory") << false;
    QTest::newRow("--output-dir") << true;
}

void VornishOutputTest::refusesNamesOutsideOutputDirectory()
{
    // Selects how the program comes to write into "out": started above it with -d, or started
    // inside it without.
    QFETCH(bool, viaOutputDir);

    // The document names its pages; none of them may land outside the
    // directory the program writes into, however the name is spelt.
    const QString outside = m_work + QStringLiteral("/outside");
    const QString out = m_work + QStringLiteral("/out");
    QVERIFY(QDir().mkpath(outside) && QDir().mkpath(out));
    // Links to an outside directory, once at the top and, further down, once inside "sub", so that
    // checking just the first part of a path would not be enough.
    QVERIFY(QFile::link(outside, out + QStringLiteral("/link")));
    // The target does not exist yet. Opening this name for writing in the ordinary way would
    // follow the link and create target.html outside.
    QVERIFY(QFile::link(outside + QStringLiteral("/target.html"), out + QStringLiteral("/dangling.html")));
    QVERIFY(QDir().mkpath(out + QStringLiteral("/sub")));
    QVERIFY(QFile::link(outside, out + QStringLiteral("/sub/link")));
    // A link is never followed, even one that stays inside: by the time the
    // page is written it may lead elsewhere.
    QVERIFY(QFile::link(out + QStringLiteral("/sub"), out + QStringLiteral("/inward")));
    QVERIFY(writeTextFile(out + QStringLiteral("/sub/real.html"), "real"));
    // Leads to a file within the output directory. Writing through it would overwrite real.html,
    // whose contents are compared at the end.
    QVERIFY(QFile::link(QStringLiteral("sub/real.html"), out + QStringLiteral("/alias.html")));

    // The order counts, because the warnings are expected in the order of the chunks. Seen from
    // "out", "sub/../../up2.html" goes down one level and up two, and so ends in the directory
    // above.
    const QStringList refused{QStringLiteral("../up.html"), outside + QStringLiteral("/absolute.html"),
                              QStringLiteral("sub/../../up2.html"), QStringLiteral("link/page.html"),
                              QStringLiteral("dangling.html"), QStringLiteral("sub/link/page.html"),
                              QStringLiteral("inward/page.html"), QStringLiteral("alias.html")};
    // One good page comes before the refused ones and one after them, to show that a refusal does
    // not stop the rest.
    QByteArray body("<doc><chunk name=\"ok.html\">ok</chunk>");
    for (const QString &name : refused)
        body += "<chunk name=\"" + name.toUtf8() + "\">bad</chunk>";
    // Stays inside once it is cleaned, so it is written as "fine.html", and the directory "inner"
    // that it passes through is not made.
    body += "<chunk name=\"inner/../fine.html\">fine</chunk></doc>";
    const QString doc = m_work + QStringLiteral("/escape.xml");
    QVERIFY(writeTextFile(doc, tinyDocument(body)));

    QProcess vornish;
    // Keeps the directory of the row, as m_work is about to change and the listing below needs the
    // original.
    const QString start = m_work;
    // render() starts the program in m_work, so the run with -d has to come before the assignment
    // and the other one after it.
    if (viaOutputDir)
        QVERIFY(render(vornish, doc, {QStringLiteral("-d"), QStringLiteral("out")}));
    m_work = out;
    if (!viaOutputDir)
        QVERIFY(render(vornish, doc));
    // Refused pages make the run fail as a whole, even though the good ones are written.
    QCOMPARE(vornish.exitCode(), 1);
    // Named as found from where the program was started: with -d below the
    // directory as it was given, an absolute name as it is.
    QByteArray warnings;
    for (const QString &name : refused) {
        // filePath() joins without cleaning, so "../up.html" is shown as "out/../up.html", and it
        // returns an absolute name unchanged.
        const QString shown = viaOutputDir ? QDir(QStringLiteral("out")).filePath(name) : name;
        warnings += "orbel.quarnel.core: Refusing to write outside the output directory \"" + shown.toUtf8() + "\"\n";
    }
    QCOMPARE(vornish.readAllStandardError(), warnings);
    QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    // The place that "../up.html" would reach if it were taken from the row's directory instead of
    // from "out".
    QVERIFY(!QFileInfo::exists(m_home.filePath(QStringLiteral("up.html"))));
    // Would show up.html or up2.html if a page had climbed out of "out".
    QCOMPARE(entriesOf(start), (QStringList{QStringLiteral("escape.xml"), QStringLiteral("out"), QStringLiteral("outside")}));
    QCOMPARE(fileContents(out + QStringLiteral("/ok.html")), QByteArray("ok"));
    QCOMPARE(fileContents(out + QStringLiteral("/fine.html")), QByteArray("fine"));
    QVERIFY(!QFileInfo::exists(out + QStringLiteral("/inner")));
    // A page written through "inward" would turn up here as page.html.
    QCOMPARE(entriesOf(out + QStringLiteral("/sub")), (QStringList{QStringLiteral("link"), QStringLiteral("real.html")}));
    QCOMPARE(fileContents(out + QStringLiteral("/sub/real.html")), QByteArray("real"));
}

void VornishOutputTest::fifoTargets_data()
{
    QTest::addColumn<bool>("read");

    QTest::newRow("with a reader") << true;
    QTest::newRow("nobody reads") << false;
}

void VornishOutputTest::fifoTargets()
{
    QFETCH(bool, read);

    // A FIFO cannot be replaced by renaming: the page goes into it, in a
    // subdirectory as at the top, and without waiting for a reader.
    const QString fifo = m_work + QStringLiteral("/guide/part/page.html");
    // The FIFO takes the place of a page two levels down, so its directories must exist before the
    // run.
    QVERIFY(QDir().mkpath(QFileInfo(fifo).path()));
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opened without blocking, as a plain open for reading would wait for a writer that starts
    // only later. It has to be open before the run, so that the program finds a reader.
    const int readEnd = read ? ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    QCOMPARE(readEnd >= 0, read);

    QProcess vornish;
    // The page is only four bytes long, so it fits into the pipe's buffer and the run can end
    // before anything is read. The open read end keeps the data until then.
    QVERIFY(render(vornish, testCase(QStringLiteral("subdir.xml"))));
    char received[64] = {};
    const ssize_t size = read ? ::read(readEnd, received, sizeof received) : 0;
    if (read)
        ::close(readEnd);
    // With no reader the page counts as not written: it is reported and the status is 1, but the
    // run must not hang.
    QCOMPARE(vornish.readAllStandardError(),
             read ? QByteArray() : QByteArray("orbel.quarnel.core: Could not write \"guide/part/page.html\"\n"));
    QCOMPARE(vornish.exitCode(), read ? 0 : 1);
    // A failed read gives -1, which is raised to 0 so that the array never gets a negative length.
    QCOMPARE(QByteArray(received, int(qMax<ssize_t>(size, 0))), read ? QByteArray("deep") : QByteArray());
    // The FIFO must still be one, and not have been replaced by a regular file.
    QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
    QCOMPARE(fileContents(m_work + QStringLiteral("/flat.html")), QByteArray("flat"));
}

void VornishOutputTest::writeFailures_data()
{
    QTest::addColumn<QString>("doc");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("stdoutToFullDisk");
    // Something to put in the way before the run: "dir:" or "file:" followed by a path below
    // m_work, or empty for nothing.
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("unwritten");
    QTest::addColumn<QStringList>("written");

    const QString whole = testCase(QStringLiteral("whole.xml"));
    const QString nested = testCase(QStringLiteral("nested.xml"));
    const QString subdir = testCase(QStringLiteral("subdir.xml"));
    // Linux lets /dev/full be opened, but a write to it fails for lack of space, so the error
    // shows up only while writing.
    QTest::newRow("-o on a full disk") << whole << QStringList{QStringLiteral("-o"), QStringLiteral("/dev/full")}
                                       << false << QString() << QStringLiteral("/dev/full") << QStringList();
    // The directory of an -o file is not made, unlike that of -d or of a chunk's name.
    QTest::newRow("-o in a missing directory") << whole << QStringList{QStringLiteral("-o"), QStringLiteral("no/dir.html")}
                                               << false << QString() << QStringLiteral("no/dir.html") << QStringList();
    QTest::newRow("stdout on a full disk") << nested << QStringList{QStringLiteral("--stdout")} << true << QString()
                                           << QStringLiteral("stdout") << QStringList();
    QTest::newRow("index.html is a directory") << whole << QStringList() << false << QStringLiteral("dir:index.html")
                                               << QStringLiteral("index.html") << QStringList();
    // The blocked page lies between the two others in the nesting, and both of those must still be
    // written.
    QTest::newRow("chunk name is a directory")
        << nested << QStringList() << false << QStringLiteral("dir:b.html") << QStringLiteral("b.html")
        << QStringList{QStringLiteral("a.html"), QStringLiteral("c.html")};
    // With -d the page is named below the directory as it was given.
    QTest::newRow("chunk name is a directory, -d")
        << nested << QStringList{QStringLiteral("-d"), QStringLiteral("out")} << false << QStringLiteral("dir:out/b.html")
        << QStringLiteral("out/b.html") << QStringList{QStringLiteral("out/a.html"), QStringLiteral("out/c.html")};
    // A regular file called "guide" keeps "guide/part" from being made, so the page fails although
    // its own name is free.
    QTest::newRow("chunk directory blocked by a file")
        << subdir << QStringList() << false << QStringLiteral("file:guide") << QStringLiteral("guide/part/page.html")
        << QStringList{QStringLiteral("flat.html"), QStringLiteral("index.html")};
    // More pages than one batch of syncs, the blocked one in the second:
    // the others of its batch and of the first still reach the disk.
    QString manyPages = QStringLiteral("<doc>");
    QStringList allButBlocked;
    for (int i = 1; i <= 70; ++i) {
        // Padded to two digits: 1 gives "p01.html" and 70 gives "p70.html".
        const QString name = QStringLiteral("p%1.html").arg(i, 2, 10, QLatin1Char('0'));
        manyPages += QStringLiteral("<chunk name=\"%1\">%2</chunk>").arg(name).arg(i);
        // Leaves 69 names, those that must be on disk after the run.
        if (i != 66)
            allButBlocked << name;
    }
    manyPages += QStringLiteral("</doc>");
    QTest::newRow("chunk blocked in the second batch of pages")
        << manyPages << QStringList() << false << QStringLiteral("dir:p66.html") << QStringLiteral("p66.html")
        << allButBlocked;
    // Names that can only be opened as a directory: cleaned, they would
    // write a page of another name, or the output directory itself.
    for (const char *name : {"", ".", "guide/part/..", "guide/", "guide/."}) {
        // addRow() formats its tag like printf, so the names can be told apart in the results,
        // even the empty one.
        QTest::addRow("chunk named \"%s\"", name)
            << QStringLiteral("<doc><chunk name=\"%1\">bad</chunk><chunk name=\"ok.html\">ok</chunk></doc>")
                   .arg(QLatin1String(name))
            << QStringList() << false << QString() << QString::fromLatin1(name) << QStringList{QStringLiteral("ok.html")};
    }
}

void VornishOutputTest::writeFailures()
{
    QFETCH(QString, doc);
    QFETCH(QStringList, arguments);
    QFETCH(bool, stdoutToFullDisk);
    QFETCH(QString, obstacle);
    QFETCH(QString, unwritten);
    QFETCH(QStringList, written);

    // Takes everything after the first colon: "dir:out/b.html" gives "out/b.html", and an empty
    // obstacle gives an empty name.
    const QString obstacleName = obstacle.section(QLatin1Char(':'), 1);
    const QString obstaclePath = m_work + QLatin1Char('/') + obstacleName;
    // Parents are made as well, so for "out/b.html" the directory "out" exists before the run.
    if (obstacle.startsWith(QLatin1String("dir:")))
        QVERIFY(QDir().mkpath(obstaclePath));
    QStringList expectedFiles = written;
    if (obstacle.startsWith(QLatin1String("file:"))) {
        QVERIFY(writeTextFile(obstaclePath, "in the way"));
        // The file in the way must survive, so it belongs in the listing. A directory in the way
        // does not, since only files are listed.
        expectedFiles << obstacleName;
    }
    expectedFiles.sort();
    // A row may give the document's body in place of a case file.
    if (doc.startsWith(QLatin1String("<doc>"))) {
        // The body is copied first, because doc is then reused for the path of the file made from
        // it.
        const QString body = doc;
        // Lies beside the working directory and not in it, so the document does not appear among
        // the files found there.
        doc = m_work + QStringLiteral(".xml");
        QVERIFY(writeTextFile(doc, tinyDocument(body.toUtf8())));
    }

    QProcess vornish;
    // Must be set before the process starts. Standard output then bypasses the pipe.
    if (stdoutToFullDisk)
        vornish.setStandardOutputFile(QStringLiteral("/dev/full"));
    QVERIFY(render(vornish, doc, arguments));
    // The whole of standard error is compared, so one failed page gives one line, and the other
    // pages give none.
    QCOMPARE(vornish.readAllStandardError(),
             QByteArray("orbel.quarnel.core: Could not write \"") + unwritten.toUtf8() + "\"\n");
    QCOMPARE(vornish.exitCode(), 1);
    QCOMPARE(filesBelow(m_work), expectedFiles);
}

// A small tmpfs that is unmounted however the test ends.
struct SmallDisk {
    QString dir;
    // Stays false unless mount succeeds, so the destructor unmounts nothing that this object did
    // not mount.
    bool mounted = false;

    // The directory must exist already. A mount that is refused is no failure at this point; the
    // caller looks at the flag and decides.
    explicit SmallDisk(const QString &path)
        : dir(path)
    {
        // execute() returns the exit code, or a negative number if the command cannot be started
        // or crashes, so 0 alone means success.
        mounted = QProcess::execute(QStringLiteral("mount"), QStringList{QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                                          QStringLiteral("-o"), QStringLiteral("size=64k"),
                                                                          QStringLiteral("tmpfs"), dir})
            == 0;
    }
    ~SmallDisk()
    {
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), QStringList{dir});
    }
};

void VornishOutputTest::failedWriteKeepsEarlierFile_data()
{
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("target");
    // Without the log prefix and the newline, which the test function adds.
    QTest::addColumn<QByteArray>("warning");
    QTest::addColumn<QStringList>("written");

    const QString cache = QStringLiteral("doc.cache.xz");
    // The table is crossed with the two kinds of full disk below, so four entries give eight rows.
    const struct {
        const char *tag;
        bool chunked;
        QStringList arguments;
        QString target;
        QByteArray warning;
        QStringList written;
    } rows[] = {
        {"index.html", false, {}, QStringLiteral("index.html"), "Could not write \"index.html\"", {}},
        {"-o", false, {QStringLiteral("-o"), QStringLiteral("out.html")}, QStringLiteral("out.html"),
         "Could not write \"out.html\"", {}},
        {"chunk", true, {}, QStringLiteral("a.html"), "Could not write \"a.html\"", {QStringLiteral("b.html")}},
        {"cache", true, {QStringLiteral("--cache"), cache}, cache,
         "\"Could not write to cache file " + cache.toUtf8() + ".\"", {}},
    };
    // Two ways to run out of room halfway: a file size limit, which needs no
    // privileges, and a really full disk.
    for (const char *disk : {"size limit", "full tmpfs"}) {
        for (const auto &row : rows) {
            // Tags look like "chunk, full tmpfs". The test function reads the kind of disk from
            // the end of the tag, so that wording has to stay in step.
            QTest::addRow("%s, %s", row.tag, disk) << row.chunked << row.arguments << row.target << row.warning
                                                  << row.written;
        }
    }
}

void VornishOutputTest::failedWriteKeepsEarlierFile()
{
    QFETCH(bool, chunked);
    QFETCH(QStringList, arguments);
    QFETCH(QString, target);
    QFETCH(QByteArray, warning);
    QFETCH(QStringList, written);

    // Far more than either limit allows. The text must compress poorly because the cache row
    // writes an .xz file, which also has to grow too large.
    const QByteArray large = CacheTest::poorlyCompressibleText(200 * 1000).toUtf8();
    const QByteArray body = chunked ? "<doc><chunk name=\"a.html\">" + large + "</chunk><chunk name=\"b.html\">b</chunk></doc>"
                                    : "<doc>" + large + "</doc>";
    // Kept in m_home, outside the small disk, which could not hold it. The number in the name is 1
    // for the chunked body and 0 for the other.
    const QString doc = m_home.filePath(QStringLiteral("large-%1.xml").arg(chunked));
    QVERIFY(writeTextFile(doc, tinyDocument(body)));

    const bool fullDisk = QByteArray(QTest::currentDataTag()).endsWith("tmpfs");
    // Lives to the end of the function, so its destructor also runs when a check fails or the row
    // is skipped and the function returns early.
    const SmallDisk disk(m_work);
    if (fullDisk && !disk.mounted)
        QSKIP("a tmpfs can be mounted only with the privileges to do so (root); the size limit rows cover the rest");
    // Comes after the mount, which would otherwise hide the file beneath the new file system.
    QVERIFY(writeTextFile(m_work + QLatin1Char('/') + target, "earlier contents"));

    QProcess vornish;
    const QStringList vornishArguments = QStringList{QStringLiteral("--srcdir"), testResources(),
                                                     QStringLiteral("--stylesheet=customization/chunks.xsl")}
        + arguments + QStringList{doc};
    // In the other branch the shell takes the program's path as $0 and its arguments as $@. A
    // signal ignored by the trap stays ignored across exec, so the write returns an error that the
    // program can handle. With the 512-byte blocks of a POSIX shell the limit is 8192 bytes.
    if (fullDisk) {
        QVERIFY(runVornish(vornish, vornishArguments, m_work, m_env));
    } else {
        // Writes beyond 16 blocks fail with EFBIG instead of killing the run.
        QVERIFY(runProgram(vornish, QStringLiteral("/bin/sh"),
                           QStringList{QStringLiteral("-c"),
                                       QStringLiteral("trap '' XFSZ; ulimit -f 16 && exec \"$0\" \"$@\""),
                                       QStringLiteral(VORNISH_PATH)}
                               + vornishArguments,
                           m_work, m_env));
    }
    QCOMPARE(vornish.readAllStandardError(), QByteArray("orbel.quarnel.core: ") + warning + '\n');
    QCOMPARE(vornish.exitCode(), 1);
    // The new contents may replace the old only once they are complete, so a write that breaks off
    // halfway leaves the earlier file as it was.
    QCOMPARE(fileContents(m_work + QLatin1Char('/') + target), QByteArray("earlier contents"));
    // No temporary copy is left behind.
    QCOMPARE(filesBelow(m_work), (QStringList{target} + written));
}

void VornishOutputTest::replacingKeepsPermissions_data()
{
    QTest::addColumn<QString>("doc");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("written");

    const QString whole = testCase(QStringLiteral("whole.xml"));
    QTest::newRow("index.html") << whole << QStringList() << QStringLiteral("index.html") << QStringList();
    QTest::newRow("-o") << whole << QStringList{QStringLiteral("-o"), QStringLiteral("out.html")}
                        << QStringLiteral("out.html") << QStringList();
    // With --cache no page is written, so the cache is the only file expected.
    QTest::newRow("cache") << whole << QStringList{QStringLiteral("--cache"), QStringLiteral("doc.cache")}
                           << QStringLiteral("doc.cache") << QStringList();
    QTest::newRow("chunk in a subdirectory") << testCase(QStringLiteral("subdir.xml")) << QStringList()
                                             << QStringLiteral("guide/part/page.html")
                                             << QStringList{QStringLiteral("flat.html"), QStringLiteral("index.html")};
}

void VornishOutputTest::replacingKeepsPermissions()
{
    QFETCH(QString, doc);
    QFETCH(QStringList, arguments);
    QFETCH(QString, target);
    QFETCH(QStringList, written);

    // The target is created before the run, directories included, so that the program replaces a
    // file and does not make a new one.
    const QString path = m_work + QLatin1Char('/') + target;
    // Corresponds to mode 0640, which differs from the 0644 that a new file gets under the common
    // umask of 022. Permissions that were not carried over would show.
    const QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QVERIFY(writeTextFile(path, "earlier contents"));
    QVERIFY(QFile::setPermissions(path, permissions));

    QProcess vornish;
    QVERIFY(render(vornish, doc, arguments));
    QCOMPARE(vornish.readAllStandardError(), QByteArray());
    QCOMPARE(vornish.exitCode(), 0);
    // Proves that the file was written at all; an untouched one would pass the check of the
    // permissions below.
    QVERIFY(fileContents(path) != QByteArray("earlier contents"));
    // QFile also reports the rights of the current user, as the User flags. They are masked out
    // because the mode set above names just owner and group.
    QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), permissions);
    // The target joins the other pages of the row, and the exact listing shows that no temporary
    // file remains.
    written << target;
    written.sort();
    QCOMPARE(filesBelow(m_work), written);
}

// A core application is enough, so the tests run without a display.
QTEST_GUILESS_MAIN(VornishOutputTest)
#include "tst_vornishoutput.moc"
