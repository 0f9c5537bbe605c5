#ifndef FUZZSUPPORT_H
#define FUZZSUPPORT_H

// What every fuzz target needs: turning the fuzzer's bytes into texts and
// stopping loudly when a property does not hold.

#include <QLoggingCategory>
#include <QString>
#include <QTextCodec>
#include <QVector>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz
{

// Stops the run so that libFuzzer keeps the input as a crash.
[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "fuzz property violated: %s\n", what);
    std::abort();
}

inline void require(bool condition, const char *what)
{
    if (!condition)
        fail(what);
}

inline QString utf8Text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
}

// Raw UTF-16 code units, so lone and split surrogates reach the code.
inline QString utf16Text(const uint8_t *data, size_t size)
{
    QString text(int(size / 2), Qt::Uninitialized);
    if (!text.isEmpty())
        std::memcpy(text.data(), data, size_t(text.size()) * 2);
    return text;
}

// The system's own warnings would flood the run; the targets check results.
inline void silenceMessages()
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
}

inline void useLocaleCodec(const char *name)
{
    QTextCodec *codec = QTextCodec::codecForName(name);
    require(codec != nullptr, "codec missing");
    QTextCodec::setCodecForLocale(codec);
}

const QLatin1String leadIn("<FILENAME ");
const QLatin1String closingMarker("</FILENAME>");

// Every lead-in, in the order the chunk writer visits them.
inline QVector<int> leadIns(const QString &text)
{
    QVector<int> found;
    for (int at = text.indexOf(leadIn); at >= 0; at = text.indexOf(leadIn, at + 8))
        found.append(at);
    return found;
}

} // namespace fuzz

#endif
