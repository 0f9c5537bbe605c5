// The catalogue scanner: which lines count as the document type line and
// as entries, and which entry fixes the form.

#include "tessaly_catalogue.h"

#include <QBuffer>
#include <QTest>
#include <QTextCodec>

// Feeds small catalogues held in memory to the scanner and compares the languages, form and
// overlong line number it reports with expected values or with a second scan. A catalogue text
// goes through scan(), which wraps it in a read-only device and passes the fixed prefix "P/";
// describe() then flattens the result into strings that compare as a list. The tests share the
// locale codec: it is UTF-8 before the first test, and the byte-order mark test changes it and
// puts it back. The form is a metatype because data rows carry it in a column.
Q_DECLARE_METATYPE(CatalogueForm)

namespace {

// The two differ in their end: "[" opens an internal subset, ">" closes the declaration at once.
// Both are plain char arrays, so a row that adds a string literal must wrap them in QByteArray
// first.
const char entityDocType[] = "<!DOCTYPE l:i18n SYSTEM \"l10n.dtd\" [\n";
const char elementDocType[] = "<!DOCTYPE l:i18n SYSTEM \"l10n.dtd\">\n";

// "code=reference" per language, so a failing row shows what was found; a
// code of a line at the length bound shows as "<long>".
QStringList describe(const LangListType &langs)
{
    // The order of the scan is kept, so comparing the lists also checks the order of the entries.
    QStringList described;
    for (const auto &lang : langs) {
        const QString code = lang.first.size() > 100 ? QStringLiteral("<long>") : lang.first;
        described << code + QLatin1Char('=') + lang.second;
    }
    return described;
}

// An l:l10n line of exactly `length` characters, line end not counted.
QByteArray entryOfLength(int length)
{
    // The fixed text takes 18 characters before the code and 19 after it, so a length of 100
    // leaves 63 for the code. The length must be above 37 for the code not to be empty.
    const QByteArray start = "<l:l10n language=\"";
    const QByteArray end = "\" href=\"long.xml\"/>";
    return start + QByteArray(length - start.size() - end.size(), 'x') + end;
}

CatalogueLanguages scan(const QByteArray &text)
{
    // QBuffer takes a pointer to a modifiable array and reads from it without a copy, so this
    // local has to outlive the scan.
    QByteArray bytes = text;
    QBuffer buffer(&bytes);
    // Opened without QIODevice::Text, so carriage returns reach the scanner as they are; the CR LF
    // rows depend on that.
    buffer.open(QIODevice::ReadOnly);
    return scanCatalogue(&buffer, QStringLiteral("P/"));
}

} // namespace

// Qt Test runs initTestCase() first, then each test once per row of the _data slot that bears its
// name.
class TestCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void addTrailingSlash_data();
    void addTrailingSlash();
    void scansCatalogue_data();
    void scansCatalogue();
    void crlfScansLikeLf_data();
    void crlfScansLikeLf();
    void decodesByteOrderMark_data();
    void decodesByteOrderMark();
    void lineLengthBound_data();
    void lineLengthBound();
};

void TestCatalogue::initTestCase()
{
    // Bytes without a byte-order mark are read by the locale's codec. Fixing it here keeps the
    // no-break space row independent of the machine's settings.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
}

void TestCatalogue::addTrailingSlash_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    // An empty path becomes the root, not the current directory.
    QTest::newRow("empty") << QString() << QStringLiteral("/");
    QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("/");
    QTest::newRow("relative") << QStringLiteral("xsl") << QStringLiteral("xsl/");
    QTest::newRow("has slash") << QStringLiteral("/usr/xsl/") << QStringLiteral("/usr/xsl/");
    QTest::newRow("doubled slash stays") << QStringLiteral("xsl//") << QStringLiteral("xsl//");
    QTest::newRow("not cleaned") << QStringLiteral("./a/../b") << QStringLiteral("./a/../b/");
    // The blank is part of the name and is not trimmed before the slash goes on.
    QTest::newRow("trailing blank") << QStringLiteral("a ") << QStringLiteral("a /");
}

void TestCatalogue::addTrailingSlash()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    // The slot has the name of the function under test; without the leading :: the call would find
    // the slot, which takes no argument.
    QCOMPARE(::addTrailingSlash(path), expected);
}

void TestCatalogue::scansCatalogue_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<CatalogueForm>("form");

    // Both texts list the same two languages, so one expected list serves either form.
    const QByteArray entities = "<!ENTITY af SYSTEM \"af.xml\">\n<!ENTITY pt_BR SYSTEM \"/abs/pt_br.xml\">\n";
    const QByteArray elements = "<l:l10n language=\"af\" href=\"af.xml\"/>\n"
                                "<l:l10n language=\"pt_BR\" href=\"/abs/pt_br.xml\"/>\n";
    // The prefix goes before an absolute reference too, which gives the doubled slash in
    // "P//abs/pt_br.xml".
    const QStringList both = {QStringLiteral("af=P/af.xml"), QStringLiteral("pt_BR=P//abs/pt_br.xml")};
    const QStringList none;

    QTest::newRow("entity form")
        << QByteArray("<?xml version='1.0'?>\n") + entityDocType + entities
               + "]>\n<l:i18n xmlns:l=\"x\">\n&af;\n&pt_BR;\n</l:i18n>\n"
        << both << CatalogueForm::EntityForm;
    QTest::newRow("element form")
        << QByteArray("<?xml version='1.0'?>\n") + elementDocType + "<l:i18n xmlns:l=\"x\">\n" + elements
               + "</l:i18n>\n"
        << both << CatalogueForm::ElementForm;
    QTest::newRow("empty catalogue") << QByteArray() << none << CatalogueForm::NoEntries;
    // Well-formed entries of both kinds count for nothing until a document type line has been
    // seen.
    QTest::newRow("no document type line") << entities + elements << none << CatalogueForm::NoEntries;
    QTest::newRow("last line without line feed")
        << QByteArray(elementDocType) + "<l:l10n language=\"af\" href=\"af.xml\"/>"
        << QStringList{QStringLiteral("af=P/af.xml")} << CatalogueForm::ElementForm;

    // A blank of the patterns is an ASCII one: a no-break space belongs to
    // the code.
    QTest::newRow("no-break space in a language code")
        << QByteArray(elementDocType) + "<l:l10n language=\"z\xc2\xa0h\" href=\"zh.xml\"/>\n"
        << QStringList{QString::fromUtf8("z\xc2\xa0h=P/zh.xml")} << CatalogueForm::ElementForm;

    // Document type line variants.
    QTest::newRow("doctype with blanks around")
        << QByteArray("  <!DOCTYPE\tl:i18n   SYSTEM  \"l10n.dtd\"   [  \n") + entities
        << both << CatalogueForm::EntityForm;
    QTest::newRow("doctype with blank before >")
        << QByteArray("<!DOCTYPE l:i18n SYSTEM \"l10n.dtd\" >\n") + elements << both << CatalogueForm::ElementForm;
    // Blanks may follow "[" but not ">": this one trailing blank costs the whole catalogue, as no
    // entry counts without the document type line.
    QTest::newRow("doctype with blank after >")
        << QByteArray("<!DOCTYPE l:i18n SYSTEM \"l10n.dtd\"> \n") + elements << none << CatalogueForm::NoEntries;
    QTest::newRow("doctype naming another DTD")
        << QByteArray("<!DOCTYPE l:i18n SYSTEM \"l10n-1.dtd\" [\n") + entities << none << CatalogueForm::NoEntries;
    QTest::newRow("doctype without blank before [")
        << QByteArray("<!DOCTYPE l:i18n SYSTEM \"l10n.dtd\"[\n") + entities << none << CatalogueForm::NoEntries;
    QTest::newRow("doctype in lower case")
        << QByteArray("<!doctype l:i18n SYSTEM \"l10n.dtd\">\n") + elements << none << CatalogueForm::NoEntries;
    // Text other than blanks after "[" keeps the line from being the document type line, and the
    // entity on it is not picked out either.
    QTest::newRow("doctype with subset on the same line")
        << QByteArray("<!DOCTYPE l:i18n SYSTEM \"l10n.dtd\" [ <!ENTITY af SYSTEM \"af.xml\">\n")
        << none << CatalogueForm::NoEntries;

    // Only lines after the document type line are entries; the document
    // type line is never one, and it does not decide the form.
    QTest::newRow("entries before doctype ignored")
        << QByteArray("<!ENTITY xx SYSTEM \"xx.xml\">\n") + elementDocType + elements
        << both << CatalogueForm::ElementForm;
    // The document type line ends in ">" as in the element form, yet the result is EntityForm,
    // because the entries decide.
    QTest::newRow("element doctype, entity entries")
        << QByteArray(elementDocType) + entities << both << CatalogueForm::EntityForm;
    QTest::newRow("entity doctype, element entries")
        << QByteArray(entityDocType) + elements << both << CatalogueForm::ElementForm;
    // The second document type line is passed over: it neither ends the scan nor fixes the form.
    QTest::newRow("second doctype line is no entry")
        << QByteArray(entityDocType) + elementDocType + entities << both << CatalogueForm::EntityForm;

    // The first entry taken fixes the form.
    QTest::newRow("entity first, elements ignored")
        << QByteArray(entityDocType) + "<!ENTITY af SYSTEM \"af.xml\">\n"
               "<l:l10n language=\"de\" href=\"de.xml\"/>\n<!ENTITY pt_BR SYSTEM \"/abs/pt_br.xml\">\n"
        << both << CatalogueForm::EntityForm;
    // The entity for "de" is a valid line by itself and is dropped because "af" has already fixed
    // the element form.
    QTest::newRow("element first, entities ignored")
        << QByteArray(elementDocType) + "<l:l10n language=\"af\" href=\"af.xml\"/>\n"
               "<!ENTITY de SYSTEM \"de.xml\">\n<l:l10n language=\"pt_BR\" href=\"/abs/pt_br.xml\"/>\n"
        << both << CatalogueForm::ElementForm;

    // Entry lines the patterns do not take.
    QTest::newRow("two blanks before language=")
        << QByteArray(elementDocType) + "<l:l10n  language=\"af\" href=\"af.xml\"/>\n"
        << none << CatalogueForm::NoEntries;
    // The element pattern is strict about its blanks, where the entity pattern takes runs of
    // blanks and tabs between its words.
    QTest::newRow("blank before />")
        << QByteArray(elementDocType) + "<l:l10n language=\"af\" href=\"af.xml\" />\n"
        << none << CatalogueForm::NoEntries;
    // Matching goes line by line, so neither half is an entry, though XML allows the break.
    QTest::newRow("entity over two lines")
        << QByteArray(entityDocType) + "<!ENTITY af\n SYSTEM \"af.xml\">\n" << none << CatalogueForm::NoEntries;
    // An entry must fill its line but for blanks around it; with two on the line, not even the
    // first is taken.
    QTest::newRow("two entries on one line")
        << QByteArray(elementDocType) + "<l:l10n language=\"af\" href=\"af.xml\"/> <l:l10n language=\"de\" href=\"de.xml\"/>\n"
        << none << CatalogueForm::NoEntries;
    QTest::newRow("blank in reference")
        << QByteArray(entityDocType) + "<!ENTITY af SYSTEM \"a f.xml\">\n" << none << CatalogueForm::NoEntries;
    QTest::newRow("blanks around entries taken")
        << QByteArray(entityDocType) + "\t<!ENTITY   af\tSYSTEM  \"af.xml\">  \n"
        << QStringList{QStringLiteral("af=P/af.xml")} << CatalogueForm::EntityForm;
    // Nothing is merged or overwritten: both references come back, in the order of their lines.
    QTest::newRow("duplicate codes kept")
        << QByteArray(elementDocType) + "<l:l10n language=\"af\" href=\"1.xml\"/>\n<l:l10n language=\"af\" href=\"2.xml\"/>\n"
        << QStringList{QStringLiteral("af=P/1.xml"), QStringLiteral("af=P/2.xml")} << CatalogueForm::ElementForm;
}

void TestCatalogue::scansCatalogue()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, expected);
    QFETCH(CatalogueForm, form);

    const CatalogueLanguages found = scan(text);
    QCOMPARE(describe(found.langs), expected);
    QCOMPARE(found.form, form);
}

void TestCatalogue::crlfScansLikeLf_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("entity form") << QByteArray("<?xml version='1.0'?>\n") + entityDocType
            + "<!ENTITY af SYSTEM \"af.xml\">\n<!ENTITY de SYSTEM \"de.xml\">\n]>\n";
    QTest::newRow("element form") << QByteArray("<?xml version='1.0'?>\n") + elementDocType
            + "<l:l10n language=\"af\" href=\"af.xml\"/>\n<l:l10n language=\"de\" href=\"de.xml\"/>\n";
}

void TestCatalogue::crlfScansLikeLf()
{
    QFETCH(QByteArray, text);

    const CatalogueLanguages lf = scan(text);
    // Without this check two scans that both found nothing would compare as equal.
    QCOMPARE(lf.langs.size(), 2);
    // The replacement works in place, so it is made on a copy. A carriage return left on the line
    // would spoil the match, since the element document type line takes nothing after ">".
    const CatalogueLanguages crlf = scan(QByteArray(text).replace("\n", "\r\n"));
    QCOMPARE(describe(crlf.langs), describe(lf.langs));
    QCOMPARE(crlf.form, lf.form);
}

void TestCatalogue::decodesByteOrderMark_data()
{
    QTest::addColumn<QByteArray>("codecName");

    QTest::newRow("UTF-8") << QByteArray("UTF-8");
    QTest::newRow("UTF-16LE") << QByteArray("UTF-16LE");
    QTest::newRow("UTF-16BE") << QByteArray("UTF-16BE");
}

void TestCatalogue::decodesByteOrderMark()
{
    QFETCH(QByteArray, codecName);

    // The c with cedilla tells the encodings apart: its UTF-8 bytes, C3 A7, would come out as two
    // characters if read as ISO-8859-1.
    const QString text = QLatin1String(elementDocType)
        + QStringLiteral("<l:l10n language=\"fr\" href=\"fran\u00e7ais.xml\"/>\n");
    QTextCodec *codec = QTextCodec::codecForName(codecName);
    QVERIFY(codec);
    // Decoding must not depend on the locale once a byte-order mark is there.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    // The encoder is told to write no mark because the text below brings its own, so the bytes
    // start with exactly one. The caller owns the encoder, hence the scoped pointer.
    QScopedPointer<QTextEncoder> encoder(codec->makeEncoder(QTextCodec::IgnoreHeader));
    const CatalogueLanguages found = scan(encoder->fromUnicode(QStringLiteral("\ufeff") + text));
    // Put back before the comparison: a failing QCOMPARE returns at once and would leave
    // ISO-8859-1 set for the rows and tests that follow.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));

    QCOMPARE(describe(found.langs), QStringList{QStringLiteral("fr=P/fran\u00e7ais.xml")});
}

void TestCatalogue::lineLengthBound_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("expected");
    // The number of the line that stopped the scan, counted from 1, or 0 if none did. Rows spell
    // out qint64 because the value's type must be the column's.
    QTest::addColumn<qint64>("overlongLine");

    const QByteArray af = "<l:l10n language=\"af\" href=\"af.xml\"/>\n";
    const QByteArray de = "<l:l10n language=\"de\" href=\"de.xml\"/>\n";
    const QByteArray atBound = entryOfLength(maxCatalogueLineLength);
    const QByteArray overBound = entryOfLength(maxCatalogueLineLength + 1);
    const QString afTaken = QStringLiteral("af=P/af.xml");
    const QString longTaken = QStringLiteral("<long>=P/long.xml");
    const QString deTaken = QStringLiteral("de=P/de.xml");

    // A line of the bound is read whole, and the next one from its start.
    QTest::newRow("line of the bound") << elementDocType + af + atBound + '\n' + de
                                       << QStringList{afTaken, longTaken, deTaken} << qint64(0);
    // Neither character of the line end counts towards the bound.
    QTest::newRow("line of the bound, CR LF") << elementDocType + af + atBound + "\r\n" + de
                                              << QStringList{afTaken, longTaken, deTaken} << qint64(0);
    QTest::newRow("line of the bound, last") << elementDocType + af + atBound << QStringList{afTaken, longTaken}
                                             << qint64(0);
    QTest::newRow("one character more") << elementDocType + af + overBound + '\n' + de << QStringList{afTaken}
                                        << qint64(3);
    // The bound also holds where the input ends without a line feed.
    QTest::newRow("one character more, last") << elementDocType + af + overBound << QStringList{afTaken}
                                              << qint64(3);
    QTest::newRow("before the document type line") << QByteArray(maxCatalogueLineLength * 2, '\0') + '\n'
                                                          + elementDocType + af
                                                   << QStringList() << qint64(1);
}

// A line longer than the bound stops the scan where it is, however long.
void TestCatalogue::lineLengthBound()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, expected);
    QFETCH(qint64, overlongLine);

    const CatalogueLanguages found = scan(text);
    QCOMPARE(describe(found.langs), expected);
    QCOMPARE(found.overlongLine, overlongLine);
}

// The scanner needs no window system, so the test runs on a core application and works without a
// display.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
