#ifndef PLIMBLESANDBOX_H
#define PLIMBLESANDBOX_H

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct PlimbleRun
{
    bool finished = false;
    QProcess::ExitStatus exitStatus = QProcess::NormalExit;
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
};

// A throw-away world for one run of plimble5: a directory first on PATH
// that holds the "vornish5" to be found, a working directory, and an
// environment of its own (locale, XDG locations, TMPDIR, no inherited Qt
// settings).
class PlimbleSandbox
{
public:
    PlimbleSandbox();

    bool isValid() const { return m_dir.isValid(); }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QString binDir() const { return path(QStringLiteral("bin")); }
    QString workDir() const { return path(QStringLiteral("work")); }
    // TMPDIR of the run, unless setTemporaryDir() named another.
    QString tmpDir() const { return path(QStringLiteral("tmp")); }

    // Writes bin/vornish5 as a shell script with the given body.
    bool addStub(const QByteArray &body, const QByteArray &interpreter = "/bin/sh") const;
    // Makes bin/vornish5 a symbolic link to the real program.
    bool linkVornish(const QString &vornishPath) const;
    // Serves resource trees from dataHome through the generic data locations.
    void setDataHome(const QString &dataHome) { m_dataHome = dataHome; }
    void setSearchPath(const QString &searchPath) { m_searchPath = searchPath; }
    void setTemporaryDir(const QString &temporaryDir) { m_temporaryDir = temporaryDir; }

    QProcessEnvironment environment() const;
    void prepare(QProcess &process, const QStringList &arguments) const;
    PlimbleRun run(const QStringList &arguments, int timeoutMs = 20000) const;
    // The same with input written to the wrapper's standard input, which
    // is then closed.
    PlimbleRun runWithInput(const QStringList &arguments, const QByteArray &input, int timeoutMs = 20000) const;

private:
    QTemporaryDir m_dir;
    QString m_dataHome;
    QString m_searchPath;
    QString m_temporaryDir;
};

// Whether the process is gone; a zombie left for init to reap counts as gone.
bool processIsGone(qint64 pid);
// Polls until the process is gone or the time is up.
bool waitUntilGone(qint64 pid, int timeoutMs);
// Polls until the file exists and holds a whole line; returns its number.
qint64 waitForPidFile(const QString &fileName, int timeoutMs);

#endif
