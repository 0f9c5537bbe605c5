/*
 * Builds a private directory tree and environment for plimble5, runs the wrapper in it and
 * collects its output and its end. The constructor makes the directories and sets the defaults,
 * which a test may change until prepare() copies them into a process through environment(). run()
 * and runWithInput() differ in what they do with standard input and share finish() for the waiting
 * and reading. The functions at the end need no sandbox: they poll /proc or a file for processes
 * known just by their number.
 */
#include "plimblesandbox.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

PlimbleSandbox::PlimbleSandbox()
{
    // Without a temporary directory nothing is set up; the caller has to ask isValid() first.
    if (!m_dir.isValid())
        return;
    const QDir root(m_dir.path());
    for (const char *sub : {"bin", "work", "share", "home", "config", "cache", "runtime", "tmp"})
        root.mkpath(QLatin1String(sub));
    // Qt complains on standard error about a runtime directory that others may enter, and tests
    // compare that output exactly.
    QFile::setPermissions(path(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_dataHome = path(QStringLiteral("home"));
    // bin comes first, so its vornish5 wins over an installed one. The system directories follow
    // for tools such as head that the stubs call.
    m_searchPath = binDir() + QLatin1String(":/usr/bin:/bin");
    m_temporaryDir = tmpDir();
}

bool PlimbleSandbox::addStub(const QByteArray &body, const QByteArray &interpreter) const
{
    QFile stub(QDir(binDir()).filePath(QStringLiteral("vornish5")));
    if (!stub.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    stub.write("#!" + interpreter + "\n" + body + "\n");
    // Closed before anyone runs it: Linux refuses to execute a file that is still open for
    // writing.
    stub.close();
    return stub.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool PlimbleSandbox::linkVornish(const QString &vornishPath) const
{
    // link() fails when the name is taken, so this does not replace a stub written earlier.
    return QFile::link(vornishPath, QDir(binDir()).filePath(QStringLiteral("vornish5")));
}

QProcessEnvironment PlimbleSandbox::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // keys() returns a list of its own, so removing entries inside the loop is fine. The removal
    // has to come before the inserts below, which set some of the same names again.
    for (const QString &key : env.keys()) {
        if (key.startsWith(QLatin1String("QT_")) || key.startsWith(QLatin1String("XDG_"))
            || key.startsWith(QLatin1String("LC_")) || key == QLatin1String("XML_CATALOG_FILES"))
            env.remove(key);
    }
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("PATH"), m_searchPath);
    env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dataHome);
    env.insert(QStringLiteral("XDG_DATA_DIRS"), path(QStringLiteral("share")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
    env.insert(QStringLiteral("TMPDIR"), m_temporaryDir);
    return env;
}

void PlimbleSandbox::prepare(QProcess &process, const QStringList &arguments) const
{
    process.setProgram(QStringLiteral(PLIMBLE_PATH));
    process.setArguments(arguments);
    process.setProcessEnvironment(environment());
    process.setWorkingDirectory(workDir());
}

namespace
{

PlimbleRun finish(QProcess &process, int timeoutMs)
{
    PlimbleRun result;
    // False when the time ran out and also when the program could not be started. After a kill the
    // exit values describe the kill, so callers check finished first.
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    result.exitStatus = process.exitStatus();
    result.exitCode = process.exitCode();
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    return result;
}

} // namespace

PlimbleRun PlimbleSandbox::run(const QStringList &arguments, int timeoutMs) const
{
    QProcess process;
    prepare(process, arguments);
    process.start(QIODevice::ReadOnly);
    return finish(process, timeoutMs);
}

PlimbleRun PlimbleSandbox::runWithInput(const QStringList &arguments, const QByteArray &input, int timeoutMs) const
{
    QProcess process;
    prepare(process, arguments);
    process.start(QIODevice::ReadWrite);
    process.write(input);
    // The channel closes once the input has been written. Without this, a wrapper that reads to
    // the end of its input would wait until the timeout.
    process.closeWriteChannel();
    return finish(process, timeoutMs);
}

bool processIsGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The line reads "pid (name) state ...", and the name may itself hold blanks and parentheses.
    // In "12 (a) b) Z 1" just the last parenthesis leads to the state, two characters further on.
    const int afterName = line.lastIndexOf(')');
    // No parenthesis means that nothing could be read, as when the process ended between opening
    // and reading.
    return afterName < 0 || line.mid(afterName + 2, 1) == "Z";
}

bool waitUntilGone(qint64 pid, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!processIsGone(pid)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

qint64 waitForPidFile(const QString &fileName, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QFile file(fileName);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray text = file.readAll();
            // The line break shows that the number is complete: "12" from a half-written "1234" is
            // not taken for a process. A timeout gives 0.
            if (text.endsWith('\n'))
                return text.trimmed().toLongLong();
        }
        QThread::msleep(20);
    }
    return 0;
}
