// The language list and the two index writers, checked byte for byte.

#include "tessaly_langlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QXmlStreamReader>

// QTest columns store their values as QVariant, so addColumn and QFETCH only compile for
// LangListType once it is a declared metatype. The macro specialises a Qt template and therefore
// has to stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(LangListType)

namespace {

using Writer = int (*)(const QString &, const QString &, const LangListType &);

// Appends the pairs in the order given, so a position inside the braces is the index that
// searchLang() is expected to return. Repeated codes are passed on as they are; the duplicate rows
// below depend on that.
LangListType langs(std::initializer_list<QPair<QString, QString>> pairs)
{
    LangListType list;
    for (const auto &pair : pairs)
        list.append(pair);
    return list;
}

// Both strings are decoded as UTF-8, whatever locale codec is set at the time.
QPair<QString, QString> lang(const char *code, const char *ref)
{
    return qMakePair(QString::fromUtf8(code), QString::fromUtf8(ref));
}

// A file that cannot be opened yields a marker text, not an empty array, so that it differs from a
// file that was written but is empty. The marker then shows up in the QCOMPARE report, as a
// function with a return value cannot use QVERIFY itself.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

} // namespace

// Each "_data" slot fills the table for the slot of the same name, which Qt Test then runs once
// per row. Every written file goes into the one directory m_dir, so a new test needs a file name
// of its own; within a table the rows reuse the same name and overwrite it.
class TestLangList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void searchLang_data();
    void searchLang();
    void writesIndex_data();
    void writesIndex();
    void escapedElementFormReadsBack();
    void writesInLocaleEncoding();
    void replacesLongerFile();
    void reportsFailure_data();
    void reportsFailure();

private:
    // Lives as long as the test object, so files and links made by one row are still there for the
    // next.
    QTemporaryDir m_dir;
};

void TestLangList::initTestCase()
{
    // A failure in initTestCase() keeps the other test functions from running, so they can rely on
    // the directory.
    QVERIFY(m_dir.isValid());
}

void TestLangList::searchLang_data()
{
    QTest::addColumn<LangListType>("list");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("expected");

    // "pt_BR" stands at index 2 and again at index 5, which tells a search from the front (2) from
    // one that lets the last match win (5).
    const LangListType six = langs({lang("af", "a"), lang("de", "b"), lang("pt_BR", "c"),
                                    lang("en", "d"), lang("fr", "e"), lang("pt_BR", "f")});
    QTest::newRow("empty list") << LangListType() << QStringLiteral("af") << -1;
    QTest::newRow("code absent") << six << QStringLiteral("nl") << -1;
    QTest::newRow("first pair") << six << QStringLiteral("af") << 0;
    QTest::newRow("same code at 2 and 5") << six << QStringLiteral("pt_BR") << 2;
    QTest::newRow("case-sensitive") << six << QStringLiteral("AF") << -1;
    // "pt" is the start of "pt_BR", so a prefix comparison would wrongly find index 2.
    QTest::newRow("whole code only") << six << QStringLiteral("pt") << -1;
    QTest::newRow("empty code") << six << QString() << -1;
}

void TestLangList::searchLang()
{
    QFETCH(LangListType, list);
    QFETCH(QString, code);
    QFETCH(int, expected);

    const int found = list.searchLang(code);
    // The -1 in the table stands for any negative result: callers may test for "less than zero"
    // but the exact value is left open. The message carries the number that came back.
    if (expected < 0)
        QVERIFY2(found < 0, qPrintable(QString::number(found)));
    else
        QCOMPARE(found, expected);
}

void TestLangList::writesIndex_data()
{
    QTest::addColumn<bool>("entityForm");
    QTest::addColumn<QString>("dtdPath");
    QTest::addColumn<LangListType>("list");
    QTest::addColumn<QByteArray>("expected");

    const QString dtd = QStringLiteral("/xsl/common/l10n.dtd");
    const LangListType two = langs({lang("af", "/xsl/common/af.xml"), lang("pt_BR", "pt_BR.xml")});
    const LangListType duplicate = langs({lang("af", "one.xml"), lang("af", "two.xml")});

    // With no languages neither form has a root element. The entity form still opens and closes
    // its internal subset, so the "[" and "]>" lines remain.
    QTest::newRow("entity form, empty list") << true << dtd << LangListType()
        << QByteArray("<?xml version='1.0'?>\n"
                      "<!DOCTYPE l:i18n SYSTEM \"/xsl/common/l10n.dtd\" [\n"
                      "]>\n");
    QTest::newRow("element form, empty list") << false << dtd << LangListType()
        << QByteArray("<?xml version='1.0'?>\n"
                      "<!DOCTYPE l:i18n SYSTEM \"/xsl/common/l10n.dtd\">\n");
    // The list is walked twice in this form, once for the declarations and once for the
    // references, and both passes must keep the list order.
    QTest::newRow("entity form, two languages") << true << dtd << two
        << QByteArray("<?xml version='1.0'?>\n"
                      "<!DOCTYPE l:i18n SYSTEM \"/xsl/common/l10n.dtd\" [\n"
                      "<!ENTITY af SYSTEM \"/xsl/common/af.xml\">\n"
                      "<!ENTITY pt_BR SYSTEM \"pt_BR.xml\">\n"
                      "]>\n"
                      "<l:i18n xmlns:l=\"http://docbook.sourceforge.net/xmlns/l10n/1.0\">\n"
                      "&af;\n"
                      "&pt_BR;\n"
                      "</l:i18n>\n");
    QTest::newRow("element form, two languages") << false << dtd << two
        << QByteArray("<?xml version='1.0'?>\n"
                      "<!DOCTYPE l:i18n SYSTEM \"/xsl/common/l10n.dtd\">\n"
                      "<l:i18n xmlns:l=\"http://docbook.sourceforge.net/xmlns/l10n/1.0\">\n"
                      "<l:l10n language=\"af\" href=\"/xsl/common/af.xml\"/>\n"
                      "<l:l10n language=\"pt_BR\" href=\"pt_BR.xml\"/>\n"
                      "</l:i18n>\n");
    // The writers do not merge duplicates. In XML the first declaration of an entity is the
    // binding one, so both "&af;" lines would stand for "one.xml"; removing repeated codes has to
    // happen before the list gets here.
    QTest::newRow("entity form, duplicate code") << true << dtd << duplicate
        << QByteArray("<?xml version='1.0'?>\n"
                      "<!DOCTYPE l:i18n SYSTEM \"/xsl/common/l10n.dtd\" [\n"
                      "<!ENTITY af SYSTEM \"one.xml\">\n"
                      "<!ENTITY af SYSTEM \"two.xml\">\n"
                      "]>\n"
                      "<l:i18n xmlns:l=\"http://docbook.sourceforge.net/xmlns/l10n/1.0\">\n"
                      "&af;\n"
                      "&af;\n"
                      "</l:i18n>\n");
    QTest::newRow("element form, duplicate code") << false << dtd << duplicate
        << QByteArray("<?xml version='1.0'?>\n"
                      "<!DOCTYPE l:i18n SYSTEM \"/xsl/common/l10n.dtd\">\n"
                      "<l:i18n xmlns:l=\"http://docbook.sourceforge.net/xmlns/l10n/1.0\">\n"
                      "<l:l10n language=\"af\" href=\"one.xml\"/>\n"
                      "<l:l10n language=\"af\" href=\"two.xml\"/>\n"
                      "</l:i18n>\n");

    // Placeholder-like text in a value must never be substituted into.
    const LangListType placeholders = langs({lang("x%1%2", "%1%2.xml")});
    // Chained QString::arg() calls would fail this row: once "%2/l10n.dtd" has been put in for
    // "%1", the next call would take its "%2" for a place marker and fill it in.
    QTest::newRow("entity form, placeholders in values") << true << QStringLiteral("%2/l10n.dtd") << placeholders
        << QByteArray("<?xml version='1.0'?>\n"
                      "<!DOCTYPE l:i18n SYSTEM \"%2/l10n.dtd\" [\n"
                      "<!ENTITY x%1%2 SYSTEM \"%1%2.xml\">\n"
                      "]>\n"
                      "<l:i18n xmlns:l=\"http://docbook.sourceforge.net/xmlns/l10n/1.0\">\n"
                      "&x%1%2;\n"
                      "</l:i18n>\n");
    QTest::newRow("element form, placeholders in values") << false << QStringLiteral("%1") << placeholders
        << QByteArray("<?xml version='1.0'?>\n"
                      "<!DOCTYPE l:i18n SYSTEM \"%1\">\n"
                      "<l:i18n xmlns:l=\"http://docbook.sourceforge.net/xmlns/l10n/1.0\">\n"
                      "<l:l10n language=\"x%1%2\" href=\"%1%2.xml\"/>\n"
                      "</l:i18n>\n");

    // Attribute values take character references; system literals read no
    // references, so there only the double quote changes, to "%22".
    const LangListType special = langs({lang("a&b<c\"d", "x&y<z\"w.xml")});
    // The language code is written raw as the entity name, in the declaration as well as in the
    // reference. Only the two system literals change: x&y<z"w.xml turns into x&y<z%22w.xml.
    QTest::newRow("entity form, markup characters") << true << QStringLiteral("d&t<d\"x.dtd") << special
        << QByteArray("<?xml version='1.0'?>\n"
                      "<!DOCTYPE l:i18n SYSTEM \"d&t<d%22x.dtd\" [\n"
                      "<!ENTITY a&b<c\"d SYSTEM \"x&y<z%22w.xml\">\n"
                      "]>\n"
                      "<l:i18n xmlns:l=\"http://docbook.sourceforge.net/xmlns/l10n/1.0\">\n"
                      "&a&b<c\"d;\n"
                      "</l:i18n>\n");
    // Two rules meet in one file here. The DOCTYPE line holds a system literal and gets "%22",
    // while in the attributes "&", "<" and the double quote become "&#38;", "&#60;" and "&#34;".
    QTest::newRow("element form, markup characters") << false << QStringLiteral("d&t<d\"x.dtd") << special
        << QByteArray("<?xml version='1.0'?>\n"
                      "<!DOCTYPE l:i18n SYSTEM \"d&t<d%22x.dtd\">\n"
                      "<l:i18n xmlns:l=\"http://docbook.sourceforge.net/xmlns/l10n/1.0\">\n"
                      "<l:l10n language=\"a&#38;b&#60;c&#34;d\" href=\"x&#38;y&#60;z&#34;w.xml\"/>\n"
                      "</l:i18n>\n");
    // Text that already looks like a reference is escaped again, without being recognised as one.
    // From "&#38;" the leading "&" becomes "&#38;" and the rest follows, giving "&#38;#38;", which
    // a parser turns back into the original five characters.
    QTest::newRow("element form, references kept literal") << false << dtd
        << langs({lang("&#38;", "&amp;.xml")})
        << QByteArray("<?xml version='1.0'?>\n"
                      "<!DOCTYPE l:i18n SYSTEM \"/xsl/common/l10n.dtd\">\n"
                      "<l:i18n xmlns:l=\"http://docbook.sourceforge.net/xmlns/l10n/1.0\">\n"
                      "<l:l10n language=\"&#38;#38;\" href=\"&#38;amp;.xml\"/>\n"
                      "</l:i18n>\n");
}

void TestLangList::writesIndex()
{
    QFETCH(bool, entityForm);
    QFETCH(QString, dtdPath);
    QFETCH(LangListType, list);
    QFETCH(QByteArray, expected);

    const QString path = m_dir.filePath(QStringLiteral("index.xml"));
    // Both writers share one signature, so a bool in the table is enough to run the same checks on
    // either form.
    const Writer write = entityForm ? writeLangFile : writeLangFileNew;
    QCOMPARE(write(path, dtdPath, list), 0);
    QCOMPARE(readAll(path), expected);
}

void TestLangList::escapedElementFormReadsBack()
{
    // Besides the three characters that the table shows escaped, this has an apostrophe and ">",
    // which may stand unescaped in a double-quoted attribute. Whichever way they are written, they
    // must come back unchanged.
    const QString code = QStringLiteral("a&b<c\"d'e>");
    const QString ref = QStringLiteral("x & y <z> \"w\".xml");
    const QString path = m_dir.filePath(QStringLiteral("readback.xml"));
    QCOMPARE(writeLangFileNew(path, QStringLiteral("l10n.dtd"), langs({qMakePair(code, ref)})), 0);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&file);
    QString readCode;
    QString readRef;
    // After a parse error readNext() does not reach EndDocument, so without the hasError() check a
    // malformed file would keep the loop going forever.
    while (reader.readNext() != QXmlStreamReader::EndDocument && !reader.hasError()) {
        // name() is the local name without its prefix: "l:l10n" matches, the root "l:i18n" does
        // not.
        if (reader.isStartElement() && reader.name() == QLatin1String("l10n")) {
            readCode = reader.attributes().value(QLatin1String("language")).toString();
            readRef = reader.attributes().value(QLatin1String("href")).toString();
        }
    }
    // Checked before the values, so that a malformed file is reported with the parser's message
    // and not as a puzzling difference in text.
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QCOMPARE(readCode, code);
    QCOMPARE(readRef, ref);
}

void TestLangList::writesInLocaleEncoding()
{
    // The locale codec is shared by the whole process, so the current one is kept to be put back
    // after the call.
    QTextCodec *const localeCodec = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    const QString path = m_dir.filePath(QStringLiteral("latin1.xml"));
    const int result = writeLangFileNew(path, QStringLiteral("l10n.dtd"),
                                        langs({qMakePair(QStringLiteral("fr"), QStringLiteral("fran\u00e7ais.xml"))}));
    // Restored before the first check, because a failing QCOMPARE returns at once and would leave
    // Latin-1 set for the tests that follow.
    QTextCodec::setCodecForLocale(localeCodec);

    QCOMPARE(result, 0);
    const QByteArray written = readAll(path);
    // U+00E7 is the single byte E7 in ISO-8859-1 but C3 A7 in UTF-8, so this fails if the locale
    // codec is ignored. The literal is split because the "a" that follows is a hex digit and would
    // otherwise be read as part of the escape.
    QVERIFY2(written.contains("href=\"fran\xe7" "ais.xml\""), written.constData());
    // EF BB BF is the UTF-8 byte order mark.
    QVERIFY(!written.startsWith("\xef\xbb\xbf"));
}

void TestLangList::replacesLongerFile()
{
    const QString path = m_dir.filePath(QStringLiteral("replaced.xml"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Far longer than the new index, so any part of the old content that survives shows up as
    // trailing "x" bytes.
    old.write(QByteArray(4096, 'x'));
    old.close();

    QCOMPARE(writeLangFileNew(path, QStringLiteral("l10n.dtd"), LangListType()), 0);
    QCOMPARE(readAll(path), QByteArray("<?xml version='1.0'?>\n<!DOCTYPE l:i18n SYSTEM \"l10n.dtd\">\n"));
}

void TestLangList::reportsFailure_data()
{
    QTest::addColumn<bool>("entityForm");
    QTest::addColumn<QString>("target");
    // Tells whether the target path exists after the failed call. For "adir" and "full.xml" it is
    // true because reportsFailure() makes them beforehand, not because the writer does.
    QTest::addColumn<bool>("createsFile");

    QTest::newRow("entity form, missing directory") << true << QStringLiteral("missing/index.xml") << false;
    QTest::newRow("element form, missing directory") << false << QStringLiteral("missing/index.xml") << false;
    QTest::newRow("element form, target is a directory") << false << QStringLiteral("adir") << true;
    // Linux lets "/dev/full" be opened for writing but fails the writes with "no space left", so
    // these rows reach the errors after a successful open; the missing directory covers the open
    // itself.
    QTest::newRow("entity form, full disk") << true << QStringLiteral("full.xml") << true;
    QTest::newRow("element form, full disk") << false << QStringLiteral("full.xml") << true;
}

void TestLangList::reportsFailure()
{
    QFETCH(bool, entityForm);
    QFETCH(QString, target);
    QFETCH(bool, createsFile);

    // From the second row on the directory and the link below already exist and making them again
    // fails, so neither result is checked.
    QDir(m_dir.path()).mkdir(QStringLiteral("adir"));
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("this system has no /dev/full");
    QFile::link(QStringLiteral("/dev/full"), m_dir.filePath(QStringLiteral("full.xml")));

    const QString path = m_dir.filePath(target);
    // Has to be set up before the call that logs. The text must match exactly, including the
    // quotes around the message, and the test also fails if the message never comes.
    QTest::ignoreMessage(QtCriticalMsg, qPrintable(QLatin1String("\"Could not write ") + path + QLatin1Char('"')));
    const Writer write = entityForm ? writeLangFile : writeLangFileNew;
    const LangListType list = langs({lang("af", "af.xml")});
    QCOMPARE(write(path, QStringLiteral("l10n.dtd"), list), 1);
    // exists() follows links, so for "full.xml" it asks about "/dev/full" itself.
    QCOMPARE(QFileInfo::exists(path), createsFile);
}

QTEST_GUILESS_MAIN(TestLangList)
#include "tst_langlist.moc"
