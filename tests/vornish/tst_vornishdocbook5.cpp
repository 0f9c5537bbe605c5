// vornish5 --check on DocBook 5 documents, with the system's xmllint and a
// resource tree whose catalog maps the DocBook 5 schema URI to a tiny schema
// of the tests' own: quiet when the document validates, the validator's
// messages and status 1 when it does not, and a clear failure when the
// catalogs map no schema at all.

#include "vornishtest.h"

#include <QTemporaryDir>
#include <QTest>

namespace
{

QString docBook5Resources()
{
    return QStringLiteral(TEST_DOCBOOK5_RESOURCES);
}

// Copies the files of one directory into another, which is made.
bool copyDirectory(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    const QStringList names = QDir(from).entryList(QDir::Files);
    for (const QString &name : names) {
        if (!QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name))
            return false;
    }
    return true;
}

}

class VornishDocBook5Test : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    QString m_work;
    QString m_oddTree;

private Q_SLOTS:
    void initTestCase();
    void init();

    void validated_data();
    void validated();
    void invalidFailsWithTheValidatorsMessages();
    void noSchemaInTheCatalogs();
};

void VornishDocBook5Test::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_env = testEnvironment(m_home.path());
    // The catalog names the schema relative to itself: below a path that a
    // URI would misread, the schema must still be found and reach xmllint.
    m_oddTree = m_home.filePath(QStringLiteral("tree #1 %20 caf\u00e9"));
    QVERIFY(copyDirectory(docBook5Resources() + QStringLiteral("/customization"),
                          m_oddTree + QStringLiteral("/customization")));
}

void VornishDocBook5Test::init()
{
    m_work = m_home.filePath(QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-')
                             + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(m_work));
}

void VornishDocBook5Test::validated_data()
{
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("document");

    QTest::newRow("DocBook 5.0") << docBook5Resources() << QStringLiteral("docbook5.xml");
    QTest::newRow("prefixed root, version 5.1") << docBook5Resources() << QStringLiteral("docbook5-prefixed.xml");
    QTest::newRow("tree below an odd path") << m_oddTree << QStringLiteral("docbook5.xml");
    // The DocBook 4 path is left as it was: the DTD named in the document.
    QTest::newRow("DocBook 4 beside it") << testResources() << QStringLiteral("whole.xml");
}

void VornishDocBook5Test::validated()
{
    QFETCH(QString, tree);
    QFETCH(QString, document);

    QProcess vornish;
    QVERIFY(runVornish(vornish, QStringList{QStringLiteral("--srcdir=") + tree, QStringLiteral("--check"),
                                            testCase(document)},
                       m_work, m_env));
    // Not even the line xmllint writes when a document validates.
    QCOMPARE(vornish.readAllStandardError(), QByteArray());
    QCOMPARE(vornish.exitCode(), 0);
    QCOMPARE(filesBelow(m_work), QStringList{QStringLiteral("index.html")});
}

void VornishDocBook5Test::invalidFailsWithTheValidatorsMessages()
{
    QProcess vornish;
    QVERIFY(runVornish(vornish, QStringList{QStringLiteral("--srcdir=") + docBook5Resources(), QStringLiteral("--check"),
                                            testCase(QStringLiteral("docbook5-invalid.xml"))},
                       m_work, m_env));
    QCOMPARE(vornish.exitCode(), 1);
    const QByteArray err = vornish.readAllStandardError();
    QVERIFY2(err.startsWith("docbook5-invalid.xml:3: element para: Relax-NG validity error"), err.constData());
    QVERIFY2(err.endsWith("docbook5-invalid.xml fails to validate\n"
                          "orbel.quarnel.core: Error: `xmllint --noout` outputted text\n"),
             err.constData());
    QCOMPARE(filesBelow(m_work), QStringList());
}

void VornishDocBook5Test::noSchemaInTheCatalogs()
{
    // The tests' main tree maps DTDs only.
    const QString document = testCase(QStringLiteral("docbook5.xml"));
    QProcess vornish;
    QVERIFY(runVornish(vornish, QStringList{QStringLiteral("--srcdir=") + testResources(), QStringLiteral("--check"), document},
                       m_work, m_env));
    QCOMPARE(vornish.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(vornish.readAllStandardError()),
             QStringLiteral("orbel.quarnel.core: Error: \"") + document
                 + QStringLiteral("\" is a DocBook 5 document, and the catalogs map neither "
                                  "\"http://docbook.org/xml/5.0/rng/docbookxi.rng\" nor "
                                  "\"http://docbook.org/xml/5.0/rng/docbook.rng\" to a readable schema to "
                                  "validate it against: install the DocBook 5.0 RELAX NG schema (Debian: "
                                  "docbook5-xml) and configure Quarnel again\n"));
    QCOMPARE(filesBelow(m_work), QStringList());
}

QTEST_GUILESS_MAIN(VornishDocBook5Test)
#include "tst_vornishdocbook5.moc"
