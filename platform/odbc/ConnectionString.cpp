// Parser of ODBC connection strings.
#include "platform/odbc/ConnectionString.h"

#include "platform/odbc/AsciiText.h"

#include <cctype>

namespace zq::odbc {
namespace {

// Turns an ODBC connection string into a key map and writes it back without the password. The
// constructor walks the text pair by pair and hands each one to set(), which keeps the first value
// of a key and the spelling it came with. Lookups upper-case the key first. withoutSecrets() joins
// both maps again and braces the values that the constructor would otherwise cut or trim.
bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Values that the parser would cut or trim unless they are braced: separators,
// braces, and blanks of any kind (tabs too) at either end.
bool needsBraces(const std::string& v)
{
    return v.find_first_of(";{}=") != std::string::npos || (!v.empty() && (isBlank(v.front()) || isBlank(v.back())));
}

} // namespace

ConnectionString::ConnectionString(const std::string& text)
{
    size_t i = 0;
    while (i < text.size()) {
        const size_t eq = text.find('=', i);
        // A tail without '=' is dropped: "A=1;xyz" yields only A.
        if (eq == std::string::npos)
            break;
        const std::string key = trimBlanks(text.substr(i, eq - i));
        size_t j = eq + 1;
        // Blanks are skipped before the brace test, so "KEY= {x}" still counts as braced.
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t'))
            ++j;
        std::string value;
        if (j < text.size() && text[j] == '{') {
            // Braced value: "}}" stands for one "}".
            ++j;
            while (j < text.size()) {
                // "{a}}b}" gives "a}b": the doubled brace adds one '}' and the single one ends the
                // value. Without a closing brace the value runs to the end of the text.
                if (text[j] == '}') {
                    if (j + 1 < text.size() && text[j + 1] == '}') {
                        value += '}';
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += text[j++];
            }
            // Text between the closing brace and the next ';' is ignored.
            const size_t semi = text.find(';', j);
            i = semi == std::string::npos ? text.size() : semi + 1;
        } else {
            const size_t semi = text.find(';', j);
            value = trimBlanks(text.substr(j, semi == std::string::npos ? std::string::npos : semi - j));
            i = semi == std::string::npos ? text.size() : semi + 1;
        }
        if (!key.empty())
            set(key, value);
    }
}

std::string ConnectionString::value(const std::string& key) const
{
    const auto it = m_values.find(upperAscii(key));
    return it == m_values.end() ? std::string() : it->second;
}

bool ConnectionString::has(const std::string& key) const { return m_values.count(upperAscii(key)) != 0; }

void ConnectionString::set(const std::string& key, const std::string& value)
{
    const std::string k = upperAscii(key);
    // The spelling is stored only when the value was new, so both maps hold the same keys; at() in
    // withoutSecrets() relies on that.
    if (m_values.emplace(k, value).second)
        m_spelling.emplace(k, key);
}

std::string ConnectionString::withoutSecrets() const
{
    std::string out;
    for (const auto& [k, v] : m_values) {
        if (k == "PWD" || k == "PASSWORD")
            continue;
        out += m_spelling.at(k) + "=";
        if (needsBraces(v)) {
            out += '{';
            for (char c : v) {
                out += c;
                if (c == '}')
                    out += '}';
            }
            out += '}';
        } else {
            out += v;
        }
        out += ';';
    }
    return out;
}

} // namespace zq::odbc
