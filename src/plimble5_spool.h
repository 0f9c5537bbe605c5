#ifndef PLIMBLE5_SPOOL_H
#define PLIMBLE5_SPOOL_H

#include <QByteArray>
#include <QtGlobal>

// The child's error output goes straight into a spool file rather than
// through the wrapper's memory, so that a child writing hundreds of
// megabytes costs the wrapper nothing, and it is shown only once the child
// has ended.

enum class SpoolCopy {
    Copied,
    ReadFailed,
    WriteFailed,
};

// Where the spool is made: $TMPDIR, or /tmp when it is unset or empty.
QByteArray errorSpoolDirectory();

// Opens an unnamed temporary file in `directory` for reading and writing,
// closed on exec: made with O_TMPFILE, or else made with a name that is
// unlinked at once, so that nothing is left behind however the run ends.
// Returns its descriptor, or -1 with errno set.
int openErrorSpool(const QByteArray &directory);

// Copies the spool, as large as it is when called, to `outFd` in blocks of
// a fixed size. It reads at explicit offsets, since the child's writes
// share the spool's file offset. On failure errno tells why.
SpoolCopy copyErrorSpool(int spoolFd, int outFd);

#endif
