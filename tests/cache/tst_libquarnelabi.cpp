/*
 * Inspects the built shared library from outside with nm and readelf instead of linking against
 * it. Both tests look for their tool, run it through runTool, and take the expected facts from its
 * printed output. A missing tool skips the test, while a tool that fails gives empty output and
 * fails it.
 */
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// What other programs link against: libquarnel must offer saveToCache and
// nothing else, and carry the major version in its SONAME.
class TestLibquarnelAbi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exportsOnlySaveToCache();
    void sonameCarriesTheMajorVersion();

private:
    static QString runTool(const QString &tool, const QStringList &arguments);
};

// The path comes from a macro that the build has to define.
static const QString libraryFile = QString::fromUtf8(QUARNEL_LIBRARY_FILE);

QString TestLibquarnelAbi::runTool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    // The exit code means something only after a normal exit, so that is checked first. Failure
    // and empty output look the same to callers, and error output is dropped.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

void TestLibquarnelAbi::exportsOnlySaveToCache()
{
    const QString nm = QStandardPaths::findExecutable(QStringLiteral("nm"));
    if (nm.isEmpty())
        QSKIP("nm is not installed");
    // -D reads the dynamic symbols, the ones other programs can bind to; --defined-only leaves out
    // what the library itself imports.
    const QString table = runTool(nm, {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral("--demangle"), libraryFile});
    QVERIFY2(!table.isEmpty(), "nm could not list the dynamic symbols");

    // Symbols that the linker defines in every shared object.
    const QStringList linkerOwn = {QStringLiteral("_init"), QStringLiteral("_fini"), QStringLiteral("_edata"),
                                   QStringLiteral("_end"), QStringLiteral("__bss_start")};
    QStringList exported;
    const QStringList lines = table.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // From "0000000000001139 T Quarnel::f(int, int)" the section from field 2 onward is
    // "Quarnel::f(int, int)", blanks included.
    for (const QString &line : lines) {
        // "address type name", where the name may hold blanks.
        const QString name = line.section(QLatin1Char(' '), 2);
        if (!linkerOwn.contains(name))
            exported << name;
    }
    // Comparing the whole list catches both an additional symbol and a missing or changed
    // signature.
    QCOMPARE(exported, QStringList{QStringLiteral("Quarnel::saveToCache(QString const&, QString const&)")});
}

void TestLibquarnelAbi::sonameCarriesTheMajorVersion()
{
    const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
    if (readelf.isEmpty())
        QSKIP("readelf is not installed");
    const QString dynamic = runTool(readelf, {QStringLiteral("-d"), libraryFile});
    QVERIFY2(!dynamic.isEmpty(), "readelf could not read the dynamic section");
    // The name is captured from between the square brackets of readelf's SONAME line.
    const QRegularExpressionMatch soname = QRegularExpression(QStringLiteral("\\(SONAME\\)\\s+Library soname: \\[(.*)\\]")).match(dynamic);
    QVERIFY2(soname.hasMatch(), qPrintable(dynamic));
    // Raising the library's major version means changing this string as well.
    QCOMPARE(soname.captured(1), QStringLiteral("libquarnel.so.5"));
}

QTEST_GUILESS_MAIN(TestLibquarnelAbi)
#include "tst_libquarnelabi.moc"
