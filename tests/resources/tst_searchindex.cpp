// The search index that vornish5 writes beside the chunked pages: filled
// from the pages' own text (not their navigation), folded as the browser
// script folds queries, with the sections that links can open; and
// nothing of the search when the stylesheet is asked for none.

#include "vornishtest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace
{

const QString indexName = QStringLiteral("tamsel-search-index.js");

struct Rendered
{
    bool ok = false;
    QString whole;
    QString errors;
};

Rendered render(const QStringList &options, const QString &document = testCase(QStringLiteral("search.docbook")))
{
    QTemporaryDir home;
    QProcess process;
    Rendered rendered;
    const bool ran = runVornish(process,
                                QStringList{QStringLiteral("--stdout"), QStringLiteral("--srcdir"), testResources()}
                                    + options + QStringList{document},
                                home.path(), testEnvironment(home.path()));
    rendered.errors = QString::fromUtf8(process.readAllStandardError());
    rendered.ok = ran && process.exitCode() == 0 && rendered.errors.isEmpty();
    rendered.whole = QString::fromUtf8(process.readAllStandardOutput());
    return rendered;
}

// A book of chapters that each hold a word of their own, with pages enough
// for the index to be read in several batches of them.
QByteArray manyChapters(int chapters)
{
    QByteArray book = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<!DOCTYPE book PUBLIC \"-//OASIS//DTD DocBook XML V4.5//EN\"\n"
                      "  \"http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd\">\n"
                      "<book id=\"index\"><title>Many</title>\n";
    const QByteArray filler = QByteArray("Common filler words for a long page. ").repeated(600);
    for (int i = 0; i < chapters; ++i) {
        const QByteArray n = QByteArray::number(i);
        book += "<chapter id=\"c" + n + "\"><title>Chapter " + n + "</title><para>own" + n + " " + filler
            + "</para><sect1 id=\"c" + n + "-s\"><title>Inner</title><para>inner" + n + "</para></sect1></chapter>\n";
    }
    return book + "</book>\n";
}

// The content of the top-level chunk name (the shared files are not nested).
QString chunk(const QString &whole, const QString &name)
{
    const QString open = QStringLiteral("<FILENAME filename=\"%1\">").arg(name);
    const int start = whole.indexOf(open);
    if (start < 0)
        return QString();
    const int contentStart = start + open.size();
    return whole.mid(contentStart, whole.indexOf(QStringLiteral("</FILENAME>"), contentStart) - contentStart);
}

// The index as the script reads it.
QJsonObject parseIndex(const QString &script)
{
    const QString prefix = QStringLiteral("window.tamselSearchIndex = ");
    if (!script.startsWith(prefix))
        return QJsonObject();
    QString json = script.mid(prefix.size()).trimmed();
    json.chop(1); // the ";"
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

const QString indexDigits = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");

// The terms, decoded as the script does: separated by blanks, each a digit
// for what it shares with the term before, then the rest.
QStringList termsOf(const QJsonObject &index)
{
    QStringList terms;
    QString previous;
    const QString coded = index.value(QStringLiteral("terms")).toString();
    for (const QString &term : coded.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        previous = previous.left(indexDigits.indexOf(term.at(0))) + term.mid(1);
        terms << previous;
    }
    return terms;
}

// The section numbers of a term's postings, decoded as the script does.
QList<int> sectionsOf(const QJsonObject &index, const QString &term)
{
    const int t = int(termsOf(index).indexOf(term));
    if (t < 0)
        return {};
    QList<int> sections;
    int value = 0;
    int section = -1;
    const QStringList postings = index.value(QStringLiteral("postings")).toString().split(QLatin1Char(' '));
    for (const QChar c : postings.value(t)) {
        const int digit = int(indexDigits.indexOf(c));
        value = value * 32 + (digit & 31);
        if (digit >= 32)
            continue;
        section += (value >> 2) + 1;
        sections << section;
        value = 0;
    }
    return sections;
}

// "page#id" for every section that holds term ("page" for a page's own text).
QStringList placesOf(const QJsonObject &index, const QString &term)
{
    const QJsonArray pages = index.value(QStringLiteral("pages")).toArray();
    const QJsonArray sections = index.value(QStringLiteral("sections")).toArray();
    QStringList places;
    for (const int number : sectionsOf(index, term)) {
        const QJsonArray section = sections.at(number).toArray();
        const QString page = pages.at(section.at(0).toInt()).toArray().at(0).toString();
        const QString id = section.at(1).toString();
        places << (id.isEmpty() ? page : page + QLatin1Char('#') + id);
    }
    return places;
}

} // namespace

class TestSearchIndex : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void indexIsFilled();
    void termsLeadToTheirSections_data();
    void termsLeadToTheirSections();
    void pagesInDirectoriesLinkTheRoot();
    void manyPagesKeepTheirPlaces();
    void noSearchWhenTurnedOff();

private:
    Rendered m_rendered;
    QJsonObject m_index;
};

void TestSearchIndex::initTestCase()
{
    m_rendered = render(QStringList());
    QVERIFY2(m_rendered.ok, qPrintable(m_rendered.errors));
    m_index = parseIndex(chunk(m_rendered.whole, indexName));
}

void TestSearchIndex::indexIsFilled()
{
    const QString script = chunk(m_rendered.whole, indexName);
    QVERIFY2(!script.contains(QStringLiteral("tamsel-search-index*/")), "the placeholder is left");
    // ASCII whatever the locale, and no "<": the quoted markers stay text.
    QVERIFY(std::all_of(script.cbegin(), script.cend(), [](QChar c) { return c.unicode() < 0x80; }));
    QVERIFY(!script.contains(QLatin1Char('<')));
    QCOMPARE(m_index.value(QStringLiteral("version")).toInt(), 2);
    // Sorted, as the script's binary search needs, and every prefix undone.
    const QStringList terms = termsOf(m_index);
    QVERIFY(std::is_sorted(terms.cbegin(), terms.cend()));
    QVERIFY(terms.contains(QStringLiteral("quokkas")) && terms.contains(QStringLiteral("zebrafish")));
    QStringList hrefs;
    for (const QJsonValue page : m_index.value(QStringLiteral("pages")).toArray())
        hrefs << page.toArray().at(0).toString();
    hrefs.sort();
    QCOMPARE(hrefs, QStringList({QStringLiteral("alpha-deep.html"), QStringLiteral("alpha.html"),
                                 QStringLiteral("gamma.html"), QStringLiteral("index.html"),
                                 QStringLiteral("sub/beta.html")}));
    QVERIFY(!chunk(m_rendered.whole, QStringLiteral("tamsel-search.js")).isEmpty());
}

void TestSearchIndex::termsLeadToTheirSections_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QStringList>("places");
    QTest::newRow("a word of one page") << QStringLiteral("zebrafish") << QStringList{QStringLiteral("alpha.html")};
    QTest::newRow("a word of a section with an id")
        << QStringLiteral("quokkas") << QStringList{QStringLiteral("alpha-deep.html#alpha-hidden-nook")};
    QTest::newRow("its title") << QStringLiteral("nook")
                               << QStringList{QStringLiteral("alpha-deep.html#alpha-hidden-nook")};
    QTest::newRow("accents and sharp s folded") << QStringLiteral("grusse") << QStringList{QStringLiteral("alpha.html")};
    QTest::newRow("umlaut folded") << QStringLiteral("koln") << QStringList{QStringLiteral("alpha.html")};
    QTest::newRow("o with a stroke folded") << QStringLiteral("oresund") << QStringList{QStringLiteral("alpha.html")};
    QTest::newRow("l with a stroke folded") << QStringLiteral("lodz") << QStringList{QStringLiteral("alpha.html")};
    QTest::newRow("upper case folded") << QStringLiteral("alpha") << QStringList{QStringLiteral("alpha.html")};
    QTest::newRow("Japanese pair") << QStringLiteral("文書") << QStringList{QStringLiteral("sub/beta.html")};
    QTest::newRow("Japanese pair across kana") << QStringLiteral("語の") << QStringList{QStringLiteral("sub/beta.html")};
    QTest::newRow("last character of a run") << QStringLiteral("書") << QStringList{QStringLiteral("sub/beta.html")};
    // Other pages name the chapter in their navigation and contents.
    QTest::newRow("title word, not from navigation")
        << QStringLiteral("omicron") << QStringList{QStringLiteral("gamma.html")};
    QTest::newRow("words of the quoted marker") << QStringLiteral("filename")
                                                << QStringList{QStringLiteral("sub/beta.html")};
    QTest::newRow("one letter is no term") << QStringLiteral("a") << QStringList();
    QTest::newRow("navigation words") << QStringLiteral("prev") << QStringList();
}

void TestSearchIndex::termsLeadToTheirSections()
{
    QFETCH(QString, term);
    QFETCH(QStringList, places);
    QVERIFY(!m_index.isEmpty());
    QCOMPARE(placesOf(m_index, term), places);
}

void TestSearchIndex::pagesInDirectoriesLinkTheRoot()
{
    const QString beta = m_rendered.whole.mid(m_rendered.whole.indexOf(QStringLiteral("<FILENAME filename=\"sub/beta.html\">")));
    QVERIFY(beta.contains(QStringLiteral("<script src=\"../tamsel-search.js\" defer></script>")));
    const QString alpha = m_rendered.whole.mid(m_rendered.whole.indexOf(QStringLiteral("<FILENAME filename=\"alpha.html\">")));
    QVERIFY(alpha.contains(QStringLiteral("<script src=\"tamsel-search.js\" defer></script>")));
    // Hidden until the script shows it: no box without JavaScript.
    QVERIFY(alpha.contains(QRegularExpression(QStringLiteral("<div class=\"tamsel-search\"[^>]* hidden"))));
}

void TestSearchIndex::manyPagesKeepTheirPlaces()
{
    // Over a megabyte of the pages' text alone: more than one batch, so
    // the parts are joined.
    const int chapters = 60;
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("many.xml"));
    QVERIFY(writeTextFile(book, manyChapters(chapters)));
    const Rendered many = render(QStringList(), book);
    QVERIFY2(many.ok, qPrintable(many.errors));
    const QJsonObject index = parseIndex(chunk(many.whole, indexName));
    QVERIFY(!index.isEmpty());
    for (int i = 0; i < chapters; i += 7) {
        const QString n = QString::number(i);
        QCOMPARE(placesOf(index, QStringLiteral("own") + n), QStringList{QStringLiteral("c%1.html").arg(n)});
        QCOMPARE(placesOf(index, QStringLiteral("inner") + n), QStringList{QStringLiteral("c%1-s.html").arg(n)});
    }
    // A word of every chapter: one posting each, in page order.
    const QList<int> sections = sectionsOf(index, QStringLiteral("filler"));
    QCOMPARE(sections.size(), chapters);
    QVERIFY(std::is_sorted(sections.cbegin(), sections.cend()));

    // One job reads the pages on one thread, four on several: the same
    // index, byte for byte.
    const Rendered one = render({QStringLiteral("--jobs"), QStringLiteral("1")}, book);
    const Rendered four = render({QStringLiteral("--jobs"), QStringLiteral("4")}, book);
    QVERIFY2(one.ok && four.ok, qPrintable(one.errors + four.errors));
    QCOMPARE(chunk(one.whole, indexName), chunk(four.whole, indexName));
}

void TestSearchIndex::noSearchWhenTurnedOff()
{
    const Rendered off = render({QStringLiteral("--stringparam"), QStringLiteral("tamsel.search=0")});
    QVERIFY2(off.ok, qPrintable(off.errors));
    QVERIFY(off.whole.contains(QStringLiteral("<FILENAME filename=\"alpha.html\">")));
    // The contents pane's script names the box it moves to when there is one.
    QString written = off.whole;
    written.remove(chunk(off.whole, QStringLiteral("tamsel-pane.js")));
    QVERIFY(!written.contains(QStringLiteral("tamsel-search")));
}

QTEST_GUILESS_MAIN(TestSearchIndex)
#include "tst_searchindex.moc"
