// The catalogue scanner of tessaly on arbitrary bytes.

#include "tessaly_catalogue.h"
#include "fuzzsupport.h"

#include <QBuffer>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silenceMessages();
    fuzz::useLocaleCodec("UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QBuffer device(&bytes);
    fuzz::require(device.open(QIODevice::ReadOnly), "buffer not opened");

    const QString prefix = QStringLiteral("xsl/common/");
    const CatalogueLanguages found = scanCatalogue(&device, prefix);
    fuzz::require((found.form == CatalogueForm::NoEntries) == found.langs.isEmpty(), "form and entries disagree");
    for (const auto &lang : found.langs) {
        fuzz::require(!lang.first.isEmpty(), "empty language code");
        fuzz::require(lang.second.startsWith(prefix) && lang.second.size() > prefix.size(), "reference without prefix");
        // The patterns' \s is the regular-expression engine's, ASCII blanks
        // only: a no-break space or another Unicode blank may be part of a code.
        for (const QChar c : lang.first)
            fuzz::require(!QStringLiteral(" \t\n\v\f\r").contains(c), "blank in a language code");
    }
    return 0;
}
