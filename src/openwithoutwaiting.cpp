#include "openwithoutwaiting.h"

#include <QFile>
#include <QString>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

int openWithoutWaitingAt(int dirFd, const char *name, int extraFlags)
{
    int fd;
    do {
        fd = ::openat(dirFd, name, O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC | extraFlags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    // Once open, writes block as usual, so a slow reader gets everything.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool openWithoutWaiting(QFile &file, const QString &path)
{
    const int fd = openWithoutWaitingAt(AT_FDCWD, QFile::encodeName(path).constData(), 0);
    if (fd < 0)
        return false;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}
