// The driver of vornish5 end to end: command line, the fatal checks in
// their order, stylesheet parameters and the choice of stylesheet.

#include "vornishtest.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Runs the vornish5 program as a child process with varied command lines and compares its exit
// status, its two output streams and the files it leaves. Most tests are a pair: a _data slot
// fills a table of arguments and expected results, and the slot of the same name runs once for
// each row. The environment is built once before the tests, while every row gets an empty working
// directory of its own, so index.html or the lack of it can be put down to that one run.
// Stylesheet parameters are observed through a helper that renders a small document and returns
// the text written.
class VornishCliTest : public QObject
{
    Q_OBJECT

private:
    // Holds the home directory handed to testEnvironment() as well as the working directories of
    // all rows. It is deleted with this object, so nothing a test writes below it outlives the
    // run.
    QTemporaryDir m_home;
    // Shared by all tests and set once. A test that needs another variable changes a copy, or the
    // setting would leak into the rows that follow.
    QProcessEnvironment m_env;
    // Set by init() before each row, so it is not yet valid for that row while a _data slot runs.
    // The tables therefore use paths from testCase() and testResources(), or names relative to the
    // working directory.
    QString m_work;

    QString srcdirArg() const { return QStringLiteral("--srcdir=") + testResources(); }
    QString stylesheetArg(const QString &name) const
    {
        // The name is given with its customization/ directory because the lookup starts at the
        // tree passed as --srcdir; a bare chunks.xsl is expected to fail, as a row of
        // fatalChecksInOrder_data() shows.
        return QStringLiteral("--stylesheet=customization/") + name;
    }
    QString paramsOf(const QStringList &arguments);

private Q_SLOTS:
    void initTestCase();
    void init();

    void helpAndVersion_data();
    void helpAndVersion();
    void positionalCount_data();
    void positionalCount();
    void commandLineErrors_data();
    void commandLineErrors();
    void fatalChecksInOrder_data();
    void fatalChecksInOrder();
    void unreadableInput();
    void paramSplitting_data();
    void paramSplitting();
    void sameParameterTwice_data();
    void sameParameterTwice();
    void stylesheetChoice_data();
    void stylesheetChoice();
    void relativeAndEmptySrcdir();
    void emptyResultIsWritten();
    void cacheOption();
    void debugDiagnostics_data();
    void debugDiagnostics();
    void criticalSwitchedOff();
};

void VornishCliTest::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_env = testEnvironment(m_home.path());
}

void VornishCliTest::init()
{
    // Function and row together make the name unique, for example "positionalCount-two". A test
    // without a table has no tag, which leaves a name ending in the dash, such as "cacheOption-".
    // Tags become part of a path here, so a new one must not contain a slash.
    m_work = m_home.filePath(QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-')
                             + QString::fromLatin1(QTest::currentDataTag()));
    // Several tests demand that no file at all is below the directory afterwards, so leftovers
    // from an earlier pass over the same row would make them fail. A directory that does not exist
    // yet is no problem here.
    QDir(m_work).removeRecursively();
    QVERIFY(QDir().mkpath(m_work));
}

// Runs the params stylesheet and gives what it wrote for $a and $key.
QString VornishCliTest::paramsOf(const QStringList &arguments)
{
    QProcess vornish;
    // The caller's options go between the fixed ones and the document. An option that lacks its
    // value at the end of the list would therefore swallow the document name.
    const QStringList all = QStringList{srcdirArg(), stylesheetArg(QStringLiteral("params.xsl"))} + arguments
        + QStringList{testCase(QStringLiteral("params.xml"))};
    // A failed run returns its status and messages in place of the rendered text. No expected
    // value has that form, so the caller's comparison fails and prints the reason along with it.
    if (!runVornish(vornish, all, m_work, m_env) || vornish.exitCode() != 0)
        return QStringLiteral("status %1: %2").arg(vornish.exitCode()).arg(QString::fromUtf8(vornish.readAllStandardError()));
    return QString::fromUtf8(fileContents(m_work + QStringLiteral("/index.html")));
}

void VornishCliTest::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << QByteArray("Tamsel Translator for XML");
    QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << QByteArray("--param <key=value>");
    // No missing.xml exists in the fresh working directory. The expected status 0 and empty stderr
    // show that the help is printed before the file is looked at.
    QTest::newRow("help wins over a file") << QStringList{QStringLiteral("--help"), QStringLiteral("missing.xml")}
                                           << QByteArray("The file to transform");
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << QByteArray("vornish 5.0\n");
}

void VornishCliTest::helpAndVersion()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expected);

    QProcess vornish;
    // The exit status and the output mean something only once the process has run, so this check
    // comes first here and in the other tests.
    QVERIFY(runVornish(vornish, arguments, m_work, m_env));
    QCOMPARE(vornish.exitCode(), 0);
    const QByteArray out = vornish.readAllStandardOutput();
    // The help rows name just one fragment each, so other help text can change without breaking
    // them. The whole output is printed when the fragment is absent.
    QVERIFY2(out.contains(expected), out.constData());
    QCOMPARE(vornish.readAllStandardError(), QByteArray());
}

void VornishCliTest::positionalCount_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("status");

    const QString doc = testCase(QStringLiteral("whole.xml"));
    QTest::newRow("none") << QStringList() << 0;
    // Files were named but none is rendered: the run must not look good.
    QTest::newRow("two") << QStringList{doc, doc} << 1;
    // The missing file in the middle must not be reported: the count of files is judged first, and
    // the test wants an empty stderr.
    QTest::newRow("three, one missing") << QStringList{doc, QStringLiteral("missing.xml"), doc} << 1;
}

void VornishCliTest::positionalCount()
{
    QFETCH(QStringList, files);
    QFETCH(int, status);

    QProcess vornish;
    QVERIFY(runVornish(vornish, QStringList{srcdirArg()} + files, m_work, m_env));
    QCOMPARE(vornish.exitCode(), status);
    // The usage goes to stdout in the failing rows too. Status 1 is then the only sign of failure,
    // since stderr has to stay empty.
    QVERIFY(vornish.readAllStandardOutput().startsWith("Usage: "));
    QCOMPARE(vornish.readAllStandardError(), QByteArray());
    QCOMPARE(filesBelow(m_work), QStringList());
}

void VornishCliTest::commandLineErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("unknown option") << QStringList{QStringLiteral("--frobnicate"), QStringLiteral("a.xml")}
                                    << QByteArray("vornish: Unknown option 'frobnicate'.");
    // The option stands last so that nothing follows it; with a.xml behind it, that name would be
    // taken as its value.
    QTest::newRow("value missing") << QStringList{QStringLiteral("a.xml"), QStringLiteral("--stylesheet")}
                                   << QByteArray("vornish: Missing value after '--stylesheet'.");
}

void VornishCliTest::commandLineErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);

    QProcess vornish;
    QVERIFY(runVornish(vornish, arguments, m_work, m_env));
    QCOMPARE(vornish.exitCode(), 1);
    const QByteArray err = vornish.readAllStandardError();
    // Only the beginning is compared, so the program may print more after the message, and the
    // prefix here is the program's name rather than a logging category.
    QVERIFY2(err.startsWith(message), err.constData());
}

void VornishCliTest::fatalChecksInOrder_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");

    const QString valid = testCase(QStringLiteral("whole.xml"));
    const QString badParam = QStringLiteral("--param=word");
    const QString noStylesheet = QStringLiteral("--stylesheet=nowhere.xsl");
    // An empty name makes testCase() give the directory of the test documents itself. It serves as
    // a tree without catalogs here, and as an input that exists but is no file in a row below.
    const QString noCatalogs = QStringLiteral("--srcdir=") + testCase(QString());

    // Each row also carries every failure that is checked later, so it
    // shows that the earlier check comes first.
    QTest::newRow("missing input") << QStringList{QStringLiteral("--check"), noCatalogs, badParam, noStylesheet,
                                                  QStringLiteral("missing.xml")}
                                   << QByteArray("Error: File \"missing.xml\" does not exist.");
    QTest::newRow("input is a directory") << QStringList{QStringLiteral("--check"), noCatalogs, badParam,
                                                         noStylesheet, testCase(QString())}
                                          << QByteArray("Error: \"") + testCase(QString()).toUtf8()
            + QByteArray("\" is not a file.");
    QTest::newRow("no catalogs in checking mode") << QStringList{QStringLiteral("--check"), noCatalogs, badParam,
                                                                 noStylesheet, valid}
                                                  << QByteArray("Error: Could not find quarnel catalogs");
    // From this row on the real tree replaces the one without catalogs, since the catalog check
    // has to pass before any later one can be reached.
    QTest::newRow("xmllint said something") << QStringList{QStringLiteral("--check"), srcdirArg(), badParam,
                                                           noStylesheet, testCase(QStringLiteral("invalid.xml"))}
                                            << QByteArray("Error: `xmllint --noout` outputted text");
    // The valid a='x' comes first, so the row also shows that a good parameter does not end the
    // checking: the error has to name "word", the second one.
    QTest::newRow("parameter without =") << QStringList{QStringLiteral("--check"), srcdirArg(),
                                                        QStringLiteral("--param=a='x'"), badParam, noStylesheet,
                                                        valid}
                                         << QByteArray("Error: Key-Value tuple \"word\" lacks a '='!");
    // Both kinds are checked in the order of the command line.
    QTest::newRow("string parameter without =")
        << QStringList{srcdirArg(), QStringLiteral("--param=a='x'"), QStringLiteral("--stringparam=text"), badParam,
                       noStylesheet, valid}
        << QByteArray("Error: Key-Value tuple \"text\" lacks a '='!");
    // The document is not well-formed either, yet the stylesheet is named in the error. The lookup
    // thus comes before the document is parsed.
    QTest::newRow("stylesheet not found") << QStringList{srcdirArg(), noStylesheet, testCase(QStringLiteral("notxml.xml"))}
                                          << QByteArray("Error: Unable to find the stylesheet named \"nowhere.xsl\" in dtd resources");
    // The file exists as customization/chunks.xsl, which other rows use. Without the directory it
    // must not be found, so the tree is not searched by bare file name.
    QTest::newRow("name relative to the tree") << QStringList{srcdirArg(), QStringLiteral("--stylesheet=chunks.xsl"), valid}
                                               << QByteArray("Error: Unable to find the stylesheet named \"chunks.xsl\" in dtd resources");
    QTest::newRow("document not well-formed") << QStringList{srcdirArg(), stylesheetArg(QStringLiteral("chunks.xsl")),
                                                             testCase(QStringLiteral("notxml.xml"))}
                                              << QByteArray("Error: Unable to parse \"") + testCase(QStringLiteral("notxml.xml")).toUtf8() + '"';
    // This shares its message with the row above: an undefined entity has to end the run just as
    // broken markup does, and not be dropped from the result.
    QTest::newRow("entity defined nowhere") << QStringList{srcdirArg(), stylesheetArg(QStringLiteral("chunks.xsl")),
                                                           testCase(QStringLiteral("undefined.xml"))}
                                            << QByteArray("Error: Unable to parse \"") + testCase(QStringLiteral("undefined.xml")).toUtf8() + '"';
}

void VornishCliTest::fatalChecksInOrder()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);

    QProcess vornish;
    QVERIFY(runVornish(vornish, arguments, m_work, m_env));
    QCOMPARE(vornish.exitCode(), 1);
    const QByteArray err = vornish.readAllStandardError();
    const QByteArray line = QByteArray("orbel.quarnel.core: ") + message + '\n';
    // The message is expected at the end because other text, such as what xmllint or the XML
    // parser reports, may come before it.
    QVERIFY2(err.endsWith(line), err.constData());
    // Exactly one line of this category is allowed. A run that went on after the first fatal check
    // would log a second one, as most rows carry later failures too.
    QCOMPARE(err.count("orbel.quarnel.core: "), 1);
    QCOMPARE(filesBelow(m_work), QStringList());
}

void VornishCliTest::unreadableInput()
{
    const QString doc = m_work + QStringLiteral("/secret.xml");
    QVERIFY(QFile::copy(testCase(QStringLiteral("whole.xml")), doc));
    // The owner keeps write permission only. The file still exists and is a regular file, so the
    // checks for those two pass and the one for readability is reached.
    QVERIFY(QFile::setPermissions(doc, QFileDevice::WriteOwner));

    QProcess vornish;
    QStringList arguments{srcdirArg(), QStringLiteral("secret.xml")};
    // The permission bits do not stop root, for whom the file is still readable, so the failure
    // could not be provoked by running the program directly.
    if (QFileInfo(doc).isReadable()) {
        // Root reads any file: run the program as an ordinary user instead.
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("running with the power to read any file (root), and setpriv is not installed");
        // QTemporaryDir creates its directory for the owner alone. The execute bit for others lets
        // the other user pass through to the working directory; without it the path could not be
        // reached at all and a different error would appear.
        QVERIFY(QFile::setPermissions(m_home.path(), QFile::permissions(m_home.path()) | QFileDevice::ExeOther));
        // setpriv takes its own options first, then the program to run, then that program's
        // arguments. The supplementary groups are cleared as well, so that none of root's groups
        // gives access to the file.
        arguments = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                QStringLiteral("--clear-groups"), QStringLiteral(VORNISH_PATH)}
            + arguments;
        QVERIFY(runProgram(vornish, setpriv, arguments, m_work, m_env));
    } else {
        QVERIFY(runVornish(vornish, arguments, m_work, m_env));
    }
    QCOMPARE(vornish.readAllStandardError(),
             QByteArray("orbel.quarnel.core: Error: File \"secret.xml\" is not readable.\n"));
    QCOMPARE(vornish.exitCode(), 1);
}

void VornishCliTest::paramSplitting_data()
{
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("expected");

    const QString p = QStringLiteral("--param");
    // With no parameter the stylesheet's own values show up, so "unset" in the rows below means
    // that nothing reached that parameter.
    QTest::newRow("none: the stylesheet's defaults") << QStringList() << QStringLiteral("a=unset;key=unset");
    QTest::newRow("string literal") << QStringList{p, QStringLiteral("a='x y'")} << QStringLiteral("a=x y;key=unset");
    // The value is an XPath expression: doc/b=doc/c compares two elements.
    QTest::newRow("split at the first =") << QStringList{p, QStringLiteral("a=doc/b=doc/c")}
                                          << QStringLiteral("a=true;key=unset");
    // key=2+3 is evaluated and arrives as 5, and '1' is a string literal that arrives as 1. The
    // result lists a before key, whatever the order on the command line.
    QTest::newRow("several") << QStringList{p, QStringLiteral("key=2+3"), p, QStringLiteral("a='1'")}
                             << QStringLiteral("a=1;key=5");
    // The text does contain a "=", so the check for a missing one passes. The run has to succeed
    // and leave both defaults in place.
    QTest::newRow("empty name sets nothing") << QStringList{p, QStringLiteral("='x'")}
                                             << QStringLiteral("a=unset;key=unset");
    QTest::newRow("value with non-ASCII") << QStringList{p, QStringLiteral("key='caf\u00e9'")}
                                          << QStringLiteral("a=unset;key=caf\u00e9");

    // --stringparam passes the text itself, whatever quotes it holds.
    const QString s = QStringLiteral("--stringparam");
    QTest::newRow("string: XPath stays text") << QStringList{s, QStringLiteral("key=2+3")}
                                              << QStringLiteral("a=unset;key=2+3");
    QTest::newRow("string: apostrophe") << QStringList{s, QStringLiteral("a=it's")} << QStringLiteral("a=it's;key=unset");
    QTest::newRow("string: double quotes") << QStringList{s, QStringLiteral("a=say \"hi\"")}
                                           << QStringLiteral("a=say \"hi\";key=unset");
    // An XPath 1.0 string literal has no escape for its own delimiter, so x'y"z fits into neither
    // '...' nor "...". Simply wrapping the value in quotes would fail on this row.
    QTest::newRow("string: both kinds of quote") << QStringList{s, QStringLiteral("a=x'y\"z")}
                                                 << QStringLiteral("a=x'y\"z;key=unset");
    // The value is the six characters '"''"' with an apostrophe at each end. It catches code that
    // strips outer quotes or loses an empty piece while splitting the text at quotes.
    QTest::newRow("string: only quotes, at both ends") << QStringList{s, QStringLiteral("a='\"''\"'")}
                                                       << QStringLiteral("a='\"''\"';key=unset");
    QTest::newRow("string: empty value") << QStringList{s, QStringLiteral("a=")} << QStringLiteral("a=;key=unset");
    QTest::newRow("string: split at the first =") << QStringList{QStringLiteral("--stringparam=a=b=c")}
                                                  << QStringLiteral("a=b=c;key=unset");
    QTest::newRow("string: non-ASCII") << QStringList{s, QStringLiteral("a=caf\u00e9 \u2192")}
                                       << QStringLiteral("a=caf\u00e9 \u2192;key=unset");
    // The same text goes in both ways in one run: through --param it is computed to 5, through
    // --stringparam it stays 2+3. One kind must not change how the other is treated.
    QTest::newRow("string beside --param") << QStringList{p, QStringLiteral("key=2+3"), s, QStringLiteral("a=2+3")}
                                           << QStringLiteral("a=2+3;key=5");
}

void VornishCliTest::paramSplitting()
{
    QFETCH(QStringList, params);
    QFETCH(QString, expected);

    QCOMPARE(paramsOf(params), expected);
}

void VornishCliTest::sameParameterTwice_data()
{
    QTest::addColumn<QStringList>("params");

    const QString p = QStringLiteral("--param");
    const QString s = QStringLiteral("--stringparam");
    QTest::newRow("--param twice") << QStringList{p, QStringLiteral("a='1'"), p, QStringLiteral("a='2'")};
    QTest::newRow("--stringparam twice") << QStringList{s, QStringLiteral("a=1"), s, QStringLiteral("a=2")};
    // Both options set parameters in one common namespace, so mixing them must collide just as
    // repeating one of them does.
    QTest::newRow("one of each") << QStringList{s, QStringLiteral("a=1"), p, QStringLiteral("a='2'")};
}

// As with xsltproc, neither value wins: libxslt refuses the second one,
// and the run fails instead of rendering with a value the caller did not
// mean.
void VornishCliTest::sameParameterTwice()
{
    QFETCH(QStringList, params);

    const QString doc = testCase(QStringLiteral("params.xml"));
    QProcess vornish;
    QVERIFY(runVornish(vornish, QStringList{srcdirArg(), stylesheetArg(QStringLiteral("params.xsl"))} + params + QStringList{doc},
                       m_work, m_env));
    QCOMPARE(vornish.exitCode(), 1);
    const QByteArray err = vornish.readAllStandardError();
    // This text comes from libxslt, so a change of its wording would break the test although the
    // program still behaves as it should.
    QVERIFY2(err.contains("Global parameter a already defined"), err.constData());
    // The refusal ends the run with the same message as a document that cannot be parsed; the
    // libxslt text before it tells the two apart.
    QVERIFY2(err.endsWith("orbel.quarnel.core: Error: Unable to parse \"" + doc.toUtf8() + "\"\n"), err.constData());
    QCOMPARE(filesBelow(m_work), QStringList());
}

void VornishCliTest::stylesheetChoice_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("expected");

    // Only the default stylesheet puts "default:" in front of the text. The prefix shows which
    // stylesheet ran, as the document is the same in every row.
    QTest::newRow("default") << QStringList() << QByteArray("default:Plain Quarnel text");
    QTest::newRow("given empty: default") << QStringList{QStringLiteral("--stylesheet=")}
                                          << QByteArray("default:Plain Quarnel text");
    QTest::newRow("after a successful check") << QStringList{QStringLiteral("--check")}
                                              << QByteArray("default:Plain Quarnel text");
    // Both stylesheets exist, so the row cannot pass because of a failed lookup: with empty.xsl
    // the file would hold a single space instead of this text.
    QTest::newRow("last value wins") << QStringList{stylesheetArg(QStringLiteral("empty.xsl")),
                                                    stylesheetArg(QStringLiteral("chunks.xsl"))}
                                     << QByteArray("Plain Quarnel text");
    QTest::newRow("existing absolute path")
        << QStringList{QStringLiteral("--stylesheet=") + testResources() + QStringLiteral("/customization/chunks.xsl")}
        << QByteArray("Plain Quarnel text");
}

void VornishCliTest::stylesheetChoice()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expected);

    QProcess vornish;
    QVERIFY(runVornish(vornish, QStringList{srcdirArg()} + arguments + QStringList{testCase(QStringLiteral("whole.xml"))},
                       m_work, m_env));
    // Compared before the status, so that a failing run shows its message rather than a bare
    // number.
    QCOMPARE(vornish.readAllStandardError(), QByteArray());
    QCOMPARE(vornish.exitCode(), 0);
    QCOMPARE(fileContents(m_work + QStringLiteral("/index.html")), expected);
}

void VornishCliTest::relativeAndEmptySrcdir()
{
    // The last part of the tree's path. If the tree were /x/tests/res, the link would point to
    // /x/tests and the option would read --srcdir=tests/./res/, with a needless "./" and a closing
    // slash that must do no harm.
    const QString resources = QFileInfo(testResources()).fileName();
    const QString doc = testCase(QStringLiteral("whole.xml"));
    const QString parent = QFileInfo(testResources()).path();
    // Creating the link fails if the name is taken, which relies on the working directory having
    // been emptied for this test.
    QVERIFY(QFile::link(parent, m_work + QStringLiteral("/tests")));

    // A relative value is taken from where the program starts; an empty one
    // stands for that directory itself.
    QProcess relative;
    QVERIFY(runVornish(relative, QStringList{QStringLiteral("--srcdir=tests/./") + resources + QStringLiteral("/"),
                                             QStringLiteral("--stdout"), doc},
                       m_work, m_env));
    QCOMPARE(relative.readAllStandardError(), QByteArray());
    QCOMPARE(relative.readAllStandardOutput(), QByteArray("default:Plain Quarnel text"));

    QProcess empty;
    // The working directory is the resource tree itself this time. --stdout keeps the result out
    // of it, as index.html would otherwise be written where the program starts.
    QVERIFY(runVornish(empty, QStringList{QStringLiteral("--srcdir="), QStringLiteral("--stdout"), doc},
                       testResources(), m_env));
    QCOMPARE(empty.readAllStandardError(), QByteArray());
    QCOMPARE(empty.readAllStandardOutput(), QByteArray("default:Plain Quarnel text"));
}

void VornishCliTest::emptyResultIsWritten()
{
    QProcess vornish;
    QVERIFY(runVornish(vornish, QStringList{srcdirArg(), stylesheetArg(QStringLiteral("empty.xsl")),
                                            testCase(QStringLiteral("whole.xml"))},
                       m_work, m_env));
    QCOMPARE(vornish.exitCode(), 0);
    // The result of empty.xsl reaches the file as one space. The page has to exist all the same,
    // and the run counts as a success.
    QCOMPARE(fileContents(m_work + QStringLiteral("/index.html")), QByteArray(" "));
}

void VornishCliTest::cacheOption()
{
    const QString doc = testCase(QStringLiteral("whole.xml"));

    QProcess unwritable;
    // The directories above the file do not exist and are not to be created: the check on the
    // files below the working directory covers that no file appears there.
    const QString cache = m_work + QStringLiteral("/missing/dir/doc.cache.gz");
    QVERIFY(runVornish(unwritable, QStringList{srcdirArg(), QStringLiteral("--cache"), cache, doc}, m_work, m_env));
    QCOMPARE(unwritable.readAllStandardError(),
             QByteArray("orbel.quarnel.core: \"Could not write to cache file ") + cache.toUtf8() + QByteArray(".\"\n"));
    QCOMPARE(unwritable.exitCode(), 1);
    // No index.html either: when the cache file cannot be written, the result must not appear in
    // its usual place instead.
    QCOMPARE(filesBelow(m_work), QStringList());

    // An empty value asks for no cache: the result is written as usual.
    QProcess empty;
    QVERIFY(runVornish(empty, QStringList{srcdirArg(), QStringLiteral("--cache="), doc}, m_work, m_env));
    QCOMPARE(empty.exitCode(), 0);
    QCOMPARE(filesBelow(m_work), QStringList{QStringLiteral("index.html")});
}

void VornishCliTest::debugDiagnostics_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("lines");

    // The expected lines are regular expressions, so the path is escaped; a dot or plus sign in it
    // would otherwise act as an operator.
    const QString catalogDir = QStringLiteral("file://") + QRegularExpression::escape(testResources())
        + QStringLiteral("/customization/");
    // The transformation uses the tree's main catalog alone; xmllint gets
    // every catalog of the tree, the main one first.
    const QString catalog = QStringLiteral("Catalog value: \"") + catalogDir + QStringLiteral("catalog.xml\"");
    const QString xmllintCatalogs = QStringLiteral("Catalog value for xmllint: \"") + catalogDir
        + QStringLiteral("catalog.xml ") + catalogDir + QStringLiteral("catalog-extra.xml\"");
    const QString stylesheet = QStringLiteral("Stylesheet: \"")
        + QRegularExpression::escape(testResources() + QStringLiteral("/customization/tamsel-chunk.xsl\""));
    // The lines expected in every row with debugging on, --cache included. Durations are matched
    // as \d+ because they differ from run to run.
    const QStringList always{catalog,
                             stylesheet,
                             QStringLiteral("Stylesheet parsing took \\d+ ms"),
                             QStringLiteral("Document parsing took \\d+ ms"),
                             QStringLiteral("Transformation took \\d+ ms"),
                             QStringLiteral("Locale codec: \"UTF-8\""),
                             QStringLiteral("Output took \\d+ ms")};
    const QString on = QStringLiteral("orbel.quarnel.core.debug=true");
    QTest::newRow("on") << on << QStringList() << always;
    QTest::newRow("on, cache") << on << QStringList{QStringLiteral("--cache=c.gz")} << always;
    QTest::newRow("on, checking") << on << QStringList{QStringLiteral("--check")}
                                  << always + QStringList{xmllintCatalogs,
                                                          QStringLiteral("Validating with \".*xmllint\"")};
    QTest::newRow("off by default") << QString() << QStringList{QStringLiteral("--check")} << QStringList();
    // A later rule overrides an earlier one in Qt, so everything but this category is switched on.
    // Stderr must stay empty, hence the program may not write debug output under any other
    // category.
    QTest::newRow("other categories only") << QStringLiteral("*.debug=true\norbel.quarnel.core.debug=false")
                                           << QStringList{QStringLiteral("--check")} << QStringList();
}

void VornishCliTest::debugDiagnostics()
{
    QFETCH(QString, rules);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, lines);

    // A copy, so that the logging rules end with this row and the tests after it keep the default.
    QProcessEnvironment env = m_env;
    if (!rules.isEmpty())
        env.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
    QProcess vornish;
    QVERIFY(runVornish(vornish, QStringList{srcdirArg()} + arguments + QStringList{testCase(QStringLiteral("whole.xml"))},
                       m_work, env));
    QCOMPARE(vornish.exitCode(), 0);
    const QString err = QString::fromUtf8(vornish.readAllStandardError());
    // A row without lines expects complete silence. The loop below would have nothing to check for
    // it and would pass whatever was printed.
    if (lines.isEmpty())
        QCOMPARE(err, QString());
    for (const QString &line : qAsConst(lines)) {
        // MultilineOption makes ^ and $ match at each line, so a pattern has to cover one whole
        // line: "Output took \d+ ms" fits "orbel.quarnel.core: Output took 3 ms". The order of the
        // lines is not tested, and additional lines are accepted.
        const QRegularExpression pattern(QStringLiteral("^orbel\\.quarnel\\.core: ") + line + QLatin1Char('$'),
                                         QRegularExpression::MultilineOption);
        QVERIFY2(pattern.match(err).hasMatch(), qPrintable(line + QStringLiteral(" not in:\n") + err));
    }
}

void VornishCliTest::criticalSwitchedOff()
{
    // Silenced, a fatal error still fails the run.
    QProcessEnvironment env = m_env;
    // Turns off just the critical level of this category, the one at which the missing file is
    // reported. The empty stderr below shows that the message has no second way out.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("orbel.quarnel.core.critical=false"));
    QProcess vornish;
    QVERIFY(runVornish(vornish, QStringList{srcdirArg(), QStringLiteral("missing.xml")}, m_work, env));
    QCOMPARE(vornish.readAllStandardError(), QByteArray());
    QCOMPARE(vornish.exitCode(), 1);
}

// Provides main() with a QCoreApplication, so the test needs no display. The .moc file is included
// after it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(VornishCliTest)
#include "tst_vornishcli.moc"
