// A child that outlives the wrapper's 30 s: the wrapper gives up with 255,
// shows none of the child's error output but one message of its own that
// names the limit and the command to run without it, and leaves nothing
// running.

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
    const QByteArray child = QFile::encodeName(sandbox.path(QStringLiteral("child.pid")));
    const QByteArray grandchild = QFile::encodeName(sandbox.path(QStringLiteral("grandchild.pid")));
    QVERIFY(sandbox.addStub("echo $$ > '" + child + "'\n"
                            "sleep 120 &\n"
                            "echo $! > '" + grandchild + "'\n"
                            "echo 'never shown' >&2\n"
                            "wait"));

    // The document as a shell would need it quoted, and after --xinclude.
    const PlimbleRun run = sandbox.run({QStringLiteral("--xinclude"), QStringLiteral("my book's.xml")}, 60000);
    QVERIFY(run.finished);
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 255);
    const QByteArray expected = "orbel.quarnel.core: Gave up on \"" + QFile::encodeName(sandbox.binDir())
        + "/vornish5\" after 30 s: the validation was still running; a large document may need longer, "
          "so run it without this limit: vornish5 --check --stdout --xinclude 'my book'\\''s.xml' > /dev/null\n";
    QCOMPARE(run.standardError, expected);
    QVERIFY(run.standardOutput.isEmpty());

    const qint64 childPid = waitForPidFile(QString::fromLocal8Bit(child), 1000);
    const qint64 grandchildPid = waitForPidFile(QString::fromLocal8Bit(grandchild), 1000);
    QVERIFY(childPid > 0);
    QVERIFY(grandchildPid > 0);
    QVERIFY(waitUntilGone(childPid, 5000));
    QVERIFY(waitUntilGone(grandchildPid, 5000));
}

QTEST_GUILESS_MAIN(TestPlimbleTimeout)

#include "tst_plimbletimeout.moc"
