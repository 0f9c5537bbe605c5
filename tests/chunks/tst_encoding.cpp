/*
 * Checks how text becomes bytes in the locale's codec, with characters the codec lacks written as
 * decimal references, and how the charset in an HTML meta element is rewritten to the codec's
 * name. The functions under test take the codec from QTextCodec's process-wide locale setting, so
 * each test sets it before the call and cleanup() puts the saved one back. Two recording codecs,
 * registered once in initTestCase(), forward to real codecs and count the calls. With them the
 * tests can check how the text was cut into parts as well as the bytes that came out.
 */
#include "docbookxslt_p.h"

#include <QTest>
#include <QTextCodec>

namespace
{

// A locale codec that does what another one does, under a name of the
// test's choice, and records how it is called.
class RecordingCodec : public QTextCodec
{
public:
    // The name starts as the base codec's own; mib only has to differ from that of other codecs.
    // The base is borrowed and must outlive this object.
    RecordingCodec(QTextCodec *base, int mib)
        : m_base(base)
        , m_mib(mib)
        , m_name(base->name())
    {
    }

    QByteArray name() const override { return m_name; }
    int mibEnum() const override { return m_mib; }
    void setName(const QByteArray &name) { m_name = name; }

    // To be called right before the code under test, since the counters otherwise still hold the
    // calls of earlier rows.
    void clear() const
    {
        encodedLengths.clear();
        decodes = 0;
    }

    // One entry per encode call, in call order, in UTF-16 units rather than characters. Both
    // counters are mutable because the conversion functions that update them are const.
    mutable QVector<int> encodedLengths;
    mutable int decodes = 0;

protected:
    QByteArray convertFromUnicode(const QChar *in, int length, ConverterState *state) const override
    {
        // The state is handed on to the base codec, so what the base reports there, such as the
        // number of invalid characters, reaches the caller as if no recorder stood between.
        encodedLengths.append(length);
        return m_base->fromUnicode(in, length, state);
    }
    QString convertToUnicode(const char *in, int length, ConverterState *state) const override
    {
        ++decodes;
        return m_base->toUnicode(in, length, state);
    }

private:
    QTextCodec *m_base;
    int m_mib;
    QByteArray m_name;
};

// U+2603 is one UTF-16 unit and is absent from Latin-1, so it comes out as the reference &#9731;.
const QString snowman = QStringLiteral("\u2603");
const QString grinning = QString::fromUtf8("\xf0\x9f\x98\x80"); // U+1F600
// The two surrogates that make up U+1F600 when the high one comes first. Alone or swapped they are
// no character, and the tests expect a reference for each half: 55357 and 56832.
const QChar highHalf(0xD83D);
const QChar lowHalf(0xDE00);

QString units(int count, QChar unit = QLatin1Char('a'))
{
    return QString(count, unit);
}

// Consecutive characters from U+4E00 on, so that no character repeats within a text and nothing
// learned about one helps with the next.
QString ideographs(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(0x4E00 + i);
    return text;
}

// Five-digit code units: eight bytes of reference each.
QByteArray ideographReferences(int count)
{
    // Must count in step with ideographs(): for i = 0 both stand for 0x4E00, here as &#19968;.
    QByteArray references;
    for (int i = 0; i < count; ++i)
        references += "&#" + QByteArray::number(0x4E00 + i) + ';';
    return references;
}

} // namespace

// The _data functions fill the rows and the slot of the same name runs once for each row, with
// cleanup() after every run.
class EncodingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void fromUnicode_data();
    void fromUnicode();
    void partsOfTheText_data();
    void partsOfTheText();
    void unitPathAsksOncePerCharacter();
    void charsetName_data();
    void charsetName();
    void charsetHeader_data();
    void charsetHeader();

private:
    // The locale codec found at the start, borrowed from Qt and set again after each test.
    QTextCodec *m_savedCodec = nullptr;
    // Qt owns registered codecs and deletes them at exit.
    RecordingCodec *m_utf8 = nullptr;
    RecordingCodec *m_latin1 = nullptr;
};

void EncodingTest::initTestCase()
{
    m_savedCodec = QTextCodec::codecForLocale();
    // The base codec is looked up before the recorder's constructor registers it under the same
    // name, so a recorder can't end up as its own base.
    m_utf8 = new RecordingCodec(QTextCodec::codecForName("UTF-8"), -4201);
    m_latin1 = new RecordingCodec(QTextCodec::codecForName("ISO-8859-1"), -4202);
}

void EncodingTest::cleanup()
{
    // Runs after a failed check too, so a codec set by one row doesn't leak into the next.
    QTextCodec::setCodecForLocale(m_savedCodec);
}

void EncodingTest::fromUnicode_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray latin1("ISO-8859-1");
    const QByteArray utf8("UTF-8");

    // Empty input gives empty output, with no reference and no error.
    QTest::newRow("nothing") << latin1 << QString() << QByteArray();
    QTest::newRow("Latin-1 and a reference") << latin1 << QString::fromUtf8("caf\xc3\xa9 ") + snowman
                                             << QByteArray("caf\xe9 &#9731;");
    // Ampersands already in the text are left alone: the input is finished markup, and escaping
    // them again would change what it means.
    QTest::newRow("ampersands stay") << latin1 << QStringLiteral("&#65; &amp;") << QByteArray("&#65; &amp;");
    // The pair D83D DE00 has to be joined before it is written: one reference, 128512, and not one
    // for each half.
    QTest::newRow("beyond the BMP, one reference") << latin1 << grinning << QByteArray("&#128512;");
    QTest::newRow("lone high half") << latin1 << QLatin1String("a") + highHalf + QLatin1String("b")
                                    << QByteArray("a&#55357;b");
    QTest::newRow("lone low half") << latin1 << QString(lowHalf) << QByteArray("&#56832;");
    QTest::newRow("halves in the wrong order") << latin1 << QString(lowHalf) + highHalf
                                               << QByteArray("&#56832;&#55357;");
    // 5000 units fill one part exactly; the next row adds one unit and so needs a second part. The
    // output must not show where the cut was.
    QTest::newRow("5000 snowmen") << latin1 << units(5000, snowman[0]) << QByteArray("&#9731;").repeated(5000);
    QTest::newRow("5001 snowmen") << latin1 << units(5001, snowman[0]) << QByteArray("&#9731;").repeated(5001);
    QTest::newRow("5000 ideographs") << latin1 << ideographs(5000) << ideographReferences(5000);
    // The pair takes units 4999 and 5000, right across the usual cut. The byte after it checks
    // that the next part starts behind the low half.
    QTest::newRow("pair on a border, Latin-1") << latin1 << units(4999) + grinning + QLatin1String("\xe9")
                                               << QByteArray(4999, 'a') + "&#128512;\xe9";
    // The first part fits Latin-1 completely and the second doesn't, so the two parts of one text
    // take different paths.
    QTest::newRow("reference in the second part") << latin1 << units(5000, QChar(0xE9)) + snowman
                                                  << QByteArray(5000, '\xe9') + "&#9731;";

    const QString mixed = QString::fromUtf8("caf\xc3\xa9 ") + snowman + grinning;
    QTest::newRow("UTF-8 holds everything") << utf8 << mixed << mixed.toUtf8();
    // UTF-8 can encode every character but not half a pair, so even here one reference is needed.
    QTest::newRow("UTF-8, lone half") << utf8 << QString::fromUtf8("\xc3\xa9") + highHalf + QLatin1String("x")
                                      << QByteArray("\xc3\xa9&#55357;x");
    // The high half is the last unit of the first part, yet the unit after it is no low half.
    // There is no pair to keep together, and the half still becomes a reference.
    QTest::newRow("UTF-8, lone half at the border") << utf8 << units(4999, QChar(0xE9)) + highHalf + QChar(0xE9)
                                                    << QByteArray("\xc3\xa9").repeated(4999) + "&#55357;\xc3\xa9";

    QTest::newRow("Shift_JIS") << QByteArray("Shift_JIS") << QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac ") + snowman
                               << QByteArray("\x93\xfa\x96\x7b &#9731;");
    QTest::newRow("Shift_JIS, beyond the BMP") << QByteArray("Shift_JIS") << QStringLiteral("x") + grinning
                                               << QByteArray("x&#128512;");
    // GB18030 covers all of Unicode, so both characters are encoded, in four bytes each, and no
    // reference appears.
    QTest::newRow("GB18030 holds everything") << QByteArray("GB18030") << snowman + grinning
                                              << QByteArray("\x81\x37\xa3\x30\x94\x39\xfc\x36");
    // The euro sign is a single byte here although Latin-1 lacks it; only the snowman needs a
    // reference.
    QTest::newRow("windows-1252") << QByteArray("windows-1252") << QString::fromUtf8("\xe2\x82\xac ") + snowman
                                  << QByteArray("\x80 &#9731;");
}

void EncodingTest::fromUnicode()
{
    QFETCH(QByteArray, codec);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    QTextCodec *locale = QTextCodec::codecForName(codec);
    // Stops on a codec this Qt doesn't have. Setting a null codec would select the default one,
    // and the row would then test the wrong encoding.
    QVERIFY(locale);
    QTextCodec::setCodecForLocale(locale);
    // The leading :: is needed, as the plain name would find this test method.
    QCOMPARE(::fromUnicode(text), bytes);
}

// Parts of 5000 units, each encoded and decoded once when the codec holds
// it; a part never ends between the halves of a surrogate pair.
void EncodingTest::partsOfTheText_data()
{
    // pairAt is the index of the high half, or -1 for a text without a pair; pairAt + 1 must still
    // be below length. The numbers in parts add up to length.
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("pairAt");
    QTest::addColumn<QVector<int>>("parts");

    // An empty text must not reach the codec at all.
    QTest::newRow("0 units") << 0 << -1 << QVector<int>();
    QTest::newRow("1 unit") << 1 << -1 << QVector<int>{1};
    QTest::newRow("5000 units") << 5000 << -1 << QVector<int>{5000};
    QTest::newRow("5001 units") << 5001 << -1 << QVector<int>{5000, 1};
    QTest::newRow("12000 units") << 12000 << -1 << QVector<int>{5000, 5000, 2000};
    // A cut after 5000 units would leave the high half at 4999 and the low half at 5000 apart, so
    // the first part takes one more unit: 5001 + 4999 = 10000.
    QTest::newRow("pair at 4999/5000") << 10000 << 4999 << QVector<int>{5001, 4999};
    // Here the pair ends with unit 4999, just inside the first part, and in the next row it starts
    // with the second part. Neither moves the cut.
    QTest::newRow("pair at 4998/4999") << 10000 << 4998 << QVector<int>{5000, 5000};
    QTest::newRow("pair at 5000/5001") << 10000 << 5000 << QVector<int>{5000, 5000};
    QTest::newRow("pair ending the text") << 5002 << 5000 << QVector<int>{5000, 2};
    // The second part starts at 5000 and would end on the high half at 9999, so it grows to 5001
    // units. The third starts at 10001 and has 4999 left.
    QTest::newRow("pair at 9999/10000") << 15000 << 9999 << QVector<int>{5000, 5001, 4999};
}

void EncodingTest::partsOfTheText()
{
    QFETCH(int, length);
    QFETCH(int, pairAt);
    QFETCH(QVector<int>, parts);

    QString text = units(length, QChar(0xE9));
    if (pairAt >= 0) {
        text[pairAt] = grinning[0];
        text[pairAt + 1] = grinning[1];
    }
    QTextCodec::setCodecForLocale(m_utf8);
    // Cleared after the codec is set and directly before the call, so that only this conversion is
    // counted.
    m_utf8->clear();
    const QByteArray bytes = ::fromUnicode(text);
    QCOMPARE(m_utf8->encodedLengths, parts);
    // One decode for each encode: each part is converted back once, and a codec that holds the
    // text needs no further calls.
    QCOMPARE(m_utf8->decodes, parts.size());
    QCOMPARE(bytes, text.toUtf8());
}

// The slow path must not go back to the codec for every unit: a part of
// thousands of units, a few distinct characters, costs a few calls.
void EncodingTest::unitPathAsksOncePerCharacter()
{
    // Each round adds six units, so the 6000 units make two parts, of 5000 and 1000. There are
    // seven distinct characters: a, é, the snowman, U+1F600 and three ideographs.
    QString text;
    for (int i = 0; i < 1000; ++i)
        text += QString::fromUtf8("a\xc3\xa9") + snowman + grinning + QChar(0x4E00 + i % 3);
    QByteArray expected;
    for (int i = 0; i < 1000; ++i)
        expected += "a\xe9&#9731;&#128512;&#" + QByteArray::number(0x4E00 + i % 3) + ';';

    QTextCodec::setCodecForLocale(m_latin1);
    m_latin1->clear();
    QCOMPARE(::fromUnicode(text), expected);
    // One attempt at each whole part and one call per distinct character in each come to 2 * (1 +
    // 7) = 16, well under the limit. A call per unit would give thousands.
    QVERIFY2(m_latin1->encodedLengths.size() < 30,
             qPrintable(QStringLiteral("%1 encode calls").arg(m_latin1->encodedLengths.size())));
}

void EncodingTest::charsetName_data()
{
    QTest::addColumn<QByteArray>("codecName");
    QTest::addColumn<QString>("charset");

    QTest::newRow("UTF-8") << QByteArray("UTF-8") << "UTF-8";
    // Capital "ISO" with a space becomes "iso-", at each place where it occurs. The rows with a
    // hyphen or small letters show that other spellings pass unchanged.
    QTest::newRow("ISO and a space") << QByteArray("ISO 8859-1") << "iso-8859-1";
    QTest::newRow("twice") << QByteArray("ISO 8859-1 ISO 646") << "iso-8859-1 iso-646";
    QTest::newRow("ISO and a hyphen") << QByteArray("ISO-8859-1") << "ISO-8859-1";
    QTest::newRow("small letters") << QByteArray("iso 8859-1") << "iso 8859-1";
    // The explicit length, 10 + 1 + 4 = 15, keeps the zero byte and what follows it in the name.
    // The charset must end before the zero byte.
    QTest::newRow("zero byte") << QByteArray("ISO 8859-1\0junk", 15) << "iso-8859-1";
}

void EncodingTest::charsetName()
{
    QFETCH(QByteArray, codecName);
    QFETCH(QString, charset);

    m_latin1->setName(codecName);
    QTextCodec::setCodecForLocale(m_latin1);
    QString text = QStringLiteral("<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head>");
    replaceCharsetHeader(text);
    // Put back before the comparison, because a failing QCOMPARE returns at once and would leave
    // the shared codec renamed for later tests.
    m_latin1->setName("ISO-8859-1");
    QCOMPARE(text, QStringLiteral("<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=%1\"></head>").arg(charset));
}

void EncodingTest::charsetHeader_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rewritten");

    // Only this exact spelling is replaced, and the charset is the only part of it that changes.
    const QString sought = QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
    const QString local = QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=KOI8-R\">");

    QTest::newRow("no element") << "<head></head>" << "<head></head>";
    QTest::newRow("once") << QString(QStringLiteral("<head>") + sought + QStringLiteral("</head>"))
                          << QString(QStringLiteral("<head>") + local + QStringLiteral("</head>"));
    QTest::newRow("twice") << QString(sought + QStringLiteral("x") + sought) << QString(local + QStringLiteral("x") + local);
    // With nothing between the two elements, the search has to go on right behind the first
    // replacement.
    QTest::newRow("back to back") << QString(sought + sought) << QString(local + local);
    // Each variant differs from the sought text in one detail: letter case, quotes, a second space
    // or a closing slash. Input and expected output are the same string.
    for (const QString &other : {
             QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"),
             QStringLiteral("<meta http-equiv='Content-Type' content='text/html; charset=utf-8'>"),
             QStringLiteral("<meta  http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"),
             QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"/>"),
         })
        QTest::newRow(qPrintable(QStringLiteral("unchanged: ") + other)) << other << other;
}

void EncodingTest::charsetHeader()
{
    QFETCH(QString, text);
    QFETCH(QString, rewritten);

    // A codec of Qt's own this time, so the charset written is the name the real codec reports.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("KOI8-R"));
    replaceCharsetHeader(text);
    QCOMPARE(text, rewritten);
}

QTEST_GUILESS_MAIN(EncodingTest)
#include "tst_encoding.moc"
