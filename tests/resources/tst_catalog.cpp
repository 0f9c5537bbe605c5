// The generated catalog of the build tree's resource tree: documents and
// stylesheets are read with network access forbidden, so every DocBook
// identifier that they use has to lead to a local file through it.

#include "vornishtest.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>

#include <libxml/catalog.h>
#include <libxml/xmlmemory.h>

namespace
{

// TEST_RESOURCES is joined to the path at compile time, so the build has to define it as a string
// literal, not as a bare word.
QString catalogPath()
{
    return QStringLiteral(TEST_RESOURCES "/customization/catalog.xml");
}

// The tests take an empty result to mean that no system catalog was configured: two of them skip,
// and systemCatalogComesLast() then expects no nextCatalog entry.
QString systemCatalog()
{
    return QStringLiteral(TEST_SYSTEM_CATALOG);
}

// Splits the comma-separated list from the build; "4.4,4.5" gives two versions. Empty parts are
// dropped, so an empty list or a trailing comma never yields a blank version that would turn into
// a nonsensical identifier.
QStringList dtdVersions()
{
    return QStringLiteral(TEST_DTD_VERSIONS).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Picks the libxml2 lookup in resolve(). It travels through the test table as an int and is cast
// back in identifierResolves().
enum class Lookup { Public, System, Uri };

// What the catalog alone makes of an identifier, as a local path; empty
// when it does not resolve to a file URL.
QString resolve(xmlCatalogPtr catalog, Lookup lookup, const QByteArray &identifier)
{
    const auto id = reinterpret_cast<const xmlChar *>(identifier.constData());
    xmlChar *result = nullptr;
    switch (lookup) {
    case Lookup::Public:
        result = xmlACatalogResolvePublic(catalog, id);
        break;
    case Lookup::System:
        result = xmlACatalogResolveSystem(catalog, id);
        break;
    case Lookup::Uri:
        result = xmlACatalogResolveURI(catalog, id);
        break;
    }
    // libxml2 returns null when no entry matches.
    if (!result)
        return QString();
    const QUrl url = QUrl::fromEncoded(QByteArray(reinterpret_cast<const char *>(result)));
    // The string belongs to the caller and came from libxml2's allocator, so it goes back through
    // xmlFree, not free or delete.
    xmlFree(result);
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

// A minimal book of one DocBook version, with entities from the standard
// entity sets and text outside ASCII.
QByteArray versionBook(const QString &version)
{
    // The single arg() call fills both %1 markers, so the public and the system identifier name
    // the same version. The entity references can only be expanded once the DTD is loaded, which
    // makes a missing DTD show up as an error. The bytes have to be UTF-8 to agree with the XML
    // declaration.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<!DOCTYPE book PUBLIC \"-//OASIS//DTD DocBook XML V%1//EN\"\n"
                          "  \"http://www.oasis-open.org/docbook/xml/%1/docbookx.dtd\">\n"
                          "<book lang=\"fr\"><title>Livre</title>\n"
                          "<chapter id=\"c1\"><title>Chapitre</title>\n"
                          "<para>Café &mdash; &eacute;t&eacute; &copy; &rarr; Ελληνικά.</para>\n"
                          "</chapter></book>\n")
        .arg(version)
        .toUtf8();
}

}

// Qt Test runs initTestCase() first and cleanupTestCase() last, and fills each table from the slot
// with the _data suffix before the test of that name. Only identifierResolves() uses the shared
// m_catalog; the other tests read the catalog file afresh, load a catalog of their own or leave
// the lookup to a child process.
class TestCatalog : public QObject
{
    Q_OBJECT

    xmlCatalogPtr m_catalog = nullptr;

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void identifierResolves_data();
    void identifierResolves();
    void everyEntryPointsAtLocalFiles();
    void documentValidatesOffline_data();
    void documentValidatesOffline();
    void systemCatalogComesLast();
    void productEntriesTakePrecedence();
    void systemIdentifierRendersOffline();
};

void TestCatalog::initTestCase()
{
    QVERIFY2(QFileInfo(catalogPath()).isFile(), qPrintable(catalogPath()));
    // Several identifiers further down are written out for 4.5, so a build without that version
    // would fail there with less telling messages.
    QVERIFY2(dtdVersions().contains(QStringLiteral("4.5")), TEST_DTD_VERSIONS);
    // This loads a catalog object apart from libxml2's global default one, so lookups in it show
    // what this file maps and not what the machine's own setup adds.
    m_catalog = xmlLoadACatalog(QFile::encodeName(catalogPath()).constData());
    QVERIFY(m_catalog);
}

void TestCatalog::cleanupTestCase()
{
    // Cleanup also runs when initTestCase() failed, and the pointer is still null if it stopped
    // before or at the load.
    if (m_catalog)
        xmlFreeCatalog(m_catalog);
}

void TestCatalog::identifierResolves_data()
{
    QTest::addColumn<int>("lookup");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("fileName");

    // The identifier doubles as the row name, so a failure names what did not resolve.
    const auto add = [](Lookup lookup, const QString &identifier, const QString &fileName) {
        QTest::newRow(qPrintable(identifier)) << int(lookup) << identifier << fileName;
    };

    const QString dtd = QStringLiteral("docbookx.dtd");
    const QStringList versions = dtdVersions();
    // Each version gives three rows: its public identifier and a system identifier on each of two
    // hosts.
    for (const QString &version : versions) {
        add(Lookup::Public, QStringLiteral("-//OASIS//DTD DocBook XML V%1//EN").arg(version), dtd);
        add(Lookup::System, QStringLiteral("http://www.oasis-open.org/docbook/xml/%1/docbookx.dtd").arg(version), dtd);
        add(Lookup::System, QStringLiteral("http://docbook.org/xml/%1/docbookx.dtd").arg(version), dtd);
    }
    // Modules that a 4.5 document pulls in by public identifier.
    add(Lookup::Public, QStringLiteral("-//OASIS//ENTITIES DocBook Character Entities V4.5//EN"),
        QStringLiteral("dbcentx.mod"));
    add(Lookup::Public, QStringLiteral("-//OASIS//ELEMENTS DocBook XML HTML Tables V4.5//EN"),
        QStringLiteral("htmltblx.mod"));
    add(Lookup::Public, QStringLiteral("ISO 8879:1986//ENTITIES Publishing//EN//XML"), QStringLiteral("ISOpub.ent"));

    // The stylesheet URIs, as xsl:import (URI) and as a DOCTYPE would name them.
    QStringList releases{QStringLiteral("current")};
    // The build may leave the release version empty; then only the "current" URIs are looked up,
    // since an empty one would produce a URI with a doubled slash.
    if (!QStringLiteral(TEST_XSL_VERSION).isEmpty())
        releases << QStringLiteral(TEST_XSL_VERSION);
    for (const QString &release : qAsConst(releases)) {
        const QString base = QStringLiteral("http://docbook.sourceforge.net/release/xsl/%1/").arg(release);
        // The expected name keeps its directory, because html/chunk.xsl also has to show that the
        // rest of the URI was carried over behind the rewritten prefix.
        add(Lookup::Uri, base + QStringLiteral("html/chunk.xsl"), QStringLiteral("html/chunk.xsl"));
        add(Lookup::Uri, base + QStringLiteral("common/l10n.xml"), QStringLiteral("common/l10n.xml"));
        add(Lookup::System, base + QStringLiteral("html/docbook.xsl"), QStringLiteral("html/docbook.xsl"));
        add(Lookup::Uri, QStringLiteral("https://cdn.docbook.org/release/xsl-nons/%1/html/chunk.xsl").arg(release),
            QStringLiteral("html/chunk.xsl"));
    }
}

void TestCatalog::identifierResolves()
{
    QFETCH(int, lookup);
    QFETCH(QString, identifier);
    QFETCH(QString, fileName);

    const QString path = resolve(m_catalog, Lookup(lookup), identifier.toUtf8());
    QVERIFY2(!path.isEmpty(), "the identifier is not mapped to a local file");
    // The leading slash makes the match start at a whole path component: "/x/docbookx.dtd" passes,
    // "/x/mydocbookx.dtd" does not.
    QVERIFY2(path.endsWith(QLatin1Char('/') + fileName), qPrintable(path));
    QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
}

// Entries are written from what configure found; none may point at a file
// or directory that is not there, or at anything but a local file.
void TestCatalog::everyEntryPointsAtLocalFiles()
{
    QFile file(catalogPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&file);
    int entries = 0;
    // atEnd() is also true after a parse error, so the loop ends on a malformed file as well; the
    // hasError() check below tells the two apart.
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        // These attributes hold targets. The identifiers being matched, such as uriStartString,
        // are remote by nature and are left out. An element with none of the three, like the root,
        // adds nothing to the count.
        for (const QString &name : {QStringLiteral("uri"), QStringLiteral("rewritePrefix"), QStringLiteral("catalog")}) {
            if (!attributes.hasAttribute(name))
                continue;
            const QString target = attributes.value(name).toString();
            const QUrl url(target);
            // A bare or relative path has no file scheme and fails here too.
            QVERIFY2(url.isLocalFile(), qPrintable(target));
            // exists() accepts directories, which a rewritePrefix may name.
            QVERIFY2(QFileInfo::exists(url.toLocalFile()), qPrintable(target));
            ++entries;
        }
    }
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    // Without this, a catalog with no entries would pass, as the loop would have checked nothing.
    QVERIFY(entries > 0);
}

// A row has either a path to an existing document or the contents of one to be written; an empty
// path selects the second.
void TestCatalog::documentValidatesOffline_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QByteArray>("contents");

    const QStringList versions = dtdVersions();
    for (const QString &version : versions)
        QTest::newRow(qPrintable(QStringLiteral("DocBook ") + version)) << QString() << versionBook(version);
    QTest::newRow("test book") << testCase(QStringLiteral("book.docbook")) << QByteArray();
    QTest::newRow("bundled manual") << QStringLiteral(TEST_MANUAL) << QByteArray();
}

// xmllint as plimble5 and the check mode run it: every identifier has to
// come from the catalog, or the DTD cannot be loaded with the network off.
void TestCatalog::documentValidatesOffline()
{
    QFETCH(QString, document);
    QFETCH(QByteArray, contents);
    QVERIFY2(QFileInfo(QStringLiteral(TEST_XMLLINT)).isExecutable(), "xmllint is not installed");

    QTemporaryDir home;
    QVERIFY(home.isValid());
    if (document.isEmpty()) {
        document = home.filePath(QStringLiteral("book.docbook"));
        QVERIFY(writeTextFile(document, contents));
    }
    QProcessEnvironment env = testEnvironment(home.path());
    env.insert(QStringLiteral("XML_CATALOG_FILES"), QString::fromLatin1(QUrl::fromLocalFile(catalogPath()).toEncoded()));

    QProcess xmllint;
    xmllint.setProcessEnvironment(env);
    // Merging the channels lets readAll() below return the diagnostics, which xmllint writes to
    // standard error.
    xmllint.setProcessChannelMode(QProcess::MergedChannels);
    xmllint.start(QStringLiteral(TEST_XMLLINT),
                  {QStringLiteral("--nonet"), QStringLiteral("--valid"), QStringLiteral("--noout"), document});
    // False both when the program could not be started and when it ran past a minute.
    QVERIFY(xmllint.waitForFinished(60000));
    const QByteArray said = xmllint.readAll();
    // With --noout a valid document prints nothing, so any output is a complaint, including a
    // warning that leaves the exit code at 0. Checking it before the exit code puts the message
    // into the failure report.
    QVERIFY2(said.isEmpty(), said.constData());
    QCOMPARE(xmllint.exitCode(), 0);
}

// The system's catalog is named once, as the last entry, so that it is
// consulted only for what none of the product's entries maps.
void TestCatalog::systemCatalogComesLast()
{
    QFile file(catalogPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&file);
    QStringList entries;
    QStringList nextCatalogs;
    while (!reader.atEnd()) {
        // The root element is skipped so that entries holds only what lies inside it.
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() == QLatin1String("catalog"))
            continue;
        entries << reader.name().toString();
        if (reader.name() == QLatin1String("nextCatalog"))
            nextCatalogs << QUrl(reader.attributes().value(QStringLiteral("catalog")).toString()).toLocalFile();
    }
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    if (systemCatalog().isEmpty()) {
        QCOMPARE(nextCatalogs, QStringList());
        return;
    }
    // Comparing whole lists checks the path and the number at once: a second nextCatalog fails
    // even if it names the same file.
    QCOMPARE(nextCatalogs, QStringList{systemCatalog()});
    // last() has an element to return, as the comparison above has already found one nextCatalog.
    QCOMPARE(entries.last(), QStringLiteral("nextCatalog"));
}

// The generated catalog with its last entry pointed at a system catalog of
// the test's own, which maps the product's identifiers elsewhere and one
// identifier that the product does not know.
void TestCatalog::productEntriesTakePrecedence()
{
    if (systemCatalog().isEmpty())
        QSKIP("configured without a system catalog");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString decoy = dir.filePath(QStringLiteral("decoy.dtd"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.dtd"));
    QVERIFY(writeTextFile(decoy, "") && writeTextFile(elsewhere, ""));
    const QByteArray decoyUrl = QUrl::fromLocalFile(decoy).toEncoded();
    const QByteArray system = "<?xml version=\"1.0\"?>\n"
                              "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">\n"
                              "  <public publicId=\"-//OASIS//DTD DocBook XML V4.5//EN\" uri=\"" + decoyUrl + "\"/>\n"
                              "  <rewriteURI uriStartString=\"http://docbook.sourceforge.net/release/xsl/current/\" "
                              "rewritePrefix=\"" + decoyUrl + "/\"/>\n"
                              "  <public publicId=\"-//Quarnel Tests//DTD Elsewhere 1.0//EN\" uri=\""
        + QUrl::fromLocalFile(elsewhere).toEncoded() + "\"/>\n</catalog>\n";
    // The space in the name makes the encoded URL differ from the plain path, so following the
    // entry also depends on decoding it.
    const QString systemPath = dir.filePath(QStringLiteral("system catalog.xml"));
    QVERIFY(writeTextFile(systemPath, system));

    QByteArray ours = fileContents(catalogPath());
    const QByteArray named = "catalog=\"" + QUrl::fromLocalFile(systemCatalog()).toEncoded() + '"';
    // The replacement works on the raw text and would do nothing, without a word, if the attribute
    // were spelled differently. Exactly one match shows that the entry was found and that nothing
    // else gets changed.
    QCOMPARE(ours.count(named), 1);
    ours.replace(named, "catalog=\"" + QUrl::fromLocalFile(systemPath).toEncoded() + '"');
    const QString oursPath = dir.filePath(QStringLiteral("catalog.xml"));
    QVERIFY(writeTextFile(oursPath, ours));

    xmlCatalogPtr catalog = xmlLoadACatalog(QFile::encodeName(oursPath).constData());
    QVERIFY(catalog);
    const QString dtd = resolve(catalog, Lookup::Public, "-//OASIS//DTD DocBook XML V4.5//EN");
    const QString chunk = resolve(catalog, Lookup::Uri, "http://docbook.sourceforge.net/release/xsl/current/html/chunk.xsl");
    const QString other = resolve(catalog, Lookup::Public, "-//Quarnel Tests//DTD Elsewhere 1.0//EN");
    // The results are already copied into QStrings. Freeing comes before the checks because a
    // failing QVERIFY2 returns from the function at once.
    xmlFreeCatalog(catalog);
    QVERIFY2(dtd.endsWith(QLatin1String("/docbookx.dtd")), qPrintable(dtd));
    // The suffix alone proves nothing here: the decoy rewrite would give
    // .../decoy.dtd/html/chunk.xsl, which ends the same way. Only the decoy lies under the
    // temporary directory, so the prefix decides.
    QVERIFY2(chunk.endsWith(QLatin1String("/html/chunk.xsl")) && !chunk.startsWith(dir.path()), qPrintable(chunk));
    // This identifier is mapped only in the test's system catalog, so the result shows that
    // nextCatalog is followed once the product's entries have no match.
    QCOMPARE(other, elsewhere);
}

// A DTD that the product does not map but the system has installed (on
// Debian, sgml-data comes with docbook-xml): validated and rendered with
// the network off.
void TestCatalog::systemIdentifierRendersOffline()
{
    if (systemCatalog().isEmpty())
        QSKIP("configured without a system catalog");
    const QByteArray publicId = "-//W3C//DTD SVG 1.0//EN";
    // The system catalog is asked directly first, so a machine without this DTD skips the test
    // instead of failing it.
    xmlCatalogPtr system = xmlLoadACatalog(QFile::encodeName(systemCatalog()).constData());
    QVERIFY(system);
    const QString svgDtd = resolve(system, Lookup::Public, publicId);
    xmlFreeCatalog(system);
    if (svgDtd.isEmpty())
        QSKIP("the system's catalog does not map the SVG 1.0 DTD (Debian: sgml-data)");

    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcess vornish;
    QVERIFY(runVornish(vornish, {QStringLiteral("--srcdir"), QStringLiteral(TEST_RESOURCES), QStringLiteral("--check"),
                                 testCase(QStringLiteral("square.svg"))},
                       home.path(), testEnvironment(home.path())));
    QCOMPARE(vornish.readAllStandardError(), QByteArray());
    QCOMPARE(vornish.exitCode(), 0);
    // The title shows that a page was really produced; a clean exit with no output would pass the
    // two checks above.
    QVERIFY(fileContents(home.filePath(QStringLiteral("index.html"))).contains("<title>A square</title>"));
}

// Supplies main() with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestCatalog)

#include "tst_catalog.moc"
