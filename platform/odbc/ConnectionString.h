// The keys of an ODBC connection string ("KEY=value;KEY={value;with;};"),
// case-insensitive, first occurrence wins as ODBC asks.
#pragma once

#include <map>
#include <string>

namespace zq::odbc {

class ConnectionString {
public:
    ConnectionString() = default;
    explicit ConnectionString(const std::string& text);

    // Empty when the key is absent.
    std::string value(const std::string& key) const;
    bool has(const std::string& key) const;
    void set(const std::string& key, const std::string& value); // keeps an existing key
    // The string without the password, for the caller's completed string.
    std::string withoutSecrets() const;

private:
    std::map<std::string, std::string> m_values; // key upper case
    std::map<std::string, std::string> m_spelling; // key as written
};

} // namespace zq::odbc
