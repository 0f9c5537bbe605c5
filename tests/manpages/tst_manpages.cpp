// The generated man pages as "man -l" shows them: every page has its
// synopsis, options, exit statuses and environment, and the options agree
// with what the built program itself prints for --help.

#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Time limit for one run of man or of a program asked for --help. When it runs out, run() kills
// the process and the test sees a failed run.
const int processTimeoutMs = 30000;

// What one finished process gave. The status stays -1 unless the process ended by itself in time,
// so a failed start, a crash or a timeout can never compare equal to 0.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// groff marks bold and underlined text with backspaces when it thinks a
// terminal reads it, and may set a hyphen as U+2010; neither matters here.
QString plainText(QString text)
{
    // A bold N arrives as N, backspace, N and an underlined one as underscore, backspace, N.
    // Dropping a character together with the backspace after it leaves the plain N in both cases.
    text.remove(QRegularExpression(QStringLiteral(".\\x08")));
    text.replace(QChar(0x2010), QLatin1Char('-'));
    // The minus sign U+2212 has to go the same way, since optionsIn() knows just the ASCII hyphen
    // and would miss an option set with another one.
    text.replace(QChar(0x2212), QLatin1Char('-'));
    return text;
}

// Headings stand at the start of a line, in capitals; everything up to the
// next heading is that section's body.
QMap<QString, QString> sectionsOf(const QString &page)
{
    // Applied to one line at a time, so the anchors mean the whole line. "EXIT STATUS" matches; an
    // indented line does not, nor does the page's title line, which has digits and parentheses in
    // it.
    static const QRegularExpression heading(QStringLiteral("^[A-Z][A-Z ]*[A-Z]$"));
    QMap<QString, QString> sections;
    QString current;
    const QStringList lines = page.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (heading.match(line).hasMatch()) {
            current = line;
            // Inserting replaces: a heading that occurs twice keeps the body of its last
            // occurrence. Lines before the first heading belong to no section and are dropped.
            sections.insert(current, QString());
        } else if (!current.isEmpty()) {
            // The line break that split() took away is put back, because the search for exit
            // statuses relies on line starts within the body.
            sections[current] += line + QLatin1Char('\n');
        }
    }
    return sections;
}

// Option names: a hyphen or two that no letter or hyphen comes right
// before, so the hyphens inside words like "first-level" are not taken.
QSet<QString> optionsIn(const QString &text)
{
    // "-j, --jobs=N" gives "-j" and "--jobs", as the equals sign ends a name. A bare "--" gives
    // nothing, since a letter must follow, and the second hyphen of "--jobs" cannot start a match
    // of its own.
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])(--?[A-Za-z][A-Za-z0-9-]*)"));
    QSet<QString> options;
    auto it = option.globalMatch(text);
    while (it.hasNext())
        options.insert(it.next().captured(1));
    return options;
}

// Finds the word standing alone. PATH is not found in MANPATH or in SOME_PATH, because letters,
// digits, underscores and hyphens on either side rule a match out. The word is escaped, so it is
// taken literally.
bool mentionsWord(const QString &text, const QString &word)
{
    return text.contains(QRegularExpression(QStringLiteral("(?<![\\w-])") + QRegularExpression::escape(word)
                                            + QStringLiteral("(?![\\w-])")));
}

// Cuts the list of options out of the help text, so that hyphenated words in the usage line or in
// the description of the arguments are not taken for offered options. Without an "Options:"
// heading the result is empty, and the caller's check for -h then fails.
QString helpOptionsPart(const QString &help)
{
    const int from = help.indexOf(QLatin1String("Options:"));
    const int to = help.indexOf(QLatin1String("Arguments:"));
    if (from < 0)
        return QString();
    // A length of -1 takes everything to the end, for a program whose help has no "Arguments:"
    // part.
    return help.mid(from, to < 0 ? -1 : to - from);
}

} // namespace

class TestManPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pageShowsItsSections_data();
    void pageShowsItsSections();
    void helpAgreesWithPage_data();
    void helpAgreesWithPage();

private:
    // The surroundings shared by man and the programs: the inherited environment with a fixed
    // UTF-8 locale, so that messages are untranslated and run() can decode them, and with home and
    // XDG locations inside m_home, so that the user's own settings have no effect.
    QProcessEnvironment environment() const;
    Run run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env) const;
    QString shownPage(const QString &program) const;

    // Home and working directory of the processes started here; it is removed with the test
    // object.
    QTemporaryDir m_home;
    QString m_man;
};

QProcessEnvironment TestManPages::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), m_home.filePath(QStringLiteral("system-data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
    // Inherited logging rules could switch on debug messages, and helpAgreesWithPage() wants
    // nothing at all on standard error.
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    return env;
}

Run TestManPages::run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env) const
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(m_home.path());
    process.start(program, arguments);
    Run result;
    // waitForFinished() also returns false when the program could not be started. The kill then
    // has no effect, and the caller gets the untouched result with status -1.
    if (!process.waitForFinished(processTimeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.status = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// The page as a reader sees it, wide enough that no option name is broken
// across lines; groff's warnings would show a page that renders badly.
QString TestManPages::shownPage(const QString &program) const
{
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("200"));
    // Both pager variables name cat, so that no interactive pager can sit waiting for a key until
    // the time is up.
    env.insert(QStringLiteral("MANPAGER"), QStringLiteral("cat"));
    env.insert(QStringLiteral("PAGER"), QStringLiteral("cat"));
    env.remove(QStringLiteral("MAN_KEEP_FORMATTING"));
    const QString page = QStringLiteral(MANPAGES_DIR "/") + program + QStringLiteral(".1");
    // With -l man takes the argument as a file to format and does not look it up among the
    // installed pages. The --warnings option sends groff's complaints to standard error, where the
    // next check finds them.
    const Run shown = run(m_man, {QStringLiteral("--warnings"), QStringLiteral("-l"), page}, env);
    // A single warning is enough to reject the page, even with status 0. The empty string makes
    // the callers' check for an empty page fail, and the log line tells why.
    if (shown.status != 0 || !shown.err.isEmpty()) {
        qWarning().noquote() << "man -l" << page << "gave status" << shown.status << shown.err;
        return QString();
    }
    return plainText(shown.out);
}

void TestManPages::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_man = QStandardPaths::findExecutable(QStringLiteral("man"));
    // A skip in initTestCase() skips the test functions as well, so they can rely on m_man being
    // set.
    if (m_man.isEmpty())
        QSKIP("man is not installed (Debian: man-db)");
}

void TestManPages::pageShowsItsSections_data()
{
    QTest::addColumn<QString>("program");
    // The statuses are pieces of a regular expression and not plain text, which is why the plus
    // sign in "128 \\+ n" is escaped.
    QTest::addColumn<QStringList>("statuses");

    QTest::newRow("vornish5") << QStringLiteral("vornish5") << QStringList{QStringLiteral("0"), QStringLiteral("1")};
    QTest::newRow("plimble5") << QStringLiteral("plimble5")
                              << QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("128 \\+ n"),
                                             QStringLiteral("254"), QStringLiteral("255")};
    QTest::newRow("tessaly") << QStringLiteral("tessaly") << QStringList{QStringLiteral("0"), QStringLiteral("1")};
}

void TestManPages::pageShowsItsSections()
{
    QFETCH(QString, program);
    QFETCH(QStringList, statuses);

    const QString page = shownPage(program);
    QVERIFY(!page.isEmpty());
    const QMap<QString, QString> sections = sectionsOf(page);
    // value() gives an empty string for a heading that is not there, so a missing section and an
    // empty one fail alike, with the section's name as the message.
    for (const char *name : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "ENVIRONMENT", "SEE ALSO"})
        QVERIFY2(!sections.value(QLatin1String(name)).trimmed().isEmpty(), name);

    // The blank after the name makes sure that the whole name stands there and that something
    // follows it.
    QVERIFY(sections.value(QStringLiteral("SYNOPSIS")).trimmed().startsWith(program + QLatin1Char(' ')));

    // Each status is a term of its own, at the start of a line.
    const QString exitStatus = sections.value(QStringLiteral("EXIT STATUS"));
    for (const QString &status : qAsConst(statuses)) {
        // For status 1 the pattern is "^\s+1$": it finds an indented line holding just 1, but
        // neither "128 + n" nor a sentence that mentions the number.
        const QRegularExpression term(QStringLiteral("^\\s+") + status + QStringLiteral("$"),
                                      QRegularExpression::MultilineOption);
        QVERIFY2(term.match(exitStatus).hasMatch(), qPrintable(status));
    }

    const QString environment = sections.value(QStringLiteral("ENVIRONMENT"));
    for (const char *variable : {"XML_CATALOG_FILES", "PATH", "XDG_DATA_HOME", "XDG_DATA_DIRS", "QT_LOGGING_RULES"})
        QVERIFY2(mentionsWord(environment, QLatin1String(variable)), variable);
}

void TestManPages::helpAgreesWithPage_data()
{
    QTest::addColumn<QString>("program");

    QTest::newRow("vornish5") << QStringLiteral("vornish5");
    QTest::newRow("plimble5") << QStringLiteral("plimble5");
    QTest::newRow("tessaly") << QStringLiteral("tessaly");
}

void TestManPages::helpAgreesWithPage()
{
    QFETCH(QString, program);

    const QString page = shownPage(program);
    QVERIFY(!page.isEmpty());
    const QMap<QString, QString> sections = sectionsOf(page);
    const QSet<QString> documented = optionsIn(sections.value(QStringLiteral("OPTIONS")));
    const QSet<QString> inSynopsis = optionsIn(sections.value(QStringLiteral("SYNOPSIS")));

    // No vornish5 on the search path: plimble5 must not start one.
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("PATH"), m_home.filePath(QStringLiteral("no-programs")));
    const Run help = run(QStringLiteral(PROGRAMS_DIR "/") + program, {QStringLiteral("--help")}, env);

    QCOMPARE(help.status, 0);
    QCOMPARE(help.err, QString());
    const QSet<QString> offered = optionsIn(helpOptionsPart(help.out));
    // These four also guard the loop below: an empty set of offered options would pass it without
    // comparing anything.
    for (const char *option : {"-h", "--help", "-v", "--version"})
        QVERIFY2(offered.contains(QLatin1String(option)), option);
    // What --help offers must be described under OPTIONS. The other way round, just the options of
    // the synopsis are checked against --help.
    for (const QString &option : offered)
        QVERIFY2(documented.contains(option), qPrintable(option + QStringLiteral(" is missing from the page")));
    for (const QString &option : inSynopsis)
        QVERIFY2(offered.contains(option), qPrintable(option + QStringLiteral(" is not offered by --help")));
}

QTEST_GUILESS_MAIN(TestManPages)
#include "tst_manpages.moc"
