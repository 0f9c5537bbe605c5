#include "docbookxslt.h"

#include <tamselcompressiondevice.h>

namespace Quarnel
{

// The text goes to the compressor in slices, so that no UTF-8 copy of a
// whole large result is ever held beside it.
static constexpr int sliceLength = 64 * 1024;

// A slice never ends between the two halves of a surrogate pair, which
// would turn one character into two replacement characters.
static int nextSliceLength(const QString &contents, int start)
{
    int length = qMin(sliceLength, contents.size() - start);
    if (start + length < contents.size() && contents.at(start + length - 1).isHighSurrogate())
        --length;
    return length;
}

bool saveToCache(const QString &contents, const QString &filename)
{
    TamselCompressionDevice fd(filename);
    if (!fd.open(QIODevice::WriteOnly))
        return false;
    for (int start = 0; start < contents.size();) {
        const int length = nextSliceLength(contents, start);
        const QByteArray bytes = contents.midRef(start, length).toUtf8();
        if (fd.write(bytes) != bytes.size())
            return false;
        start += length;
    }
    return fd.finish();
}

}
