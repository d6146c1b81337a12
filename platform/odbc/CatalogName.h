// Name arguments of the catalogue functions, matched as identifiers: a name
// in double quotes is taken exactly (quotes removed, "" for a quote), any
// other name as Firebird reads an unquoted identifier (upper case). Pattern
// arguments take % and _ as wildcards with \ as their escape; ordinary
// arguments, and every argument under SQL_ATTR_METADATA_ID, have none.
// Matching happens in the driver: names never become SQL text.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zq::odbc {

class NameMatch {
public:
    // `arg` absent matches every name.
    static NameMatch of(const std::optional<std::string>& arg, bool pattern, bool metadataId);

    bool matchesAll() const { return m_all; }
    bool matches(const std::string& name) const;
    // The one name matched when the argument has no wildcard.
    std::optional<std::string> exact() const;

private:
    bool m_all = true;
    bool m_pattern = false;
    std::string m_text; // folded name, or pattern with its escapes
};

// True when `name` matches the LIKE pattern (% any run, _ one byte, \ makes
// the next byte literal).
bool likeMatch(const std::string& pattern, const std::string& name);

// Catalogue and schema arguments: Firebird has neither, so only absent,
// empty and "%" are accepted (anything else throws HYC00).
void requireNoCatalog(const std::optional<std::string>& arg, const char* what);

// The table types of SQLTables ("TABLE,'VIEW'"): upper case, quotes and
// blanks removed; empty for absent, empty or "%" (all types).
std::vector<std::string> tableTypes(const std::optional<std::string>& arg);

} // namespace zq::odbc
