// A run shared among processes gives what one process gives: the same
// chunk files, byte for byte, and the same text on standard output, with
// -o and in the cache, whatever the number of jobs. On the bench books of
// every shape, the bundled manual and the documents of the stylesheet
// sameness test.

#include "jobstest.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace
{

// Applies to each process separately and counts from when the test begins to wait for it, not from
// its start.
constexpr int renderTimeoutMs = 300000;

// What one run leaves behind, by mode.
enum class Mode { Pages, Stdout, Output, Cache };

// The two file names are relative, so the files land in the working directory of the run, where
// filesBelow() finds them along with any chunks.
QStringList modeArguments(Mode mode)
{
    switch (mode) {
    case Mode::Pages:
        return {};
    case Mode::Stdout:
        return {QStringLiteral("--stdout")};
    case Mode::Output:
        return {QStringLiteral("-o"), QStringLiteral("whole.html")};
    case Mode::Cache:
        return {QStringLiteral("--cache"), QStringLiteral("whole.cache")};
    }
    return {};
}

// Used only to name the mode in a failure message.
const char *modeName(Mode mode)
{
    switch (mode) {
    case Mode::Pages:
        return "pages";
    case Mode::Stdout:
        return "--stdout";
    case Mode::Output:
        return "-o";
    case Mode::Cache:
        return "--cache";
    }
    return "";
}

// One started process and what is needed to judge its result. A QProcess can be neither copied nor
// moved, so it sits behind a pointer, which lets the struct move into a vector.
struct Render {
    Mode mode;
    QString jobs; // empty: the default
    QString dir;
    std::unique_ptr<QProcess> process;
};

} // namespace

class JobsIdentityTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    // A copy, so that the test can add a stylesheet without touching the product's own tree.
    QString m_tree;
    QString m_python;

    QString generateBook(const QString &name, const QStringList &arguments);

private Q_SLOTS:
    void initTestCase();
    void sameResult_data();
    void sameResult();
};

void JobsIdentityTest::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_env = JobsTest::cleanEnvironment(m_home.path());
    m_tree = m_home.filePath(QStringLiteral("tree"));
    QVERIFY(JobsTest::copyTree(QStringLiteral(QUARNEL_DATADIR), m_tree));
    // Must follow copyTree(), which creates the customization directory; QFile::copy() would not.
    // The row for tables asks for the layer under this new name.
    QVERIFY(QFile::copy(QStringLiteral(SAMENESS_DATA "/tables-layer.xsl"),
                        m_tree + QStringLiteral("/customization/sameness-tables.xsl")));
    // Looked up in the test's own PATH. Without Python the whole test fails here, even though some
    // rows need no generated book.
    m_python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QVERIFY2(!m_python.isEmpty(), "python3 is needed to generate the bench books");
}

// Puts the book into the temporary home and turns the generator's success flag into a path, empty
// on failure.
QString JobsIdentityTest::generateBook(const QString &name, const QStringList &arguments)
{
    const QString book = m_home.filePath(name);
    return RenderFixtures::generateBook(m_python, book, arguments) ? book : QString();
}

// Where generator is empty, document is the path of an existing file. Otherwise it is only a file
// name, and sameResult() generates the book and replaces the name by its full path.
void JobsIdentityTest::sameResult_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QStringList>("generator");
    QTest::addColumn<QString>("stylesheet");
    // Whether the document has top-level chunks enough to be shared.
    QTest::addColumn<bool>("shared");
    const QString chunk = QStringLiteral("customization/tamsel-chunk.xsl");
    const QString size = QStringLiteral("--size");
    const QString half = QStringLiteral("384K");
    const QStringList shapes{QStringLiteral("chapters"), QStringLiteral("parts"), QStringLiteral("long-chapters"),
                             QStringLiteral("long-tables"), QStringLiteral("short-chapters")};
    // Each shape gives three rows. Their books differ in suffix, .docbook, .xml and
    // -linked.docbook, so none overwrites another in the shared home.
    for (const QString &shape : shapes) {
        const QStringList generator{QStringLiteral("--shape"), shape, size, half};
        QTest::newRow(qPrintable(QStringLiteral("bench book, ") + shape))
            << shape + QStringLiteral(".docbook") << generator << chunk << true;
        QTest::newRow(qPrintable(QStringLiteral("bench book in DocBook 5, ") + shape))
            << shape + QStringLiteral(".xml") << generator + QStringList{QStringLiteral("--docbook5")} << chunk << true;
        QTest::newRow(qPrintable(QStringLiteral("bench book with ids only where linked, ") + shape))
            << shape + QStringLiteral("-linked.docbook")
            << generator + QStringList{QStringLiteral("--ids"), QStringLiteral("linked")} << chunk << true;
    }
    QTest::newRow("bundled manual") << QStringLiteral(MANUAL_PATH) << QStringList() << chunk << true;
    QTest::newRow("set of two books with indexes")
        << QStringLiteral(SAMENESS_DATA "/set-of-books.docbook") << QStringList() << chunk << true;
    QTest::newRow("index entries grouped by primary")
        << QStringLiteral(SAMENESS_DATA "/index-groups.docbook") << QStringList() << chunk << true;
    QTest::newRow("footnotes and formal objects")
        << QStringLiteral(SAMENESS_DATA "/numbering.docbook") << QStringList() << chunk << true;
    // The one row with another stylesheet: the layer that initTestCase() copied into the tree.
    QTest::newRow("tables, through a layer")
        << QStringLiteral(SAMENESS_DATA "/tables.docbook") << QStringList()
        << QStringLiteral("customization/sameness-tables.xsl") << true;
    QTest::newRow("crowded book and appendices")
        << QStringLiteral(SAMENESS_DATA "/crowded.docbook") << QStringList() << chunk << true;
    QTest::newRow("chunks in directories")
        << QStringLiteral(SAMENESS_DATA "/directories.docbook") << QStringList() << chunk << true;
}

// Starts twelve processes for each row, four modes by three job settings, before waiting for the
// first. The results are then taken in starting order, so that each mode's single-process result
// is there before the two compared with it.
void JobsIdentityTest::sameResult()
{
    QFETCH(QString, document);
    QFETCH(QStringList, generator);
    QFETCH(QString, stylesheet);
    QFETCH(bool, shared);
    if (!generator.isEmpty()) {
        document = generateBook(document, generator);
        QVERIFY2(!document.isEmpty(), "the bench generator failed");
    }
    // Makes the row's name fit for a directory: "bench book, parts" becomes "bench-book-parts".
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("-"));

    // One process, three, and the default, all side by side.
    std::vector<Render> renders;
    for (Mode mode : {Mode::Pages, Mode::Stdout, Mode::Output, Mode::Cache}) {
        // "1" must stay first: its result is the reference for the other two, which would
        // otherwise be compared with an empty map.
        for (const QString &jobs : {QStringLiteral("1"), QStringLiteral("3"), QString()}) {
            // Every run has a directory of its own, since they write files of the same names at
            // the same time. For "bench book, parts" in Pages mode with three jobs it is
            // bench-book-parts-0-3; for the default the name ends in the hyphen.
            Render render{mode, jobs, m_home.filePath(name + QLatin1Char('-') + QString::number(int(mode)) + QLatin1Char('-') + jobs),
                          std::make_unique<QProcess>()};
            QStringList arguments{QStringLiteral("--stylesheet"), stylesheet};
            if (!jobs.isEmpty())
                arguments << QStringLiteral("--jobs") << jobs;
            // A copy for this run, so that the logging rule set for three jobs does not reach the
            // others.
            QProcessEnvironment env = m_env;
            // The debug log tells whether the run was shared; it goes to
            // standard error, apart from the result.
            if (jobs == QLatin1String("3"))
                env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("orbel.quarnel.core.debug=true"));
            JobsTest::startVornish(*render.process, m_tree, env, render.dir,
                                   arguments + modeArguments(mode) + QStringList{document});
            // Moves only the pointer; the running QProcess stays where it is.
            renders.push_back(std::move(render));
        }
    }
    QMap<int, QMap<QString, QByteArray>> oneProcess;
    for (Render &render : renders) {
        QVERIFY(render.process->waitForFinished(renderTimeoutMs));
        QCOMPARE(render.process->exitStatus(), QProcess::NormalExit);
        // Read before the exit code is checked, so that a failing run shows its own messages.
        const QByteArray errors = render.process->readAllStandardError();
        QVERIFY2(render.process->exitCode() == 0, errors.constData());
        // Only these runs have the debug log switched on. The check works both ways: the message
        // must appear if the document is to be shared and must be absent if not.
        if (render.jobs == QLatin1String("3"))
            QCOMPARE(errors.contains("workers after"), shared);
        QMap<QString, QByteArray> result = JobsTest::filesBelow(render.dir);
        // Standard output is stored as if it were one more file, so the comparison below needs no
        // special case.
        if (render.mode == Mode::Stdout)
            result.insert(QStringLiteral("(stdout)"), render.process->readAllStandardOutput());
        // Guards against a comparison that proves little because hardly any chunks were written.
        if (render.mode == Mode::Pages && shared)
            QVERIFY2(result.size() > 3, "the document should have been cut into chunks");
        if (render.jobs == QLatin1String("1")) {
            oneProcess.insert(int(render.mode), result);
            continue;
        }
        const QMap<QString, QByteArray> &expected = oneProcess.value(int(render.mode));
        // Names are compared first, which finds missing and extra files. The loop alone would not
        // see an extra one, and would take a missing file for an empty one, as value() gives an
        // empty array for an unknown key.
        QCOMPARE(result.keys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            // Reports the mode, the job setting and the file's name instead of printing the
            // contents of whole pages.
            if (result.value(it.key()) != it.value())
                QFAIL(qPrintable(QStringLiteral("%1 with --jobs %2: %3 differs from one process's")
                                     .arg(QLatin1String(modeName(render.mode)),
                                          render.jobs.isEmpty() ? QStringLiteral("(default)") : render.jobs, it.key())));
        }
    }
}

// Needs no display: the test only starts processes and compares files, so a core application is
// enough.
QTEST_GUILESS_MAIN(JobsIdentityTest)
#include "tst_jobsidentity.moc"
