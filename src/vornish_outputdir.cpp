// The output directory of --output-dir, made before the document is
// rendered, so that a name that cannot be used fails the run at once
// instead of after a long transformation.

#include "vornish_outputdir.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>

#include <sys/stat.h>

namespace
{

// The path as the user wrote it is made component by component: ".." and
// links are left to the file system, as the shell's mkdir -p leaves them.
int makeOneDirectory(const QByteArray &path)
{
    if (::mkdir(path.constData(), 0777) == 0)
        return 0;
    // What mkdir says, unless the name is taken: then what is there.
    const int mkdirError = errno;
    struct stat info = {};
    if (::stat(path.constData(), &info) != 0)
        return mkdirError == EEXIST ? errno : mkdirError;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

} // namespace

int makeOutputDirectory(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return ENOENT;
    for (int slash = native.indexOf('/', 1); slash > 0; slash = native.indexOf('/', slash + 1)) {
        if (native.at(slash - 1) == '/')
            continue;
        if (const int error = makeOneDirectory(native.left(slash)))
            return error;
    }
    return makeOneDirectory(native);
}
