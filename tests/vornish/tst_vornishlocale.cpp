// Writing the result in a locale whose encoding cannot hold every character.
// The platform's Qt reports UTF-8 for every process locale, so the locale
// encoding is chosen in-process here and the writer is called directly.

#include "vornish_common.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

// Sets the in-process locale codec to ISO-8859-1, hands markup straight to doOutput and compares
// the resulting file byte for byte with an encoded copy. initTestCase has to come first, because
// the rows use relative file names that depend on its change to the temporary directory.
class VornishLocaleTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase();
    void nothingIsLost_data();
    void nothingIsLost();
};

void VornishLocaleTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
}

void VornishLocaleTest::nothingIsLost_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("outputOption");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("expected");

    const QString meta = QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
    const QString page = meta + QStringLiteral("caf\u00e9 \u2603 \U0001F600");
    // Latin-1 holds U+00E9 as the single byte E9. U+2603 and U+1F600 do not fit and are expected
    // as the decimal references 9731 and 128512, the latter as one reference for the surrogate
    // pair. The charset in the meta tag must follow the encoding.
    const QByteArray encoded = QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">"
                                          "caf\xe9 &#9731; &#128512;");
    QTest::newRow("index.html") << page << QString() << QStringLiteral("index.html") << encoded;
    QTest::newRow("-o") << page << QStringLiteral("named.html") << QStringLiteral("named.html") << encoded;
    // The markers choose the file name and are not part of its content, so the expected bytes are
    // those of the other rows.
    QTest::newRow("chunk") << QStringLiteral("<FILENAME filename=\"page.html\">") + page + QStringLiteral("</FILENAME>")
                           << QString() << QStringLiteral("page.html") << encoded;
}

void VornishLocaleTest::nothingIsLost()
{
    QFETCH(QString, output);
    QFETCH(QString, outputOption);
    QFETCH(QString, file);
    QFETCH(QByteArray, expected);

    QVERIFY(doOutput(output, false, !outputOption.isEmpty(), outputOption, true));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), expected);
}

QTEST_GUILESS_MAIN(VornishLocaleTest)
#include "tst_vornishlocale.moc"
