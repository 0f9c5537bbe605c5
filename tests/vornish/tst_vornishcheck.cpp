// The validation step of vornish5 on its own, with stand-ins for xmllint: the
// program always prefers the system's xmllint, so a tool that cannot start
// or that records how it was run can only be given here.

#include "vornish_common.h"

#include <QUrl>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <unistd.h>

// Calls checkFile() and check() directly, passing small shell scripts as the validation tool to
// see when the tool is started, in which directory and with which arguments. initTestCase() lays
// out documents, schemas and catalogs once in m_dir, and tool() adds scripts to it as the tests
// need them. A recording script writes a log beside itself, which the test then compares with the
// expected call. Because check() works with the current directory and the XML_CATALOG_FILES
// variable of this process, init() resets both before each test and each row.
class VornishCheckTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // The current directory at the start of each test; the tests expect to find it unchanged after
    // check().
    QString m_start;

    // Returns the path of the script, or an empty string if it could not be written. A name used
    // again overwrites the earlier script.
    QString tool(const QString &name, const QByteArray &script, bool executable = true);
    QByteArray catalogValue(const QStringList &names) const;

private Q_SLOTS:
    void initTestCase();
    void init();

    void inputFile_data();
    void inputFile();
    void noUsableTool_data();
    void noUsableTool();
    void runsInTheDocumentsDirectory_data();
    void runsInTheDocumentsDirectory();
    void anyTextFails_data();
    void anyTextFails();
    void docBook5Arguments_data();
    void docBook5Arguments();
    void docBook5WithoutSchema_data();
    void docBook5WithoutSchema();
};

QString VornishCheckTest::tool(const QString &name, const QByteArray &script, bool executable)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size())
        return QString();
    // The script must be flushed and closed before it is run: the system refuses to execute a file
    // that is still open for writing.
    file.close();
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (executable)
        permissions |= QFileDevice::ExeOwner;
    file.setPermissions(permissions);
    return path;
}

// The catalog files of m_dir named, as XML_CATALOG_FILES lists them.
QByteArray VornishCheckTest::catalogValue(const QStringList &names) const
{
    QByteArrayList entries;
    // The entries are separated by spaces, so a space inside a path has to be encoded: "a b.xml"
    // is listed as "a%20b.xml". The files need not exist.
    for (const QString &name : names)
        entries << QUrl::fromLocalFile(m_dir.filePath(name)).toEncoded();
    return entries.join(' ');
}

namespace
{

// No document type, just the DocBook 5 namespace and version. The tests below expect check() to
// validate this text against a RELAX NG schema instead of a DTD.
const QByteArray docBook5 = "<?xml version=\"1.0\"?>\n"
                            "<article xmlns=\"http://docbook.org/ns/docbook\" version=\"5.0\"><title>T</title></article>\n";

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The file is given relative to the catalog, so "xi.rng" means the one in m_dir, next to the
// catalog files.
QByteArray schemaCatalog(const QByteArray &uri, const QByteArray &file)
{
    return "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">\n"
           "  <uri name=\"http://docbook.org/xml/5.0/rng/" + uri + "\" uri=\"" + file + "\"/>\n"
           "</catalog>\n";
}

}

void VornishCheckTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("start/dir/sub")));
    m_start = m_dir.filePath(QStringLiteral("start"));
    // Opening creates an empty file, which is enough: the scripts do not read the document, and
    // without DocBook 5 content it gets the DTD arguments.
    QVERIFY(QFile(m_start + QStringLiteral("/dir/sub/doc.docbook")).open(QIODevice::WriteOnly));

    QVERIFY(writeFile(m_start + QStringLiteral("/dir/sub/book5.xml"), docBook5));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("xi.rng")), "<grammar/>"));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("plain.rng")), "<grammar/>"));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("xi-catalog.xml")), schemaCatalog("docbookxi.rng", "xi.rng")));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("plain-catalog.xml")), schemaCatalog("docbook.rng", "plain.rng")));
    // removed.rng is never created, so this catalog has a mapping that leads to no file.
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("missing-catalog.xml")),
                      schemaCatalog("docbookxi.rng", "removed.rng")));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("dtd-catalog.xml")),
                      "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">\n"
                      "  <public publicId=\"-//OASIS//DTD DocBook XML V4.5//EN\" uri=\"xi.rng\"/>\n"
                      "</catalog>\n"));
}

void VornishCheckTest::init()
{
    QVERIFY(QDir::setCurrent(m_start));
    // check() leaves the variable set, as noUsableTool() verifies, so a value from an earlier row
    // or from the caller's environment must be cleared.
    qunsetenv("XML_CATALOG_FILES");
}

void VornishCheckTest::inputFile_data()
{
    QTest::addColumn<QString>("path");
    // Holding the result as int avoids registering the enumeration as a metatype for the data
    // table.
    QTest::addColumn<int>("expected");

    QTest::newRow("regular file") << QStringLiteral("dir/sub/doc.docbook") << int(CheckFileSuccess);
    QTest::newRow("missing") << QStringLiteral("dir/none.docbook") << int(CheckFileDoesNotExist);
    QTest::newRow("directory") << QStringLiteral("dir") << int(CheckFileIsNotFile);
}

void VornishCheckTest::inputFile()
{
    QFETCH(QString, path);
    QFETCH(int, expected);

    QCOMPARE(int(checkFile(path)), expected);
}

void VornishCheckTest::noUsableTool_data()
{
    QTest::addColumn<QString>("exe");

    QTest::newRow("none found") << QString();
    // Rows can already create files, since initTestCase() has run by then and m_dir is valid.
    QTest::newRow("not executable") << tool(QStringLiteral("plain"), "#!/bin/sh\nexit 0\n", false);
    QTest::newRow("a directory") << m_dir.path();
    // Passes for an executable, but the system cannot start it.
    QTest::newRow("cannot start") << tool(QStringLiteral("broken"), "#!/nonexistent/interpreter\n");
}

void VornishCheckTest::noUsableTool()
{
    QFETCH(QString, exe);

    QCOMPARE(check(QStringLiteral("dir/sub/doc.docbook"), exe, "file:///cat%20a.xml"), CheckNoXmllint);
    // The catalog list reaches the environment unaltered, its "%20" included, even though no tool
    // could be run.
    QCOMPARE(qgetenv("XML_CATALOG_FILES"), QByteArray("file:///cat%20a.xml"));
    QCOMPARE(QDir::currentPath(), m_start);
}

void VornishCheckTest::runsInTheDocumentsDirectory_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("argument");

    QTest::newRow("relative") << QStringLiteral("dir/sub/doc.docbook") << QStringLiteral("doc.docbook");
    QTest::newRow("absolute") << m_start + QStringLiteral("/dir/sub/doc.docbook") << QStringLiteral("doc.docbook");
    // Read by the tool as a file, not as one of its options.
    QTest::newRow("name begins with a dash") << QStringLiteral("dir/sub/--shell") << QStringLiteral("./--shell");
}

void VornishCheckTest::runsInTheDocumentsDirectory()
{
    QFETCH(QString, path);
    QFETCH(QString, argument);

    // Silent, so a success whatever its exit status says.
    const QString recorder = tool(QStringLiteral("recorder"),
                                  "#!/bin/sh\n"
                                  "{ pwd; printf '%s\\n' \"$@\"; printf '%s\\n' \"$XML_CATALOG_FILES\"; } > \"$0.log\"\n"
                                  "exit 3\n");
    QCOMPARE(check(path, recorder, "file:///a.xml file:///b.xml"), CheckSuccess);
    QCOMPARE(QDir::currentPath(), m_start);
    QFile log(recorder + QStringLiteral(".log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(log.readAll()),
             m_start + QStringLiteral("/dir/sub\n--valid\n--noout\n--nonet\n") + argument
                 + QStringLiteral("\nfile:///a.xml file:///b.xml\n"));
}

void VornishCheckTest::anyTextFails_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("text");

    // 1500 letters and 11 further bytes make 1511, and the copy must hold them complete and in
    // order. The text has no single quote, so it can stand quoted in the script.
    const QByteArray many = QByteArray(1500, 'e') + "\nlast line\n";
    QTest::newRow("one byte on stdout") << QByteArray("printf x") << QByteArray("x");
    QTest::newRow("a warning, status 0") << QByteArray("echo warning >&2") << QByteArray("warning\n");
    QTest::newRow("several blocks on stderr")
        << QByteArray("printf '%s' '" + many + "' >&2; exit 1") << many;
}

void VornishCheckTest::anyTextFails()
{
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, text);

    const QString talker = tool(QStringLiteral("talker"), "#!/bin/sh\n" + script + '\n');
    // What the tool says is copied to our standard error: catch it in a file.
    QTemporaryFile caught;
    QVERIFY(caught.open());
    // Text still buffered belongs to the real standard error and must go out before the descriptor
    // is exchanged.
    std::fflush(stderr);
    const int savedStderr = dup(STDERR_FILENO);
    QVERIFY(savedStderr >= 0);
    QVERIFY(dup2(caught.handle(), STDERR_FILENO) >= 0);
    // Nothing may return between the redirection and its reversal, or later messages would vanish
    // into the file. The result is therefore kept and compared afterwards.
    const CheckResult result = check(QStringLiteral("dir/sub/doc.docbook"), talker, "file:///a.xml");
    // Flushed while the descriptor still leads to the file, so that buffered output of check() is
    // caught too.
    std::fflush(stderr);
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);

    QCOMPARE(result, CheckNoOut);
    QCOMPARE(QDir::currentPath(), m_start);
    // Opened anew by name, so reading starts at the beginning, whatever position the writing left
    // behind.
    QFile copied(caught.fileName());
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), text);
}

void VornishCheckTest::docBook5Arguments_data()
{
    QTest::addColumn<QStringList>("catalogs");
    QTest::addColumn<bool>("fromContent");
    QTest::addColumn<QString>("schema");

    const QStringList xi{QStringLiteral("xi-catalog.xml")};
    QTest::newRow("the schema that allows inclusions") << xi << false << QStringLiteral("xi.rng");
    QTest::newRow("only the plain schema mapped") << QStringList{QStringLiteral("plain-catalog.xml")} << false
                                                  << QStringLiteral("plain.rng");
    // none.xml does not exist; a catalog that cannot be read must not end the search.
    QTest::newRow("mapped by the second catalog") << QStringList{QStringLiteral("none.xml"), QStringLiteral("xi-catalog.xml")}
                                                  << false << QStringLiteral("xi.rng");
    // docbookxi.rng is mapped to the absent removed.rng, so the search has to go on to
    // docbook.rng, which the second catalog maps to plain.rng.
    QTest::newRow("mapped to a missing file, the other mapped")
        << QStringList{QStringLiteral("missing-catalog.xml"), QStringLiteral("plain-catalog.xml")} << false
        << QStringLiteral("plain.rng");
    QTest::newRow("standard input") << xi << true << QStringLiteral("xi.rng");
}

void VornishCheckTest::docBook5Arguments()
{
    QFETCH(QStringList, catalogs);
    QFETCH(bool, fromContent);
    QFETCH(QString, schema);

    const QString recorder = tool(QStringLiteral("recorder5"),
                                  "#!/bin/sh\n"
                                  "{ pwd; printf '%s\\n' \"$@\"; } > \"$0.log\"\n");
    // The script is shared by the rows, so a log left by the previous one could otherwise pass for
    // the result of this call.
    QFile::remove(recorder + QStringLiteral(".log"));
    Quarnel::TransformOptions input;
    input.fromContent = fromContent;
    input.content = docBook5;
    const QString path = fromContent ? QStringLiteral("-") : QStringLiteral("dir/sub/book5.xml");
    QCOMPARE(check(path, recorder, catalogValue(catalogs), input), CheckSuccess);
    QCOMPARE(QDir::currentPath(), m_start);
    QFile log(recorder + QStringLiteral(".log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // Standard input has no directory of its own, so the tool runs in the starting directory and
    // gets "-" in place of a file name.
    const QString directory = fromContent ? m_start : m_start + QStringLiteral("/dir/sub");
    // For the first row the log reads: the document's directory, --quiet, --relaxng, the full path
    // of xi.rng, --noout, --nonet, book5.xml.
    QCOMPARE(QString::fromUtf8(log.readAll()),
             directory + QStringLiteral("\n--quiet\n--relaxng\n") + m_dir.filePath(schema)
                 + QStringLiteral("\n--noout\n--nonet\n") + (fromContent ? QStringLiteral("-") : QStringLiteral("book5.xml"))
                 + QLatin1Char('\n'));
}

void VornishCheckTest::docBook5WithoutSchema_data()
{
    QTest::addColumn<QStringList>("catalogs");

    QTest::newRow("no catalog") << QStringList();
    QTest::newRow("catalogs that map DTDs only") << QStringList{QStringLiteral("dtd-catalog.xml")};
    QTest::newRow("mapped to a file that is gone") << QStringList{QStringLiteral("missing-catalog.xml")};
}

// Without a schema there is nothing to validate against, and that must not
// pass for a success: the tool is not even started.
void VornishCheckTest::docBook5WithoutSchema()
{
    QFETCH(QStringList, catalogs);

    const QString recorder = tool(QStringLiteral("recorder5"), "#!/bin/sh\ntouch \"$0.log\"\n");
    // docBook5Arguments() writes a log of the same name; if it stayed, the last check would fail
    // although the tool was not started.
    QFile::remove(recorder + QStringLiteral(".log"));
    QCOMPARE(check(QStringLiteral("dir/sub/book5.xml"), recorder, catalogValue(catalogs)), CheckNoSchema);
    QCOMPARE(QDir::currentPath(), m_start);
    QVERIFY(!QFile::exists(recorder + QStringLiteral(".log")));
}

QTEST_GUILESS_MAIN(VornishCheckTest)
#include "tst_vornishcheck.moc"
