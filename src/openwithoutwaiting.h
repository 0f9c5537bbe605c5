#ifndef OPENWITHOUTWAITING_H
#define OPENWITHOUTWAITING_H

class QFile;
class QString;

// Opens path for writing in place, truncating it. A FIFO that nobody reads
// would block a plain open for ever; opened without blocking it fails at
// once instead, and one with a reader works. Used for targets that cannot
// be replaced by renaming (devices, FIFOs, sockets).
bool openWithoutWaiting(QFile &file, const QString &path);

#endif
