#ifndef VORNISHTEST_H
#define VORNISHTEST_H

// Runs the built vornish5 the way a build system would: in a directory of
// the test's own, with a locale and data locations that the test chooses,
// so nothing installed on the machine can leak in.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "renderfixtures.h"

inline QString testResources()
{
    return QStringLiteral(TEST_RESOURCES);
}

inline QString testCase(const QString &name)
{
    return QStringLiteral(TEST_CASES) + QLatin1Char('/') + name;
}

using RenderFixtures::copyTree;

// A clean environment: UTF-8 locale, data and configuration locations inside
// home (which exist but are empty unless the test fills them).
inline QProcessEnvironment testEnvironment(const QString &home)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    const char *locations[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"};
    for (const char *name : locations) {
        const QString dir = home + QLatin1Char('/') + QString::fromLatin1(name).toLower();
        QDir().mkpath(dir);
        env.insert(QString::fromLatin1(name), dir);
    }
    return env;
}

// Starts program in workDir and waits for it; false when it did not end
// normally within the time a tiny document needs.
inline bool runProgram(QProcess &process, const QString &program, const QStringList &arguments,
                       const QString &workDir, const QProcessEnvironment &env)
{
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workDir);
    process.setProcessEnvironment(env);
    process.start(QIODevice::ReadOnly);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit;
}

inline bool runVornish(QProcess &process, const QStringList &arguments, const QString &workDir,
                       const QProcessEnvironment &env)
{
    return runProgram(process, QStringLiteral(VORNISH_PATH), arguments, workDir, env);
}

inline QByteArray fileContents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

inline bool writeTextFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// A document of the tests' tiny type with body as its root element.
inline QByteArray tinyDocument(const QByteArray &body)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE doc PUBLIC \"-//Quarnel Tests//DTD Tiny 1.0//EN\" "
                      "\"http://quarnel.invalid/tiny.dtd\">\n")
        + body + '\n';
}

// Every regular file below dir, as paths relative to it, sorted.
inline QStringList filesBelow(const QString &dir)
{
    QStringList found;
    const QDir base(dir);
    const QStringList entries = base.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString &entry : entries) {
        const QString path = base.filePath(entry);
        if (QFileInfo(path).isDir()) {
            const QStringList inner = filesBelow(path);
            for (const QString &file : inner)
                found << entry + QLatin1Char('/') + file;
        } else {
            found << entry;
        }
    }
    found.sort();
    return found;
}

// The files a case is expected to write, by name.
using FileMap = QMap<QString, QByteArray>;

// "== name" starts each file; the lines up to the next one are its content.
inline FileMap parseExpected(const QByteArray &text)
{
    FileMap files;
    QString current;
    QByteArrayList lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (const QByteArray &line : qAsConst(lines)) {
        if (line.startsWith("== ")) {
            current = QString::fromUtf8(line.mid(3));
            files.insert(current, QByteArray());
        } else if (!current.isEmpty()) {
            QByteArray &content = files[current];
            content += (content.isEmpty() ? QByteArray() : QByteArray("\n")) + line;
        }
    }
    return files;
}

#endif
