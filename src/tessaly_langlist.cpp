#include "tessaly_langlist.h"

#include "loggingcategory.h"

#include <QFile>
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

// Writes every line followed by a line feed, in the locale's encoding. A
// full disk or a failing close counts as a failure: a truncated index must
// never pass for a good one.
int writeLines(const QString &fname, const QStringList &lines)
{
    QFile file(fname);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return reportWriteFailure(fname);

    QTextStream out(&file);
    for (const QString &line : lines)
        out << line << QLatin1Char('\n');
    out.flush();
    const bool written = out.status() == QTextStream::Ok && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError)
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
