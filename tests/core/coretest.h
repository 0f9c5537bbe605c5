/*
 * Writes files and copies directory trees for tests, and supplies a main() that fixes a UTF-8
 * locale before the application object exists. Both helpers create missing target directories and
 * report failure only through their result. Callers therefore have to check it, for instance with
 * QVERIFY.
 */
#ifndef CORETEST_H
#define CORETEST_H

// Small helpers shared by the core's tests.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>

namespace CoreTest
{

// An existing file is truncated and replaced. A short write counts as failure.
inline bool writeFile(const QString &path, const QByteArray &content)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Copies the files of from (recursively) into to.
inline bool copyTree(const QString &from, const QString &to)
{
    const QDir source(from);
    if (!QDir().mkpath(to)) {
        return false;
    }
    // Hidden entries are not listed and so are not copied.
    const QFileInfoList entries = source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        // QFile::copy() never overwrites, so an existing target file makes the whole copy fail.
        const bool copied = entry.isDir() ? copyTree(entry.filePath(), target)
                                          : QFile::copy(entry.filePath(), target);
        // Stops at the first failure; what was copied before it stays in place.
        if (!copied) {
            return false;
        }
    }
    return true;
}

} // namespace CoreTest

// The tests choose their own locale, before Qt reads it: file names reach
// libxml2 in the locale's encoding.
#define CORETEST_MAIN(TestObject)                                                                  \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        qputenv("LC_ALL", "C.UTF-8");                                                              \
        qputenv("LANG", "C.UTF-8");                                                                \
        QCoreApplication app(argc, argv);                                                          \
        TestObject tc;                                                                             \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

#endif
