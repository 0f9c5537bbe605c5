// Resource lookup, catalog discovery, the catalog environment and the
// documentation directories, all against temporary trees served through
// XDG_DATA_HOME and XDG_DATA_DIRS.

#include "coretest.h"

#include "docbookxslt.h"
#include "docbookxslt_p.h"

#include <QTemporaryDir>
#include <QUrl>

namespace
{

// Keeps its own copy of the texts, because the context passed to a message handler is valid only
// during the call.
struct LoggedMessage
{
    QtMsgType type;
    QString category;
    QString text;
};

// Global because a Qt message handler is a plain function with no object to write to. init()
// empties it before each test.
QList<LoggedMessage> s_messages;

// Stores messages of every category and passes none on, so nothing is printed while it is
// installed and an unexpected message changes the count that debugMessage() checks.
void collectMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    s_messages.append({type, QString::fromLatin1(context.category), text});
}

} // namespace

// The file tree is built once and then only read. What varies between rows is process-wide state:
// the two XDG variables, the source directory in s_dtdDirs() and XML_CATALOG_FILES.
class TestResources : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void locate_data();
    void locate();
    void locateFirst();
    void debugMessage_data();
    void debugMessage();

    void catalogOrder();
    void catalogValue_data();
    void catalogValue();
    void installedCatalogValue();
    void emptyCatalogValueReplacesInherited();
    void emptySourceDirectoryKeepsTheFirst();

    void documentationDirs_data();
    void documentationDirs();

private:
    // "$T" stands for the temporary root, "$U" for its file URL.
    QString expand(QString text) const;
    QStringList expand(const QStringList &list) const;
    void useDataDirs(const QString &home, const QString &dirs) const;
    void touch(const QString &relative) const;
    void makeDir(const QString &relative) const;

    QTemporaryDir m_root;
    // Percent-encoded, so it can be compared with the catalog URLs as they stand.
    QString m_rootUrl;
    QString m_previousDir;
    QtMessageHandler m_previousHandler = nullptr;
};

QString TestResources::expand(QString text) const
{
    // Works on the by-value copy, so the caller's text keeps its placeholders. "$T/src" becomes
    // the root path followed by "/src".
    return text.replace(QLatin1String("$T"), m_root.path()).replace(QLatin1String("$U"), m_rootUrl);
}

QStringList TestResources::expand(const QStringList &list) const
{
    QStringList result;
    for (const QString &entry : list) {
        result.append(expand(entry));
    }
    return result;
}

// QStandardPaths reads both variables at each lookup, so a change takes effect at once. dirs may
// name several directories separated by colons, in order of preference.
void TestResources::useDataDirs(const QString &home, const QString &dirs) const
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(expand(home)));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(expand(dirs)));
}

// A failing QVERIFY here returns from this helper only; the test is marked as failed, but the
// caller goes on to its next line.
void TestResources::touch(const QString &relative) const
{
    QVERIFY(CoreTest::writeFile(m_root.filePath(relative), "<?xml version=\"1.0\"?><x/>\n"));
}

void TestResources::makeDir(const QString &relative) const
{
    QVERIFY(QDir().mkpath(m_root.filePath(relative)));
}

// home stands for the user's data directory, sys for a system one, usr for
// the system directory that also holds the fixed fallback tree, opt for a
// fallback tree that no data location reaches.
void TestResources::initTestCase()
{
    QVERIFY(m_root.isValid());
    m_rootUrl = QString::fromLatin1(QUrl::fromLocalFile(m_root.path()).toEncoded());

    // both.xsl also exists in sys, to check the order of the results. only-user.xsl exists nowhere
    // else.
    const QString home = QStringLiteral("home/orbel5/quarnel/");
    touch(home + QLatin1String("both.xsl"));
    touch(home + QLatin1String("only-user.xsl"));
    // The first and third name differ only in case, so the temporary directory must be on a
    // case-sensitive file system. The hidden file and notes.xml are there to be left out of the
    // catalog list.
    for (const char *name : {"catalog.xml", "catalog-x.xml", "Catalog.xml", ".catalog-hidden.xml", "notes.xml"}) {
        touch(home + QLatin1String("customization/") + QLatin1String(name));
    }
    // A directory whose name looks like a catalog's; catalogOrder() expects it to be skipped.
    makeDir(home + QLatin1String("customization/catalog-old.xml"));

    const QString sys = QStringLiteral("sys/orbel5/quarnel/");
    touch(sys + QLatin1String("both.xsl"));
    touch(sys + QLatin1String("customization/catalog.xml"));
    touch(sys + QLatin1String("customization/catalog-y.xml"));

    touch(QStringLiteral("usr/orbel5/quarnel/fb.xsl"));
    touch(QStringLiteral("opt/orbel5/quarnel/extra.xsl"));
    makeDir(QStringLiteral("opt/orbel5/quarnel/extradir"));

    touch(QStringLiteral("src/srconly.xsl"));
    touch(QStringLiteral("src/customization/catalog.xml"));
    // The space and the two non-ASCII letters must come out percent-encoded in catalogValue().
    // Creating them relies on the UTF-8 locale set in main().
    touch(QStringLiteral("doc tree/\u00e9/customization/catalog.xml"));
    touch(QStringLiteral("doc tree/\u00e9/customization/catalog-\u00df.xml"));
    touch(QStringLiteral("cwd/cwd-only.xsl"));
    makeDir(QStringLiteral("nothing/home"));
    makeDir(QStringLiteral("nothing/sys"));

    makeDir(QStringLiteral("dochome/doc/HTML"));
    // A plain file where documentationDirs() looks for a directory, so this location must not be
    // reported.
    touch(QStringLiteral("docsys1/doc/HTML"));
    makeDir(QStringLiteral("docsys2/doc/HTML"));

    // The current directory is never part of the search.
    m_previousDir = QDir::currentPath();
    // From here on cwd-only.xsl could be opened by its bare name, so a lookup that fell back to
    // the current directory would find it.
    QVERIFY(QDir::setCurrent(m_root.filePath(QStringLiteral("cwd"))));
}

void TestResources::cleanupTestCase()
{
    // Leaves the temporary tree before m_root is destroyed and removes it.
    QDir::setCurrent(m_previousDir);
}

void TestResources::init()
{
    // Has to be cleared by direct assignment: setupStandardDirs() with an empty argument keeps the
    // previous source directory, and that would hide the installed trees from later tests.
    s_dtdDirs() = QString();
    // The default search order for all tests: home, then sys, then usr.
    useDataDirs(QStringLiteral("$T/home"), QStringLiteral("$T/sys:$T/usr"));
    s_messages.clear();
    m_previousHandler = qInstallMessageHandler(collectMessage);
}

void TestResources::cleanup()
{
    // Takes the collector out again after each row, also after a failed one.
    qInstallMessageHandler(m_previousHandler);
}

// An empty sourceDir means the installed trees are searched; an empty fallback means the
// function's own default is used.
void TestResources::locate_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("directory");
    QTest::addColumn<QString>("sourceDir");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QStringList>("expected");

    const QString none;
    const QString src = QStringLiteral("$T/src");
    const QString usr = QStringLiteral("$T/usr/orbel5");
    const QString opt = QStringLiteral("$T/opt/orbel5");
    const QString sysBoth = QStringLiteral("$T/sys/orbel5/quarnel/both.xsl");

    // An existing absolute path is the whole answer, with or without a source directory.
    QTest::newRow("absolute file") << sysBoth << false << none << none << QStringList{sysBoth};
    QTest::newRow("absolute file beside a source directory") << sysBoth << false << src << none << QStringList{sysBoth};
    // Only existence counts for an absolute path: a directory is returned although a file was
    // asked for.
    QTest::newRow("absolute directory as a file") << QStringLiteral("$T/src/customization") << false << none << none
                                                  << QStringList{QStringLiteral("$T/src/customization")};
    QTest::newRow("absolute path kept as passed") << QStringLiteral("$T/sys//orbel5/./quarnel/both.xsl") << false
                                                  << none << none
                                                  << QStringList{QStringLiteral("$T/sys//orbel5/./quarnel/both.xsl")};
    // The path doesn't exist from the root, so it is treated like a relative name and appended to
    // the source directory. The slash of the name follows the one put between them, hence the
    // double slash.
    QTest::newRow("missing absolute path joins the source directory")
        << QStringLiteral("/srconly.xsl") << false << src << none << QStringList{QStringLiteral("$T/src//srconly.xsl")};
    QTest::newRow("missing absolute path") << QStringLiteral("/nonexistent-quarnel/x.xsl") << false << none << none
                                           << QStringList();

    QTest::newRow("current directory, installed tree") << QStringLiteral("cwd-only.xsl") << false << none << none
                                                       << QStringList();
    QTest::newRow("current directory, source directory") << QStringLiteral("cwd-only.xsl") << false << src << none
                                                         << QStringList();

    QTest::newRow("source directory file") << QStringLiteral("srconly.xsl") << false << src << none
                                           << QStringList{QStringLiteral("$T/src/srconly.xsl")};
    // In a source directory the kind isn't checked either; compare "installed directory as a
    // file", where it is.
    QTest::newRow("source directory, directory as a file") << QStringLiteral("customization") << false << src << none
                                                           << QStringList{QStringLiteral("$T/src/customization")};
    QTest::newRow("source directory, directory") << QStringLiteral("customization") << true << src << none
                                                 << QStringList{QStringLiteral("$T/src/customization")};
    // The file exists in home, but a source directory replaces the search of data locations and
    // fallback alike, so the list is empty.
    QTest::newRow("source directory hides the installed tree") << QStringLiteral("only-user.xsl") << false << src
                                                               << usr << QStringList();

    // All matches are returned, not just the best one, in the order of the data locations.
    QTest::newRow("user copy first") << QStringLiteral("both.xsl") << false << none << none
                                     << QStringList{QStringLiteral("$T/home/orbel5/quarnel/both.xsl"), sysBoth};
    QTest::newRow("installed directories") << QStringLiteral("customization") << true << none << none
                                           << QStringList{QStringLiteral("$T/home/orbel5/quarnel/customization"),
                                                          QStringLiteral("$T/sys/orbel5/quarnel/customization")};
    QTest::newRow("installed directory as a file") << QStringLiteral("customization") << false << none << none
                                                   << QStringList();

    const QString fallbackFile = QStringLiteral("$T/usr/orbel5/quarnel/fb.xsl");
    // usr is the third data location and also the fallback here. Its file is found once by each
    // route, and duplicates are not removed.
    QTest::newRow("fallback inside a data location is listed twice")
        << QStringLiteral("fb.xsl") << false << none << usr << QStringList{fallbackFile, fallbackFile};
    QTest::newRow("fallback alone") << QStringLiteral("extra.xsl") << false << none << opt
                                    << QStringList{QStringLiteral("$T/opt/orbel5/quarnel/extra.xsl")};
    // The fallback is appended after the data locations even though sys is one of them, giving
    // home, sys and sys again.
    QTest::newRow("fallback comes last") << QStringLiteral("both.xsl") << false << none
                                         << QStringLiteral("$T/sys/orbel5")
                                         << QStringList{QStringLiteral("$T/home/orbel5/quarnel/both.xsl"), sysBoth,
                                                        sysBoth};
    // In contrast to a source directory, the fallback honours the requested kind, as the next two
    // rows show from the other side.
    QTest::newRow("fallback file asked as a directory") << QStringLiteral("extra.xsl") << true << none << opt
                                                        << QStringList();
    QTest::newRow("fallback directory asked as a file") << QStringLiteral("extradir") << false << none << opt
                                                        << QStringList();
    QTest::newRow("fallback directory") << QStringLiteral("extradir") << true << none << opt
                                        << QStringList{QStringLiteral("$T/opt/orbel5/quarnel/extradir")};
    QTest::newRow("nowhere, fixed fallback") << QStringLiteral("missing.xsl") << false << none << none << QStringList();
}

void TestResources::locate()
{
    QFETCH(QString, name);
    QFETCH(bool, directory);
    QFETCH(QString, sourceDir);
    QFETCH(QString, fallback);
    QFETCH(QStringList, expected);

    // Set directly and not through setupStandardDirs(), so that the lookup is tested without
    // touching the catalog variable.
    s_dtdDirs() = expand(sourceDir);
    const auto option = directory ? QStandardPaths::LocateDirectory : QStandardPaths::LocateFile;
    // The two calls differ on purpose: passing an empty string would override the default
    // fallback, while leaving the argument out keeps it.
    const QStringList found = fallback.isEmpty() ? locateFilesInDtdResource(expand(name), option)
                                                 : locateFilesInDtdResource(expand(name), option, expand(fallback));
    QCOMPARE(found, expand(expected));
}

// This function gives a single path, the first of the list: for both.xsl the copy in home, not the
// one in sys. A miss gives an empty string and not the name that was asked for.
void TestResources::locateFirst()
{
    QCOMPARE(Quarnel::locateFileInDtdResource(QStringLiteral("both.xsl")),
             expand(QStringLiteral("$T/home/orbel5/quarnel/both.xsl")));
    QCOMPARE(Quarnel::locateFileInDtdResource(QStringLiteral("customization"), QStandardPaths::LocateDirectory),
             expand(QStringLiteral("$T/home/orbel5/quarnel/customization")));
    QVERIFY(Quarnel::locateFileInDtdResource(QStringLiteral("missing.xsl")).isEmpty());
}

void TestResources::debugMessage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sourceDir");
    QTest::addColumn<QString>("expected");

    // With a source directory the message names the file as it was passed and that one directory.
    // In the installed tree it names the path below the data locations and lists all of them.
    QTest::newRow("source directory") << QStringLiteral("only-user.xsl") << QStringLiteral("$T/src")
                                      << QStringLiteral("Could not locate file \"only-user.xsl\" in \"$T/src\"");
    QTest::newRow("installed tree") << QStringLiteral("missing.xsl") << QString()
                                    << QStringLiteral("Could not locate file \"orbel5/quarnel/missing.xsl\" in "
                                                      "(\"$T/home\", \"$T/sys\", \"$T/usr\")");
    // An empty expectation means that a successful lookup must log nothing.
    QTest::newRow("found") << QStringLiteral("both.xsl") << QString() << QString();
}

void TestResources::debugMessage()
{
    QFETCH(QString, name);
    QFETCH(QString, sourceDir);
    QFETCH(QString, expected);

    s_dtdDirs() = expand(sourceDir);
    locateFilesInDtdResource(name, QStandardPaths::LocateFile);
    if (expected.isEmpty()) {
        QCOMPARE(s_messages.size(), 0);
        return;
    }
    // One miss gives exactly one message, however many directories were searched.
    QCOMPARE(s_messages.size(), 1);
    QCOMPARE(s_messages.at(0).type, QtDebugMsg);
    QCOMPARE(s_messages.at(0).category, QStringLiteral("orbel.quarnel.core"));
    QCOMPARE(s_messages.at(0).text, expand(expected));
}

// Every "catalog.xml" goes in front of those found before it; the others
// follow in directory order, then name order (a capital sorts first).
void TestResources::catalogOrder()
{
    const QString home = QStringLiteral("$U/home/orbel5/quarnel/customization/");
    const QString sys = QStringLiteral("$U/sys/orbel5/quarnel/customization/");
    // home is read first and puts its catalog.xml in front; then sys puts its own before that, so
    // the last directory read leads. The hidden file, notes.xml and the directory catalog-old.xml
    // are absent.
    const QStringList expected{sys + QLatin1String("catalog.xml"), home + QLatin1String("catalog.xml"),
                               home + QLatin1String("Catalog.xml"), home + QLatin1String("catalog-x.xml"),
                               sys + QLatin1String("catalog-y.xml")};
    QCOMPARE(getQuarnelCatalogs(), expand(expected));
}

void TestResources::catalogValue_data()
{
    QTest::addColumn<QString>("sourceDir");
    QTest::addColumn<QByteArray>("expectedValue");
    QTest::addColumn<QStringList>("expectedCatalogs");

    // The path is encoded as UTF-8 and then escaped byte by byte: a space becomes %20, é %C3%A9
    // and ß %C3%9F.
    QTest::newRow("spaces and non-ASCII are encoded")
        << QStringLiteral("$T/doc tree/\u00e9")
        << QByteArray("$U/doc%20tree/%C3%A9/customization/catalog.xml")
        << QStringList{QStringLiteral("$U/doc%20tree/%C3%A9/customization/catalog.xml"),
                       QStringLiteral("$U/doc%20tree/%C3%A9/customization/catalog-%C3%9F.xml")};
    // The variable is built from the directory name without a look at the disk, whereas the list
    // holds only files that are there, so it is empty.
    QTest::newRow("catalog file need not exist")
        << QStringLiteral("$T/nothing") << QByteArray("$U/nothing/customization/catalog.xml") << QStringList();
}

// With a source directory the variable names its main catalog alone, while
// the catalog list still holds every catalog file there.
void TestResources::catalogValue()
{
    QFETCH(QString, sourceDir);
    QFETCH(QByteArray, expectedValue);
    QFETCH(QStringList, expectedCatalogs);

    // Gives the variable a foreign value first, which the call must replace and not extend.
    qputenv("XML_CATALOG_FILES", "file:///inherited/catalog.xml");
    Quarnel::setupStandardDirs(expand(sourceDir));
    QCOMPARE(s_dtdDirs(), expand(sourceDir));
    // Latin-1 loses nothing here, because a percent-encoded URL holds ASCII only.
    QCOMPARE(qgetenv("XML_CATALOG_FILES"), expand(QString::fromLatin1(expectedValue)).toLatin1());
    QCOMPARE(getQuarnelCatalogs(), expand(expectedCatalogs));
}

void TestResources::installedCatalogValue()
{
    Quarnel::setupStandardDirs(QString());
    QVERIFY(s_dtdDirs().isEmpty());
    // Without a source directory the variable carries the whole catalog list, in the same order,
    // separated by spaces.
    QCOMPARE(qgetenv("XML_CATALOG_FILES"), getQuarnelCatalogs().join(QLatin1Char(' ')).toLatin1());
    // Four separators for the five catalogs of catalogOrder(). Spaces inside a path can't upset
    // the count, since they are encoded as %20.
    QCOMPARE(qgetenv("XML_CATALOG_FILES").count(' '), 4);
}

void TestResources::emptyCatalogValueReplacesInherited()
{
    // Both directories exist but hold no catalogs, so the list to be exported is empty.
    useDataDirs(QStringLiteral("$T/nothing/home"), QStringLiteral("$T/nothing/sys"));
    qputenv("XML_CATALOG_FILES", "file:///inherited/catalog.xml");
    Quarnel::setupStandardDirs(QString());
    // Needed beside the next check because qgetenv() gives an empty result for an unset variable
    // too. The difference matters to libxml2, which loads its default catalog when the variable is
    // unset.
    QVERIFY(qEnvironmentVariableIsSet("XML_CATALOG_FILES"));
    QVERIFY(qgetenv("XML_CATALOG_FILES").isEmpty());
}

void TestResources::emptySourceDirectoryKeepsTheFirst()
{
    const QString src = expand(QStringLiteral("$T/src"));
    Quarnel::setupStandardDirs(src);
    // The second call must neither clear the source directory nor switch the catalogs to the
    // installed ones. The checks below cover the directory, the list and the variable.
    Quarnel::setupStandardDirs(QString());
    QCOMPARE(s_dtdDirs(), src);
    const QString catalog = expand(QStringLiteral("$U/src/customization/catalog.xml"));
    QCOMPARE(getQuarnelCatalogs(), QStringList{catalog});
    QCOMPARE(qgetenv("XML_CATALOG_FILES"), catalog.toLatin1());
}

void TestResources::documentationDirs_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("dirs");
    QTest::addColumn<QStringList>("expected");

    // The default trees contain no doc/HTML, and a location without it is left out, so nothing
    // remains.
    QTest::newRow("none") << QStringLiteral("$T/home") << QStringLiteral("$T/sys:$T/usr") << QStringList();
    // docsys1 is passed over because its doc/HTML is a file; the two others stay in search order.
    QTest::newRow("directories only, user first")
        << QStringLiteral("$T/dochome") << QStringLiteral("$T/docsys1:$T/docsys2")
        << QStringList{QStringLiteral("$T/dochome/doc/HTML"), QStringLiteral("$T/docsys2/doc/HTML")};
}

void TestResources::documentationDirs()
{
    QFETCH(QString, home);
    QFETCH(QString, dirs);
    QFETCH(QStringList, expected);

    // Replaces the locations chosen by init(), which sets them again before the next row.
    useDataDirs(home, dirs);
    QCOMPARE(Quarnel::documentationDirs(), expand(expected));
}

// Takes the steps of CORETEST_MAIN with a logging rule added. All three variables must be set
// before the QCoreApplication is created, since Qt reads the locale and the logging rules while it
// starts up. Set later, the rule would have no effect and debugMessage() would find no messages.
int main(int argc, char *argv[])
{
    // Lookup misses are debug messages, shown only when the rules ask.
    qputenv("QT_LOGGING_RULES", "orbel.quarnel.core.debug=true");
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("LANG", "C.UTF-8");
    QCoreApplication app(argc, argv);
    TestResources tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_resources.moc"
