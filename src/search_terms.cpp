// The terms of a text as the search finds them. The browser script
// (tamsel-search.js in the resource tree) splits and folds a query the same
// way: a change here must be made there too.

#include "search_index_p.h"

#include <QChar>

namespace
{

bool isNoBlankScript(char32_t c)
{
    if (c < 0x0E00)
        return false;
    if (c == 0x30FC) // the prolonged sound mark, common to both kana
        return true;
    switch (QChar::script(c)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Thai:
    case QChar::Script_Lao:
    case QChar::Script_Khmer:
    case QChar::Script_Myanmar:
        return true;
    default:
        return false;
    }
}

bool isMark(QChar::Category category)
{
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
}

bool isWordCharacter(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    const QChar::Category category = QChar::category(c);
    return isMark(category) || (category >= QChar::Number_DecimalDigit && category <= QChar::Number_Other)
        || (category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other);
}

enum class CharClass { Other, Word, NoBlank };

CharClass classOf(char32_t c)
{
    if (isNoBlankScript(c))
        return CharClass::NoBlank;
    return isWordCharacter(c) ? CharClass::Word : CharClass::Other;
}

char32_t codePointAt(QStringView text, int &at)
{
    const QChar first = text.at(at++);
    if (first.isHighSurrogate() && at < text.size() && text.at(at).isLowSurrogate())
        return QChar::surrogateToUcs4(first, text.at(at++));
    return first.unicode();
}

bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Words longer than this are data (hashes, encoded blobs), not words
// anyone types.
const int longestWord = 64;

void emitWord(QStringView word, const std::function<void(const QString &)> &visit)
{
    if (word.size() > longestWord)
        return;
    const QString folded = foldSearchText(word.toString());
    if (folded.size() >= 2)
        visit(folded);
}

void emitNoBlankRun(QStringView run, const std::function<void(const QString &)> &visit)
{
    const QString folded = foldSearchText(run.toString());
    std::vector<QStringView> characters;
    for (int at = 0; at < folded.size();) {
        const int start = at;
        codePointAt(folded, at);
        characters.push_back(QStringView(folded).mid(start, at - start));
    }
    for (size_t i = 0; i + 1 < characters.size(); ++i)
        visit(characters[i].toString() + characters[i + 1].toString());
    if (!characters.empty())
        visit(characters.back().toString());
}

// Letters whose mark is part of their shape, which no decomposition takes
// off, and ligatures: a reader types the letters they are written with.
const struct
{
    char16_t letter;
    const char *base;
} baseLetters[] = {
    {0x00DF, "ss"}, // sharp s
    {0x00E6, "ae"}, {0x0153, "oe"}, // ligatures
    {0x00F8, "o"},  {0x0142, "l"},  {0x0111, "d"}, {0x0127, "h"}, {0x0167, "t"}, // with a stroke
    {0x0131, "i"}, // dotless i
};

} // namespace

QString foldSearchText(const QString &text)
{
    if (isAscii(text))
        return text.toLower();
    const QString decomposed = text.toLower().normalized(QString::NormalizationForm_KD);
    QString kept;
    kept.reserve(decomposed.size());
    for (int at = 0; at < decomposed.size();) {
        const int start = at;
        if (!isMark(QChar::category(codePointAt(decomposed, at))))
            kept.append(decomposed.constData() + start, at - start);
    }
    QString folded = kept.normalized(QString::NormalizationForm_C);
    for (const auto &letter : baseLetters)
        folded.replace(QChar(letter.letter), QLatin1String(letter.base));
    return folded;
}

void forEachSearchTerm(QStringView text, const std::function<void(const QString &term)> &visit)
{
    int runStart = 0;
    CharClass runClass = CharClass::Other;
    for (int at = 0; at <= text.size();) {
        const int start = at;
        const CharClass current = at < text.size() ? classOf(codePointAt(text, at)) : CharClass::Other;
        if (at == start)
            ++at; // the end of the text
        if (current == runClass)
            continue;
        const QStringView run = text.mid(runStart, start - runStart);
        if (runClass == CharClass::Word)
            emitWord(run, visit);
        else if (runClass == CharClass::NoBlank)
            emitNoBlankRun(run, visit);
        runStart = start;
        runClass = current;
    }
}
