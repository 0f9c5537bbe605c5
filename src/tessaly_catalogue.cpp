#include "tessaly_catalogue.h"

#include <QRegularExpression>
#include <QTextStream>

namespace {

// The catalogue is read line by line, not parsed as XML: only its document
// type line and one entry per line, in either of the two forms, are known.
const QRegularExpression &rxDocType()
{
    static const QRegularExpression rx(QStringLiteral(
        "^\\s*<!DOCTYPE\\s+l:i18n\\s+SYSTEM\\s+\"l10n\\.dtd\"\\s+\\[\\s*$"));
    return rx;
}

const QRegularExpression &rxDocType2()
{
    static const QRegularExpression rx(QStringLiteral(
        "^\\s*<!DOCTYPE\\s+l:i18n\\s+SYSTEM\\s+\"l10n\\.dtd\"\\s*>$"));
    return rx;
}

const QRegularExpression &rxEntity()
{
    static const QRegularExpression rx(QStringLiteral(
        "^\\s*<!ENTITY\\s+([^\\s]+)\\s+SYSTEM\\s+\"([^\\s]+)\">\\s*$"));
    return rx;
}

const QRegularExpression &rxEntity2()
{
    static const QRegularExpression rx(QStringLiteral(
        "^\\s*<l:l10n language=\"([^\\s]+)\"\\s+href=\"([^\\s]+)\"/>\\s*$"));
    return rx;
}

bool isDocTypeLine(const QString &line)
{
    return rxDocType().match(line).hasMatch() || rxDocType2().match(line).hasMatch();
}

void takeEntry(const QRegularExpressionMatch &match, const QString &referencePrefix, LangListType &langs)
{
    langs.append(qMakePair(match.captured(1), referencePrefix + match.captured(2)));
}

} // namespace

QString addTrailingSlash(const QString &p)
{
    if (p.endsWith(QLatin1Char('/')))
        return p;
    return p + QLatin1Char('/');
}

CatalogueLanguages scanCatalogue(QTextStream &in, const QString &referencePrefix)
{
    CatalogueLanguages result;
    int parsingState = 0;
    bool foundRxEntity = false;
    bool foundRxEntity2 = false;

    QString line;
    qint64 lineNumber = 0;
    // Room for the longest line allowed and a CR LF after it, so that such a
    // line is still read whole, line end included; anything longer is cut.
    while (in.readLineInto(&line, maxCatalogueLineLength + 2)) {
        ++lineNumber;
        if (line.size() > maxCatalogueLineLength) {
            result.overlongLine = lineNumber;
            break;
        }
        if (parsingState == 0) {
            if (isDocTypeLine(line))
                parsingState = 1;
            continue;
        }
        // The first entry taken fixes the form: from then on only entries
        // of the same kind count.
        if (!foundRxEntity2) {
            const QRegularExpressionMatch match = rxEntity().match(line);
            if (match.hasMatch()) {
                takeEntry(match, referencePrefix, result.langs);
                foundRxEntity = true;
                continue;
            }
        }
        if (!foundRxEntity) {
            const QRegularExpressionMatch match = rxEntity2().match(line);
            if (match.hasMatch()) {
                takeEntry(match, referencePrefix, result.langs);
                foundRxEntity2 = true;
            }
        }
    }

    if (foundRxEntity)
        result.form = CatalogueForm::EntityForm;
    else if (foundRxEntity2)
        result.form = CatalogueForm::ElementForm;
    return result;
}

CatalogueLanguages scanCatalogue(QIODevice *device, const QString &referencePrefix)
{
    QTextStream in(device);
    return scanCatalogue(in, referencePrefix);
}
