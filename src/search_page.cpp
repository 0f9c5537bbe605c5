// What a page the chunking stylesheet wrote holds for the search: its
// title, and the text of each of its sections that a link can open. The
// HTML is the serialiser's, so a small reader suffices: tags, comments,
// the raw text of scripts and styles, and character references.

#include "search_index_p.h"

#include <QSet>

#include <vector>

namespace
{

// Built on first use and only read afterwards. The indexing workers reach it at the same time
// through readSearchPage, which is fine because the language guards the initialisation of a
// function's static.
const QSet<QString> &sectionClasses()
{
    static const QSet<QString> classes{
        QStringLiteral("set"), QStringLiteral("book"), QStringLiteral("part"), QStringLiteral("reference"),
        QStringLiteral("chapter"), QStringLiteral("appendix"), QStringLiteral("preface"),
        QStringLiteral("article"), QStringLiteral("partintro"), QStringLiteral("sect1"), QStringLiteral("sect2"),
        QStringLiteral("sect3"), QStringLiteral("sect4"), QStringLiteral("sect5"), QStringLiteral("section"),
        QStringLiteral("simplesect"), QStringLiteral("refentry"), QStringLiteral("refsynopsisdiv"),
        QStringLiteral("refsect1"), QStringLiteral("refsect2"), QStringLiteral("refsect3"),
        QStringLiteral("refsection"), QStringLiteral("glossary"), QStringLiteral("glossdiv"),
        QStringLiteral("bibliography"), QStringLiteral("bibliodiv"), QStringLiteral("index"),
        QStringLiteral("colophon"), QStringLiteral("dedication"), QStringLiteral("acknowledgements"),
        QStringLiteral("qandaset"), QStringLiteral("qandadiv"), QStringLiteral("topic")};
    return classes;
}

// Navigation and lists of contents repeat other pages' titles; what the
// product adds to a page (search box, contents pane) is no page text.
bool isSkippedClass(QStringView name)
{
    return name == QLatin1String("navheader") || name == QLatin1String("navfooter")
        || name == QLatin1String("toc") || name == QLatin1String("list-of-figures")
        || name == QLatin1String("list-of-tables") || name == QLatin1String("list-of-examples")
        || name == QLatin1String("list-of-procedures") || name == QLatin1String("list-of-equations")
        || name.startsWith(QLatin1String("tamsel-"));
}

// Elements inside running text: no word ends at their tags.
bool isInline(QStringView tag)
{
    // Tags missing from this set, "br" and "td" among them, count as breaks: "foo<b>bar</b>" reads
    // as the one word "foobar", while "foo<br>bar" reads as "foo bar".
    static const QSet<QString> inlineTags{
        QStringLiteral("a"), QStringLiteral("abbr"), QStringLiteral("acronym"), QStringLiteral("b"),
        QStringLiteral("bdi"), QStringLiteral("bdo"), QStringLiteral("big"), QStringLiteral("cite"),
        QStringLiteral("code"), QStringLiteral("dfn"), QStringLiteral("em"), QStringLiteral("font"),
        QStringLiteral("i"), QStringLiteral("kbd"), QStringLiteral("mark"), QStringLiteral("q"),
        QStringLiteral("s"), QStringLiteral("samp"), QStringLiteral("small"), QStringLiteral("span"),
        QStringLiteral("strong"), QStringLiteral("sub"), QStringLiteral("sup"), QStringLiteral("tt"),
        QStringLiteral("u"), QStringLiteral("var"), QStringLiteral("wbr")};
    return inlineTags.contains(tag.toString());
}

// Both views point into the HTML handed to readTag and copy nothing, so a Tag must not outlive
// that text.
struct Tag
{
    QStringView name; // lower case as the serialiser writes it
    bool closing = false;
    int end = 0;      // just after the ">"
    QStringView attributes;
};

// The tag at text[at] == '<'; a "<" that opens no tag gives an empty name.
Tag readTag(QStringView text, int at)
{
    Tag tag;
    int i = at + 1;
    if (i < text.size() && text.at(i) == QLatin1Char('/')) {
        tag.closing = true;
        ++i;
    }
    // Letters and digits alone make a name, so "<!DOCTYPE", "<?" and "< " all come out with an
    // empty one.
    const int nameStart = i;
    while (i < text.size() && (text.at(i).isLetterOrNumber()))
        ++i;
    tag.name = text.mid(nameStart, i - nameStart);
    const int attributesStart = i;
    // Null outside a quoted value, otherwise the quote character that will end it. A ">" inside
    // quotes, as in title="a>b", therefore doesn't end the tag.
    QChar quote;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('>')) {
            break;
        }
    }
    tag.attributes = text.mid(attributesStart, i - attributesStart);
    // A tag cut off by the end of the text ends there, which keeps end a valid position to go on
    // reading from.
    tag.end = i < text.size() ? i + 1 : i;
    return tag;
}

QString decodeEntities(QStringView text);

// The value of the attribute name, decoded; empty when absent.
QString attributeValue(QStringView attributes, QLatin1String name)
{
    // The name can also turn up inside a longer one: looking for "id" in ' width="3" id="a"' first
    // hits the middle of "width", which has no blank before it, and the search moves on.
    for (int at = int(attributes.indexOf(name)); at >= 0; at = int(attributes.indexOf(name, at + 1))) {
        const int after = at + name.size();
        const bool startsName = at == 0 || attributes.at(at - 1).isSpace();
        // The length test comes before both reads past the name, so an attribute at the very end
        // without a value is passed over and never read out of range.
        if (!startsName || after + 1 >= attributes.size() || attributes.at(after) != QLatin1Char('='))
            continue;
        const QChar quote = attributes.at(after + 1);
        if (quote != QLatin1Char('"') && quote != QLatin1Char('\''))
            continue;
        const int valueEnd = int(attributes.indexOf(quote, after + 2));
        if (valueEnd < 0)
            return QString();
        return decodeEntities(attributes.mid(after + 2, valueEnd - after - 2));
    }
    return QString();
}

// An empty result means the name is unknown, and decodeEntities then keeps the reference as it was
// written.
QString namedEntity(QStringView name)
{
    if (name == QLatin1String("amp"))
        return QStringLiteral("&");
    if (name == QLatin1String("lt"))
        return QStringLiteral("<");
    if (name == QLatin1String("gt"))
        return QStringLiteral(">");
    if (name == QLatin1String("quot"))
        return QStringLiteral("\"");
    if (name == QLatin1String("apos"))
        return QStringLiteral("'");
    // QChar::isSpace() holds for U+00A0, so appendCollapsed later turns it into a plain blank.
    if (name == QLatin1String("nbsp"))
        return QString(QChar(0x00A0));
    return QString();
}

// Takes what stands between "&#" and ";": "x41" is read in base 16 and "65" in base 10, both
// giving "A". Empty like namedEntity when there is no such character.
QString numericEntity(QStringView digits)
{
    bool ok = false;
    const uint code = digits.startsWith(QLatin1Char('x')) || digits.startsWith(QLatin1Char('X'))
        ? digits.mid(1).toString().toUInt(&ok, 16)
        : digits.toString().toUInt(&ok, 10);
    // Zero, the surrogate range and values past the last code point are no characters of their
    // own, and ok is false for missing or malformed digits.
    if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return QString();
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
}

QString decodeEntities(QStringView text)
{
    if (!text.contains(QLatin1Char('&')))
        return text.toString();
    QString decoded;
    // A reference is longer than the one or two units it decodes to, so the source's length is
    // enough room.
    decoded.reserve(int(text.size()));
    for (int at = 0; at < text.size();) {
        const int amp = int(text.indexOf(QLatin1Char('&'), at));
        const int semicolon = amp < 0 ? -1 : int(text.indexOf(QLatin1Char(';'), amp));
        // A reference must close within ten units of its "&". With no "&" or no ";" left, the rest
        // is copied in one go; with a ";" too far off, just the text through the "&" is copied, so
        // that a reference further on is still decoded.
        if (amp < 0 || semicolon < 0 || semicolon - amp > 10) {
            const int end = amp < 0 || semicolon < 0 ? int(text.size()) : amp + 1;
            decoded.append(text.mid(at, end - at));
            at = end;
            continue;
        }
        decoded.append(text.mid(at, amp - at));
        const QStringView name = text.mid(amp + 1, semicolon - amp - 1);
        const QString character = name.startsWith(QLatin1Char('#')) ? numericEntity(name.mid(1)) : namedEntity(name);
        decoded.append(character.isEmpty() ? text.mid(amp, semicolon + 1 - amp) : QStringView(character));
        at = semicolon + 1;
    }
    return decoded;
}

// Looks at the end of what is already in to, so blanks collapse across calls as well: "a "
// followed by " b" gives "a b". Leading blanks are dropped, but one trailing blank can stay until
// trimSections.
void appendCollapsed(QString &to, QStringView text)
{
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (!to.isEmpty() && !to.endsWith(QLatin1Char(' ')))
                to.append(QLatin1Char(' '));
        } else {
            to.append(c);
        }
    }
}

bool hasClass(const QString &classes, bool (*test)(QStringView))
{
    for (const QStringView name : QStringView(classes).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (test(name))
            return true;
    }
    return false;
}

bool isSectionClass(QStringView name)
{
    return sectionClasses().contains(name.toString());
}

enum class DivKind { Plain, Skipped, Section };

struct OpenDiv
{
    DivKind kind;
    int previousSection; // the section that was current when it opened
};

// The reader's state while it walks a page's body.
struct PageWalk
{
    SearchPage page;
    // One entry for each open div, plain and skipped ones included, so that each closing tag is
    // matched with its own opening.
    std::vector<OpenDiv> divs;
    // How many of the open divs are skipped ones; text and headings count only while this is 0.
    int skipped = 0;
    // An index and not a pointer, since adding a section may move the vector's elements.
    int current = 0; // index into page.sections
    // Set by the first section div and not cleared when that closes, so a second one beside it
    // gets an entry of its own.
    bool inSection = false;
    QStringView heading; // the heading tag whose text is a section's title
    bool inHeading = false;
};

void openDiv(PageWalk &walk, const Tag &tag)
{
    const QString classes = attributeValue(tag.attributes, QLatin1String("class"));
    // Inside a skipped div, further divs are skipped whatever their class. A plain div in a
    // "navheader" takes the count 1, 2, 1, 0, and reading resumes just when the "navheader" itself
    // closes.
    if (walk.skipped > 0 || hasClass(classes, isSkippedClass)) {
        ++walk.skipped;
        walk.divs.push_back({DivKind::Skipped, walk.current});
        return;
    }
    const QString id = attributeValue(tag.attributes, QLatin1String("id"));
    // A section class without an id gives a link nothing to open, so its text goes to the section
    // around it.
    if (id.isEmpty() || !hasClass(classes, isSectionClass)) {
        walk.divs.push_back({DivKind::Plain, walk.current});
        return;
    }
    // Must be pushed before current changes below, because closeDiv goes back to the section
    // recorded here.
    walk.divs.push_back({DivKind::Section, walk.current});
    // The page's outermost section is the page itself: a result for it
    // opens the page at its top.
    if (!walk.inSection) {
        walk.inSection = true;
        return;
    }
    walk.page.sections.push_back({id, QString(), QString()});
    walk.current = int(walk.page.sections.size()) - 1;
}

// Text after a nested section belongs to the outer one again: in a chapter holding "A", a section
// with "B", then "C", both "A" and "C" land in section 0 and "B" in section 1. A closing tag with
// no open div is ignored.
void closeDiv(PageWalk &walk)
{
    if (walk.divs.empty())
        return;
    const OpenDiv div = walk.divs.back();
    walk.divs.pop_back();
    if (div.kind == DivKind::Skipped)
        --walk.skipped;
    walk.current = div.previousSection;
}

bool isHeading(QStringView name)
{
    return name.size() == 2 && name.at(0) == QLatin1Char('h') && name.at(1) >= QLatin1Char('1')
        && name.at(1) <= QLatin1Char('6');
}

void handleTag(PageWalk &walk, const Tag &tag)
{
    if (tag.name == QLatin1String("div")) {
        if (tag.closing)
            closeDiv(walk);
        else
            openDiv(walk, tag);
    } else if (walk.skipped == 0 && isHeading(tag.name)) {
        // The first heading with text gives the section its title; later headings in the same
        // section are read as its text.
        if (!tag.closing && walk.page.sections[size_t(walk.current)].title.isEmpty()) {
            walk.inHeading = true;
            walk.heading = tag.name;
        } else if (tag.closing && walk.inHeading && tag.name == walk.heading) {
            walk.inHeading = false;
        }
    }
    // Comes after the div and heading handling on purpose, so the blank goes where the following
    // text will go. At "</h2>" it separates words in the text, not the title, and at the end of a
    // nested section it keeps the outer text before and after from running together.
    if (!isInline(tag.name)) {
        SearchSection &now = walk.page.sections[size_t(walk.current)];
        appendCollapsed(walk.inHeading ? now.title : now.text, QStringLiteral(" "));
    }
}

void handleText(PageWalk &walk, QStringView text)
{
    if (walk.skipped > 0 || text.isEmpty())
        return;
    SearchSection &section = walk.page.sections[size_t(walk.current)];
    // Decoded before collapsing, so that blanks written as references collapse like the others.
    appendCollapsed(walk.inHeading ? section.title : section.text, decodeEntities(text));
}

// The end of the raw text of a script or style element that starts at from.
int rawTextEnd(QStringView html, int from, QStringView name)
{
    const QString closing = QStringLiteral("</") + name.toString();
    // Gives the position of the closing tag, not the one after it, so the main loop reads that tag
    // like any other. Without one, the rest of the page counts as raw text.
    const int at = int(html.indexOf(closing, from, Qt::CaseInsensitive));
    return at < 0 ? int(html.size()) : at;
}

QString pageTitle(QStringView html)
{
    const int open = int(html.indexOf(QLatin1String("<title")));
    if (open < 0)
        return QString();
    // The search above leaves the ">" out so that a title tag with attributes is found too;
    // readTag then skips past them.
    const int start = readTag(html, open).end;
    const int end = int(html.indexOf(QLatin1String("</title>"), start));
    QString title;
    appendCollapsed(title, decodeEntities(html.mid(start, (end < 0 ? int(html.size()) : end) - start)));
    return title.trimmed();
}

// Left until the walk is over, because a trailing blank is what separates a section's words from
// text still to be appended.
void trimSections(SearchPage &page)
{
    for (SearchSection &section : page.sections) {
        section.title = section.title.trimmed();
        section.text = section.text.trimmed();
    }
}

} // namespace

SearchPage readSearchPage(QStringView html)
{
    PageWalk walk;
    walk.page.title = pageTitle(html);
    // Section 0, the page's own text, has to exist before the first tag or text, since both
    // handlers index the sections unchecked.
    walk.page.sections.push_back({QString(), QString(), QString()});
    const int bodyAt = int(html.indexOf(QLatin1String("<body")));
    // A page without a body skips the loop and yields its title and one empty section.
    int at = bodyAt < 0 ? int(html.size()) : bodyAt;
    while (at < html.size()) {
        const int open = int(html.indexOf(QLatin1Char('<'), at));
        const int textEnd = open < 0 ? int(html.size()) : open;
        handleText(walk, html.mid(at, textEnd - at));
        if (open < 0)
            break;
        // Checked before readTag, which would end the comment at its first ">" and read the
        // remainder as text.
        if (html.mid(open).startsWith(QLatin1String("<!--"))) {
            const int close = int(html.indexOf(QLatin1String("-->"), open + 4));
            at = close < 0 ? int(html.size()) : close + 3;
            continue;
        }
        const Tag tag = readTag(html, open);
        at = tag.end;
        // A bare "<", as in "a < b", is text. Reading resumes right after it and not at tag.end,
        // since readTag has by then run on to some later ">" and real text would be lost.
        if (tag.name.isEmpty()) {
            handleText(walk, html.mid(open, 1));
            at = open + 1;
            continue;
        }
        // Script and style content may hold "<" that opens no tag, so it is jumped over whole.
        if (!tag.closing && (tag.name == QLatin1String("script") || tag.name == QLatin1String("style"))) {
            at = rawTextEnd(html, at, tag.name);
            continue;
        }
        handleTag(walk, tag);
    }
    trimSections(walk.page);
    return walk.page;
}
