// The driver's connection strings: any text parses; the completed string it
// hands back keeps every value exactly and never the password.
#include "FuzzCheck.h"

#include "platform/odbc/ConnectionString.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Keys as the text might name them (before each '='), to ask for.
std::vector<std::string> CandidateKeys(const std::string& text)
{
    std::vector<std::string> keys = {"DSN", "DRIVER", "DBNAME", "UID", "CHARSET", "ROLE"};
    std::size_t start = 0;
    // The limit of 64 keys bounds the work on a text made up mostly of equals signs.
    while (start < text.size() && keys.size() < 64) {
        const std::size_t eq = text.find('=', start);
        if (eq == std::string::npos)
            break;
        // A key starts after the last semicolon before its equals sign, but not before start. In
        // "A=1;B=2" this gives A and B; in "A=1=2" the second key is "1".
        const std::size_t semi = text.rfind(';', eq);
        const std::size_t from = semi == std::string::npos || semi < start ? start : semi + 1;
        keys.push_back(text.substr(from, eq - from));
        start = eq + 1;
    }
    return keys;
}

bool IsSecret(const std::string& key)
{
    // Blanks around the key and the case of its letters do not matter, so " pwd " is a secret too.
    // A key of blanks alone becomes empty.
    std::string upper;
    for (char c : key)
        upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    const auto b = upper.find_first_not_of(" \t"), e = upper.find_last_not_of(" \t");
    upper = b == std::string::npos ? std::string() : upper.substr(b, e - b + 1);
    return upper == "PWD" || upper == "PASSWORD";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const zq::odbc::ConnectionString parsed(text);
    const std::string completed = parsed.withoutSecrets();
    const zq::odbc::ConnectionString back(completed);
    ZQ_FUZZ_CHECK(!back.has("PWD") && !back.has("PASSWORD"));
    // Completing a completed string must change nothing.
    ZQ_FUZZ_CHECK(back.withoutSecrets() == completed);
    for (const std::string& key : CandidateKeys(text)) {
        if (IsSecret(key))
            continue;
        // Presence is compared apart from the value, so that a key with an empty value is not
        // mistaken for a missing one.
        ZQ_FUZZ_CHECK(back.has(key) == parsed.has(key));
        ZQ_FUZZ_CHECK(back.value(key) == parsed.value(key));
    }
    return 0;
}
