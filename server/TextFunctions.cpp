// The plain text functions of zqDbFiles.
#include "server/TextFunctions.h"

namespace zq::server {
namespace {

// How far the next '%' of a pattern is looked for.
constexpr std::size_t kTokenSearchSpan = 1024;

// Collects the tokens in pattern order, duplicates included. A token runs from '%' up to the next
// blank or '%', so punctuation belongs to it: "Dear %n, total %t" gives "%n," and "%t".
std::vector<std::string> patternTokens(std::string_view pattern)
{
    std::vector<std::string> tokens;
    std::size_t pos = 0;
    while (pos < pattern.size()) {
        // The window restarts at each new position. A stretch of 1024 bytes without '%' ends the
        // scan, and tokens behind it are not collected.
        const std::string_view window = pattern.substr(pos, kTokenSearchSpan);
        const std::size_t rel = window.find('%');
        if (rel == std::string_view::npos)
            break;
        const std::size_t start = pos + rel;
        std::size_t end = start + 1;
        while (end < pattern.size() && pattern[end] != ' ' && pattern[end] != '%')
            ++end;
        tokens.emplace_back(pattern.substr(start, end - start));
        while (end < pattern.size() && pattern[end] == ' ')
            ++end;
        pos = end;
    }
    return tokens;
}

std::string cut(std::string s)
{
    if (s.size() > kMaxTextResult)
        s.resize(kMaxTextResult);
    return s;
}

// The text cut or filled with blanks to the width; blanks in front or behind.
std::string padded(std::string_view text, long width, bool blanksInFront)
{
    // The test for widths below 1 comes first, so a negative width never reaches the cast, where
    // it would become a huge size.
    if (width < 1 || static_cast<std::size_t>(width) > kMaxTextResult)
        return {};
    const auto w = static_cast<std::size_t>(width);
    if (text.size() >= w)
        return std::string(text.substr(0, w));
    const std::string blanks(w - text.size(), ' ');
    return blanksInFront ? blanks + std::string(text) : std::string(text) + blanks;
}

} // namespace

// The items are views into the text, so the caller must keep that text alive while using them. For
// example "a,,b," gives "a", "" and "b".
std::vector<std::string_view> splitList(std::string_view text, char separator)
{
    std::vector<std::string_view> items;
    std::size_t start = 0;
    while (true) {
        const std::size_t next = text.find(separator, start);
        if (next == std::string_view::npos) {
            if (start < text.size())
                items.push_back(text.substr(start));
            break;
        }
        items.push_back(text.substr(start, next - start));
        start = next + 1;
    }
    return items;
}

// An empty pattern returns the values unsplit, and empty values return the pattern with its tokens
// still in it. Surplus tokens stay as written and surplus values are ignored.
std::string strFormat(std::string_view pattern, std::string_view values, std::string_view separator)
{
    if (pattern.empty())
        return cut(std::string(values));
    if (values.empty())
        return cut(std::string(pattern));
    const std::vector<std::string> tokens = patternTokens(pattern);
    // Without a separator character the whole text is the one value.
    const std::vector<std::string_view> items = separator.empty()
        ? std::vector<std::string_view>{values}
        : splitList(values, separator.front());
    std::string result(pattern);
    for (std::size_t i = 0; i < tokens.size() && i < items.size(); ++i) {
        // Each search starts at the front of the partly filled result, so a repeated token is
        // filled one occurrence at a time: "%a %a" with "1;2" becomes "1 2". An empty item removes
        // its token.
        const std::size_t at = result.find(tokens[i]);
        if (at != std::string::npos)
            result.replace(at, tokens[i].size(), items[i]);
        // Values may be long: stop growing once the result cannot be returned whole.
        if (result.size() > 4 * kMaxTextResult)
            break;
    }
    return cut(std::move(result));
}

std::string padLeft(std::string_view text, long width) { return padded(text, width, true); }

std::string padRight(std::string_view text, long width) { return padded(text, width, false); }

std::string quoted(std::string_view text, char quote)
{
    std::string out;
    // Room for the text and the two outer quotes; each doubled inner quote may make the string
    // grow further.
    out.reserve(text.size() + 2);
    out.push_back(quote);
    for (char c : text) {
        out.push_back(c);
        if (c == quote)
            out.push_back(quote);
    }
    out.push_back(quote);
    return out;
}

} // namespace zq::server
