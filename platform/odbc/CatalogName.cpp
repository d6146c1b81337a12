// Name arguments of the catalogue functions (see CatalogName.h).
#include "platform/odbc/CatalogName.h"

#include "platform/odbc/AsciiText.h"
#include "platform/odbc/Diagnostics.h"


namespace zq::odbc {
namespace {

// Turns the name, catalog and type arguments of the catalogue functions into tests that run in the
// driver. NameMatch::of classifies an argument once, as match-all, exact text or pattern, and
// matches() and exact() then work from that result, with likeMatch handling the wildcards. The
// pattern helpers have to read a backslash alike, or exact() would return a name that matches()
// rejects.
bool isQuoted(const std::string& s) { return s.size() >= 2 && s.front() == '"' && s.back() == '"'; }

std::string unquote(const std::string& s)
{
    std::string out;
    // The loop skips the outer quotes, and i + 2 < s.size() keeps the closing quote from being
    // taken as the second half of a pair: "A""B" gives A"B.
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        out += s[i];
        if (s[i] == '"' && i + 2 < s.size() && s[i + 1] == '"')
            ++i;
    }
    return out;
}

bool hasWildcard(const std::string& pattern)
{
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '\\') {
            ++i;
            continue;
        }
        if (pattern[i] == '%' || pattern[i] == '_')
            return true;
    }
    return false;
}

std::string unescape(const std::string& pattern)
{
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '\\' && i + 1 < pattern.size())
            ++i;
        out += pattern[i];
    }
    return out;
}

} // namespace

bool likeMatch(const std::string& pattern, const std::string& name)
{
    // Iterative matching with one back-tracking point for the last %.
    size_t p = 0, n = 0;
    // After a mismatch the last % takes one more byte and matching resumes behind it. With A%C and
    // ABCC, C fails on B, then matches the first C, but a byte is left over; % grows to BC and the
    // final C ends the match.
    size_t starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '%') {
            starP = ++p;
            starN = n;
            continue;
        }
        if (p < pattern.size()) {
            bool literal = false;
            char want = pattern[p];
            size_t step = 1;
            // A backslash at the very end has nothing to escape and stands for itself, as in
            // unescape().
            if (want == '\\' && p + 1 < pattern.size()) {
                want = pattern[p + 1];
                literal = true;
                step = 2;
            }
            if ((!literal && want == '_') || want == name[n]) {
                p += step;
                ++n;
                continue;
            }
        }
        if (starP == std::string::npos)
            return false;
        p = starP;
        n = ++starN;
    }
    while (p < pattern.size() && pattern[p] == '%')
        ++p;
    return p == pattern.size();
}

NameMatch NameMatch::of(const std::optional<std::string>& arg, bool pattern, bool metadataId)
{
    NameMatch m;
    if (!arg)
        return m;
    m.m_all = false;
    const std::string given = trimBlanks(*arg);
    // Quoting switches wildcards off even for a pattern argument, since m_pattern stays false:
    // "A%" matches just the name A%.
    if (isQuoted(given)) {
        m.m_text = unquote(given);
        return m;
    }
    m.m_text = upperAscii(given);
    m.m_pattern = pattern && !metadataId;
    if (m.m_pattern && m.m_text == "%")
        m.m_all = true;
    return m;
}

bool NameMatch::matches(const std::string& name) const
{
    if (m_all)
        return true;
    return m_pattern ? likeMatch(m_text, name) : name == m_text;
}

std::optional<std::string> NameMatch::exact() const
{
    // No value means that several names may match, so the caller has to test candidates with
    // matches(). A pattern such as ORDER\_ITEMS has no live wildcard and yields ORDER_ITEMS.
    if (m_all || (m_pattern && hasWildcard(m_text)))
        return std::nullopt;
    return m_pattern ? unescape(m_text) : m_text;
}

void requireNoCatalog(const std::optional<std::string>& arg, const char* what)
{
    if (!arg || arg->empty() || *arg == "%")
        return;
    throw OdbcError("HYC00", std::string("Optional feature not implemented: Firebird has no ") + what + "s");
}

std::vector<std::string> tableTypes(const std::optional<std::string>& arg)
{
    std::vector<std::string> types;
    if (!arg || trimBlanks(*arg).empty() || trimBlanks(*arg) == "%")
        return types;
    size_t start = 0;
    // The <= lets a trailing comma lead to one last empty item, which is dropped below; substr
    // accepts a start equal to the size.
    while (start <= arg->size()) {
        const size_t comma = arg->find(',', start);
        std::string item = trimBlanks(arg->substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (item.size() >= 2 && item.front() == '\'' && item.back() == '\'')
            item = item.substr(1, item.size() - 2);
        if (!item.empty())
            types.push_back(upperAscii(item));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return types;
}

} // namespace zq::odbc
