// The guide's commands against the menus shown (see GuideCommands.h).
#include "tests/support/GuideCommands.h"

#include "tests/support/FirstDay.h"

#include <QRegularExpression>

#include <algorithm>

namespace zq::firstday {

void ShownMenus::Add(const QString& title, const QStringList& items)
{
    QSet<QString>& menu = m_menus[Plain(title)];
    for (const QString& item : items) {
        QString text = Plain(item);
        if (text.isEmpty() || text == QStringLiteral("-"))
            continue;
        // "Close *": the mark is no part of the command's name.
        if (text.endsWith(QStringLiteral(" *")))
            text.chop(2);
        menu.insert(text);
        m_items.insert(text);
    }
}

bool ShownMenus::IsTitle(const QString& text) const
{
    return !text.isEmpty() && m_menus.contains(text);
}

bool ShownMenus::Holds(const QString& title, const QString& item) const
{
    const auto menu = m_menus.find(title);
    return menu != m_menus.end() && menu->second.contains(item);
}

bool ShownMenus::IsItem(const QString& text) const
{
    return m_items.contains(text);
}

QString ShownMenus::Describe() const
{
    QString out;
    for (const auto& [title, items] : m_menus) {
        QStringList sorted(items.begin(), items.end());
        sorted.sort();
        out += QStringLiteral("  %1: %2\n").arg(title.isEmpty() ? QStringLiteral("(right-click)") : title,
                                               sorted.join(QStringLiteral(" | ")));
    }
    return out;
}

namespace {

// The longest step a path's item or a command's name is read from, in words.
constexpr int MostWordsOfAName = 6;

// The guide's running text in blocks (paragraphs, list items, headings),
// each on one line; code, code spans and pictures left out.
QStringList Blocks(const QString& guide)
{
    QStringList blocks;
    QString block;
    const auto end = [&] {
        if (!block.trimmed().isEmpty())
            blocks << block.simplified();
        block.clear();
    };
    bool inCode = false;
    static const QRegularExpression listItem(QStringLiteral(R"(^\s*(?:[-*]|\d+\.)\s)"));
    static const QRegularExpression codeSpan(QStringLiteral("`[^`]*`"));
    for (const QString& line : guide.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QStringLiteral("```"))) {
            end();
            inCode = !inCode;
            continue;
        }
        if (inCode)
            continue;
        if (trimmed.isEmpty() || trimmed.startsWith(u'#') || trimmed.startsWith(QStringLiteral("![")) || listItem.match(line).hasMatch())
            end();
        if (trimmed.startsWith(u'#')) {
            blocks << trimmed;
            continue;
        }
        if (trimmed.startsWith(QStringLiteral("![")))
            continue;
        QString text = line;
        text.replace(codeSpan, QStringLiteral(" \u00B7 "));
        block += text + u' ';
    }
    end();
    return blocks;
}

QString Unquoted(QString text)
{
    text = text.trimmed();
    while (text.startsWith(u'"') || text.startsWith(u'('))
        text.remove(0, 1);
    while (text.endsWith(u'"'))
        text.chop(1);
    return text.trimmed();
}

// `candidate` as the guide may write a name: as it stands, or without the
// punctuation that follows it in the sentence; the first reading `accept`
// takes, empty when it takes none.
template <class Accept>
QString Reading(const QString& candidate, const Accept& accept)
{
    QString text = Unquoted(candidate);
    while (!text.isEmpty()) {
        if (accept(text))
            return text;
        if (!QStringLiteral(",.;:!?)\"").contains(text.back()))
            break;
        text.chop(1);
        text = Unquoted(text);
    }
    return {};
}

// The longest run of words at the start of `text` (to the next " > " at
// most) that `accept` takes as a name; its length in `text`, 0 when none.
template <class Accept>
qsizetype NameAtStart(const QString& text, const Accept& accept)
{
    QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    if (const qsizetype step = words.indexOf(QStringLiteral(">")); step >= 0)
        words = words.mid(0, step);
    for (qsizetype k = std::min<qsizetype>(words.size(), MostWordsOfAName); k > 0; --k) {
        const QString candidate = words.mid(0, k).join(u' ');
        if (!Reading(candidate, accept).isEmpty())
            return text.indexOf(candidate) + candidate.size();
    }
    return 0;
}

// The longest run of words at the end of `text` that is a menu's title.
QString TitleAtEnd(const QString& text, const ShownMenus& menus)
{
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    for (qsizetype k = std::min<qsizetype>(words.size(), 4); k > 0; --k) {
        const QString candidate = Unquoted(words.mid(words.size() - k).join(u' '));
        if (menus.IsTitle(candidate))
            return candidate;
    }
    return {};
}

// The guide's words around [from, to) of a block, for a fault's line.
QString Around(const QString& block, qsizetype from, qsizetype to)
{
    const qsizetype start = std::max<qsizetype>(0, block.lastIndexOf(u' ', std::max<qsizetype>(0, from - 25)));
    return block.mid(start, std::min(block.size(), to + 25) - start).trimmed();
}

// The menu paths of a block.
void CheckPaths(const QString& block, const ShownMenus& menus, QStringList& faults)
{
    static const QString Step = QStringLiteral(" > ");
    qsizetype pos = 0;
    while (true) {
        const qsizetype first = block.indexOf(Step, pos);
        if (first < 0)
            return;
        QString current = TitleAtEnd(block.left(first), menus);
        if (current.isEmpty()) {
            faults << QStringLiteral("\"%1\": the path begins with no menu's title").arg(Around(block, first, first + 3));
            pos = first + Step.size();
            continue;
        }
        QStringList path {current};
        qsizetype at = first + Step.size();
        while (true) {
            const qsizetype next = block.indexOf(Step, at);
            const QString middle = next >= 0 ? Unquoted(block.mid(at, next - at)) : QString();
            if (next >= 0 && menus.Holds(current, middle) && menus.IsTitle(middle)) {
                path << middle;
                current = middle;
                at = next + Step.size();
                continue;
            }
            const qsizetype length = NameAtStart(block.mid(at), [&](const QString& item) { return menus.Holds(current, item); });
            if (length == 0)
                faults << QStringLiteral("\"%1\": no item of the menu \"%2\" (%3 > ...)")
                              .arg(Around(block, first, at + 20), current, path.join(Step));
            pos = at + std::max<qsizetype>(length, 1);
            break;
        }
    }
}

// The names of commands a block gives where it says a menu or a page has them.
void CheckNames(const QString& block, const ShownMenus& menus, QStringList& faults)
{
    const auto check = [&](const QString& name, qsizetype at, qsizetype end) {
        if (!menus.IsItem(name))
            faults << QStringLiteral("\"%1\": \"%2\" is no menu's item").arg(Around(block, at, end), name);
    };
    // "X" on the same menu, (X on the Subtasks page), ..., and X on a record's pages.
    static const QRegularExpression onAPlace(QStringLiteral(
        R"((?:^|\(|[.;:] |, (?:and |or )?)("[^"]+"|[A-Z][\w'.]*(?: [a-z][\w'.]*){0,3}) on (?:the same menu|the [A-Z][\w']*(?: [A-Z][\w']*)? page|(?:a|the) [\w']+ pages?)\b)"));
    for (auto it = onAPlace.globalMatch(block); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        check(Unquoted(m.captured(1)), m.capturedStart(1), m.capturedEnd(0));
    }
    // choose X, offers X, in a sentence about a right click or a menu.
    static const QRegularExpression sentenceEnd(QStringLiteral(R"((?<=[.!?])\s+(?=[A-Z"]))"));
    static const QRegularExpression aboutMenus(QStringLiteral(R"(right[- ]click|\bmenus?\b)"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression chosen(QStringLiteral(R"(\b(?:choose|offers) (?=["A-Z]))"));
    for (const QString& sentence : block.split(sentenceEnd)) {
        if (!aboutMenus.match(sentence).hasMatch())
            continue;
        for (auto it = chosen.globalMatch(sentence); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString rest = sentence.mid(m.capturedEnd(0));
            const qsizetype atBlock = block.indexOf(sentence) + m.capturedStart(0);
            if (rest.startsWith(u'"')) {
                const qsizetype close = rest.indexOf(u'"', 1);
                const QString name = rest.mid(1, close - 1);
                if (close < 0 || rest.mid(close + 1).startsWith(QStringLiteral(" > ")))
                    continue;  // a path
                check(name, atBlock, atBlock + m.capturedLength(0) + close);
                continue;
            }
            if (rest.section(u' ', 0, 3).contains(QStringLiteral(" > ")))
                continue;  // a path
            if (NameAtStart(rest, [&](const QString& item) { return menus.IsItem(item); }) == 0)
                faults << QStringLiteral("\"%1\": \"%2 ...\" names no menu's item")
                              .arg(Around(block, atBlock, atBlock + 40), rest.section(u' ', 0, 2));
        }
    }
}

} // namespace

QStringList GuideCommandFaults(const QString& guide, const ShownMenus& menus)
{
    QStringList faults;
    for (const QString& block : Blocks(guide)) {
        CheckPaths(block, menus, faults);
        CheckNames(block, menus, faults);
    }
    return faults;
}

} // namespace zq::firstday
