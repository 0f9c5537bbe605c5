#ifndef VORNISH_STRINGPARAM_H
#define VORNISH_STRINGPARAM_H

#include <QString>

// The XPath expression whose value is the string value itself, whatever
// quotes it holds: libxslt takes every stylesheet parameter as XPath.
QString xpathStringLiteral(const QString &value);

#endif
