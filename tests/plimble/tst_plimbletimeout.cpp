// A child that outlives the wrapper's 30 s: the wrapper gives up with 255,
// shows none of the child's error output and leaves nothing running.

#include "plimblesandbox.h"

#include <QFile>
#include <QTest>

class TestPlimbleTimeout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void childRunsTooLong();
};

void TestPlimbleTimeout::childRunsTooLong()
{
    PlimbleSandbox sandbox;
    QVERIFY(sandbox.isValid());
    // Names are encoded for the shell script here and decoded again for the pid files below.
    const QByteArray child = QFile::encodeName(sandbox.path(QStringLiteral("child.pid")));
    const QByteArray grandchild = QFile::encodeName(sandbox.path(QStringLiteral("grandchild.pid")));
    // $$ is the stub's own pid and $! that of the background sleep; wait keeps the stub alive as
    // long as the sleep.
    QVERIFY(sandbox.addStub("echo $$ > '" + child + "'\n"
                            "sleep 120 &\n"
                            "echo $! > '" + grandchild + "'\n"
                            "echo 'never shown' >&2\n"
                            "wait"));

    // The default limit of 20 s would kill the wrapper before its own 30 s are up.
    const PlimbleRun run = sandbox.run({QStringLiteral("book.xml")}, 60000);
    QVERIFY(run.finished);
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 255);
    QVERIFY2(run.standardError.isEmpty(), run.standardError.constData());
    QVERIFY(run.standardOutput.isEmpty());

    const qint64 childPid = waitForPidFile(QString::fromLocal8Bit(child), 1000);
    const qint64 grandchildPid = waitForPidFile(QString::fromLocal8Bit(grandchild), 1000);
    // A pid of 0 means that the file never held a whole line.
    QVERIFY(childPid > 0);
    QVERIFY(grandchildPid > 0);
    // The sleep would last 120 s by itself, so its end within these 5 s means that it was stopped.
    QVERIFY(waitUntilGone(childPid, 5000));
    QVERIFY(waitUntilGone(grandchildPid, 5000));
}

QTEST_GUILESS_MAIN(TestPlimbleTimeout)

#include "tst_plimbletimeout.moc"
