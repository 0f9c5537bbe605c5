#ifndef OPENWITHOUTWAITING_H
#define OPENWITHOUTWAITING_H

class QFile;
class QString;

// Opens path for writing in place, truncating it. A FIFO that nobody reads
// would block a plain open for ever; opened without blocking it fails at
// once instead, and one with a reader works. Used for targets that cannot
// be replaced by renaming (devices, FIFOs, sockets).
bool openWithoutWaiting(QFile &file, const QString &path);

// The same for name inside the directory dirFd (or AT_FDCWD), with
// extraFlags added to the open (O_NOFOLLOW, O_CREAT). Returns a descriptor
// that blocks on writes as usual, closed on exec, or -1 with errno set.
int openWithoutWaitingAt(int dirFd, const char *name, int extraFlags);

#endif
