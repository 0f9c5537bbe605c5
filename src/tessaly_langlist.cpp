#include "tessaly_langlist.h"

#include "loggingcategory.h"
#include "openwithoutwaiting.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>


namespace {

QString xmlDeclaration()
{
    return QStringLiteral("<?xml version='1.0'?>");
}

QString rootStartTag()
{
    return QStringLiteral("<l:i18n xmlns:l=\"http://docbook.sourceforge.net/xmlns/l10n/1.0\">");
}

QString rootEndTag()
{
    return QStringLiteral("</l:i18n>");
}

int reportWriteFailure(const QString &fname)
{
    qCCritical(QuarnelLog) << QString(QLatin1String("Could not write ") + fname);
    return 1;
}

// Follows symbolic links the way opening the path would, so that a link to
// a device is seen as the device.
QFileInfo finalTarget(const QString &fname)
{
    QFileInfo target(fname);
    for (int depth = 0; depth < 64 && target.isSymLink(); ++depth)
        target.setFile(target.symLinkTarget());
    return target;
}

// A device, a pipe or a socket can't be replaced by renaming a temporary
// file over it (nor should a temporary file appear beside /dev/full), so
// such targets are written in place.
bool canReplaceByRename(const QString &fname)
{
    const QFileInfo target = finalTarget(fname);
    return !target.exists() || target.isFile();
}

bool writeText(QFileDevice &file, const QStringList &lines)
{
    QTextStream out(&file);
    for (const QString &line : lines)
        out << line << QLatin1Char('\n');
    out.flush();
    return out.status() == QTextStream::Ok && file.error() == QFileDevice::NoError;
}

int writeInPlace(const QString &fname, const QStringList &lines)
{
    QFile file;
    if (!openWithoutWaiting(file, fname))
        return reportWriteFailure(fname);
    const bool written = writeText(file, lines) && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError)
        return reportWriteFailure(fname);
    return 0;
}

// Writes every line followed by a line feed, in the locale's encoding. The
// index is written to a temporary file beside it and renamed over the old
// one only once complete, so a full disk or a crash never leaves a
// truncated index behind, and the old one stays as it was. The old file's
// permissions carry over to the new one.
int writeLines(const QString &fname, const QStringList &lines)
{
    if (!canReplaceByRename(fname))
        return writeInPlace(fname, lines);

    QSaveFile file(fname);
    // A writable index in a directory that isn't writable can still be
    // replaced, though not atomically.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return reportWriteFailure(fname);
    if (!writeText(file, lines)) {
        file.cancelWriting();
        file.commit();
        return reportWriteFailure(fname);
    }
    if (!file.commit())
        return reportWriteFailure(fname);
    return 0;
}

} // namespace

int LangListType::searchLang(const QString &code) const
{
    for (int i = 0; i < size(); ++i) {
        if (at(i).first == code)
            return i;
    }
    return -1;
}

QString escapeAttributeValue(const QString &value)
{
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('&'))
            escaped += QLatin1String("&#38;");
        else if (c == QLatin1Char('<'))
            escaped += QLatin1String("&#60;");
        else if (c == QLatin1Char('"'))
            escaped += QLatin1String("&#34;");
        else
            escaped += c;
    }
    return escaped;
}

QString escapeSystemLiteral(const QString &value)
{
    QString escaped = value;
    return escaped.replace(QLatin1Char('"'), QLatin1String("%22"));
}

int writeLangFile(const QString &fname, const QString &dtdPath, const LangListType &langMap)
{
    QStringList lines;
    lines << xmlDeclaration()
          << QLatin1String("<!DOCTYPE l:i18n SYSTEM \"") + escapeSystemLiteral(dtdPath) + QLatin1String("\" [");
    for (const auto &lang : langMap) {
        lines << QLatin1String("<!ENTITY ") + lang.first + QLatin1String(" SYSTEM \"")
                + escapeSystemLiteral(lang.second) + QLatin1String("\">");
    }
    lines << QStringLiteral("]>");
    if (!langMap.isEmpty()) {
        lines << rootStartTag();
        for (const auto &lang : langMap)
            lines << QLatin1Char('&') + lang.first + QLatin1Char(';');
        lines << rootEndTag();
    }
    return writeLines(fname, lines);
}

int writeLangFileNew(const QString &fname, const QString &dtdPath, const LangListType &langMap)
{
    QStringList lines;
    lines << xmlDeclaration()
          << QLatin1String("<!DOCTYPE l:i18n SYSTEM \"") + escapeSystemLiteral(dtdPath) + QLatin1String("\">");
    if (!langMap.isEmpty()) {
        lines << rootStartTag();
        for (const auto &lang : langMap) {
            lines << QLatin1String("<l:l10n language=\"") + escapeAttributeValue(lang.first)
                    + QLatin1String("\" href=\"") + escapeAttributeValue(lang.second) + QLatin1String("\"/>");
        }
        lines << rootEndTag();
    }
    return writeLines(fname, lines);
}
