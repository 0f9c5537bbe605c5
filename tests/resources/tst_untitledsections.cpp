// Sections whose title is empty, rendered by the real vornish5 with the
// chunking and the one-page stylesheet: no heading, table-of-contents line,
// page title or link text that shows only a number; the section's id and
// content stay, the sections inside it keep their numbers and their lines,
// and what names the section names the element around it.

#include "vornishtest.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// The text of an element's content, tags removed.
QString textOf(const QString &markup)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    return QString(markup).remove(tag);
}

// Headings, page titles and links whose text is a label at most.
QStringList numberOnly(const QString &html)
{
    static const QRegularExpression named(
        QStringLiteral("<(h[1-6]|title|a)\\b[^>]*>(.*?)</\\1>"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression label(QStringLiteral("^[0-9.\\s]*$"));
    QStringList found;
    QRegularExpressionMatchIterator it = named.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString text = textOf(match.captured(2));
        // Anchors without content (index terms, footnote marks) are no text.
        if (match.captured(1) == QLatin1String("a") && match.captured(2).isEmpty())
            continue;
        if (label.match(text).hasMatch())
            found << match.captured(0);
    }
    return found;
}

}

class TestUntitledSections : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

private Q_SLOTS:
    void rendered_data();
    void rendered();
};

void TestUntitledSections::rendered_data()
{
    QTest::addColumn<QString>("stylesheet");
    QTest::newRow("chunked pages") << QStringLiteral("customization/tamsel-chunk.xsl");
    QTest::newRow("one page") << QStringLiteral("customization/tamsel-page.xsl");
}

void TestUntitledSections::rendered()
{
    QFETCH(QString, stylesheet);
    QVERIFY(m_home.isValid());
    QProcessEnvironment env = testEnvironment(m_home.path());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
    QProcess vornish;
    QVERIFY(runVornish(vornish,
                       {QStringLiteral("--stdout"), QStringLiteral("--srcdir"), testResources(), QStringLiteral("--stylesheet"),
                        stylesheet, testCase(QStringLiteral("untitled-sections.docbook"))},
                       m_home.path(), env));
    QCOMPARE(vornish.readAllStandardError(), QByteArray());
    QCOMPARE(vornish.exitCode(), 0);
    const QString html = QString::fromUtf8(vornish.readAllStandardOutput());

    const QStringList bare = numberOnly(html);
    QVERIFY2(bare.isEmpty(), qPrintable(bare.join(QLatin1Char('\n'))));
    QVERIFY2(!html.contains(QStringLiteral("“”")), "a cross reference names an empty title");

    // Each section keeps its element and its content.
    for (const char *id : {"empty-inline", "empty-blank", "empty-markup", "empty-labelled", "empty-simple",
                           "empty-page", "empty-sect2"}) {
        const QString name = QString::fromLatin1(id);
        QVERIFY2(html.contains(QStringLiteral(" id=\"%1\"").arg(name)), id);
        QVERIFY2(html.contains(QStringLiteral(" id=\"%1-text\"").arg(name)), id);
    }
    QVERIFY2(html.contains(QStringLiteral(" id=\"anchor-in-title\"")), "the anchor in an empty title is gone");

    // The others keep their numbers, headings and contents lines (the
    // headings hold a no-break space after the number).
    for (const char *kept : {">1.1.1.1.\u00a0Titled Inside</h4>", ">1.1.5.\u00a0Titled After</h3>", ">2.1.1.1.\u00a0Sect3 Titled</h4>",
                             ">1.1.5. Titled After</a>", ">1.3. Last Titled</a>", ">2.1.2. Sect2 Titled</a>"})
        QVERIFY2(html.contains(QString::fromUtf8(kept)), kept);

    // What names an untitled section names the element around it; an
    // xreflabel or an endterm still wins.
    for (const char *text : {">Section\u00a01.1, “First Titled”</a>", ">Chapter\u00a01, <i>Nested Sections</i></a>",
                             ">the labelled one</a>", ">the term of a link</a>", ">First Titled</a></dt>"})
        QVERIFY2(html.contains(QString::fromUtf8(text)), text);
}

QTEST_GUILESS_MAIN(TestUntitledSections)

#include "tst_untitledsections.moc"
