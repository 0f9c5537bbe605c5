// What the tests of shared runs have in common: a resource tree of their
// own (the product's, copied), a clean environment, and vornish5 run to
// the end.

#ifndef JOBSTEST_H
#define JOBSTEST_H

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace JobsTest
{

inline QProcessEnvironment cleanEnvironment(const QString &home)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    const char *locations[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                               "XDG_RUNTIME_DIR"};
    for (const char *name : locations) {
        const QString dir = home + QLatin1Char('/') + QString::fromLatin1(name).toLower();
        QDir().mkpath(dir);
        env.insert(QString::fromLatin1(name), dir);
    }
    return env;
}

inline bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below dir with its content, by relative name.
inline QMap<QString, QByteArray> filesBelow(const QString &dir)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(dir).relativeFilePath(path), readAll(path));
    }
    return files;
}

// vornish5 started in workDir with the test's tree and environment.
inline void startVornish(QProcess &vornish, const QString &tree, const QProcessEnvironment &env,
                         const QString &workDir, const QStringList &arguments)
{
    QDir().mkpath(workDir);
    vornish.setProgram(QStringLiteral(VORNISH_PATH));
    vornish.setArguments(QStringList{QStringLiteral("--srcdir"), tree} + arguments);
    vornish.setWorkingDirectory(workDir);
    vornish.setProcessEnvironment(env);
    vornish.start(QIODevice::ReadOnly);
}

} // namespace JobsTest

#endif
