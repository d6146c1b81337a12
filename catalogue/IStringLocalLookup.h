// The string-local cache as the STRING table objects see it: which version
// row of a string is stored in a language. The facade's cache implements it.
#pragma once

#include <QString>

#include <cstdint>

class CExtDatabase;

class IStringLocalLookup
{
public:
    virtual ~IStringLocalLookup() = default;
    // The ID of the version row of string `stringID` in `language` held in
    // table `tableID` (named `tableName`); 0 when there is none, a negative
    // number when the cache does not follow that table.
    virtual std::int64_t Lookup(CExtDatabase& db, const QString& tableName, std::int64_t tableID,
                                std::int64_t stringID, std::int64_t language) = 0;
};
