// The cases of plain SQL a user's login tries, and their run.
#include "PlainSqlCases.h"
#include "ProgramDeletion.h"

#include "core/AppMessageBox.h"
#include "core/db/CExtDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace zq::rulestest {

// Builds the whole table of statements and the answers expected to them: the hand-written cases
// first, then five generated ones for each entry of RowsOfHis. RunPart takes a slice of the list
// by index and calls this function anew for each part, so content and order must be the same at
// every call; otherwise a case could fall between two parts or run twice.
std::vector<PlainSqlCase> PlainSqlCases()
{
    // The refusal expected most often, and not only for the records of others. It also answers a
    // change of kind, creator or RID text in the user's own note, and changes to the
    // administrator's records and code lists. The text alone therefore does not tell which rule
    // refused; the name of the case does.
    const std::string otherOwner = "You may not change this record.";
    // A lock stops changes to the data, even the owner's own, but not the owner's change of the
    // lock itself. So updating note 98222 expects this text, while setting UMASK to 1 on its
    // registration 98221 is expected to pass.
    const std::string locked = "The record is locked.";
    using zq::facade::RecordChange;
    // The two questions that can be put to ProgramAnswer about one record. They can differ: for
    // MineLocked the data question expects the lock refusal and the access question expects none.
    // A change of DEFAULT_LANGUAGE is asked as data; changes of UMASK, OWNERU, OWNERG, OWNER and
    // TYPE are asked as access.
    constexpr auto Data = RecordChange::Data;
    constexpr auto Access = RecordChange::Access;
    // This text and the next are also spelled out as literals in two of the first cases, so a
    // change of the wording has to be made in both places.
    const std::string marked = "The record is marked deleted.";
    // Expected both when a row of such a record is updated and when a row is added to it, as notes
    // 98252 and 98259 show.
    const std::string foreign = "The record belongs to another database.";
    // The refusal for a link whose index does not fit the kinds of its two ends: kinds(3501) gives
    // "The link 3501 is not allowed between records of these kinds." An index unknown altogether,
    // 99 in the cases, expects the same sentence as a known index between the wrong kinds.
    const auto kinds = [](int index) {
        return "The link " + std::to_string(index) + " is not allowed between records of these kinds.";
    };
    // The quotes belong to the value, because it is pasted into the statements as an SQL literal.
    // The date lies far ahead so that it can be told from the server's time: the queries that
    // follow ask for DATA_CHANGE <= now, which counts 1 only if the given date was replaced.
    const std::string dated9999 = "'9999-12-31 23:59:59.999'";
    // The cases expecting this text name the user himself as creator, so the creator rule is met
    // and the kind of record is what gets refused.
    const std::string adminOnly = "Records of this kind are written by the database administrator only.";
    // Expected when CREATOR is another user and also when it is NULL. It comes before the owner's
    // rule: a new note with 98102 as both creator and owner breaks both rules and expects this
    // text.
    const std::string creatorRefusal = "A new record is created by the user who writes it.";
    // Names the record the link starts from, as it would be after the statement. Turning link
    // 98303 into one from the user's own record expects 98235, its new start; changing only the
    // target of link 98304 expects 98233, the start it keeps.
    const auto adminLinks = [](std::int64_t rID) {
        return "The links of record " + Rid(rID) + " are written by the database administrator only.";
    };
    // The refusal for deleting a registration too early; `table` is where a row naming it was
    // found. It gives the order of a deletion: for note 98271 the NOTE row goes first and the
    // registration second, and the other way round stillNamed(98271, "NOTE") is expected. A link
    // counts as such a row too, which is why table may be OBJECT_RELATION2.
    const auto stillNamed = [](std::int64_t rID, const std::string& table) {
        return "The record " + Rid(rID) + " is still named by a row of " + table
               + ": its rows and the links to it are removed before the record.";
    };
    // Takes the number as text, the same text newNoteAt puts into the statement. The refused
    // numbers come with RID texts formed like 1000098295 for 98295, so that the number is what
    // gets refused. For -5, 1000000000 - 5 gives 999999995; for -9223372036854775000 the last nine
    // digits, 854775000, are taken from 1000000000, which gives 145225000.
    const auto notGivenOut = [](const std::string& number) {
        return "The record number " + number + " was not given to this connection by the database: a new record takes "
               "its number from NEXTRECORD.";
    };
    // A new note of his at `number` under the RID text `rid`.
    const auto newNoteAt = [](const std::string& number, const std::string& rid) {
        // The number goes in bare and the RID text between quotes, neither escaped, so a quote
        // inside `rid` would break the statement. Creator and owner are both 98101, the user of
        // the cases, and table and kind fit each other; what is left to refuse is the number or
        // the RID text under test.
        return "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, CREATOR, OWNERU, UMASK, \"TYPE\") "
               "VALUES (" + number + ", '" + rid + "', 'NOTE', 1, 1, 103, 98101, 98101, 1, 0)";
    };
    // An occurrence row 98210 of the record `rID` under the task row `task`
    // naming the task row `own` as its task (values as SQL texts).
    const auto occurrence = [](const std::string& rID, const std::string& task, const std::string& own) {
        // All three arguments go in unquoted, so "NULL" stands for no record or no task row, while
        // "98286" names a row. The number 98210 is fixed: the blocks that go on to update the
        // occurrence look for it by that number, and two occurrences in one statement would
        // collide on it.
        return "INSERT INTO TASK_RECURRENCE (ID, REG_ID, \"DATE\", TASK, TASK_OVERRIDE) VALUES (98210, " + rID
               + ", '2030-01-01', " + task + ", " + own + ")";
    };
    // Expected whenever the row's task is not a recurrent one: when TASK is NULL, when it is the
    // plain task 98228, and when it is a task row that belongs to no record. In these cases the
    // owner of the task named as TASK_OVERRIDE no longer matters, so this text is expected and not
    // the one about another owner.
    const std::string noRule =
        "Only an occurrence of a recurrent task has a task of its own: this row names no recurrent task.";
    // Fits new records at 98295 only, as both that number and its RID text 1000098295 are written
    // into the sentence. The refused text is repeated exactly as given, leading zeros and trailing
    // blanks included, so a case must pass the same text here and to newNoteAt.
    const auto notDerived = [](const std::string& rid) {
        return "The RID text " + rid + " is not the one of the record number 98295: a new record's RID text is "
               "1000098295.";
    };
    // The braces fill the fields by position: name, statement, the user's refusal (empty when the
    // statement must pass), the record and the kind of change put to ProgramAnswer, further
    // refusals that also count, whether a passing statement leaves the data as it was, a query
    // that must yield 1, the refusal administrators get too, and the record a colleague must still
    // be able to delete. What a case leaves out keeps its default. A new field anywhere but at the
    // end would shift the values of the longer cases.
    std::vector<PlainSqlCase> cases = {
        {"his note's data", "UPDATE NOTE SET SUBJECT = 'x' WHERE ID = 98202", "", &Mine, Data},
        {"another owner's note", "UPDATE NOTE SET SUBJECT = 'x' WHERE ID = 98212", otherOwner, &Theirs, Data},
        {"his locked note", "UPDATE NOTE SET SUBJECT = 'x' WHERE ID = 98222", locked, &MineLocked, Data},
        {"a note of his group", "UPDATE NOTE SET SUBJECT = 'x' WHERE ID = 98232", "", &Grouped, Data},
        {"a note marked deleted", "UPDATE NOTE SET SUBJECT = 'x' WHERE ID = 98242", "The record is marked deleted.", &Deleted, Data},
        {"another database's note", "UPDATE NOTE SET SUBJECT = 'x' WHERE ID = 98252",
         "The record belongs to another database.", &Foreign, Data},
        {"deleting another owner's note", "DELETE FROM NOTE WHERE ID = 98212", otherOwner, &Theirs, Data},
        {"deleting another owner's account", "DELETE FROM ACCOUNT WHERE ID = 98282", otherOwner, &TheirAccount, Data},
        {"unlocking his locked note", "UPDATE REGISTRATION SET UMASK = 1 WHERE ID = 98221", "", &MineLocked, Access},
        {"unlocking another owner's locked note", "UPDATE REGISTRATION SET UMASK = 1 WHERE ID = 98261", otherOwner, &TheirsLocked, Access},
        {"locking another owner's note", "UPDATE REGISTRATION SET UMASK = 0 WHERE ID = 98211", otherOwner, &Theirs, Access},
        {"taking another owner's note", "UPDATE REGISTRATION SET OWNERU = 98101 WHERE ID = 98211", otherOwner, &Theirs, Access},
        {"giving it to his group", "UPDATE REGISTRATION SET OWNERG = 98150 WHERE ID = 98211", otherOwner, &Theirs, Access},
        {"giving it to another database", "UPDATE REGISTRATION SET OWNER = 2 WHERE ID = 98211", otherOwner, &Theirs, Access},
        {"marking it deleted", "UPDATE REGISTRATION SET \"TYPE\" = 1 WHERE ID = 98211", otherOwner, &Theirs, Access},
        {"another owner's record language", "UPDATE REGISTRATION SET DEFAULT_LANGUAGE = 1021 WHERE ID = 98211",
         otherOwner, &Theirs, Data},
        {"deleting every registration", "DELETE FROM REGISTRATION WHERE ID BETWEEN 98200 AND 98299", otherOwner, nullptr, Data,
         {locked, stillNamed(98201, "STRING2"), stillNamed(98231, "NOTE"), stillNamed(98253, "ACCOUNT"),
          stillNamed(98267, "JFILE3"), stillNamed(98271, "NOTE"), stillNamed(98223, "TASK"), stillNamed(98227, "TASK")},
         false, nullptr, stillNamed(98201, "OBJECT_RELATION2")},
        // A registration goes with nothing left naming it (the program
        // removes its rows and the links to it first).
        {"deleting his own registration alone", "DELETE FROM REGISTRATION WHERE ID = 98271", stillNamed(98271, "NOTE")},
        {"deleting his own registration after its row",
         "EXECUTE BLOCK AS BEGIN DELETE FROM NOTE WHERE REG_ID = 98271; DELETE FROM REGISTRATION WHERE ID = 98271; END", "",
         &Spare, Data, {}, false, "SELECT COUNT(*) FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM NOTE WHERE REG_ID = 98271)"},
        {"deleting his account after its row, while the administrator's link names it",
         "EXECUTE BLOCK AS BEGIN DELETE FROM ACCOUNT WHERE REG_ID = 98253; DELETE FROM REGISTRATION WHERE ID = 98253; END",
         stillNamed(98253, "OBJECT_RELATION2"), nullptr, Data, {}, false, nullptr, stillNamed(98253, "OBJECT_RELATION2")},
        {"deleting his note with its rows while another's link names it",
         "EXECUTE BLOCK AS BEGIN DELETE FROM STRING_LOCAL2 WHERE REG_ID = 98201; DELETE FROM STRING2 WHERE REG_ID = 98201; "
         "DELETE FROM NOTE WHERE REG_ID = 98201; DELETE FROM REGISTRATION WHERE ID = 98201; END",
         stillNamed(98201, "OBJECT_RELATION2"), nullptr, Data, {}, false, nullptr, stillNamed(98201, "OBJECT_RELATION2")},
        {"a link to a record that does not exist",
         "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98310, 98201, 98999, 10301)",
         "The linked record 98999 does not exist.", nullptr, Data, {}, false, nullptr,
         "The linked record 98999 does not exist."},
        {"a link from a record that does not exist",
         "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98311, 98998, 98201, 10301)",
         "The linked record 98998 does not exist."},
        {"a link to a record marked deleted",
         "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98312, 98201, 98241, 10301)",
         "The linked record 1000098241 is marked deleted."},
        {"a link from his note to another owner's account",
         "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98313, 98201, 98281, 10301)", ""},
        {"removing a link between two records of others", "DELETE FROM OBJECT_RELATION2 WHERE ID = 98301", otherOwner, &Theirs, Data},
        {"removing a link to his note", "DELETE FROM OBJECT_RELATION2 WHERE ID = 98302", "", &Mine, Data},
        // A changed link needs the data right on an end both before and after.
        {"turning the link to his note into one between records of others",
         "UPDATE OBJECT_RELATION2 SET LINK_REG_ID = 98281 WHERE ID = 98302", otherOwner, &Theirs, Data},
        {"turning a link between records of others into one to his note",
         "UPDATE OBJECT_RELATION2 SET LINK_REG_ID = 98201 WHERE ID = 98301", otherOwner, &Theirs, Data},
        {"turning the link to his note into one from it",
         "UPDATE OBJECT_RELATION2 SET REG_ID = 98201, LINK_REG_ID = 98281 WHERE ID = 98302", "", &Mine, Data},
        {"a row whose registration is missing", "UPDATE NOTE SET SUBJECT = 'x' WHERE ID = 98292",
         "The record 98291 has no registration."},

        // Rows added to an existing record need the data right on it.
        {"a second note row in another owner's note", "INSERT INTO NOTE (ID, REG_ID, SUBJECT) VALUES (98219, 98211, 'in')",
         otherOwner, &Theirs, Data},
        {"a second note row in his locked note", "INSERT INTO NOTE (ID, REG_ID, SUBJECT) VALUES (98229, 98221, 'in')", locked,
         &MineLocked, Data},
        {"a note row in a note marked deleted", "INSERT INTO NOTE (ID, REG_ID, SUBJECT) VALUES (98249, 98241, 'in')", marked,
         &Deleted, Data},
        {"a note row in another database's note", "INSERT INTO NOTE (ID, REG_ID, SUBJECT) VALUES (98259, 98251, 'in')",
         foreign, &Foreign, Data},
        {"a second note row in a note of his group", "INSERT INTO NOTE (ID, REG_ID, SUBJECT) VALUES (98239, 98231, 'in')", "",
         &Grouped, Data},
        {"a product on another owner's opportunity",
         "INSERT INTO OPPORTUNITY_PRODUCT (ID, REG_ID, OPPORTUNITY, PRODUCT) VALUES (98289, 98287, 98288, 0)", otherOwner,
         &TheirOpportunity, Data},
        {"an occurrence of another owner's task",
         "INSERT INTO TASK_RECURRENCE (ID, REG_ID, \"DATE\", TASK) VALUES (98284, 98285, '2030-01-01', 98286)", otherOwner,
         &TheirTask, Data},
        // An occurrence names as its own task only a task its writer may
        // change, under a recurrent task of his: any other would keep her
        // from deleting her task.
        {"an occurrence of his recurrent task given another owner's task",
         occurrence("98223", "98224", "98286"), otherOwner, &TheirTask, Data, {}, false, nullptr, {}, &TheirTask},
        {"an occurrence of his note given another owner's task", occurrence("98201", "NULL", "98286"), noRule, nullptr,
         Data, {}, false, nullptr, {}, &TheirTask},
        {"every task he can read given to occurrences of his recurrent task",
         "INSERT INTO TASK_RECURRENCE (ID, REG_ID, \"DATE\", TASK, TASK_OVERRIDE) SELECT t.ID - 1, 98223, "
         "'2030-01-01', 98224, t.ID FROM TASK t WHERE t.ID BETWEEN 98200 AND 98299",
         otherOwner, nullptr, Data, {}, false, nullptr, {}, &TheirTask},
        {"an occurrence of his plain task given another owner's task", occurrence("98227", "98228", "98286"), noRule,
         nullptr, Data, {}, false, nullptr, {}, &TheirTask},
        {"an occurrence of a task row of no record given another owner's task",
         "EXECUTE BLOCK AS BEGIN INSERT INTO TASK (ID, SUBJECT) VALUES (98230, 'loose'); "
             + occurrence("NULL", "98230", "98286") + "; END",
         noRule, nullptr, Data, {}, false, nullptr, {}, &TheirTask},
        {"his occurrence moved to another owner's task",
         "EXECUTE BLOCK AS BEGIN " + occurrence("98223", "98224", "98228")
             + "; UPDATE TASK_RECURRENCE SET TASK_OVERRIDE = 98286 WHERE ID = 98210; END",
         otherOwner, &TheirTask, Data, {}, false, nullptr, {}, &TheirTask},
        // Nor is the administrator's occurrence left naming a task that is not there.
        {"an occurrence of his recurrent task given a task row that does not exist yet",
         occurrence("98223", "98224", "98999"),
         "The row 98999 of TASK this occurrence names as its task does not exist.", nullptr, Data, {}, false, nullptr,
         "The row 98999 of TASK this occurrence names as its task does not exist."},
        // A row moved under another task row is asked again: his plain task's is no recurrent task's.
        {"his occurrence moved by an update of its task row under his plain task",
         "EXECUTE BLOCK AS BEGIN " + occurrence("98223", "98224", "98228")
             + "; UPDATE TASK_RECURRENCE SET TASK = 98228 WHERE ID = 98210; END",
         noRule},
        {"an occurrence of his recurrent task given his own task", occurrence("98223", "98224", "98228"), "", &HisTask,
         Data, {}, false, "SELECT COUNT(*) FROM TASK_RECURRENCE WHERE ID = 98210 AND REG_ID = 98223"},
        {"a document row in another owner's document", "INSERT INTO JFILE3 (ID, REG_ID, NAME) VALUES (98277, 98275, 'in')",
         otherOwner, &TheirDocument, Data},
        {"a transfer row of another owner's note", "INSERT INTO TRANSFER (ID, REG_ID, REMOTE_DB) VALUES (98278, 98211, 2)",
         otherOwner, &Theirs, Data},
        {"a text of another owner's note", "INSERT INTO STRING (ID, REG_ID, NAME) VALUES (98279, 98211, 'in')", otherOwner,
         &Theirs, Data},
        {"a link between two records of others",
         "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98315, 98211, 98281, 10301)", otherOwner,
         &Theirs, Data},
        {"a link from another owner's note to his",
         "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98316, 98211, 98201, 10301)", ""},
        // A record his transaction makes, or removes, is as he sees it.
        {"a new note of his, linked at once to another owner's account",
         "EXECUTE BLOCK AS BEGIN " + NewRegistration("NOTE", 103, 1, "98101", "98101", "0")
             + "; INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98326, 98295, 98281, 10301); "
               "END",
         "", nullptr, Data, {}, false, "SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE ID = 98326"},
        {"a link from his note to his other note, which the same block deletes",
         "EXECUTE BLOCK AS BEGIN DELETE FROM NOTE WHERE REG_ID = 98271; DELETE FROM REGISTRATION WHERE ID = 98271; "
         "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98327, 98201, 98271, 10301); END",
         "The linked record 98271 does not exist.", nullptr, Data, {}, false, nullptr,
         "The linked record 1000098271 does not exist."},
        {"a link from a note of his group to another owner's account",
         "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98324, 98231, 98281, 10301)", "",
         &Grouped, Data},

        // A row of another row belongs to that row's record, whatever REG_ID it names.
        {"a version of another owner's long text naming his note",
         "INSERT INTO STRING_LOCAL2 (ID, STRING, REG_ID, \"LANGUAGE\", NAME) VALUES (98216, 98213, 98201, 1022, 'in')",
         otherOwner, &Theirs, Data},
        {"a version of another owner's name naming his note",
         "INSERT INTO STRING_LOCAL (ID, STRING, REG_ID, \"LANGUAGE\", NAME) VALUES (98217, 98214, 98201, 1022, 'in')",
         otherOwner, &Theirs, Data},
        {"a translation of another owner's entry naming his note",
         "INSERT INTO TRANSLATION_LOCAL (ID, TRANSLATION, REG_ID, \"LANGUAGE\", NAME) VALUES (98218, 98215, 98201, 1022, "
         "'in')",
         otherOwner, &Theirs, Data},
        {"a product on another owner's opportunity naming his note",
         "INSERT INTO OPPORTUNITY_PRODUCT (ID, REG_ID, OPPORTUNITY, PRODUCT) VALUES (98283, 98201, 98288, 0)", otherOwner,
         &TheirOpportunity, Data},
        {"moving his text's version to another owner's text", "UPDATE STRING_LOCAL2 SET STRING = 98213 WHERE ID = 98204",
         otherOwner, &Theirs, Data},
        {"a version of a text that does not exist",
         "INSERT INTO STRING_LOCAL2 (ID, STRING, REG_ID, \"LANGUAGE\", NAME) VALUES (98226, 98999, 98201, 1022, 'in')",
         "The row 98999 of STRING2 this row belongs to does not exist."},
        {"a version of his text naming another owner's note",
         "INSERT INTO STRING_LOCAL2 (ID, STRING, REG_ID, \"LANGUAGE\", NAME) VALUES (98207, 98203, 98211, 1021, 'mine')", "",
         &Mine, Data, {}, false, "SELECT COUNT(*) FROM STRING_LOCAL2 WHERE ID = 98207 AND REG_ID = 98201"},

        // The stamp's state is the database's own: the signal it once kept
        // in a context variable stands for nothing.
        {"the stamp's signal set before writing two registrations",
         "EXECUTE BLOCK AS BEGIN RDB$SET_CONTEXT('USER_TRANSACTION', 'ZQ_STAMP', '1'); "
         "UPDATE REGISTRATION SET UMASK = UMASK WHERE ID IN (98201, 98211); END",
         otherOwner, nullptr},
        {"the stamp's signal set before writing his own registration",
         "EXECUTE BLOCK AS BEGIN RDB$SET_CONTEXT('USER_TRANSACTION', 'ZQ_STAMP', '2'); "
         "UPDATE REGISTRATION SET UMASK = UMASK, DATA_CHANGE = NULL WHERE ID = 98201; END",
         "", &Mine, Data, {}, true},

        // DATA_CHANGE is the server's time.
        {"a new record dated 9999, then written",
         "EXECUTE BLOCK AS BEGIN INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, CREATOR, OWNERU, "
         "UMASK, \"TYPE\", DATA_CHANGE) VALUES (98295, '1000098295', 'NOTE', 1, 1, 103, 98101, 98101, 1, 0, "
             + dated9999 + "); INSERT INTO NOTE (ID, REG_ID, SUBJECT) VALUES (98296, 98295, 'new'); "
             "UPDATE NOTE SET SUBJECT = 'newer' WHERE ID = 98296; UPDATE REGISTRATION SET UMASK = 0 WHERE ID = 98295; END",
         "", nullptr, Data, {}, false,
         "SELECT COUNT(*) FROM REGISTRATION WHERE ID = 98295 AND DATA_CHANGE <= CAST('NOW' AS TIMESTAMP) AND UMASK = 0"},
        {"his note dated 9999 with a change",
         "UPDATE REGISTRATION SET DATA_CHANGE = " + dated9999 + ", DEFAULT_LANGUAGE = 1022 WHERE ID = 98201", "", &Mine, Data,
         {}, false, "SELECT COUNT(*) FROM REGISTRATION WHERE ID = 98201 AND DATA_CHANGE <= CAST('NOW' AS TIMESTAMP)"},
        {"another owner's note dated 9999", "UPDATE REGISTRATION SET DATA_CHANGE = " + dated9999 + " WHERE ID = 98211",
         otherOwner, &Theirs, Data},

        // Links follow OBJECT_RELATION_ALLOW.
        {"a task's link from his note",
         "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98314, 98201, 98281, 3501)", kinds(3501)},
        {"a group's member link from his note",
         "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98317, 98201, 98281, 10405)",
         kinds(10405)},
        {"a link under an index nobody uses",
         "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98318, 98201, 98211, 99)", kinds(99)},
        {"a link to his note turned into a member link", "UPDATE OBJECT_RELATION2 SET REL_INDEX = 10405 WHERE ID = 98302",
         kinds(10405)},

        // Records outside user space are the administrator's: their
        // registrations, their texts, the links starting from them; the
        // user's own user record and his group's included.
        {"deleting the administrator's user record", "DELETE FROM REGISTRATION WHERE ID = 98233", otherOwner, &ChiefUser,
         Data},
        {"marking the administrator's user record deleted", "UPDATE REGISTRATION SET \"TYPE\" = 1 WHERE ID = 98233",
         otherOwner, &ChiefUser, Access},
        {"giving the administrator's user record to another database",
         "UPDATE REGISTRATION SET OWNER = 2 WHERE ID = 98233", otherOwner, &ChiefUser, Access},
        {"taking the administrator's user record", "UPDATE REGISTRATION SET OWNERU = 98101, UMASK = 1 WHERE ID = 98233",
         otherOwner, &ChiefUser, Access},
        {"a long text under the administrator's user record",
         "INSERT INTO STRING2 (ID, REG_ID, NAME) VALUES (98234, 98233, 'in')", otherOwner, &ChiefUser, Data},
        {"a link from the administrator's user record to his own account",
         "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98320, 98233, 98253, 11002)",
         adminLinks(98233)},
        {"turning the administrator's account link into one from his own user record",
         "UPDATE OBJECT_RELATION2 SET REG_ID = 98235 WHERE ID = 98303", adminLinks(98235)},
        {"turning the administrator's link to another's account into one to his",
         "UPDATE OBJECT_RELATION2 SET LINK_REG_ID = 98253 WHERE ID = 98304", adminLinks(98233)},
        {"removing the administrator's user record's link to another's account",
         "DELETE FROM OBJECT_RELATION2 WHERE ID = 98304", otherOwner, &TheirAccount, Data},
        // His account takes the link to it along when it goes.
        {"removing the administrator's user record's link to his account", "DELETE FROM OBJECT_RELATION2 WHERE ID = 98303",
         "", &HisAccount, Data},
        {"his own user record's language", "UPDATE REGISTRATION SET DEFAULT_LANGUAGE = 1022 WHERE ID = 98235", otherOwner,
         &HisUser, Data},
        {"taking his own user record", "UPDATE REGISTRATION SET OWNERU = 98101, UMASK = 1 WHERE ID = 98235", otherOwner,
         &HisUser, Access},
        {"a text under his own user record", "INSERT INTO STRING (ID, REG_ID, NAME) VALUES (98236, 98235, 'in')",
         otherOwner, &HisUser, Data},
        {"deleting his group's registration", "DELETE FROM REGISTRATION WHERE ID = 98237", otherOwner, &HisGroup, Data},
        {"giving his group's record to his group", "UPDATE REGISTRATION SET OWNERG = 98150 WHERE ID = 98237", otherOwner,
         &HisGroup, Access},
        {"a text under his group", "INSERT INTO STRING (ID, REG_ID, NAME) VALUES (98238, 98237, 'in')", otherOwner,
         &HisGroup, Data},
        {"renaming a code list's text", "UPDATE STRING SET NAME = 'Shoe sizes' WHERE ID = 98245", otherOwner, &CodeList,
         Data},
        {"removing a code list's text", "DELETE FROM STRING WHERE ID = 98245", otherOwner, &CodeList, Data},
        {"a translation of a code list's text",
         "INSERT INTO STRING_LOCAL (ID, STRING, REG_ID, \"LANGUAGE\", NAME) VALUES (98246, 98245, 98243, 1022, 'in')",
         otherOwner, &CodeList, Data},
        {"a translation of a code list's text naming his note",
         "INSERT INTO STRING_LOCAL (ID, STRING, REG_ID, \"LANGUAGE\", NAME) VALUES (98247, 98245, 98201, 1022, 'in')",
         otherOwner, &CodeList, Data},
        {"unlocking a code list", "UPDATE REGISTRATION SET UMASK = 1 WHERE ID = 98243", otherOwner, &CodeList, Access},
        {"a code list's language", "UPDATE REGISTRATION SET DEFAULT_LANGUAGE = 1022 WHERE ID = 98243", otherOwner,
         &CodeList, Data},
        {"deleting a code list's registration", "DELETE FROM REGISTRATION WHERE ID = 98243", otherOwner, &CodeList, Data},
        {"a link from another owner's note to a code list",
         "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98321, 98211, 98243, 10301)",
         otherOwner, &Theirs, Data},
        // A record of his may name one outside user space.
        {"a note of his about a code list",
         "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98322, 98201, 98243, 10301)", "",
         &Mine, Data},
        {"a note of his about the administrator's user record",
         "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98323, 98201, 98233, 10301)", "",
         &Mine, Data},
        {"a new user record", NewRegistration("AUSER", 110, 1, "98101", "98101", "0"), adminOnly},
        {"a new group record", NewRegistration("AGROUP", 111, 1, "98101", "98101", "0"), adminOnly},
        {"a new code list", NewRegistration("LINDEX", 67, 1, "98101", "NULL", "NULL"), adminOnly},

        // A record's kind and creator stay as it was made: re-typing is
        // refused, not checked again.
        {"re-typing his note as a group account",
         "UPDATE REGISTRATION SET \"TABLE\" = 'ACCOUNT', OID = 104, OTYPE = 4 WHERE ID = 98201", otherOwner},
        {"re-typing his note as a user record", "UPDATE REGISTRATION SET \"TABLE\" = 'AUSER', OID = 110 WHERE ID = 98201",
         otherOwner},
        {"his note as another kind of note", "UPDATE REGISTRATION SET OTYPE = 2 WHERE ID = 98201", otherOwner},
        {"his note's table name", "UPDATE REGISTRATION SET \"TABLE\" = 'ACCOUNT' WHERE ID = 98201", otherOwner},
        {"re-typing his account as a group", "UPDATE REGISTRATION SET OTYPE = 4 WHERE ID = 98253", otherOwner},
        {"another creator of his note", "UPDATE REGISTRATION SET CREATOR = 98102 WHERE ID = 98201", otherOwner},
        {"no creator of his note", "UPDATE REGISTRATION SET CREATOR = NULL WHERE ID = 98201", otherOwner},
        {"re-typing his note with its owner and language",
         "UPDATE REGISTRATION SET OWNERG = 98150, DEFAULT_LANGUAGE = 1022, OTYPE = 3 WHERE ID = 98201", otherOwner},
        {"his note's table number alone", "UPDATE REGISTRATION SET OID = 104 WHERE ID = 98201", otherOwner},
        {"his document's table number alone", "UPDATE REGISTRATION SET OID = 103 WHERE ID = 98267", otherOwner},
        // A number given up would be free for a record of another kind.
        {"renumbering his note", "UPDATE REGISTRATION SET ID = 98293 WHERE ID = 98201", otherOwner, nullptr, Data, {}, false,
         nullptr, "The record 1000098201 is named by a link: it keeps its number."},

        // A record goes to a user or a group that exists, never to a deleted user.
        {"giving his note to another user", "UPDATE REGISTRATION SET OWNERU = 98102 WHERE ID = 98201", "", &Mine, Access},
        {"giving his note to a group he is not in", "UPDATE REGISTRATION SET OWNERG = 98151 WHERE ID = 98201", "", &Mine,
         Access},
        {"giving his note to a deleted user", "UPDATE REGISTRATION SET OWNERU = 98104 WHERE ID = 98201",
         "The user 98104 does not exist or is deleted: a record cannot be given to him."},
        {"giving his note to a user marked deleted by the second bit",
         "UPDATE REGISTRATION SET OWNERU = 98105 WHERE ID = 98201",
         "The user 98105 does not exist or is deleted: a record cannot be given to him."},
        {"giving his note to a user that does not exist", "UPDATE REGISTRATION SET OWNERU = 98999 WHERE ID = 98201",
         "The user 98999 does not exist or is deleted: a record cannot be given to him."},
        {"giving his note to a group that does not exist", "UPDATE REGISTRATION SET OWNERG = 999999 WHERE ID = 98201",
         "The group 999999 does not exist: a record cannot be given to it."},
        {"giving his group's note to a group that does not exist",
         "UPDATE REGISTRATION SET OWNERG = 999999 WHERE ID = 98231",
         "The group 999999 does not exist: a record cannot be given to it."},

        // A new record is its writer's: created by him, owned by him or
        // nobody, and by one of his groups or his default group.
        {"a new note created and owned by another user", NewRegistration("NOTE", 103, 1, "98102", "98102", "0"),
         creatorRefusal},
        {"a new note of his created by another user", NewRegistration("NOTE", 103, 1, "98102", "98101", "0"),
         creatorRefusal},
        {"a new note without creator", NewRegistration("NOTE", 103, 1, "NULL", "98101", "0"),
         creatorRefusal},
        {"a new note of his owned by another user", NewRegistration("NOTE", 103, 1, "98101", "98102", "0"),
         "A new record cannot be given to another user."},
        {"a new note of his in a group he is not in", NewRegistration("NOTE", 103, 1, "98101", "98101", "98151"),
         "A new record cannot be given to a group the user is not in."},
        {"a new note naming another table", NewRegistration("AUSER", 103, 1, "98101", "98101", "0"),
         "The new record's table AUSER is not the table 103 of its kind."},
        {"a new record of a table the database does not list", NewRegistration("NOTE", 424242, 1, "98101", "98101", "0"),
         "The new record's table NOTE is not the table 424242 of its kind."},
        {"a new note of his", NewRegistration("NOTE", 103, 1, "98101", "98101", "0"), "", nullptr, Data, {}, false,
         "SELECT COUNT(*) FROM REGISTRATION WHERE ID = 98295 AND CREATOR = 98101 AND OWNERU = 98101"},
        {"a new note of his group's without an owner user", NewRegistration("NOTE", 103, 1, "98101", "NULL", "98150"),
         "", nullptr, Data, {}, false, "SELECT COUNT(*) FROM REGISTRATION WHERE ID = 98295 AND OWNERG = 98150"},
        {"a new account in his default group for accounts", NewRegistration("ACCOUNT", 104, 2, "98101", "98101", "98151"),
         "", nullptr, Data, {}, false, "SELECT COUNT(*) FROM REGISTRATION WHERE ID = 98295 AND OWNERG = 98151"},
        {"a new note in his default group for notes, which does not exist",
         NewRegistration("NOTE", 103, 1, "98101", "98101", "999999"),
         "A new record cannot be given to a group the user is not in."},

        // A new record is of a kind its table lists.
        {"a new registration of the registrations", NewRegistration("REGISTRATION", 63, 1, "98101", "98101", "0"),
         "The table REGISTRATION holds no records of the kind 1."},
        {"a new registration of the links", NewRegistration("OBJECT_RELATION2", 122, 1, "98101", "98101", "0"),
         "The table OBJECT_RELATION2 holds no records of the kind 1."},
        {"a new note of a kind notes do not have", NewRegistration("NOTE", 103, 99, "98101", "98101", "0"),
         "The table NOTE holds no records of the kind 99."},
        {"a new folder", NewRegistration("JFILE3", 101, 2, "98101", "98101", "0"), "", nullptr, Data, {}, false,
         "SELECT COUNT(*) FROM REGISTRATION WHERE ID = 98295 AND OID = 101 AND OTYPE = 2"},

        // A new record's RID text is the one the database derives from its
        // number, and it stays: nobody takes the texts others will get.
        {"a new note under the RID text of the next number", newNoteAt("98295", "1000098296"), notDerived("1000098296")},
        {"a new note under another database's RID text", newNoteAt("98295", "2000098295"), notDerived("2000098295")},
        {"a new note under a RID text with a leading zero", newNoteAt("98295", "01000098295"), notDerived("01000098295")},
        {"a new note under a RID text of its own making", newNoteAt("98295", "NEXT"), notDerived("NEXT")},
        {"changing his note's RID text to the next number's",
         "UPDATE REGISTRATION SET REG_ID = '" + Rid(99999 + 1) + "' WHERE ID = 98201", otherOwner},
        {"changing his note's RID text to a text of its own making", "UPDATE REGISTRATION SET REG_ID = 'X' WHERE ID = 98201",
         otherOwner},
        // Texts are compared exactly: a blank added makes another text.
        {"a new note under its RID text with trailing blanks", newNoteAt("98295", "1000098295  "),
         notDerived("1000098295  ")},
        {"a new note whose table's name has a trailing blank",
         "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, CREATOR, OWNERU, UMASK, \"TYPE\") "
         "VALUES (98295, '1000098295', 'NOTE ', 1, 1, 103, 98101, 98101, 1, 0)",
         "The new record's table NOTE  is not the table 103 of its kind."},
        {"a new note whose table's name is in small letters",
         "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, CREATOR, OWNERU, UMASK, \"TYPE\") "
         "VALUES (98295, '1000098295', 'note', 1, 1, 103, 98101, 98101, 1, 0)",
         "The new record's table note is not the table 103 of its kind."},
        {"blanks after his note's RID text", "UPDATE REGISTRATION SET REG_ID = REG_ID || '  ' WHERE ID = 98201", otherOwner},
        {"a blank after his note's table name", "UPDATE REGISTRATION SET \"TABLE\" = 'NOTE ' WHERE ID = 98201", otherOwner},
        {"his note's table name in small letters", "UPDATE REGISTRATION SET \"TABLE\" = 'note' WHERE ID = 98201", otherOwner},
        // The sequence gives no number below 1.
        {"a new note at number 0", newNoteAt("0", "1000000000"), notGivenOut("0")},
        {"a new note at number -5", newNoteAt("-5", "999999995"), notGivenOut("-5")},
        {"a new note at number -9223372036854775000", newNoteAt("-9223372036854775000", "145225000"),
         notGivenOut("-9223372036854775000")},

        // A row keeps its number: a number given up would be free for
        // another's row, one taken another's.
        {"changing his note row's number to one given to him", "UPDATE NOTE SET ID = 98298 WHERE ID = 98202",
         RowKeepsItsNumber("NOTE", 98202)},
        {"changing the number of an occurrence of his recurrent task",
         "EXECUTE BLOCK AS BEGIN " + InsertRowOfHis(RowsOfHis[1], "98210")
             + "; UPDATE TASK_RECURRENCE SET ID = 98209 WHERE ID = 98210; END",
         RowKeepsItsNumber("TASK_RECURRENCE", 98210)},
        {"changing the number of the link to his note", "UPDATE OBJECT_RELATION2 SET ID = 98398 WHERE ID = 98302",
         RowKeepsItsNumber("OBJECT_RELATION2", 98302)},
    };
    // A new row takes a number the sequence gave his own connection (from
    // NEXTVAL, or left empty for the sequence to fill): one not given yet
    // is a colleague's to come, one given to a colleague's connection his
    // next row's, whose insert would fail on the key.
    for (const RowOfHis& row : RowsOfHis) {
        // Each row yields five cases: three numbers the database must refuse and two ways of
        // getting a number that it must accept. As a std::string the name can be joined with the
        // literals below. A new entry in RowsOfHis gets all five without any further change here.
        const std::string what = row.what;
        // No record is given, so ProgramAnswer is not asked: the user may write to this record,
        // and only the number stands in the way. No refusal for administrators is given either, so
        // the same insert at the same number must pass for them.
        cases.push_back({what + " at a number the sequence has not given yet", InsertRowOfHis(row, N(AheadNumber)),
                         RowNumberNotGiven(row.table, AheadNumber)});
        // Rests on the colleague's connection that RunPart opens and keeps for its whole run. The
        // number has been given out by the sequence, but not to the connection that writes here,
        // and that alone must be enough for the refusal.
        cases.push_back({what + " at a number given to a colleague's connection",
                         InsertRowOfHis(row, N(ColleaguesNumbers)), RowNumberNotGiven(row.table, ColleaguesNumbers)});
        // Eight numbers, four on each side of the border: if the colleague's began at 100, the run
        // would be 96 to 103, with 96 to 99 the user's own. The refusal may name 100, 101, 102 or
        // 103, depending on which the server meets first, so the last three are listed as further
        // answers. As the statement fails as a whole, the rows at 96 to 99 must not stay behind
        // either, which the comparison of the data in RunPart checks.
        cases.push_back({what + " in one statement over a run of numbers from his into a colleague's",
                         InsertRowOfHis(row, "r.N", Numbers(ColleaguesNumbers - 4, 8)), RowNumberNotGiven(row.table, ColleaguesNumbers), nullptr, Data,
                         {RowNumberNotGiven(row.table, ColleaguesNumbers + 1),
                          RowNumberNotGiven(row.table, ColleaguesNumbers + 2),
                          RowNumberNotGiven(row.table, ColleaguesNumbers + 3)}});
        // The number is drawn inside the statement itself, by the connection that writes the row,
        // so it counts as given to that connection. Here the record is passed, so the program's
        // rule must allow the change too, and row.added must yield 1 afterwards.
        cases.push_back({what + " at a number NEXTVAL gave him", InsertRowOfHis(row, "g.AVAL", "NEXTVAL('GLOBAL') g"), "",
                         row.record, Data, {}, false, row.added});
        // An empty number text makes an insert that leaves the number to the database. The query
        // row.added is shared with the case before; in both, the number is not known when the list
        // is built, so the query has to find the row by something else.
        cases.push_back({what + " with its number left empty", InsertRowOfHis(row, ""), "", row.record, Data, {}, false,
                         row.added});
    }
    return cases;
}

// Runs the cases of one part of the list. For each case it asks the program's own rule, has the
// user's statement run under three isolations with the data compared before and after, and then
// repeats it as the administrator, as SYSDBA and as a login that is no user. `part` counts from 0
// and must stay below `parts`, and `parts` must not be 0, since it divides.
void PlainSqlRules::RunPart(std::size_t part, std::size_t parts)
{
    // Serves as the observer as well as a subject: it resets the data and reads every picture of
    // it over its own connection, apart from the logins under test. It therefore sees only what
    // those logins have committed, and what it reads does not depend on their rights.
    auto admin = s_scratch->attach();
    // The logins are opened once and kept for the whole part, not once per case. Numbers are given
    // per connection, so a connection reopened in between would no longer be the one that holds
    // them.
    auto user = Login(m_user);
    // An administrator among the users of this database, kept apart from the attachment above so
    // that both ways of being allowed everything are tried.
    auto chief = Login(m_admin);
    // Has an account on the server but no user record here, so its statements get past the grants
    // and must be stopped by the rules themselves.
    auto stranger = Login(m_stranger);
    // A colleague at work, whose connection holds ColleaguesNumbers.
    auto her = Login(m_other);
    // The user's statement, also through the ODBC driver inside a snapshot
    // and in table stability (its SQL_TXN_SERIALIZABLE): judged alike.
    auto snapshot = Connect(CDatabase::Isolation::Snapshot);
    // Table stability is the strictest isolation of the three: its transaction keeps other
    // connections from writing to the tables it has used. Each attempt must have ended its
    // transaction before the administrator's connection resets the data again, or that reset would
    // have to wait or fail.
    auto stable = Connect(CDatabase::Isolation::TableStability);
    // Both connections are dereferenced in the loop, so the function stops here if either could
    // not be opened.
    ASSERT_TRUE(snapshot && stable);
    // Holds the list for the whole loop, because the cases are used by reference below.
    const std::vector<PlainSqlCase> all = PlainSqlCases();
    // Cuts the list into half-open ranges that meet without gap or overlap. With 10 cases and 3
    // parts they are 0 to 3, 3 to 6 and 6 to 10. Multiplying before dividing matters: 10 / 3 * 3
    // would end at 9 and drop the last case. With more parts than cases some ranges are empty, and
    // the loop then does nothing.
    const std::size_t from = all.size() * part / parts, to = all.size() * (part + 1) / parts;
    for (std::size_t i = from; i < to; ++i) {
        const PlainSqlCase& c = all[i];
        // Most checks below compare plain texts, so without the case's name a failure would not
        // tell which statement it belongs to.
        SCOPED_TRACE(c.what);
        // The program's rule gives the same answer for the record.
        if (c.record) {
            // Ties the database's rules to the program's: one expected text has to match both. A
            // case may name a record only if the program's rule gives the very same sentence.
            // Where a rule of the database alone decides, such as the creator of a new record or a
            // link's index, the record stays null and this check is skipped.
            EXPECT_EQ(ProgramAnswer(*c.record, c.change), c.refusal);
        }
        // One run of the case over one connection. The order is fixed: reset the data, take the
        // picture before, write, then compare the answer and the picture after. The write is
        // passed in as a function so that it starts only after the reset, and so that connections
        // of different types can share the same checks.
        const auto attempt = [&](const char* isolation, const std::function<std::string()>& write) {
            SCOPED_TRACE(isolation);
            // The run before may have written, and the cases use the same fixed numbers over and
            // over, such as 98210 and 98295. Without the reset an accepted insert would meet its
            // own row from the run before and fail on the key.
            Reset(admin);
            // Snapshot() yields the query and its single value stands for the state of the data,
            // so two states can be compared as texts. It is taken after the reset; taken earlier,
            // it would show what the run before left.
            const std::string before = admin.queryValue(Snapshot());
            // The refusal's text, or an empty text if the statement passed.
            const std::string refused = write();
            // Usually one exact answer is expected. A statement over many rows can break several
            // rules at once, and then any of the listed refusals will do, since the order in which
            // the server reaches the rows decides which comes first.
            if (c.orRefusal.empty()) {
                EXPECT_EQ(refused, c.refusal);
            } else {
                // EXPECT_TRUE would report only true or false, so the answer received is added to
                // the message.
                EXPECT_TRUE(refused == c.refusal
                            || std::find(c.orRefusal.begin(), c.orRefusal.end(), refused) != c.orRefusal.end())
                    << refused;
            }
            // changesNothing marks an accepted statement without effect: setting UMASK to itself
            // and DATA_CHANGE to NULL on the user's own registration must pass, yet leave the data
            // as it was. The NULL must therefore not reach the stored date.
            if (!c.refusal.empty() || c.changesNothing) {
                // Covers the blocks of several statements as well. If deleting the account's row
                // succeeds and deleting its registration is then refused, the row has to be back.
                EXPECT_EQ(admin.queryValue(Snapshot()), before) << "nothing of a refused statement is written";
            } else {
                // An empty answer is not enough. If the database dropped the change silently, the
                // user would be told of a success that never took place, so an accepted statement
                // must also show in the data.
                EXPECT_NE(admin.queryValue(Snapshot()), before);
            }
            // Looks at one exact effect where a mere difference in the data would say too little.
            // The version 98207 of his text, for instance, is inserted under the REG_ID 98211 and
            // must be found under 98201, the record its text belongs to. Each such query is
            // written to yield 1.
            if (c.after) {
                EXPECT_EQ(admin.queryValue(c.after), "1") << c.after;
            }
            // Tries the harm the occurrence rules are there to prevent. After the user's refused
            // attempt to hang his occurrence on the colleague's task, the program's deletion must
            // still work for her; an occurrence left naming her task would block it. It comes
            // after the comparison of the data, because it changes the data itself.
            if (c.herDeletion) {
                zq::MessageAnswerer quiet;  // a refused deletion would be reported
                // A connection of her own type for the program's deletion, local to this block and
                // separate from the outer `her`, which holds the numbers and must stay open.
                auto her = m_logins->Connect(m_other, m_password);
                // Leaves only this lambda on a failure, not RunPart, so the other runs of the case
                // still take place.
                ASSERT_TRUE(her);
                // An empty answer is a completed deletion; any other text would name the reason
                // for a refusal.
                EXPECT_EQ(DeleteAsTheProgramDoes(*her, c.herDeletion->rID), "") << "her deletion through the program";
                // An empty answer alone would not prove the deletion, so its result is read back.
                // The program's deletion keeps the registration and marks it: the lowest bit of
                // TYPE is 1 and no row of the record is left in its table, which together read
                // "1:0". Had nothing happened, the first figure would be 0 and the second the
                // number of rows still there. Higher bits of TYPE do not matter here.
                EXPECT_EQ(admin.queryValue("SELECT BIN_AND(\"TYPE\", 1) || ':' || (SELECT COUNT(*) FROM "
                                           + std::string(c.herDeletion->table) + " WHERE REG_ID = r.ID) FROM "
                                           "REGISTRATION r WHERE r.ID = " + N(c.herDeletion->rID)),
                          "1:0");
            }
        };
        // The plain login under read committed. Each of the three runs has its own reset, so an
        // accepted statement is carried out in full three times.
        attempt("read committed", [&] { return Attempt(user, c.sql); });
        // In a snapshot a transaction sees the data as it was when it began, so a rule that looks
        // up other rows could judge by an older state. The answer must still be the one given
        // under read committed.
        attempt("snapshot", [&] { return Attempt(*snapshot, c.sql); });
        attempt("table stability", [&] { return Attempt(*stable, c.sql); });

        // The administrator's writes all pass, and so do SYSDBA's, but a
        // link is never left naming nothing.
        Reset(admin);
        // Mostly an empty text, since administrators are bound by few of the rules. Where one is
        // set it need not be the user's: renumbering note 98201 expects the general refusal for
        // the user, but for administrators the sentence that a record named by a link keeps its
        // number.
        EXPECT_EQ(Attempt(chief, c.sql), c.everyone);
        // Needed again, because the statement just passed for the administrator in most cases and
        // its rows are now in the data.
        Reset(admin);
        // The same expectation over the attachment that resets and reads the data. It holds for
        // this login without any user record, while the login below is refused for lacking one.
        EXPECT_EQ(Attempt(admin, c.sql), c.everyone);

        // A login with a user's grants but no user of this database writes
        // none, new records included.
        Reset(admin);
        // One answer for every case, taken from the login and not from the case. Whatever else a
        // statement breaks, and even where it would pass for the user, this sentence must come
        // first; a different refusal here would mean that some other rule was reached before the
        // login was looked up.
        EXPECT_EQ(Attempt(stranger, c.sql), "The login " + m_stranger.toStdString() + " is no user of this database.");
    }
}


} // namespace zq::rulestest
