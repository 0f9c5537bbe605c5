/*
 * Produces test text, checks compressed files with outside tools and moves whole files in and out
 * of memory. A test typically writes a file, reads it back through the device with readBack, and
 * then hands the same path to toolTestFailure for a second opinion. Nothing is kept between calls,
 * so tests may use the functions in whatever order they like.
 */
#include "cachetestsupport.h"

#include <QFile>
#include <QProcess>

namespace CacheTest
{

QString poorlyCompressibleText(int length)
{
    // Fixed seed: every run sees the same text.
    quint32 state = 20240601u;
    // Six code units: indexes 0 to 3 are single characters, 4 and 5 one surrogate pair. The pair
    // is appended whole by right(2), since half of it would not survive UTF-8.
    const QString rare = QStringLiteral("\u00e9\u00df\u03a9\u4e2d") + QString::fromUcs4(U"\U0001F600", 1);
    QString text;
    // A pair added at length - 1 makes the text one unit longer than asked, which the reserve
    // covers.
    text.reserve(length + 2);
    while (text.size() < length) {
        state = state * 1664525u + 1013904223u;
        const quint32 pick = state >> 24;
        if (pick < 8)
            text += QLatin1Char('\n');
        else if (pick < 16)
            text += rare.mid(static_cast<int>(pick % 4), 1);
        else if (pick < 20)
            text += rare.right(2);
        else
            text += QLatin1Char(static_cast<char>('a' + pick % 26));
    }
    return text;
}

QString toolFor(TamselCompressionDevice::Format format)
{
    switch (format) {
    case TamselCompressionDevice::Bzip2:
        return QStringLiteral("bzip2");
    case TamselCompressionDevice::Xz:
        return QStringLiteral("xz");
    case TamselCompressionDevice::Zstd:
        return QStringLiteral("zstd");
    case TamselCompressionDevice::Gzip:
        break;
    }
    return QStringLiteral("gzip");
}

QString toolTestFailure(const QString &toolPath, const QString &fileName)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(toolPath, {QStringLiteral("-t"), fileName});
    // Also false when the tool cannot start or runs over a minute.
    if (!tool.waitForFinished(60000))
        return QStringLiteral("%1 did not run: %2").arg(toolPath, tool.errorString());
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return QStringLiteral("%1 -t %2 failed: %3").arg(toolPath, fileName, QString::fromLocal8Bit(tool.readAll()));
    return QString();
}

QByteArray readBack(const QString &fileName, bool *ok, TamselCompressionDevice::Format *format)
{
    TamselCompressionDevice device(fileName);
    *ok = device.open(QIODevice::ReadOnly);
    if (!*ok)
        return QByteArray();
    if (format)
        *format = device.format();
    // Reading may stop early on an error, so the content counts only if the end was reached and
    // finish() agrees.
    const QByteArray content = device.readAll();
    *ok = device.atEnd() && device.finish();
    return content;
}

QByteArray fileContent(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool writeFile(const QString &fileName, const QByteArray &content)
{
    QFile file(fileName);
    // The flush brings out errors that buffering would hide until the file closes.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.flush();
}

}
