// The schema's numbered steps: the folder read, a database's level, the
// missing steps applied in order.
#include "platform/fbcreate/SchemaSteps.h"

#include "platform/fbcreate/ReadScript.h"
#include "platform/fbcreate/SqlLiteral.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

namespace zq::fb {
namespace {

// "012_units.sql" gives 12; a name without its number and a word gives 0.
int stepNumber(const std::string& name)
{
    const auto underscore = name.find('_');
    // One to six characters may stand before the underscore, and at least one between it and the
    // four of ".sql": "012_.sql" has 8 characters, not more than 3 + 1 + 4, and gives 0.
    if (underscore == 0 || underscore == std::string::npos || underscore > 6
        || name.size() <= underscore + 1 + 4)
        return 0;
    for (std::size_t i = 0; i < underscore; ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return 0;
    for (std::size_t i = underscore + 1; i < name.size() - 4; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (!std::isalnum(c) && c != '_' && c != '-')
            return 0;
    }
    // Six digits at most fit an int, so the conversion cannot overflow. "000_x.sql" also gives 0,
    // which the caller refuses.
    return std::stoi(name.substr(0, underscore));
}

bool hasStepTable(FbSession& session)
{
    return session.queryValue(std::string("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '")
                              + StepTable + "'") != "0";
}

int recordedLevel(FbSession& session)
{
    // MAX over no rows is NULL, so a table just made counts as level 0. The table must exist, or
    // the query fails.
    return std::stoi(session.queryValue(std::string("SELECT COALESCE(MAX(STEP), 0) FROM ") + StepTable));
}

// In a transaction of its own: Firebird compiles a statement against the
// committed tables, so a step could not record itself in a table made in the
// same transaction.
void makeStepTable(FbSession& session)
{
    session.execute(std::string("CREATE TABLE ") + StepTable
                    + " (STEP INTEGER NOT NULL PRIMARY KEY, SCRIPT VARCHAR(100) NOT NULL, APPLIED TIMESTAMP NOT NULL)");
}

// The note the step left (StepNote), emptied for the next one; empty for none.
std::string takeStepNote(FbSession& session)
{
    // A USER_SESSION variable belongs to the connection, not the transaction, so the note can
    // still be read after the step has committed.
    const std::string variable = std::string("'USER_SESSION', '") + StepNote + "'";
    const std::string note = session.queryValue("SELECT RDB$GET_CONTEXT(" + variable + ") FROM RDB$DATABASE");
    // Without this, a later step that leaves no note would be reported with this one's.
    if (!note.empty())
        session.queryValue("SELECT RDB$SET_CONTEXT(" + variable + ", NULL) FROM RDB$DATABASE");
    return note;
}

// A step's script split at StepBegins: its preparation (empty for none) and
// the step itself.
std::pair<std::string, std::string> preparationAndStep(const std::string& script)
{
    std::size_t line = 0;
    while (line < script.size()) {
        std::size_t end = script.find('\n', line);
        if (end == std::string::npos)
            end = script.size();
        std::string_view text(script.data() + line, end - line);
        // Trailing blanks go, so a marker line ending in CR LF still matches; leading blanks are
        // kept and prevent a match.
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
            text.remove_suffix(1);
        // The marker line goes into neither part. Where it ends the file without a newline, end +
        // 1 is past the size, and substr would throw without the min.
        if (text == StepBegins)
            return {script.substr(0, line), script.substr(std::min(end + 1, script.size()))};
        line = end + 1;
    }
    return {std::string(), script};
}

} // namespace

std::vector<SchemaStep> schemaSteps(const std::filesystem::path& schemaDir)
{
    const std::filesystem::path dir = schemaDir / "steps";
    std::vector<SchemaStep> steps;
    std::error_code ec;
    if (!std::filesystem::exists(dir, ec))
        return steps;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".sql")
            continue;
        const std::string name = entry.path().filename().string();
        const int number = stepNumber(name);
        if (number < 1)
            throw FbError("schema step " + name + ": a step is named NNN_what.sql (its number, 1 or more, an "
                          "underscore, then letters, digits, _ or -)");
        steps.push_back({number, entry.path()});
    }
    if (ec)
        throw FbError("schema steps " + dir.string() + ": " + ec.message());
    // Equal numbers are ordered by file, so the error about a repeat names the two in a fixed
    // order.
    std::sort(steps.begin(), steps.end(), [](const SchemaStep& a, const SchemaStep& b) {
        return a.number != b.number ? a.number < b.number : a.file < b.file;
    });
    // Once sorted, the step at index i must have number i + 1. With 1, 2, 2 the third is below the
    // expected 3, a repeat; with 1, 3 the second is above the expected 2, a gap. Numbers below 1
    // were refused above, so a repeat is never found at index 0 and steps[i - 1] exists.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const int expected = static_cast<int>(i) + 1;
        if (steps[i].number == expected)
            continue;
        if (steps[i].number < expected)
            throw FbError("schema steps " + steps[i - 1].file.filename().string() + " and "
                          + steps[i].file.filename().string() + " have the same number; give the later change the next one");
        throw FbError("schema step " + std::to_string(expected) + " is missing (the next is "
                      + steps[i].file.filename().string() + ")");
    }
    return steps;
}

int schemaLevel(FbSession& session)
{
    return hasStepTable(session) ? recordedLevel(session) : 0;
}

void makeStepTableIfMissing(FbSession& session)
{
    if (!hasStepTable(session))
        makeStepTable(session);
}

StepLevels applySchemaSteps(FbSession& session, const std::vector<SchemaStep>& steps,
                            const std::function<void(int step)>& beginning)
{
    StepLevels levels;
    const bool hasTable = hasStepTable(session);
    levels.before = hasTable ? recordedLevel(session) : 0;
    // The size is the last step's number only because the list runs 1, 2, 3, ... as schemaSteps
    // makes it; a list with steps left out would break this check.
    const int known = static_cast<int>(steps.size());
    if (levels.before > known)
        throw FbError("the database is at schema step " + std::to_string(levels.before) + " but these scripts end at step "
                      + std::to_string(known) + ": upgrade it with the zqCreateDb of the newer version");
    // Done after the refusal above, so a newer database is not touched, and before the loop, so
    // each step's INSERT finds a committed table. The table stays if the first step fails, and the
    // level still reads 0.
    if (!hasTable)
        makeStepTable(session);
    levels.after = levels.before;
    for (const SchemaStep& step : steps) {
        if (step.number <= levels.after)
            continue;
        const std::string name = step.file.filename().string();
        const std::string record = std::string("INSERT INTO ") + StepTable + " (STEP, SCRIPT, APPLIED) VALUES ("
                                   + std::to_string(step.number) + ", " + SqlLiteral(name) + ", CAST('NOW' AS TIMESTAMP))";
        // Called before the script is read or run, and outside the try: what it throws leaves the
        // database at levels.after and reaches the caller unchanged.
        if (beginning)
            beginning(step.number);
        const auto [preparation, script] = preparationAndStep(readScript(step.file));
        try {
            // The preparation carries no record, so a failure after it has committed leaves the
            // level as it was, and the next upgrade runs both parts again.
            if (!preparation.empty())
                session.runScriptInOneTransaction(preparation, {});
            // The row commits with the step's changes or not at all; otherwise a step could be
            // applied twice or counted without having run.
            session.runScriptInOneTransaction(script, {record});
        } catch (const FbError& e) {
            throw FbError("schema step " + name + " failed and was rolled back; the database stays at step "
                          + std::to_string(levels.after) + ": " + e.what(), e.sqlcode(), e.gdscode(), e.codes());
        }
        // Raised only once the step has committed, so the error above names the last step applied:
        // if step 5 fails after 4, it says 4.
        levels.after = step.number;
        if (const std::string note = takeStepNote(session); !note.empty())
            levels.notes.push_back("schema step " + name + ": " + note);
    }
    return levels;
}

} // namespace zq::fb
