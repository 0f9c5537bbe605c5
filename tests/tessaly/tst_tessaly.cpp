// The tessaly program end to end: arguments, catalogue, custom directory
// and output, run as the real binary.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Starts the tessaly binary as a child process on a small stylesheet tree and compares its exit
// code, both output streams and the written index with fixtures or literal text. Before each test
// function, and before each row of a data-driven one, init() builds a new tree. The setUp helpers
// then fill it, and tessaly() runs the program with that tree as working directory, so "xsl",
// "custom" and "out" resolve inside it. What the child did comes back as a Run. m_home is shared
// by all runs, while m_work is replaced for each case, so no index or custom file passes from one
// case to the next.
struct Run {
    // A child that exits normally reports 0 to 255, so -1 marks a run that crashed, timed out or
    // did not start, and it fails a comparison with 0 or 1.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

QString fixture(const QString &name)
{
    // TESSALY_FIXTURES must be a string literal, since it is joined with the slash at compile
    // time; fixture("element.xml") is that directory followed by "/element.xml".
    return QStringLiteral(TESSALY_FIXTURES "/") + name;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // An unreadable file gives a marker with its path instead of empty bytes. A failed comparison
    // then names the file, and two different missing files do not compare equal.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable ") + path.toUtf8() + '>';
    return file.readAll();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // Opening with WriteOnly truncates, so an existing file ends up with just this content. A
    // short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The exact bytes expected on standard error, including the quotes and the two spaces before "not
// found". The path must be spelled as the program builds it from its argument, because it is
// compared literally.
QByteArray notFound(const QString &catalogue)
{
    return "orbel.quarnel.core: \"" + catalogue.toUtf8() + "\"  not found\n";
}

// Every language of a catalogue or an index in order, as "code=reference",
// read as XML so that it does not share the program's line patterns.
QStringList languagesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<unreadable>")};
    QStringList found;
    QXmlStreamReader reader(&file);
    // After a parse error readNext() keeps returning Invalid and does not reach EndDocument, so
    // without the hasError() test the loop would not end.
    while (reader.readNext() != QXmlStreamReader::EndDocument && !reader.hasError()) {
        if (reader.tokenType() == QXmlStreamReader::DTD) {
            // The declarations are available only while the DTD is the current token. An entity af
            // with the system identifier "af.xml" becomes "af=af.xml".
            const auto declarations = reader.entityDeclarations();
            for (const auto &entity : declarations)
                found << entity.name().toString() + QLatin1Char('=') + entity.systemId().toString();
        } else if (reader.isStartElement() && reader.name() == QLatin1String("l10n")) {
            // name() leaves out the prefix, so an l:l10n element matches too. With language "af"
            // and href "af.xml" it gives "af=af.xml", the same shape as the entity form, so both
            // forms can be compared as plain lists.
            const QXmlStreamAttributes attributes = reader.attributes();
            found << attributes.value(QLatin1String("language")).toString() + QLatin1Char('=')
                    + attributes.value(QLatin1String("href")).toString();
        }
    }
    // Entity references to external entities end the reading early; the
    // entity form's languages are all in the declarations by then.
    return found;
}

// A child whose files may not grow beyond a limit: a write past it fails as
// on a full disk (the signal that would kill the child is ignored).
class SizeLimitedProcess : public QProcess
{
public:
    // In bytes, for each file singly. It has to be set before start(); the default leaves the
    // child's limits and signals untouched.
    rlim_t fileSizeLimit = RLIM_INFINITY;

protected:
    // Runs in the child after the fork and before the program is loaded, so the test process
    // itself is not limited. An ignored signal and a resource limit both survive the exec and are
    // in force in tessaly.
    void setupChildProcess() override
    {
        if (fileSizeLimit == RLIM_INFINITY)
            return;
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit are set alike, so an unprivileged child cannot raise the soft one
        // again. The limit does not apply to pipes, so messages still reach the test in full.
        const rlimit limit = {fileSizeLimit, fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
};

} // namespace

class TestTessaly : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void wrongArgumentCount_data();
    void wrongArgumentCount();
    void helpAndVersion_data();
    void helpAndVersion();
    void catalogueNotFound_data();
    void catalogueNotFound();
    void writesIndex_data();
    void writesIndex();
    void customDirectoryListing();
    void missingCustomDirectory();
    void argumentSlashes_data();
    void argumentSlashes();
    void outputFailure_data();
    void outputFailure();
    void failedWriteKeepsOldIndex();
    void replacingKeepsPermissions();
    void realCatalogue();

private:
    Run tessaly(const QStringList &args, rlim_t fileSizeLimit = RLIM_INFINITY) const;
    void setUpStylesheets(const QString &catalogueFixture, bool crlf = false) const;
    void setUpCustom(const QStringList &names) const;
    // Takes a relative path only: QTemporaryDir::filePath() returns an empty string for an
    // absolute one. The result lies in the current case's tree, so it must not be kept beyond that
    // case.
    QString path(const QString &relative) const { return m_work->filePath(relative); }

    // Serves as home and settings directory for each child and lives as long as the test object.
    QTemporaryDir m_home;
    // Replaced by init(). Dropping the old QTemporaryDir deletes its tree from disk.
    QScopedPointer<QTemporaryDir> m_work;
};

// A failure here makes Qt Test skip the test functions, so a missing binary is reported once and
// not as a row of runs with exit code -1.
void TestTessaly::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(QFileInfo(QStringLiteral(TESSALY_PATH)).isExecutable());
}

// Each case gets a fresh tree: "xsl/common/l10n.xml", "custom/", "out/".
void TestTessaly::init()
{
    m_work.reset(new QTemporaryDir);
    QVERIFY(m_work->isValid());
    QDir work(m_work->path());
    QVERIFY(work.mkpath(QStringLiteral("xsl/common")));
    QVERIFY(work.mkpath(QStringLiteral("custom")));
    QVERIFY(work.mkpath(QStringLiteral("out")));
}

Run TestTessaly::tessaly(const QStringList &args, rlim_t fileSizeLimit) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A fixed UTF-8 locale keeps messages and file name decoding independent of the machine that
    // runs the tests.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // Home and the XDG directories, the system-wide lists included, point below m_home, so the
    // user's settings and installed data cannot influence the result.
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
    env.insert(QStringLiteral("XDG_DATA_DIRS"), m_home.filePath(QStringLiteral("share")));
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), m_home.filePath(QStringLiteral("etc")));
    // Standard error is compared byte for byte, category prefix included. A message pattern or
    // logging rules inherited from the caller could reshape or silence those lines.
    env.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    env.remove(QStringLiteral("QT_LOGGING_CONF"));

    SizeLimitedProcess process;
    process.fileSizeLimit = fileSizeLimit;
    process.setProcessEnvironment(env);
    // The arguments can stay relative, so the expected messages and references need not contain
    // the random name of the temporary directory.
    process.setWorkingDirectory(m_work->path());
    process.start(QStringLiteral(TESSALY_PATH), args);
    Run run;
    // waitForFinished() is also false when the program could not be started or needs more than ten
    // seconds. The untouched Run is returned then, and a child still running is killed when
    // process is destroyed.
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Puts a fixture in place as the catalogue, optionally with CRLF line ends. The fixture must use
// bare LF: an existing "\r\n" would turn into "\r\r\n".
void TestTessaly::setUpStylesheets(const QString &catalogueFixture, bool crlf) const
{
    QByteArray catalogue = readAll(fixture(catalogueFixture));
    if (crlf)
        catalogue.replace("\n", "\r\n");
    // In a helper QVERIFY records the failure but returns from the helper only; the calling test
    // goes on to its next line.
    QVERIFY(writeFile(path(QStringLiteral("xsl/common/l10n.xml")), catalogue));
}

// The files have the same content, so differences between their entries in the index can come from
// the names alone. Subdirectories are not created, hence plain file names only.
void TestTessaly::setUpCustom(const QStringList &names) const
{
    for (const QString &name : names)
        QVERIFY(writeFile(path(QStringLiteral("custom/") + name), "<l:l10n/>\n"));
}

void TestTessaly::wrongArgumentCount_data()
{
    QTest::addColumn<QStringList>("args");

    // Three is the right number of arguments; the rows lie on both sides of it.
    QTest::newRow("none") << QStringList();
    QTest::newRow("two") << QStringList{QStringLiteral("xsl"), QStringLiteral("custom")};
    QTest::newRow("four") << QStringList{QStringLiteral("xsl"), QStringLiteral("custom"), QStringLiteral("out"),
                                         QStringLiteral("out")};
}

void TestTessaly::wrongArgumentCount()
{
    QFETCH(QStringList, args);
    // With a valid catalogue in place, the argument count is the one thing left to complain about.
    setUpStylesheets(QStringLiteral("element.xml"));

    const Run run = tessaly(args);
    QCOMPARE(run.err, QByteArray("orbel.quarnel.core: wrong argument count\n"));
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    // Two of the four arguments in the last row name a usable output directory, and still nothing
    // may be written there.
    QVERIFY(QDir(path(QStringLiteral("out"))).isEmpty());
}

void TestTessaly::helpAndVersion_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QByteArray>("firstLine");

    // The usage line repeats the path under which the program was started, which is the one
    // tessaly() uses.
    const QByteArray usage = "Usage: " TESSALY_PATH " [options] xsl-dir custom-dir output-dir";
    QTest::newRow("--help") << QStringLiteral("--help") << usage;
    QTest::newRow("-h") << QStringLiteral("-h") << usage;
    QTest::newRow("--version") << QStringLiteral("--version") << QByteArray("tessaly 5.0");
    QTest::newRow("-v") << QStringLiteral("-v") << QByteArray("tessaly 5.0");
}

void TestTessaly::helpAndVersion()
{
    QFETCH(QString, argument);
    QFETCH(QByteArray, firstLine);

    const Run run = tessaly({argument});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    // Just the text before the first line break is compared, so the list of options below it may
    // change without touching this test.
    QCOMPARE(run.out.left(run.out.indexOf('\n')), firstLine);
    QVERIFY(run.out.endsWith('\n'));
    QVERIFY(QDir(path(QStringLiteral("out"))).isEmpty());
}

void TestTessaly::catalogueNotFound_data()
{
    QTest::addColumn<QString>("l10nDir");
    // The path as the message has to show it: the first argument, a slash unless it already ends
    // with one, then "common/l10n.xml". Thus "dirxsl/" gives "dirxsl/common/l10n.xml" with a
    // single slash.
    QTest::addColumn<QString>("catalogue");

    QTest::newRow("missing stylesheet directory") << QStringLiteral("nowhere")
                                                  << QStringLiteral("nowhere/common/l10n.xml");
    QTest::newRow("catalogue is a directory") << QStringLiteral("dirxsl/") << QStringLiteral("dirxsl/common/l10n.xml");
    QTest::newRow("catalogue unreadable") << QStringLiteral("lockedxsl") << QStringLiteral("lockedxsl/common/l10n.xml");
    // An empty argument gets its slash too, so the path starts at the root of the file system and
    // leaves the temporary tree.
    QTest::newRow("empty first argument") << QString() << QStringLiteral("/common/l10n.xml");
    // Among three arguments "--help" is a directory like any other.
    QTest::newRow("directory named --help") << QStringLiteral("--help") << QStringLiteral("--help/common/l10n.xml");
}

void TestTessaly::catalogueNotFound()
{
    QFETCH(QString, l10nDir);
    QFETCH(QString, catalogue);

    QDir work(m_work->path());
    // A directory takes the place of the catalogue file, so the path exists but cannot be read as
    // a file.
    QVERIFY(work.mkpath(QStringLiteral("dirxsl/common/l10n.xml")));
    QVERIFY(work.mkpath(QStringLiteral("lockedxsl/common")));
    // The content is a valid catalogue, so the missing read permission set on the next line is the
    // sole reason for this row to fail.
    QVERIFY(writeFile(path(QStringLiteral("lockedxsl/common/l10n.xml")), readAll(fixture(QStringLiteral("element.xml")))));
    QVERIFY(QFile::setPermissions(path(QStringLiteral("lockedxsl/common/l10n.xml")), QFileDevice::WriteOwner));
    // Permission bits do not stop root, so the catalogue would be read and the run would succeed.
    // The tag check confines the skip to this one row.
    if (qstrcmp(QTest::currentDataTag(), "catalogue unreadable") == 0 && geteuid() == 0)
        QSKIP("root reads any file");
    // Looked at only for the empty argument, where the path is absolute; the other rows hold paths
    // relative to the child's directory, not to that of the test.
    if (l10nDir.isEmpty() && QFileInfo::exists(catalogue))
        QSKIP("this system has a catalogue at /common/l10n.xml");

    const Run run = tessaly({l10nDir, QStringLiteral("custom"), QStringLiteral("out")});
    QCOMPARE(run.err, notFound(catalogue));
    QCOMPARE(run.exitCode, 1);
    QVERIFY(QDir(path(QStringLiteral("out"))).isEmpty());
}

void TestTessaly::writesIndex_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<bool>("crlf");
    QTest::addColumn<QStringList>("custom");
    QTest::addColumn<QString>("expected");

    const QStringList custom = {QStringLiteral("af.xml"), QStringLiteral("nl.xml"), QStringLiteral("Zz.xml")};
    QTest::newRow("entity form") << QStringLiteral("entity.xml") << false << QStringList()
                                 << QStringLiteral("entity.expected");
    // Names the same expected file as the LF row: the line ends of the catalogue must not show in
    // the index.
    QTest::newRow("entity form, CRLF") << QStringLiteral("entity.xml") << true << QStringList()
                                       << QStringLiteral("entity.expected");
    QTest::newRow("entity form, custom languages") << QStringLiteral("entity.xml") << false << custom
                                                   << QStringLiteral("entity-custom.expected");
    QTest::newRow("element form") << QStringLiteral("element.xml") << false << QStringList()
                                  << QStringLiteral("element.expected");
    QTest::newRow("element form, CRLF") << QStringLiteral("element.xml") << true << QStringList()
                                        << QStringLiteral("element.expected");
    QTest::newRow("no catalogue languages") << QStringLiteral("nolangs.xml") << false << QStringList()
                                            << QStringLiteral("nolangs.expected");
    QTest::newRow("no catalogue languages, custom ones") << QStringLiteral("nolangs.xml") << false << custom
                                                         << QStringLiteral("nolangs-custom.expected");
}

void TestTessaly::writesIndex()
{
    QFETCH(QString, catalogue);
    QFETCH(bool, crlf);
    QFETCH(QStringList, custom);
    QFETCH(QString, expected);

    setUpStylesheets(catalogue, crlf);
    setUpCustom(custom);
    // An older, longer index must be replaced entirely.
    QVERIFY(writeFile(path(QStringLiteral("out/all-l10n.xml")), QByteArray(8192, 'x')));

    const Run run = tessaly({QStringLiteral("xsl"), QStringLiteral("custom"), QStringLiteral("out")});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readAll(path(QStringLiteral("out/all-l10n.xml"))), readAll(fixture(expected)));
    // The output directory may not be left with a file of this name. customDirectoryListing()
    // places one in "custom" as well, to see it passed over there.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("out/tamsel-custom-l10n.xml"))));
}

// Only "*.xml" files in any letter case that are regular files or links to
// them count, in character-code order, and never the index files
// themselves; a code already listed keeps its first reference.
void TestTessaly::customDirectoryListing()
{
    setUpStylesheets(QStringLiteral("element.xml"));
    // "Zz.XML" sorts before "Zz.xml", since 'X' is 0x58 and 'x' is 0x78, so this pair tests the
    // order and the rule for repeated codes together. Names that differ in case alone need a file
    // system that tells them apart.
    setUpCustom({QStringLiteral("af.xml"), QStringLiteral("pt_BR.XML"), QStringLiteral("aa.xml"),
                 QStringLiteral("Zz.xml"), QStringLiteral("Zz.XML"), QStringLiteral("xx.XML"),
                 QStringLiteral("ALL-L10N.XML"), QStringLiteral("all-l10n.xml"),
                 QStringLiteral("tamsel-custom-l10n.xml"), QStringLiteral(".hidden.xml"),
                 QStringLiteral("notes.txt"), QStringLiteral("xml")});
    QVERIFY(writeFile(path(QStringLiteral("elsewhere.txt")), "x"));
    // Link targets are resolved from the directory of the link, so this one leads to elsewhere.txt
    // beside "custom". The target ends in ".txt": the name of the link decides, not that of its
    // target.
    QVERIFY(QFile::link(QStringLiteral("../elsewhere.txt"), path(QStringLiteral("custom/linked.xml"))));
    // gone.txt is never created, so this link leads nowhere.
    QVERIFY(QFile::link(QStringLiteral("../gone.txt"), path(QStringLiteral("custom/dangling.xml"))));
    QVERIFY(QDir(m_work->path()).mkpath(QStringLiteral("custom/dir.xml")));
    QVERIFY(QFile::link(QStringLiteral("dir.xml"), path(QStringLiteral("custom/dirlink.xml"))));
    // Opening a FIFO for reading blocks until a writer appears. A program that did not pass over
    // it would hang into the time limit of tessaly() and be reported with exit code -1.
    QCOMPARE(mkfifo(QFile::encodeName(path(QStringLiteral("custom/fifo.xml"))).constData(), 0600), 0);

    const Run run = tessaly({QStringLiteral("xsl"), QStringLiteral("custom"), QStringLiteral("out")});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readAll(path(QStringLiteral("out/all-l10n.xml"))), readAll(fixture(QStringLiteral("element-custom.expected"))));
}

void TestTessaly::missingCustomDirectory()
{
    setUpStylesheets(QStringLiteral("element.xml"));

    // init() does not create "nocustom". The expected index is the one writesIndex() wants for an
    // empty custom directory, so a missing directory counts as one without languages.
    const Run run = tessaly({QStringLiteral("xsl"), QStringLiteral("nocustom"), QStringLiteral("out")});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readAll(path(QStringLiteral("out/all-l10n.xml"))), readAll(fixture(QStringLiteral("element.expected"))));
}

void TestTessaly::argumentSlashes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("dtdPath");
    QTest::addColumn<QString>("firstReference");

    const QString custom = QStringLiteral("custom");
    const QString out = QStringLiteral("out");
    QTest::newRow("relative, no slash") << QStringList{QStringLiteral("xsl"), custom, out}
                                        << QStringLiteral("xsl/common/l10n.dtd") << QStringLiteral("xsl/common/af.xml");
    QTest::newRow("all with slashes") << QStringList{QStringLiteral("xsl/"), custom + QLatin1Char('/'), out + QLatin1Char('/')}
                                      << QStringLiteral("xsl/common/l10n.dtd") << QStringLiteral("xsl/common/af.xml");
    // At most one slash is added and nothing is normalised: "xsl" and "xsl/" both lead to
    // "xsl/common", while "xsl//" stays "xsl//common" in the references.
    QTest::newRow("doubled slash stays") << QStringList{QStringLiteral("xsl//"), custom, QStringLiteral("out//")}
                                         << QStringLiteral("xsl//common/l10n.dtd") << QStringLiteral("xsl//common/af.xml");
    QTest::newRow("dot segments stay") << QStringList{QStringLiteral("./out/../xsl"), custom, out}
                                       << QStringLiteral("./out/../xsl/common/l10n.dtd")
                                       << QStringLiteral("./out/../xsl/common/af.xml");
    // The rows are built before init() has created the tree they will run in, so its path is not
    // known yet. argumentSlashes() puts it in for each "@".
    QTest::newRow("absolute") << QStringList{QStringLiteral("@/xsl"), custom, QStringLiteral("@/out")}
                              << QStringLiteral("@/xsl/common/l10n.dtd") << QStringLiteral("@/xsl/common/af.xml");
}

void TestTessaly::argumentSlashes()
{
    QFETCH(QStringList, args);
    QFETCH(QString, dtdPath);
    QFETCH(QString, firstReference);

    const QString work = m_work->path();
    args.replaceInStrings(QStringLiteral("@"), work);
    dtdPath.replace(QLatin1Char('@'), work);
    firstReference.replace(QLatin1Char('@'), work);
    setUpStylesheets(QStringLiteral("element.xml"));

    const Run run = tessaly(args);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    const QList<QByteArray> lines = readAll(path(QStringLiteral("out/all-l10n.xml"))).split('\n');
    QVERIFY(lines.size() > 3);
    QCOMPARE(lines.at(1), "<!DOCTYPE l:i18n SYSTEM \"" + dtdPath.toUtf8() + "\">");
    QCOMPARE(lines.at(3), "<l:l10n language=\"af\" href=\"" + firstReference.toUtf8() + "\"/>");
}

void TestTessaly::outputFailure_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("destDir");

    QTest::newRow("missing output directory") << QStringLiteral("element.xml") << QStringLiteral("noout");
    QTest::newRow("entity form, missing output directory") << QStringLiteral("entity.xml") << QStringLiteral("noout");
    // Here a directory already has the name of the index, so the finished file cannot take its
    // place.
    QTest::newRow("index is a directory") << QStringLiteral("element.xml") << QStringLiteral("dirout");
    QTest::newRow("full disk") << QStringLiteral("element.xml") << QStringLiteral("fullout");
    QTest::newRow("entity form, full disk") << QStringLiteral("entity.xml") << QStringLiteral("fullout");
}

void TestTessaly::outputFailure()
{
    QFETCH(QString, catalogue);
    QFETCH(QString, destDir);

    setUpStylesheets(catalogue);
    QDir work(m_work->path());
    QVERIFY(work.mkpath(QStringLiteral("dirout/all-l10n.xml")));
    QVERIFY(work.mkpath(QStringLiteral("fullout")));
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("this system has no /dev/full");
    // /dev/full can be opened for writing, but each write to it fails for lack of space. The error
    // therefore comes from writing and not from opening.
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), path(QStringLiteral("fullout/all-l10n.xml"))));

    const Run run = tessaly({QStringLiteral("xsl"), QStringLiteral("custom"), destDir});
    // The message repeats the output directory as it was given, so it holds the relative path.
    QCOMPARE(run.err, "orbel.quarnel.core: \"Could not write " + destDir.toUtf8() + "/all-l10n.xml\"\n");
    QCOMPARE(run.exitCode, 1);
    // A missing output directory must be reported, not created.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("noout"))));
}

// The disk fills up halfway through a large index: the old index stays as it
// was, no temporary file is left beside it, and the failure is reported.
void TestTessaly::failedWriteKeepsOldIndex()
{
    setUpStylesheets(QStringLiteral("element.xml"));
    QStringList many;
    // Zero-padded to four digits, from custom-language-0000.xml to custom-language-0499.xml. The
    // names have 24 characters, 12000 bytes in sum, so an index that refers to them goes well
    // beyond the 4096 bytes allowed below.
    for (int i = 0; i < 500; ++i)
        many << QStringLiteral("custom-language-%1.xml").arg(i, 4, 10, QLatin1Char('0'));
    setUpCustom(many);
    const QByteArray old = readAll(fixture(QStringLiteral("element.expected")));
    QVERIFY(writeFile(path(QStringLiteral("out/all-l10n.xml")), old));

    const Run run = tessaly({QStringLiteral("xsl"), QStringLiteral("custom"), QStringLiteral("out")}, 4096);
    QCOMPARE(run.err, QByteArray("orbel.quarnel.core: \"Could not write out/all-l10n.xml\"\n"));
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(readAll(path(QStringLiteral("out/all-l10n.xml"))), old);
    // Hidden entries are listed as well, because a temporary file may have a name that begins with
    // a dot.
    QCOMPARE(QDir(path(QStringLiteral("out"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("all-l10n.xml")});

    // Without the limit the same run replaces it.
    const Run unlimited = tessaly({QStringLiteral("xsl"), QStringLiteral("custom"), QStringLiteral("out")});
    // Success with the same files shows that the limit made the first run fail and not the setup.
    QCOMPARE(unlimited.exitCode, 0);
    QVERIFY(readAll(path(QStringLiteral("out/all-l10n.xml"))).size() > 4096);
}

// The index is replaced, not rewritten, yet keeps the mode of the old one;
// through a symbolic link the link stays and its target gets the index.
void TestTessaly::replacingKeepsPermissions()
{
    setUpStylesheets(QStringLiteral("element.xml"));
    const QString index = path(QStringLiteral("out/all-l10n.xml"));
    QVERIFY(writeFile(index, "old"));
    // 0640 differs from the 0644 that a new file gets under the common umask of 022, so a
    // replacement that did not copy the mode would be noticed. chmod() itself is not subject to
    // the umask.
    QCOMPARE(chmod(QFile::encodeName(index).constData(), 0640), 0);
    QVERIFY(QDir(m_work->path()).mkpath(QStringLiteral("linked")));
    const QString linkedTarget = path(QStringLiteral("linked/real-index.xml"));
    QVERIFY(writeFile(linkedTarget, "old"));
    // The target is relative to the "linked" directory, where real-index.xml lies next to the
    // link.
    QVERIFY(QFile::link(QStringLiteral("real-index.xml"), path(QStringLiteral("linked/all-l10n.xml"))));

    for (const QString &dest : {QStringLiteral("out"), QStringLiteral("linked")}) {
        const Run run = tessaly({QStringLiteral("xsl"), QStringLiteral("custom"), dest});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
    }
    const QByteArray expected = readAll(fixture(QStringLiteral("element.expected")));
    QCOMPARE(readAll(index), expected);
    struct stat info = {};
    QCOMPARE(stat(QFile::encodeName(index).constData(), &info), 0);
    // The mask removes the file type bits: a regular file's 0100640 becomes 0640. Setuid, setgid
    // and sticky bits stay in the comparison.
    QCOMPARE(info.st_mode & 07777, mode_t(0640));
    QVERIFY(QFileInfo(path(QStringLiteral("linked/all-l10n.xml"))).isSymLink());
    QCOMPARE(readAll(linkedTarget), expected);
}

void TestTessaly::realCatalogue()
{
    const QString docbookXslDir = QStringLiteral(TESSALY_DOCBOOK_XSL_DIR);
    const QString catalogue = docbookXslDir + QStringLiteral("/common/l10n.xml");
    // Has to come before the existence check: with an empty directory the catalogue path would be
    // "/common/l10n.xml", which could belong to something else.
    if (docbookXslDir.isEmpty())
        QSKIP("no DocBook XSL catalogue found at configure time; install docbook-xsl and reconfigure");
    if (!QFileInfo::exists(catalogue))
        QSKIP(qPrintable(QStringLiteral("the DocBook XSL catalogue %1 is gone; reconfigure").arg(catalogue)));

    const QStringList catalogueLangs = languagesOf(catalogue);
    // languagesOf() gives a single marker for an unreadable file and a short list when parsing
    // stops early. The lower bound keeps such a result from being taken as the expectation.
    QVERIFY2(catalogueLangs.size() > 10, qPrintable(catalogueLangs.join(QLatin1Char(' '))));

    const Run run = tessaly({docbookXslDir, QStringLiteral("custom"), QStringLiteral("out")});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);

    QStringList expected;
    for (const QString &lang : catalogueLangs) {
        // For "af=af.xml" equals is 2, so left(3) is "af=" and mid(3) is "af.xml"; with the
        // directory between them the index must say "af=", the directory, "/common/af.xml".
        const int equals = lang.indexOf(QLatin1Char('='));
        expected << lang.left(equals + 1) + docbookXslDir + QStringLiteral("/common/") + lang.mid(equals + 1);
    }
    // Comparing lists checks the order too. The custom directory is empty here, so no further
    // languages may appear.
    QCOMPARE(languagesOf(path(QStringLiteral("out/all-l10n.xml"))), expected);
}

QTEST_GUILESS_MAIN(TestTessaly)
#include "tst_tessaly.moc"
