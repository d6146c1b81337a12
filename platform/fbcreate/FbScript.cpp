// SQL scripts split into statements as isql reads them.
#include "platform/fbcreate/FbScript.h"
#include "platform/fbcreate/AsciiUpper.h"

#include <algorithm>
#include <cctype>

namespace zq::fb {
namespace {

// Cuts a script into statements in one left-to-right pass: text collects in a buffer until the
// current terminator turns up outside comments and quotes, then is trimmed and added to the
// result. A SET TERM statement is consumed here: it changes the terminator for the text after it
// and is not returned. Line comments are dropped, while block comments and quoted text are copied
// whole, so a terminator inside them splits nothing. Text after the last terminator still counts
// as a statement.
std::string trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

// "SET TERM ^ ;" (with the old terminator) gives the new terminator "^".
bool parseSetTerm(const std::string& stmt, std::string& term)
{
    const std::string u = AsciiUpper(stmt);
    // A blank must follow the two words, so "SET TERMINAL" is no change of terminator.
    if (u.rfind("SET TERM", 0) != 0 || u.size() <= 8 || !std::isspace(static_cast<unsigned char>(u[8])))
        return false;
    std::string rest = trim(std::string_view(stmt).substr(8));
    if (rest.empty())
        return false;
    term = rest;
    return true;
}

} // namespace

std::vector<std::string> splitScript(std::string_view script)
{
    std::vector<std::string> out;
    std::string term = ";";
    std::string cur;
    size_t i = 0;
    const size_t n = script.size();
    while (i < n) {
        const char c = script[i];
        if (c == '-' && i + 1 < n && script[i + 1] == '-') {
            // A line comment never carries a terminator.
            while (i < n && script[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && script[i + 1] == '*') {
            const size_t end = script.find("*/", i + 2);
            const size_t stop = end == std::string_view::npos ? n : end + 2;
            cur.append(script.substr(i, stop - i));
            i = stop;
            continue;
        }
        if (c == '\'' || c == '"') {
            size_t j = i + 1;
            while (j < n) {
                if (script[j] == c) {
                    // A doubled quote stands for one quote character: in 'it''s' the scan steps
                    // over the pair and stops at the last quote.
                    if (j + 1 < n && script[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            const size_t stop = std::min(n, j + 1);
            cur.append(script.substr(i, stop - i));
            i = stop;
            continue;
        }
        // term is never empty, because parseSetTerm refuses an empty one; an empty one would match
        // here without moving i, and the loop would not end.
        if (script.compare(i, term.size(), term) == 0) {
            std::string stmt = trim(cur);
            cur.clear();
            i += term.size();
            if (stmt.empty())
                continue;
            std::string newTerm;
            if (parseSetTerm(stmt, newTerm))
                term = newTerm;
            else
                out.push_back(std::move(stmt));
            continue;
        }
        cur.push_back(c);
        ++i;
    }
    std::string rest = trim(cur);
    if (!rest.empty())
        out.push_back(std::move(rest));
    return out;
}

} // namespace zq::fb
