// Stylesheet parameters given as strings (--stringparam): libxslt evaluates
// every parameter value as an XPath expression, so a string has to reach it
// as a literal that stands for exactly that string.

#include "vornish_stringparam.h"

#include <QStringList>

QString xpathStringLiteral(const QString &value)
{
    const QLatin1Char apostrophe('\'');
    const QLatin1Char quote('"');
    if (!value.contains(apostrophe))
        return apostrophe + value + apostrophe;
    if (!value.contains(quote))
        return quote + value + quote;
    // XPath 1.0 has no escape inside a literal: a text that holds both
    // kinds of quote is put together from pieces without an apostrophe and
    // the apostrophes in between, each quoted the other way. There is at
    // least one apostrophe, so concat() gets the two arguments it needs.
    QStringList pieces = value.split(apostrophe);
    for (QString &piece : pieces)
        piece = apostrophe + piece + apostrophe;
    return QStringLiteral("concat(") + pieces.join(QStringLiteral(", \"'\", ")) + QLatin1Char(')');
}
