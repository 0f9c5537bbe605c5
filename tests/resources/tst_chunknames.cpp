// Page names that the serialiser has to escape in the chunk markers of the
// product's chunking stylesheet: every page is written under the name that
// the other pages link to, and a cache gives it back under that name.

#include "vornishtest.h"

#include <docbookxslt.h>
#include <tamselcompressiondevice.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QUrl>

namespace
{

const QStringList chapterPages{
    QStringLiteral("a&b.html"),  QStringLiteral("q\"u<o>t.html"),   QStringLiteral("it's.html"),
    QStringLiteral("x&amp;y.html"), QStringLiteral("grüße.html"),
};

// An href as a browser follows it: the attribute's references decoded,
// the fragment dropped, then the URL's percent-encoding decoded.
QString linkTarget(const QString &attribute)
{
    static const QRegularExpression numeric(QStringLiteral("&#(x[0-9a-fA-F]+|[0-9]+);"));
    QString text;
    int copied = 0;
    for (auto it = numeric.globalMatch(attribute); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString number = match.captured(1);
        const uint codePoint = number.startsWith(QLatin1Char('x')) ? number.mid(1).toUInt(nullptr, 16) : number.toUInt();
        text += attribute.midRef(copied, match.capturedStart() - copied) + QString::fromUcs4(&codePoint, 1);
        copied = match.capturedEnd();
    }
    text += attribute.midRef(copied);
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return QUrl::fromPercentEncoding(text.section(QLatin1Char('#'), 0, 0).toUtf8());
}

// The pages that page links to, other than itself.
QSet<QString> linkTargets(const QString &html)
{
    static const QRegularExpression href(QStringLiteral("href=(?:\"([^\"]*)\"|'([^']*)')"));
    QSet<QString> targets;
    for (auto it = href.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString target = linkTarget(match.captured(1) + match.captured(2));
        if (!target.isEmpty())
            targets.insert(target);
    }
    return targets;
}

// The pages the contents pane's table leads to: the object between
// "tamselContents = " and the statement's end, each entry [href, text,
// children], its href HTML text as in a page.
void collectTargets(const QJsonArray &entries, QSet<QString> &targets)
{
    for (const QJsonValue &entry : entries) {
        const QJsonArray line = entry.toArray();
        targets.insert(linkTarget(line.at(0).toString()));
        collectTargets(line.at(2).toArray(), targets);
    }
}

QSet<QString> contentsTargets(const QByteArray &script)
{
    const QByteArray lead = "var tamselContents = ";
    if (!script.startsWith(lead))
        return {};
    const QByteArray json = script.mid(lead.size(), script.indexOf("};\n") + 1 - lead.size());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("tamsel-pane.js does not start with JSON: %s", qPrintable(error.errorString()));
    QSet<QString> targets;
    collectTargets(document.object().value(QStringLiteral("entries")).toArray(), targets);
    return targets;
}

} // namespace

class TestChunkNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pagesGetTheNamesTheyAreLinkedBy();
    void cacheGivesPagesByTheirNames();

private:
    bool render(const QString &workDir, const QStringList &extra, QString *errors);

    QTemporaryDir m_home;
    QString m_pages;
};

void TestChunkNames::initTestCase()
{
    QVERIFY(m_home.isValid());
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    m_pages = m_home.filePath(QStringLiteral("pages"));
    QVERIFY(QDir().mkpath(m_pages));
}

bool TestChunkNames::render(const QString &workDir, const QStringList &extra, QString *errors)
{
    QProcess vornish;
    const bool ran = runVornish(vornish,
                                QStringList{QStringLiteral("--srcdir"), testResources()} + extra
                                    + QStringList{testCase(QStringLiteral("chunk-names.docbook"))},
                                workDir, testEnvironment(m_home.path()));
    *errors = QString::fromUtf8(vornish.readAllStandardError());
    return ran && vornish.exitCode() == 0;
}

void TestChunkNames::pagesGetTheNamesTheyAreLinkedBy()
{
    QString errors;
    QVERIFY2(render(m_pages, QStringList(), &errors), qPrintable(errors));
    QCOMPARE(errors, QString());
    QStringList expected = chapterPages + QStringList{QStringLiteral("index.html")};
    expected.sort();
    // Beside the pages, the files they share.
    const QStringList all = filesBelow(m_pages);
    QStringList written = all;
    QVERIFY(written.removeOne(QStringLiteral("tamsel.css")));
    QVERIFY(written.removeOne(QStringLiteral("tamsel-pane.js")));
    QVERIFY(written.removeOne(QStringLiteral("tamsel-search.js")));
    QVERIFY(written.removeOne(QStringLiteral("tamsel-search-index.js")));
    QCOMPARE(written, expected);

    for (const QString &page : qAsConst(expected)) {
        const QSet<QString> targets = linkTargets(QString::fromUtf8(fileContents(m_pages + QLatin1Char('/') + page)));
        for (const QString &target : targets)
            QVERIFY2(all.contains(target), qPrintable(page + QStringLiteral(" links to the missing ") + target));
        // Every chapter links to the four others, whatever their names.
        if (page == QLatin1String("index.html"))
            continue;
        for (const QString &other : chapterPages) {
            if (other != page)
                QVERIFY2(targets.contains(other), qPrintable(page + QStringLiteral(" has no link to ") + other));
        }
    }

    // The contents pane's table names every page as the pages' own links
    // do, through the same escapes, inside a script's strings once more.
    const QSet<QString> listed = contentsTargets(fileContents(m_pages + QStringLiteral("/tamsel-pane.js")));
    QCOMPARE(listed, QSet<QString>(expected.cbegin(), expected.cend()));
}

void TestChunkNames::cacheGivesPagesByTheirNames()
{
    const QStringList written = filesBelow(m_pages);
    if (written.isEmpty())
        QSKIP("the pages were not rendered");
    const QString cacheDir = m_home.filePath(QStringLiteral("cache"));
    QVERIFY(QDir().mkpath(cacheDir));
    QString errors;
    QVERIFY2(render(cacheDir, QStringList{QStringLiteral("--cache"), QStringLiteral("book.gz")}, &errors),
             qPrintable(errors));

    TamselCompressionDevice device(cacheDir + QStringLiteral("/book.gz"));
    QVERIFY2(device.open(QIODevice::ReadOnly), qPrintable(device.errorString()));
    const QString stored = QString::fromUtf8(device.readAll());
    QVERIFY(device.finish());
    for (const QString &page : written)
        QVERIFY2(Quarnel::extractFileToBuffer(stored, page) == fileContents(m_pages + QLatin1Char('/') + page),
                 qPrintable(page));
    // The names as the markers hold them are no pages.
    QCOMPARE(Quarnel::extractFileToBuffer(stored, QStringLiteral("a&amp;b.html")), QByteArray());
    QCOMPARE(Quarnel::extractFileToBuffer(stored, QStringLiteral("x&amp;amp;y.html")), QByteArray());
}

QTEST_GUILESS_MAIN(TestChunkNames)

#include "tst_chunknames.moc"
