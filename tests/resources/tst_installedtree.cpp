// The resource tree as installed: copied to a prefix of the test's own and
// found by vornish5 through the generic data locations, without --srcdir,
// both for validating against the installed catalog and for rendering.

#include "vornishtest.h"

#include <QTemporaryDir>
#include <QTest>

// Runs the build tree's CMake install step for a single component into a temporary prefix, checks
// that the expected files arrived, then renders a sample book with an environment that points at
// that prefix. The steps build on each other in one test, so a failed install ends it before
// vornish5 starts.
class TestInstalledTree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void renderedWithoutSrcdir();
};

void TestInstalledTree::renderedWithoutSrcdir()
{
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    QProcess install;
    // Merged so that the readAll() below also returns what cmake wrote to standard error, and a
    // failed install explains itself.
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(TEST_CMAKE), {QStringLiteral("--install"), QStringLiteral(TEST_BINARY_DIR),
                                               QStringLiteral("--component"), QStringLiteral("resources"),
                                               QStringLiteral("--prefix"), prefix.path()});
    // Also false when cmake cannot be started or needs over two minutes; the exit code means
    // something only after this.
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitCode() == 0, install.readAll().constData());

    const QString tree = prefix.filePath(QStringLiteral("share/orbel5/quarnel/customization/"));
    // The name doubles as the failure message, so a missing file is named.
    for (const char *name : {"catalog.xml", "tamsel-chunk.xsl", "tamsel-look.xsl", "tamsel-linear.xsl",
                             "tamsel-lookups.xsl", "tamsel-tables.xsl", "tamsel-crowded.xsl", "tamsel-document.xsl",
                             "tamsel-page.xsl", "tamsel-untitled.xsl", "tamsel-search.xsl", "tamsel-search-script.xml",
                             "tamsel-pane.xsl", "tamsel-pane-script.xml", "tamsel-root.xsl"})
        QVERIFY2(QFileInfo(tree + QLatin1String(name)).isFile(), name);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = testEnvironment(home.path());
    // Replaces the variable instead of extending it, so directories it listed before cannot supply
    // another copy of the tree.
    env.insert(QStringLiteral("XDG_DATA_DIRS"), prefix.filePath(QStringLiteral("share")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("xdg_cache_home")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    const QString out = home.filePath(QStringLiteral("html"));
    QVERIFY(QDir().mkpath(out));

    QProcess vornish;
    QVERIFY(runVornish(vornish, {QStringLiteral("--check"), testCase(QStringLiteral("book.docbook"))}, out, env));
    const QByteArray errors = vornish.readAllStandardError();
    // Checked before the exit code, so a failing run shows its messages; a mere warning fails too.
    QVERIFY2(errors.isEmpty(), errors.constData());
    QCOMPARE(vornish.exitCode(), 0);
    const QStringList pages = QDir(out).entryList(QDir::Files, QDir::Name);
    // The whole sorted list is compared, so an extra file fails like a missing one; "-" sorts
    // before ".", which puts intro-goals.html ahead of intro.html.
    QCOMPARE(pages, QStringList({QStringLiteral("index.html"), QStringLiteral("intro-background.html"),
                                 QStringLiteral("intro-goals.html"), QStringLiteral("intro.html"),
                                 QStringLiteral("options.html"), QStringLiteral("reference.html"),
                                 QStringLiteral("tamsel-pane.js"), QStringLiteral("tamsel-search-index.js"),
                                 QStringLiteral("tamsel-search.js"),
                                 QStringLiteral("tamsel.css"), QStringLiteral("usage.html")}));
    QVERIFY(fileContents(QDir(out).filePath(QStringLiteral("intro.html")))
                .contains("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"));
}

QTEST_GUILESS_MAIN(TestInstalledTree)

#include "tst_installedtree.moc"
