// The numbered steps of the schema: the changes to tables, columns, indexes,
// sequences and data made after the baseline scripts. A database keeps in
// SCHEMA_STEP the steps it has had, so an upgrade applies each missing step
// once, in order, in one transaction with the row that records it. A new
// database gets the same steps after the baseline, so new and upgraded
// databases are made alike.
#pragma once

#include "platform/fbcreate/FbSession.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zq::fb {

// The table of applied steps: one row per step (STEP, SCRIPT, APPLIED).
inline constexpr const char* StepTable = "SCHEMA_STEP";

// A step that leaves something as it was, where changing it would spoil what
// users stored, says so in this session variable of its connection
// (RDB$SET_CONTEXT('USER_SESSION', 'ZQ_STEP_NOTE', text): at most 255 bytes),
// for the upgrade to tell.
inline constexpr const char* StepNote = "ZQ_STEP_NOTE";

// A step may begin with its preparation: the statements above a line of
// this text run first, in a transaction of their own that commits, then the
// rest in the step's transaction with its row. The engine checks a new key
// against the rows committed before the statement's transaction, so rows
// that would break it are removed in the preparation. A step that fails
// keeps its preparation, which runs again with the next try: it must be
// harmless to run again.
inline constexpr const char* StepBegins = "-- The step's own transaction begins here.";

struct SchemaStep {
    int number = 0;              // 1, 2, ...: the level a database is at after it
    std::filesystem::path file;  // steps/NNN_what.sql
};

// The steps of the schema folder (its steps/ folder; none without one), by
// number. Throws FbError for a name that is not NNN_what.sql or for numbers
// that do not run 1, 2, 3, ... without a gap or a repeat (two changes given
// the same number).
std::vector<SchemaStep> schemaSteps(const std::filesystem::path& schemaDir);

// The last step the database has had: 0 for one made before steps were
// numbered (it has no SCHEMA_STEP) or by a schema without steps.
int schemaLevel(FbSession& session);

// Makes SCHEMA_STEP where it is missing (in a transaction of its own).
void makeStepTableIfMissing(FbSession& session);

// Makes SCHEMA_STEP where it is missing and applies every step above the
// database's level, in order, each in its own transaction together with its
// row (after its preparation, StepBegins): a step that fails is rolled back
// whole and the error says so, naming the step and the level the database
// stays at. A database at a level above the last step known is refused
// before anything runs. `beginning`, where given, is called before each
// step with its number (tests stop an upgrade there). Returns the levels
// before and after, and the steps' notes.
struct StepLevels {
    int before = 0;
    int after = 0;
    std::vector<std::string> notes; // "schema step NNN_what.sql: <its StepNote>"
};
StepLevels applySchemaSteps(FbSession& session, const std::vector<SchemaStep>& steps,
                            const std::function<void(int step)>& beginning = {});

} // namespace zq::fb
