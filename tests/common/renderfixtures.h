// What the tests that render whole books share: a clean environment, a copy
// of a resource tree of their own, and the bench generator's books, where
// the including target defines BOOKGEN_PATH.

#ifndef RENDERFIXTURES_H
#define RENDERFIXTURES_H

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace RenderFixtures
{

// UTF-8 locale, data, configuration, cache and runtime locations inside
// home, which exist but are empty unless the test fills them.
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

#ifdef BOOKGEN_PATH
// Writes the bench generator's book for those arguments, seed 1, to book;
// false if the generator failed.
inline bool generateBook(const QString &python, const QString &book, const QStringList &arguments)
{
    QProcess bookgen;
    bookgen.start(python, QStringList{QStringLiteral(BOOKGEN_PATH)} + arguments
                              + QStringList{QStringLiteral("--seed"), QStringLiteral("1"), QStringLiteral("-o"), book});
    return bookgen.waitForFinished(120000) && bookgen.exitStatus() == QProcess::NormalExit
        && bookgen.exitCode() == 0;
}
#endif

} // namespace RenderFixtures

#endif
