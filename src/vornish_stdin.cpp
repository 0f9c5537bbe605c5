// The document "-": read from standard input, once and whole, so that the
// bytes that xmllint validates are the bytes that are rendered.

#include "vornish_common.h"

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <climits>
#include <cstring>

#include <unistd.h>

bool readStandardInput(QByteArray &content, QString &reason)
{
    content.clear();
    char block[65536];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, block, sizeof block);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            reason = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        // What a QByteArray can hold, short of its header.
        if (got > INT_MAX - 4096 - content.size()) {
            reason = QStringLiteral("it holds 2 GiB or more");
            return false;
        }
        content.append(block, int(got));
    }
}
