// What the tests of shared runs have in common: a resource tree of their
// own (the product's, copied), a clean environment, and vornish5 run to
// the end.

#ifndef JOBSTEST_H
#define JOBSTEST_H

#include "renderfixtures.h"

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

using RenderFixtures::cleanEnvironment;
using RenderFixtures::copyTree;
using RenderFixtures::readAll;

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
