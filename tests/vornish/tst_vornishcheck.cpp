// The validation step of vornish5 on its own, with stand-ins for xmllint: the
// program always prefers the system's xmllint, so a tool that cannot start
// or that records how it was run can only be given here.

#include "vornish_common.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <unistd.h>

class VornishCheckTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_start;

    QString tool(const QString &name, const QByteArray &script, bool executable = true);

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
};

QString VornishCheckTest::tool(const QString &name, const QByteArray &script, bool executable)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size())
        return QString();
    file.close();
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (executable)
        permissions |= QFileDevice::ExeOwner;
    file.setPermissions(permissions);
    return path;
}

void VornishCheckTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("start/dir/sub")));
    m_start = m_dir.filePath(QStringLiteral("start"));
    QVERIFY(QFile(m_start + QStringLiteral("/dir/sub/doc.docbook")).open(QIODevice::WriteOnly));
}

void VornishCheckTest::init()
{
    QVERIFY(QDir::setCurrent(m_start));
    qunsetenv("XML_CATALOG_FILES");
}

void VornishCheckTest::inputFile_data()
{
    QTest::addColumn<QString>("path");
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
    QTest::newRow("not executable") << tool(QStringLiteral("plain"), "#!/bin/sh\nexit 0\n", false);
    QTest::newRow("a directory") << m_dir.path();
    // Passes for an executable, but the system cannot start it.
    QTest::newRow("cannot start") << tool(QStringLiteral("broken"), "#!/nonexistent/interpreter\n");
}

void VornishCheckTest::noUsableTool()
{
    QFETCH(QString, exe);

    QCOMPARE(check(QStringLiteral("dir/sub/doc.docbook"), exe, "file:///cat%20a.xml"), CheckNoXmllint);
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
    std::fflush(stderr);
    const int savedStderr = dup(STDERR_FILENO);
    QVERIFY(savedStderr >= 0);
    QVERIFY(dup2(caught.handle(), STDERR_FILENO) >= 0);
    const CheckResult result = check(QStringLiteral("dir/sub/doc.docbook"), talker, "file:///a.xml");
    std::fflush(stderr);
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);

    QCOMPARE(result, CheckNoOut);
    QCOMPARE(QDir::currentPath(), m_start);
    QFile copied(caught.fileName());
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), text);
}

QTEST_GUILESS_MAIN(VornishCheckTest)
#include "tst_vornishcheck.moc"
