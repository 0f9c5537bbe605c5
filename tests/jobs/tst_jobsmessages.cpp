// The messages of a shared run, and its failures: every xsl:message once,
// in the order one process gives them, a run stopped in any chapter ended
// as one process ends it, and --jobs checked.

#include "jobstest.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

namespace
{

constexpr int renderTimeoutMs = 120000;

struct Outcome {
    int status = -1;
    QByteArray out;
    QByteArray errors;
};

} // namespace

class JobsMessagesTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    QString m_tree;
    QString m_book;

    Outcome render(const QStringList &arguments);

private Q_SLOTS:
    void initTestCase();
    void messagesOnceInOrder();
    void stopInAnyChapter_data();
    void stopInAnyChapter();
    void badJobs_data();
    void badJobs();
    void killedWorker();
};

void JobsMessagesTest::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_env = JobsTest::cleanEnvironment(m_home.path());
    m_tree = m_home.filePath(QStringLiteral("tree"));
    QVERIFY(JobsTest::copyTree(QStringLiteral(QUARNEL_DATADIR), m_tree));
    for (const char *layer : {"messages-layer.xsl", "failing-layer.xsl"}) {
        QVERIFY(QFile::copy(QStringLiteral(JOBS_DATA "/") + QLatin1String(layer),
                            m_tree + QStringLiteral("/customization/") + QLatin1String(layer)));
    }
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QVERIFY2(!python.isEmpty(), "python3 is needed to generate the bench book");
    m_book = m_home.filePath(QStringLiteral("book.docbook"));
    QVERIFY(RenderFixtures::generateBook(python, m_book, {QStringLiteral("--size"), QStringLiteral("512K")}));
}

Outcome JobsMessagesTest::render(const QStringList &arguments)
{
    QProcess vornish;
    JobsTest::startVornish(vornish, m_tree, m_env, m_home.path(), arguments);
    Outcome outcome;
    if (!vornish.waitForFinished(renderTimeoutMs) || vornish.exitStatus() != QProcess::NormalExit)
        return outcome;
    outcome.status = vornish.exitCode();
    outcome.out = vornish.readAllStandardOutput();
    outcome.errors = vornish.readAllStandardError();
    return outcome;
}

// Messages of the walk that every process makes (one per chapter) and of
// the chapters' own rendering (one per section).
void JobsMessagesTest::messagesOnceInOrder()
{
    const QStringList arguments{QStringLiteral("--stylesheet"), QStringLiteral("customization/messages-layer.xsl"),
                                QStringLiteral("--stdout"), m_book};
    const Outcome one = render(QStringList{QStringLiteral("-j"), QStringLiteral("1")} + arguments);
    const Outcome four = render(QStringList{QStringLiteral("-j"), QStringLiteral("4")} + arguments);
    QCOMPARE(one.status, 0);
    QCOMPARE(four.status, 0);
    QVERIFY(one.errors.count("chapter ") > 4);
    QVERIFY(one.errors.count("section ") > one.errors.count("chapter "));
    QCOMPARE(four.errors, one.errors);
    QVERIFY(four.out == one.out);
}

void JobsMessagesTest::stopInAnyChapter_data()
{
    QTest::addColumn<int>("chapter");
    QTest::newRow("first chapter") << 1;
    QTest::newRow("middle chapter") << 4;
    QTest::newRow("last chapter") << 7;
}

// Whichever process meets it, the stop ends the run with the messages up
// to it, the usual message and status 1.
void JobsMessagesTest::stopInAnyChapter()
{
    QFETCH(int, chapter);
    const QStringList arguments{QStringLiteral("--stylesheet"), QStringLiteral("customization/failing-layer.xsl"),
                                QStringLiteral("--param"), QStringLiteral("stop.at=%1").arg(chapter),
                                QStringLiteral("--stdout"), m_book};
    const Outcome one = render(QStringList{QStringLiteral("-j"), QStringLiteral("1")} + arguments);
    QCOMPARE(one.status, 1);
    QVERIFY(one.errors.contains("stopped at"));
    QVERIFY(one.errors.contains("Unable to parse"));
    for (const char *jobs : {"2", "5"}) {
        const Outcome shared = render(QStringList{QStringLiteral("-j"), QLatin1String(jobs)} + arguments);
        QCOMPARE(shared.status, 1);
        QCOMPARE(shared.errors, one.errors);
        QVERIFY(shared.out.isEmpty());
    }
}

void JobsMessagesTest::badJobs_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("zero") << QStringLiteral("0");
    QTest::newRow("negative") << QStringLiteral("-2");
    QTest::newRow("not a number") << QStringLiteral("many");
    QTest::newRow("empty") << QString();
}

void JobsMessagesTest::badJobs()
{
    QFETCH(QString, value);
    const Outcome outcome = render({QStringLiteral("--jobs"), value, QStringLiteral("--stdout"), m_book});
    QCOMPARE(outcome.status, 1);
    QVERIFY2(outcome.errors.contains("is not a whole number of at least 1"), outcome.errors.constData());
    QVERIFY(outcome.out.isEmpty());
}

// The first child process of pid, or 0 while there is none.
static qint64 firstChild(qint64 pid)
{
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    if (!children.open(QIODevice::ReadOnly))
        return 0;
    return children.readAll().split(' ').value(0).trimmed().toLongLong();
}

// A worker that dies is no success: the run ends with status 1, says so,
// and writes nothing.
void JobsMessagesTest::killedWorker()
{
    QProcess vornish;
    JobsTest::startVornish(vornish, m_tree, m_env, m_home.path(),
                           {QStringLiteral("-j"), QStringLiteral("3"), QStringLiteral("--stdout"), m_book});
    QVERIFY(vornish.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    qint64 worker = 0;
    while (!(worker = firstChild(vornish.processId())) && vornish.state() == QProcess::Running &&
           waited.elapsed() < renderTimeoutMs)
        QThread::msleep(2);
    QVERIFY2(worker > 0, "no worker was started");
    // Killed inside a chapter of its own, most likely: the message then
    // comes after the messages of the run, which stop there.
    QThread::msleep(50);
    QCOMPARE(::kill(pid_t(worker), SIGKILL), 0);
    QVERIFY(vornish.waitForFinished(renderTimeoutMs));
    QCOMPARE(vornish.exitStatus(), QProcess::NormalExit);
    QCOMPARE(vornish.exitCode(), 1);
    const QByteArray errors = vornish.readAllStandardError();
    QVERIFY2(errors.contains("a worker of the transformation ended on signal 9"), errors.constData());
    QVERIFY(errors.contains("Unable to parse"));
    QVERIFY(vornish.readAllStandardOutput().isEmpty());
}

QTEST_GUILESS_MAIN(JobsMessagesTest)
#include "tst_jobsmessages.moc"
