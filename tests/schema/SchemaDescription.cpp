/*
 * Builds a comparable text picture of a database by having SQL format rows of the system tables
 * into lines, then compares two such pictures. Most queries return finished lines that add()
 * appends as they come; indexes take a detour through indexFields() and addIndexes(), because
 * their key fields lie in separate rows and have to be joined in C++. The helpers blobText(),
 * madeUp() and FieldType return pieces of SQL, not values, and are pasted into those queries.
 * describeSchema() sorts at the end, and schemaDifference() depends on that order.
 */
#include "tests/schema/SchemaDescription.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace zq::test {
namespace {

// A text column of the system tables (a BLOB) as a hash and its length:
// sources of triggers, procedures, views and defaults.
std::string blobText(const std::string& column)
{
    // For a null source the whole concatenation is null and gives '-', while an empty source still
    // gives a hash and length 0, so the two stay distinct. A difference shows that a source
    // changed, not where.
    return "COALESCE(HASH(" + column + ") || ':' || CHAR_LENGTH(" + column + "), '-')";
}

// The type of a column or parameter from its RDB$FIELDS row `f`.
const std::string FieldType = "f.RDB$FIELD_TYPE || '/' || COALESCE(f.RDB$FIELD_SUB_TYPE, 0) || '/' || f.RDB$FIELD_LENGTH"
                              " || '/' || COALESCE(f.RDB$FIELD_SCALE, 0) || '/' || COALESCE(f.RDB$FIELD_PRECISION, 0)"
                              " || '/' || COALESCE(f.RDB$CHARACTER_LENGTH, 0) || '/' || COALESCE(f.RDB$CHARACTER_SET_ID, 0)";

// A name the engine made up stands for nothing of its own.
std::string madeUp(const std::string& column, const std::string& prefix)
{
    // With prefix RDB$, RDB$PRIMARY12 becomes '*' and UNITS_CODE stays. A null column fails the
    // test and comes out of TRIM as null, so a caller whose join may miss has to wrap this in
    // COALESCE.
    return "IIF(" + column + " STARTING WITH '" + prefix + "', '*', TRIM(" + column + "))";
}

// The query must select one column that is already a complete line, starting with its kind of
// object.
void add(zq::fb::FbSession& s, const std::string& sql, std::vector<std::string>& lines)
{
    const auto rows = s.queryColumn(sql);
    lines.insert(lines.end(), rows.begin(), rows.end());
}

// "index fields" of every user index, by index name.
std::map<std::string, std::string> indexFields(zq::fb::FbSession& s)
{
    std::map<std::string, std::string> fields;
    // Ordering by field position within an index keeps the key order in the list: an index on A,B
    // must not look like one on B,A.
    for (const std::string& row : s.queryColumn("SELECT TRIM(sg.RDB$INDEX_NAME) || '|' || TRIM(sg.RDB$FIELD_NAME)"
                                                " FROM RDB$INDEX_SEGMENTS sg JOIN RDB$INDICES i ON i.RDB$INDEX_NAME ="
                                                " sg.RDB$INDEX_NAME WHERE COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0"
                                                " ORDER BY sg.RDB$INDEX_NAME, sg.RDB$FIELD_POSITION")) {
        const auto bar = row.find('|');
        std::string& list = fields[row.substr(0, bar)];
        // Rows IX|A and IX|B build up "A,B" under IX; the first field goes in without a comma.
        list += (list.empty() ? "" : ",") + row.substr(bar + 1);
    }
    return fields;
}

// Indexes and the constraints they carry, by table and fields rather than
// by the names the engine gives them.
void addIndexes(zq::fb::FbSession& s, std::vector<std::string>& lines)
{
    const auto fields = indexFields(s);
    auto on = [&fields](const std::string& index) {
        const auto it = fields.find(index);
        // An index on an expression has no segment rows and so no entry here; its "?" is told
        // apart by the expression hash in the line.
        return it == fields.end() ? std::string("?") : it->second;
    };
    // The left joins keep plain indexes, which carry no constraint, and primary or unique keys,
    // which have no referential rules. The expression goes in as a hash, so a '|' in its source
    // cannot upset the split below. The real index name leads the row only as a key for on(); the
    // line shows the name from madeUp().
    for (const std::string& row : s.queryColumn(
             "SELECT TRIM(i.RDB$INDEX_NAME) || '|' || TRIM(i.RDB$RELATION_NAME) || '|' || "
             + madeUp("i.RDB$INDEX_NAME", "RDB$") + " || ' unique=' || COALESCE(i.RDB$UNIQUE_FLAG, 0)"
             " || ' descending=' || COALESCE(i.RDB$INDEX_TYPE, 0) || ' inactive=' || COALESCE(i.RDB$INDEX_INACTIVE, 0)"
             " || ' expression=' || " + blobText("i.RDB$EXPRESSION_SOURCE") + " || '|' || COALESCE(TRIM(i.RDB$FOREIGN_KEY), '')"
             " || '|' || COALESCE(TRIM(c.RDB$CONSTRAINT_TYPE), '') || '|' || COALESCE("
             + madeUp("c.RDB$CONSTRAINT_NAME", "INTEG_") + ", '') || '|' || COALESCE(TRIM(rc.RDB$UPDATE_RULE), '')"
             " || '/' || COALESCE(TRIM(rc.RDB$DELETE_RULE), '') || '|' || COALESCE((SELECT TRIM(r.RDB$RELATION_NAME)"
             " FROM RDB$INDICES r WHERE r.RDB$INDEX_NAME = i.RDB$FOREIGN_KEY), '')"
             " FROM RDB$INDICES i LEFT JOIN RDB$RELATION_CONSTRAINTS c ON c.RDB$INDEX_NAME = i.RDB$INDEX_NAME"
             " LEFT JOIN RDB$REF_CONSTRAINTS rc ON rc.RDB$CONSTRAINT_NAME = c.RDB$CONSTRAINT_NAME"
             " WHERE COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0")) {
        std::vector<std::string> part;
        // Each part is stored before the end is tested, so an empty last field still counts and
        // part[7] exists for every row. A plain index UNITS_CODE ends in "||||/|": empty parts 3
        // to 5, "/" for the rules and an empty part 7.
        for (std::size_t from = 0;;) {
            const auto bar = row.find('|', from);
            part.push_back(row.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
            if (bar == std::string::npos)
                break;
            from = bar + 1;
        }
        // name|table|shown name and flags|foreign key index|constraint type|constraint name|rules|referenced table
        std::string line = "index " + part[1] + "(" + on(part[0]) + ") " + part[2];
        // The foreign key column names the index it points to, so on() turns that into the
        // referenced fields, giving for example "references BOXES(ID)".
        if (!part[3].empty())
            line += " references " + part[7] + "(" + on(part[3]) + ")";
        if (!part[4].empty())
            line += " constraint " + part[4] + " " + part[5] + " " + part[6];
        lines.push_back(line);
    }
}

} // namespace

std::vector<std::string> describeSchema(zq::fb::FbSession& s)
{
    std::vector<std::string> lines;
    // In SQL one null operand makes a whole concatenation null, so columns that may be null need a
    // COALESCE or the line is lost. This holds for the queries below too.
    add(s, "SELECT 'relation ' || TRIM(RDB$RELATION_NAME) || ' type=' || COALESCE(RDB$RELATION_TYPE, 0) || ' owner='"
           " || TRIM(RDB$OWNER_NAME) || ' view=' || " + blobText("RDB$VIEW_SOURCE")
           + " FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0", lines);
    // A column's own null flag and default win over those of its domain. The default is kept as
    // readable text, cast to at most 500 characters. FieldType needs RDB$FIELDS to be joined under
    // the alias f.
    add(s, "SELECT 'column ' || TRIM(rf.RDB$RELATION_NAME) || '.' || TRIM(rf.RDB$FIELD_NAME) || ' at ' || rf.RDB$FIELD_POSITION"
           " || ' domain=' || " + madeUp("rf.RDB$FIELD_SOURCE", "RDB$") + " || ' type=' || " + FieldType
           + " || ' not null=' || COALESCE(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0)"
           " || ' default=' || COALESCE(CAST(rf.RDB$DEFAULT_SOURCE AS VARCHAR(500)), CAST(f.RDB$DEFAULT_SOURCE AS VARCHAR(500)), '-')"
           " || ' computed=' || " + blobText("f.RDB$COMPUTED_SOURCE")
           + " FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE"
             " WHERE COALESCE(rf.RDB$SYSTEM_FLAG, 0) = 0", lines);
    addIndexes(s, lines);
    // Constraints with an index are already in the index lines, so only those without one are
    // taken here. A NOT NULL gives "constraint UNITS NOT NULL * -" without its column, so a table
    // may repeat that line, and the number of repeats counts in the comparison. This table has no
    // system flag, hence the filter by name prefix.
    add(s, "SELECT 'constraint ' || TRIM(c.RDB$RELATION_NAME) || ' ' || TRIM(c.RDB$CONSTRAINT_TYPE) || ' '"
           " || " + madeUp("c.RDB$CONSTRAINT_NAME", "INTEG_") + " || ' ' || COALESCE(" + blobText("t.RDB$TRIGGER_SOURCE") + ", '-')"
           " FROM RDB$RELATION_CONSTRAINTS c LEFT JOIN RDB$CHECK_CONSTRAINTS cc ON cc.RDB$CONSTRAINT_NAME = c.RDB$CONSTRAINT_NAME"
           " LEFT JOIN RDB$TRIGGERS t ON t.RDB$TRIGGER_NAME = cc.RDB$TRIGGER_NAME"
           " WHERE c.RDB$INDEX_NAME IS NULL AND c.RDB$RELATION_NAME NOT STARTING WITH 'RDB$'"
           " AND c.RDB$RELATION_NAME NOT STARTING WITH 'MON$' AND c.RDB$RELATION_NAME NOT STARTING WITH 'SEC$'", lines);
    add(s, "SELECT 'trigger ' || TRIM(RDB$TRIGGER_NAME) || ' on ' || COALESCE(TRIM(RDB$RELATION_NAME), '-') || ' type='"
           " || RDB$TRIGGER_TYPE || ' position=' || COALESCE(RDB$TRIGGER_SEQUENCE, 0) || ' inactive='"
           " || COALESCE(RDB$TRIGGER_INACTIVE, 0) || ' source=' || " + blobText("RDB$TRIGGER_SOURCE")
           + " FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0", lines);
    add(s, "SELECT 'procedure ' || TRIM(RDB$PROCEDURE_NAME) || ' type=' || COALESCE(RDB$PROCEDURE_TYPE, 0) || ' owner='"
           " || TRIM(RDB$OWNER_NAME) || ' source=' || " + blobText("RDB$PROCEDURE_SOURCE")
           + " FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0", lines);
    add(s, "SELECT 'parameter ' || TRIM(p.RDB$PROCEDURE_NAME) || '.' || TRIM(p.RDB$PARAMETER_NAME) || ' out='"
           " || p.RDB$PARAMETER_TYPE || ' at ' || p.RDB$PARAMETER_NUMBER || ' type=' || " + FieldType
           + " || ' not null=' || COALESCE(p.RDB$NULL_FLAG, 0)"
           " FROM RDB$PROCEDURE_PARAMETERS p JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = p.RDB$FIELD_SOURCE"
           " WHERE COALESCE(p.RDB$SYSTEM_FLAG, 0) = 0", lines);
    add(s, "SELECT 'function ' || TRIM(RDB$FUNCTION_NAME) || ' module=' || COALESCE(TRIM(RDB$MODULE_NAME), '-')"
           " || ' entry=' || COALESCE(TRIM(RDB$ENTRYPOINT), '-') || ' returns=' || COALESCE(RDB$RETURN_ARGUMENT, 0)"
           " || ' deterministic=' || COALESCE(RDB$DETERMINISTIC_FLAG, 0) || ' owner=' || TRIM(RDB$OWNER_NAME)"
           " || ' source=' || " + blobText("RDB$FUNCTION_SOURCE")
           + " FROM RDB$FUNCTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0", lines);
    // An argument without a domain row makes the first type expression null, so COALESCE falls
    // back to the type stored in the argument itself; an inner join would drop such arguments.
    add(s, "SELECT 'argument ' || TRIM(a.RDB$FUNCTION_NAME) || ' at ' || a.RDB$ARGUMENT_POSITION || ' '"
           " || COALESCE(TRIM(a.RDB$ARGUMENT_NAME), '-') || ' mechanism=' || COALESCE(a.RDB$MECHANISM, 0) || ' type='"
           " || COALESCE(f.RDB$FIELD_TYPE || '/' || COALESCE(f.RDB$FIELD_SUB_TYPE, 0) || '/' || f.RDB$FIELD_LENGTH"
           " || '/' || COALESCE(f.RDB$FIELD_SCALE, 0) || '/' || COALESCE(f.RDB$CHARACTER_LENGTH, 0),"
           " a.RDB$FIELD_TYPE || '/' || COALESCE(a.RDB$FIELD_SUB_TYPE, 0) || '/' || COALESCE(a.RDB$FIELD_LENGTH, 0)"
           " || '/' || COALESCE(a.RDB$FIELD_SCALE, 0) || '/' || COALESCE(a.RDB$CHARACTER_LENGTH, 0))"
           " FROM RDB$FUNCTION_ARGUMENTS a LEFT JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = a.RDB$FIELD_SOURCE"
           " WHERE COALESCE(a.RDB$SYSTEM_FLAG, 0) = 0", lines);
    // A null field name means the grant covers the whole object and shows as '*'. Grantor and
    // grant option are part of the line, so the same right given by another user is a difference.
    add(s, "SELECT 'grant ' || TRIM(RDB$PRIVILEGE) || ' on ' || TRIM(RDB$RELATION_NAME) || '.' || COALESCE(TRIM(RDB$FIELD_NAME), '*')"
           " || ' (' || RDB$OBJECT_TYPE || ') to ' || TRIM(RDB$USER) || ' (' || RDB$USER_TYPE || ') by '"
           " || TRIM(RDB$GRANTOR) || ' option=' || COALESCE(RDB$GRANT_OPTION, 0)"
           " FROM RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME NOT STARTING WITH 'RDB$'"
           " AND RDB$RELATION_NAME NOT STARTING WITH 'MON$' AND RDB$RELATION_NAME NOT STARTING WITH 'SEC$'", lines);
    // Only the increment is described; the current value is data and would differ between
    // databases of the same schema.
    add(s, "SELECT 'sequence ' || TRIM(RDB$GENERATOR_NAME) || ' increment=' || COALESCE(RDB$GENERATOR_INCREMENT, 1)"
           " FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0", lines);
    add(s, "SELECT 'exception ' || TRIM(RDB$EXCEPTION_NAME) || ' ' || COALESCE(RDB$MESSAGE, '')"
           " FROM RDB$EXCEPTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0", lines);
    add(s, "SELECT 'role ' || TRIM(RDB$ROLE_NAME) || ' owner=' || TRIM(RDB$OWNER_NAME)"
           " FROM RDB$ROLES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0", lines);
    // Sorted here by std::string order, not by an ORDER BY, because std::set_difference needs the
    // order of the same comparison.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Both lists must be sorted as describeSchema() leaves them. Repeats are counted: expected a, b, b
// against actual b, c gives "- a", "- b", "+ c". A changed object appears twice, its old line
// under "-" and its new one under "+".
std::string schemaDifference(const std::vector<std::string>& expected, const std::vector<std::string>& actual)
{
    std::vector<std::string> missing, extra;
    std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(missing));
    std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    std::string out;
    for (const auto& line : missing)
        out += "- " + line + "\n";
    for (const auto& line : extra)
        out += "+ " + line + "\n";
    return out;
}

} // namespace zq::test
