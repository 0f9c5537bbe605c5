// Stores a short text with characters outside ASCII in the cache file named
// on the command line.
#include <docbookxslt.h>

#include <QString>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const QString text = QString::fromUtf8("<html><p>Gr\xc3\xbc\xc3\x9f" "e aus dem Cache</p></html>\n");
    return Quarnel::saveToCache(text, QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
