// A whole zqDesk database told from a file that is none: one a creation
// cut short left (an engine's empty database, its own tables half made, a
// file the engine cannot read), or another program's. A creation marks the
// database as being made (its description, RDB$DATABASE) from its first
// statement on and takes the mark away as its very last; before the mark,
// the database has none of the program's tables. The query and the
// refusal's words are shared with the program's connect
// (facade/WholeDatabase), which reads them over its own connection; the
// command and the profile tool check through a session of their own.
#pragma once

#include "platform/fbcreate/FbSession.h"

#include <ibase.h>

#include <chrono>

#include <string>
#include <vector>

namespace zq::fb {

// The description of a database while a creation makes it.
inline constexpr const char* CreationMark = "zqCreateDb: being made, not a whole zqDesk database yet";

// The statements that put the mark and take it away.
inline std::string markCreationStatement() { return std::string("COMMENT ON DATABASE IS '") + CreationMark + "'"; }
inline constexpr const char* UnmarkCreationStatement = "COMMENT ON DATABASE IS NULL";

// What a database that attaches is, as wholenessQuery reads it (only system
// tables, which every login may read).
enum class Wholeness {
    WithoutTables = 0,  // none of the program's tables: an engine's empty database
    Whole = 1,
    BeingMade = 2,      // the creation's mark: cut short, or being made now
};
inline std::string wholenessQuery()
{
    return std::string("SELECT IIF(RDB$DESCRIPTION IS NOT DISTINCT FROM '") + CreationMark
         + "', 2, IIF((SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN ('AOPTION', 'ATABLE', "
           "'REGISTRATION')) = 3, 1, 0)) FROM RDB$DATABASE";
}

// Whether an attach that failed with these error codes and this message met
// a file that is no whole database: not a database at all, one shorter than
// its header says (the engine's read error gives that only in words), one
// without the engine's own character sets (a creation cut short in the
// engine's first writes), or corrupt.
inline bool attachMetNoWholeDatabase(const std::vector<long>& codes, const std::string& message)
{
    for (const long code : codes)
        if (code == isc_bad_db_format || code == isc_charset_not_found || code == isc_db_corrupt)
            return true;
    return message.find("File size is less than expected") != std::string::npos;
}

// An attach ended under way by another's forced shutdown fails on a whole
// database with the same words (the engine's character sets not found):
// such a verdict is believed only where it repeats, tried this many times
// this far apart.
inline constexpr int WholenessTries = 3;
inline constexpr std::chrono::milliseconds WholenessPause{300};

// "<database> is no whole zqDesk database (a creation of it was cut
// short?)": the refusal, to which each caller adds what to do.
inline std::string noWholeDatabase(const std::string& database)
{
    return database + " is no whole zqDesk database (a creation of it was cut short?)";
}

// Throws FbError with noWholeDatabase and then `whatToDo` where `target`
// is no whole database: a file the engine cannot attach as one, one it
// cannot read its own tables of, one marked as being made and, unless
// `withoutTablesToo` is false (the upgrade's guard says that itself), one
// without the program's tables. An attach that fails otherwise (a server
// out of reach, a database shut down, a wrong password) is left to the
// caller's own attach, which says it in its words, as is a session ended
// under the check (another's shutdown).
void refuseUnlessWhole(const Target& target, const std::string& whatToDo, bool withoutTablesToo = true);

} // namespace zq::fb
