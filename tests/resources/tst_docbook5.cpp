// DocBook 5 documents with the build tree's resource tree: rendered by the
// product's stylesheets without a word on standard error, and checked
// against the DocBook 5.0 RELAX NG schema that configure found and the
// catalog maps.

#include "vornishtest.h"

#include <QTemporaryDir>
#include <QTest>

// Runs vornish on DocBook 5 test documents, plainly to render them and with --check to validate
// them, and judges a run by its standard error, its exit code and the files it leaves. One
// temporary home and environment serve all the rows, while init() gives each row a working
// directory of its own, so a listing of that directory shows one run's output alone. The data
// methods choose the document or stylesheet and the result expected.
class TestDocBook5 : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    QString m_work;

private Q_SLOTS:
    void initTestCase();
    void init();

    void renderedQuietly_data();
    void renderedQuietly();
    void checkedAgainstTheSchema_data();
    void checkedAgainstTheSchema();
};

void TestDocBook5::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_env = testEnvironment(m_home.path());
}

void TestDocBook5::init()
{
    // Function name plus row name, e.g. "renderedQuietly-chunked". Row names must stay unique
    // within a function, or two rows would share a directory and the second would list the first
    // one's files.
    m_work = m_home.filePath(QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-')
                             + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(m_work));
}

void TestDocBook5::renderedQuietly_data()
{
    QTest::addColumn<QString>("stylesheet");
    QTest::addColumn<QStringList>("pages");

    // An empty stylesheet means that no --stylesheet option is passed. The pages are compared as
    // an ordered list, so they stand sorted by character code: "index-page.html" precedes
    // "index.html" because "-" sorts before ".".
    QTest::newRow("chunked") << QString()
                             << QStringList{QStringLiteral("index-page.html"), QStringLiteral("index.html"),
                                            QStringLiteral("intro-goals.html"), QStringLiteral("intro.html"),
                                            QStringLiteral("options.html"), QStringLiteral("tamsel-pane.js"),
                                            QStringLiteral("tamsel-search-index.js"),
                                            QStringLiteral("tamsel-search.js"), QStringLiteral("tamsel.css"),
                                            QStringLiteral("usage.html")};
    QTest::newRow("one page") << QStringLiteral("customization/tamsel-page.xsl")
                              << QStringList{QStringLiteral("index.html")};
}

// The stock stylesheets note on every run that they strip the namespace.
void TestDocBook5::renderedQuietly()
{
    QFETCH(QString, stylesheet);
    QFETCH(QStringList, pages);

    // Skips this row alone; the row without a stylesheet still runs.
    if (!stylesheet.isEmpty() && !QFileInfo::exists(QStringLiteral(TEST_RESOURCES "/") + stylesheet))
        QSKIP("this resource tree has no such stylesheet");
    QStringList arguments{QStringLiteral("--srcdir=" TEST_RESOURCES)};
    if (!stylesheet.isEmpty())
        arguments << QStringLiteral("--stylesheet=") + stylesheet;
    QProcess vornish;
    QVERIFY(runVornish(vornish, arguments << testCase(QStringLiteral("docbook5-book.docbook")), m_work, m_env));
    QCOMPARE(vornish.readAllStandardError(), QByteArray());
    QCOMPARE(vornish.exitCode(), 0);
    QCOMPARE(filesBelow(m_work), pages);
    // Rendered from the copy without the namespace, title page and all.
    const QByteArray index = fileContents(m_work + QStringLiteral("/index.html"));
    // A comparison of bytes: the name has to be in the page as UTF-8, and character references in
    // its place would not match.
    QVERIFY2(index.contains("<span class=\"surname\">Ångström</span>"), index.constData());
}

void TestDocBook5::checkedAgainstTheSchema_data()
{
    QTest::addColumn<QString>("document");
    // Pieces that standard error must contain; an empty list stands for a document that passes.
    QTest::addColumn<QList<QByteArray>>("messages");

    // Joined to the last piece of each failing row, because the test wants standard error to end
    // with that piece.
    const QByteArray failed = "orbel.quarnel.core: Error: `xmllint --noout` outputted text\n";
    QTest::newRow("valid 5.0 book") << QStringLiteral("docbook5-book.docbook") << QList<QByteArray>();
    QTest::newRow("version 5.1 with the elements of 5.0") << QStringLiteral("docbook5-version51.docbook")
                                                          << QList<QByteArray>();
    QTest::newRow("invalid")
        << QStringLiteral("docbook5-invalid.docbook")
        << QList<QByteArray>{"docbook5-invalid.docbook:5: element chapter: Relax-NG validity error : ",
                             "docbook5-invalid.docbook fails to validate\n" + failed};
    // The schema is that of 5.0: what came later is not known to it.
    QTest::newRow("an element of 5.1")
        << QStringLiteral("docbook5-givenname.docbook")
        << QList<QByteArray>{"element givenname: Relax-NG validity error : ",
                             "docbook5-givenname.docbook fails to validate\n" + failed};
}

void TestDocBook5::checkedAgainstTheSchema()
{
    QFETCH(QString, document);
    QFETCH(QList<QByteArray>, messages);

    if (QByteArray(TEST_DOCBOOK5_SCHEMA_DIR).isEmpty())
        QSKIP("configured without the DocBook 5.0 RELAX NG schema (Debian: docbook5-xml)");
    QProcess vornish;
    QVERIFY(runVornish(vornish, QStringList{QStringLiteral("--srcdir=" TEST_RESOURCES), QStringLiteral("--check"),
                                            testCase(document)},
                       m_work, m_env));
    const QByteArray err = vornish.readAllStandardError();
    if (messages.isEmpty()) {
        QCOMPARE(err, QByteArray());
        QCOMPARE(vornish.exitCode(), 0);
        // A document that passes is rendered in the same run.
        QVERIFY(QFileInfo::exists(m_work + QStringLiteral("/index.html")));
        // Leaving here also keeps messages.last() below from being called on an empty list.
        return;
    }
    QCOMPARE(vornish.exitCode(), 1);
    for (const QByteArray &message : qAsConst(messages))
        QVERIFY2(err.contains(message), err.constData());
    // Nothing may follow the closing error line, which contains() alone would not notice.
    QVERIFY2(err.endsWith(messages.last()), err.constData());
    // A document that fails the check leaves no output at all, not even a partial set of pages.
    QCOMPARE(filesBelow(m_work), QStringList());
}

QTEST_GUILESS_MAIN(TestDocBook5)

#include "tst_docbook5.moc"
