// What a document brings with it beyond one file: XIncludes, made with
// --xinclude, and the document "-", read from standard input.

#include "vornishtest.h"

#include <QTemporaryDir>
#include <QTest>

namespace
{

// Runs vornish5 as a child process and checks how it treats inclusions and standard input. The
// data functions give rows of input, options, exit status, standard output and messages, and the
// test functions run the program once for a row and compare. Before a row runs, init() fills a
// working directory of its own with the inclusion cases, and the child starts there, so relative
// names resolve against that copy. ownMessages() cuts the program's own lines out of standard
// error, as libxml2 and xmllint write to the same stream.
const QByteArray logPrefix = "orbel.quarnel.core: ";

// The lines that vornish5 writes itself, told apart from libxml2's.
QStringList ownMessages(const QByteArray &err)
{
    QStringList found;
    // The newline that ends the output leaves an empty last piece, which lacks the prefix and
    // drops out. The order of the lines is kept, so rows list their messages in the order they are
    // written.
    const QList<QByteArray> lines = err.split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(logPrefix))
            found << QString::fromUtf8(line.mid(logPrefix.size()));
    }
    return found;
}

// An empty name gives the directory of the cases itself, which init() uses to copy the whole of
// it.
QString inclusionCase(const QString &name)
{
    return testCase(QStringLiteral("xinclude/") + name);
}

// Patterns for the rows, filled in with arg(): with "-" this one becomes: Error: Unable to parse
// "-". They leave out the log prefix because ownMessages() strips it.
const QString unparsable = QStringLiteral("Error: Unable to parse \"%1\"");
const QString notLoaded = QStringLiteral("Could not load \"%1\": No such file or directory");

} // namespace

// Qt Test pairs a test function with the one named after it plus "_data", runs init() before every
// row, and initTestCase() once before them all.
class VornishInputTest : public QObject
{
    Q_OBJECT

private:
    // Deleted with its contents when the test object goes, so the working directories below it
    // need no clean-up of their own.
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    // Set anew by init(), and both the child's working directory and the place of its input files.
    QString m_work;

    // With --stdout the result comes back through the pipe as one text, chunk markers included,
    // and no page has to be looked up on disk. Callers add their options and then the document.
    QStringList baseArguments() const
    {
        return QStringList{QStringLiteral("--srcdir"), testResources(),
                           QStringLiteral("--stylesheet=customization/chunks.xsl"), QStringLiteral("--stdout")};
    }

private Q_SLOTS:
    void initTestCase();
    void init();

    void xinclude_data();
    void xinclude();
    void standardInput_data();
    void standardInput();
};

void VornishInputTest::initTestCase()
{
    // A failure in this function keeps the tests from running, so none of them meets a home
    // directory that could not be made.
    QVERIFY(m_home.isValid());
    m_env = testEnvironment(m_home.path());
}

// Each run works on its own copy of the inclusion cases, named relative to
// it, so that the messages name the files as a user would see them.
void VornishInputTest::init()
{
    // The row "missing file" of xinclude() gets the directory "xinclude-missing file". A slash in
    // a tag would otherwise turn into one more directory level.
    m_work = m_home.filePath(QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-')
                             + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char('/'), QLatin1Char('_')));
    // Removing a directory that does not exist is no error; one left under the same name would
    // otherwise mix its files with the new copy.
    QDir(m_work).removeRecursively();
    QVERIFY(QDir().mkpath(m_work));
    QVERIFY(copyTree(inclusionCase(QString()), m_work));
}

void VornishInputTest::xinclude_data()
{
    // The column types must match those that xinclude() fetches. The messages are the complete
    // list for a row: an empty list means that the program itself may report nothing.
    QTest::addColumn<QString>("document");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QStringList>("messages");

    const QStringList xinclude{QStringLiteral("--xinclude")};
    const QStringList checked{QStringLiteral("--xinclude"), QStringLiteral("--check")};
    // The marker of third.html lies inside that of second.html because the inclusions are nested.
    // The text part keeps its "&" and "<more>" as plain characters.
    const QByteArray split = "Start first: text & <more> <FILENAME filename=\"second.html\">second "
                             "<FILENAME filename=\"third.html\">third</FILENAME></FILENAME> end";
    const QString missing = QStringLiteral("missing.xml");

    // Off by default: an inclusion is an element the stylesheet knows nothing of.
    QTest::newRow("not asked for") << QStringLiteral("split.xml") << QStringList() << 0 << QByteArray("Start   end")
                                   << QStringList();
    QTest::newRow("2001 and 2003, nested, text") << QStringLiteral("split.xml") << xinclude << 0 << split
                                                 << QStringList();
    QTest::newRow("checked: the included result validates") << QStringLiteral("split.xml") << checked << 0 << split
                                                           << QStringList();
    // Only the closing line is listed, since what xmllint itself writes has no log prefix. The
    // expected output is empty: an invalid result must not be rendered.
    QTest::newRow("checked: what is included breaks the DTD")
        << QStringLiteral("invalid.xml") << checked << 1 << QByteArray()
        << QStringList{QStringLiteral("Error: `xmllint --noout` outputted text")};
    QTest::newRow("an included file with a DTD and entities")
        << QStringLiteral("entities.xml") << checked << 0 << QByteArray("Start Quarnel says its own words end")
        << QStringList();
    QTest::newRow("element(), xpointer(id()) and shorthand pointers")
        << QStringLiteral("pointers.xml") << xinclude << 0 << QByteArray("Start three two two end") << QStringList();
    // The fallbacks are taken; the missing files are no fault then.
    QTest::newRow("fallbacks") << QStringLiteral("fallback.xml") << xinclude << 0
                               << QByteArray("Start fallen back text & <more> end") << QStringList();

    // An inclusion that fails without a fallback would be a chapter missing
    // from the pages.
    QTest::newRow("missing file") << missing << xinclude << 1 << QByteArray()
                                  << QStringList{notLoaded.arg(QStringLiteral("parts/missing.xml")),
                                                 QStringLiteral("Could not include \"parts/missing.xml\" at line 4 of \"missing.xml\""),
                                                 unparsable.arg(missing)};
    // Three lines lead from cause to consequence: the file that could not be loaded, the inclusion
    // that asked for it, and the document given up for it.
    QTest::newRow("missing text file")
        << QStringLiteral("missing-text.xml") << xinclude << 1 << QByteArray()
        << QStringList{notLoaded.arg(QStringLiteral("parts/missing.txt")),
                       QStringLiteral("Could not include \"parts/missing.txt\" at line 3 of \"missing-text.xml\""),
                       unparsable.arg(QStringLiteral("missing-text.xml"))};
    // No line about loading is expected, because the included file is there and only the pointer
    // selects nothing. The message quotes the pointer to tell this case from a missing file.
    QTest::newRow("pointer to nothing")
        << QStringLiteral("bad-pointer.xml") << xinclude << 1 << QByteArray()
        << QStringList{QStringLiteral("Could not include \"parts/list.xml\" (xpointer \"element(/1/9)\") at line 3 of "
                                      "\"bad-pointer.xml\""),
                       unparsable.arg(QStringLiteral("bad-pointer.xml"))};
    // libxml2 itself counts no failure inside an included file.
    QTest::newRow("missing file of an included file")
        << QStringLiteral("nested-missing.xml") << xinclude << 1 << QByteArray()
        << QStringList{notLoaded.arg(QStringLiteral("parts/deeper/gone.xml")),
                       QStringLiteral("Could not include \"deeper/gone.xml\" at line 2 of \"parts/includes-missing.xml\""),
                       unparsable.arg(QStringLiteral("nested-missing.xml"))};
    // The name of the entity is reported relative to the file that declares it, below "parts". No
    // inclusion is blamed, only the missing entity and the document.
    QTest::newRow("missing entity of an included file")
        << QStringLiteral("entity-missing.xml") << xinclude << 1 << QByteArray()
        << QStringList{notLoaded.arg(QStringLiteral("parts/deeper/gone.ent")),
                       unparsable.arg(QStringLiteral("entity-missing.xml"))};
    QTest::newRow("undeclared entity of an included file with a DTD")
        << QStringLiteral("undeclared.xml") << xinclude << 1 << QByteArray()
        << QStringList{unparsable.arg(QStringLiteral("undeclared.xml"))};
    // The file can be loaded, so only the inclusion is at fault, and the including and the
    // included name are the same.
    QTest::newRow("including itself") << QStringLiteral("itself.xml") << xinclude << 1 << QByteArray()
                                      << QStringList{QStringLiteral("Could not include \"itself.xml\" at line 3 of \"itself.xml\""),
                                                     unparsable.arg(QStringLiteral("itself.xml"))};
}

void VornishInputTest::xinclude()
{
    QFETCH(QString, document);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, output);
    QFETCH(QStringList, messages);

    QProcess vornish;
    // The document is named relative to m_work, which is why the messages can be compared without
    // any temporary path in them.
    QVERIFY(runVornish(vornish, baseArguments() + arguments + QStringList{document}, m_work, m_env));
    const QByteArray err = vornish.readAllStandardError();
    // Compared before the status, so that a failing row shows which messages differ and not just
    // an unexpected number.
    QCOMPARE(ownMessages(err), messages);
    QCOMPARE(vornish.exitCode(), status);
    QCOMPARE(vornish.readAllStandardOutput(), output);
    // The fallback row is exempt: its missing files may still make other lines appear on standard
    // error, though ownMessages() must find none.
    if (status == 0 && !document.startsWith(QLatin1String("fallback")))
        QVERIFY2(err.isEmpty(), err.constData());
}

void VornishInputTest::standardInput_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QStringList>("messages");

    const QStringList check{QStringLiteral("--check")};
    const QStringList xinclude{QStringLiteral("--xinclude")};
    const QByteArray whole = fileContents(testCase(QStringLiteral("whole.xml")));
    // The 9 is the length of tiny.dtd and its closing quote, so the copy ends just after the
    // system identifier. An internal subset and a new root element follow. This needs that text to
    // be present in whole.xml.
    const QByteArray withEntity = whole.left(whole.indexOf("tiny.dtd\"") + 9)
        + " [<!ENTITY words SYSTEM \"parts/deeper/words.ent\">]>\n<doc>&product; with &words;</doc>\n";
    const QByteArray split = fileContents(inclusionCase(QStringLiteral("split.xml")));
    const QStringList xmllintSaid{QStringLiteral("Error: `xmllint --noout` outputted text")};
    const QStringList unparsableInput{unparsable.arg(QStringLiteral("-"))};

    QTest::newRow("plain") << whole << QStringList() << 0 << QByteArray("Plain Quarnel text") << QStringList();
    QTest::newRow("entity relative to the current directory")
        << withEntity << QStringList() << 0 << QByteArray("Quarnel with its own words") << QStringList();
    // The same result as for split.xml given by name, as the child's working directory holds the
    // files that it includes.
    QTest::newRow("XIncludes relative to the current directory")
        << split << xinclude << 0
        << QByteArray("Start first: text & <more> <FILENAME filename=\"second.html\">second "
                      "<FILENAME filename=\"third.html\">third</FILENAME></FILENAME> end")
        << QStringList();
    QTest::newRow("checked, valid") << withEntity << check << 0 << QByteArray("Quarnel with its own words")
                                    << QStringList();
    QTest::newRow("checked, invalid") << fileContents(testCase(QStringLiteral("invalid.xml"))) << check << 1
                                      << QByteArray() << xmllintSaid;
    QTest::newRow("checked with XIncludes, valid") << split << check + xinclude << 0
                                                   << QByteArray("Start first: text & <more> <FILENAME filename=\"second.html\">second "
                                                                 "<FILENAME filename=\"third.html\">third</FILENAME></FILENAME> end")
                                                   << QStringList();
    QTest::newRow("checked with XIncludes, invalid")
        << fileContents(inclusionCase(QStringLiteral("invalid.xml"))) << check + xinclude << 1 << QByteArray()
        << xmllintSaid;
    // The document has no file name to report, so "-" takes its place both in the inclusion's
    // message and in the final one.
    QTest::newRow("failed XInclude") << fileContents(inclusionCase(QStringLiteral("missing.xml"))) << xinclude << 1
                                     << QByteArray()
                                     << QStringList{notLoaded.arg(QStringLiteral("parts/missing.xml")),
                                                    QStringLiteral("Could not include \"parts/missing.xml\" at line 4 of \"-\""),
                                                    unparsable.arg(QStringLiteral("-"))};
    QTest::newRow("empty") << QByteArray() << QStringList() << 1 << QByteArray() << unparsableInput;
    // With --check the run ends at the validator: its message replaces the one about parsing that
    // the row above expects.
    QTest::newRow("empty, checked") << QByteArray() << check << 1 << QByteArray() << xmllintSaid;
    QTest::newRow("not well-formed") << QByteArray("<doc>") << QStringList() << 1 << QByteArray() << unparsableInput;
}

void VornishInputTest::standardInput()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, output);
    QFETCH(QStringList, messages);

    // "-" is standard input, never a file of that name.
    QVERIFY(writeTextFile(m_work + QStringLiteral("/-"), tinyDocument("<doc>the file named -</doc>")));

    // Started step by step, because the input has to be written while the program runs.
    QProcess vornish;
    vornish.setProgram(QStringLiteral(VORNISH_PATH));
    vornish.setArguments(baseArguments() + arguments + QStringList{QStringLiteral("-")});
    vornish.setWorkingDirectory(m_work);
    vornish.setProcessEnvironment(m_env);
    vornish.start();
    QVERIFY(vornish.waitForStarted());
    // QProcess takes the bytes into its buffer and returns their number; the child need not have
    // read them yet.
    QCOMPARE(vornish.write(input), qint64(input.size()));
    // Marks the end of the input once the buffer is written out. Without it a program that reads
    // to the end would wait until the time limit below.
    vornish.closeWriteChannel();
    QVERIFY(vornish.waitForFinished(30000));
    // The exit code means something only after a normal exit, so a crash must be ruled out first.
    QCOMPARE(vornish.exitStatus(), QProcess::NormalExit);

    const QByteArray err = vornish.readAllStandardError();
    QCOMPARE(ownMessages(err), messages);
    QCOMPARE(vornish.exitCode(), status);
    QCOMPARE(vornish.readAllStandardOutput(), output);
    if (status == 0)
        QVERIFY2(err.isEmpty(), err.constData());
    // xmllint names the document as it read it.
    if (messages == QStringList{QStringLiteral("Error: `xmllint --noout` outputted text")})
        QVERIFY2(err.startsWith("-:"), err.constData());
}

// The tests need an event-driven core application but no display. The moc file is included below
// because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(VornishInputTest)
#include "tst_vornishinput.moc"
