// The write-rights rule held by the server: plain SQL of a user's login, made
// the program's way, is refused what the program's rule refuses, with the
// program's words, and nothing of a refused statement is written; the
// administrator's writes all pass; one table of registrations gives the
// same answer through the program's rule (facade/RecordRights) and through
// the server, and so does each case of plain SQL about one record. A login
// without grants reaches no object of the database and learns no text
// through the search routines.
#include "ServerRulesFixture.h"

#include "core/AppMessageBox.h"
#include "core/db/CDBException.h"
#include "core/db/RecordRuleRefusal.h"
#include "core/db/CExtDatabase.h"
#include "core/db/TransactionScope.h"
#include "facade/RecordRights.h"
#include "facade/RecordVersion.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using zq::fb::FbError;
using zq::fb::FbSession;
using zq::fb::Target;

namespace {

using namespace zq::rulestest;

TEST_F(ServerRules, PlainSqlOfAUserIsRefusedWhatTheProgramRefuses)
{
    const std::string otherOwner = "You may not change this record.";
    const std::string locked = "The record is locked.";
    using zq::facade::RecordChange;
    constexpr auto Data = RecordChange::Data;
    constexpr auto Access = RecordChange::Access;
    struct Case {
        const char* what;
        std::string sql;
        std::string refusal;  // empty: allowed
        // The record the program's rule is asked about, and what for (none
        // where the statement is about several records or links only).
        const Registration* record = nullptr;
        RecordChange change = RecordChange::Data;
        // A statement over several records is refused at the first one the
        // database meets, in an order it does not promise: the refusals of
        // other records it may meet first.
        std::vector<std::string> orRefusal = {};
        // An allowed statement that changes nothing the snapshot shows.
        bool changesNothing = false;
        // A query that answers 1 after the user's statement.
        const char* after = nullptr;
        // What the administrator and SYSDBA are told: they pass, but where the
        // statement would leave a link naming nothing.
        std::string everyone = {};
    };
    const std::string marked = "The record is marked deleted.";
    const std::string foreign = "The record belongs to another database.";
    const auto kinds = [](int index) {
        return "The link " + std::to_string(index) + " is not allowed between records of these kinds.";
    };
    const std::string dated9999 = "'9999-12-31 23:59:59.999'";
    const std::string adminOnly = "Records of this kind are written by the database administrator only.";
    const std::string creatorRefusal = "A new record is created by the user who writes it.";
    const auto adminLinks = [](std::int64_t rID) {
        return "The links of record " + std::to_string(rID) + " are written by the database administrator only.";
    };
    const auto stillNamed = [](std::int64_t rID, const std::string& table) {
        return "The record " + std::to_string(rID) + " is still named by a row of " + table
               + ": its rows and the links to it are removed before the record.";
    };
    const auto notGivenOut = [](const std::string& number) {
        return "The record number " + number + " has not been given out by the database: a new record takes its number "
               "from NEXTVAL('GLOBAL').";
    };
    // A new note of his at `number` under the RID text `rid`.
    const auto newNoteAt = [](const std::string& number, const std::string& rid) {
        return "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, CREATOR, OWNERU, UMASK, \"TYPE\") "
               "VALUES (" + number + ", '" + rid + "', 'NOTE', 1, 1, 103, 98101, 98101, 1, 0)";
    };
    const auto notDerived = [](const std::string& rid) {
        return "The RID text " + rid + " is not the one of the record number 98295: a new record's RID text is "
               "1000098295.";
    };
    const Case cases[] = {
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
          stillNamed(98267, "JFILE3"), stillNamed(98271, "NOTE")},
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
         "The linked record 98241 is marked deleted."},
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
         "The linked record 98271 does not exist."},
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
         nullptr, "The record 98201 is named by a link: it keeps its number."},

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
        {"a new note at number -9223372036854775000", newNoteAt("-9223372036854775000", "1"),
         notGivenOut("-9223372036854775000")},
    };

    auto admin = s_scratch->attach();
    auto user = Login(m_user);
    auto chief = Login(m_admin);
    auto stranger = Login(m_stranger);
    // The user's statement, also through the ODBC driver inside a snapshot
    // and in table stability (its SQL_TXN_SERIALIZABLE): judged alike.
    auto snapshot = Connect(CDatabase::Isolation::Snapshot);
    auto stable = Connect(CDatabase::Isolation::TableStability);
    ASSERT_TRUE(snapshot && stable);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The program's rule gives the same answer for the record.
        if (c.record) {
            EXPECT_EQ(ProgramAnswer(*c.record, c.change), c.refusal);
        }
        const auto attempt = [&](const char* isolation, const std::function<std::string()>& write) {
            SCOPED_TRACE(isolation);
            Reset(admin);
            const std::string before = admin.queryValue(Snapshot());
            const std::string refused = write();
            if (c.orRefusal.empty()) {
                EXPECT_EQ(refused, c.refusal);
            } else {
                EXPECT_TRUE(refused == c.refusal
                            || std::find(c.orRefusal.begin(), c.orRefusal.end(), refused) != c.orRefusal.end())
                    << refused;
            }
            if (!c.refusal.empty() || c.changesNothing) {
                EXPECT_EQ(admin.queryValue(Snapshot()), before) << "nothing of a refused statement is written";
            } else {
                EXPECT_NE(admin.queryValue(Snapshot()), before);
            }
            if (c.after) {
                EXPECT_EQ(admin.queryValue(c.after), "1") << c.after;
            }
        };
        attempt("read committed", [&] { return Attempt(user, c.sql); });
        attempt("snapshot", [&] { return Attempt(*snapshot, c.sql); });
        attempt("table stability", [&] { return Attempt(*stable, c.sql); });

        // The administrator's writes all pass, and so do SYSDBA's, but a
        // link is never left naming nothing.
        Reset(admin);
        EXPECT_EQ(Attempt(chief, c.sql), c.everyone);
        Reset(admin);
        EXPECT_EQ(Attempt(admin, c.sql), c.everyone);

        // A login with a user's grants but no user of this database writes
        // none, new records included.
        Reset(admin);
        EXPECT_EQ(Attempt(stranger, c.sql), "The login " + m_stranger.toStdString() + " is no user of this database.");
    }
}

// Logins, roles and grants are the administrator's: a user's login makes
// no login (a role's name included), lends itself no role or right, and
// changes no other login; nothing of it is written.
TEST_F(ServerRules, AUsersLoginMakesNoLoginsRolesOrGrants)
{
    const std::string user = m_user.toStdString();
    const std::string chief = m_admin.toStdString();
    const std::string password = "'" + m_password.toStdString() + "x'";
    const std::string statements[] = {
        "CREATE USER RDB$ADMIN PASSWORD " + password,
        "CREATE USER ZQ_NEW_" + user + " PASSWORD " + password,
        "ALTER USER " + chief + " PASSWORD " + password,
        "ALTER USER " + user + " GRANT ADMIN ROLE",
        "DROP USER " + m_stranger.toStdString(),
        "CREATE ROLE ZQ_ROLE_" + user,
        "GRANT RDB$ADMIN TO " + user,
        "GRANT RDB$ADMIN TO " + m_stranger.toStdString(),
        "GRANT INSERT, UPDATE, DELETE ON AUSER TO " + user,
        "GRANT UPDATE ON AOPTION TO RDB$ADMIN",
        "GRANT SELECT ON ZQ_STAMPING TO PUBLIC",
        "GRANT EXECUTE ON PROCEDURE ZQ_DATA_CHANGED TO " + user,
        "REVOKE ALL ON ALL FROM " + chief,
        "REVOKE SELECT ON REGISTRATION FROM " + m_stranger.toStdString(),
        "ALTER ROLE RDB$ADMIN SET AUTO ADMIN MAPPING",
    };
    auto admin = s_scratch->attach();
    // The logins are the server's, shared with the tests running beside
    // this one: the facts name only those the statements name.
    const std::string named = "'" + user + "', '" + chief + "', '" + m_stranger.toStdString() + "', 'ZQ_NEW_" + user
                              + "', 'RDB$ADMIN'";
    const std::string logins = "SELECT 'login ' || TRIM(SEC$USER_NAME) || ':' || IIF(COALESCE(SEC$ACTIVE, TRUE), 1, 0) "
                               "|| ':' || IIF(COALESCE(SEC$ADMIN, FALSE), 1, 0) FROM SEC$USERS "
                               "WHERE UPPER(SEC$USER_NAME) IN (" + named + ") ORDER BY 1";
    // Every grant, role and mapping, and the named logins, one fact a line.
    const auto facts = [&admin, &logins] {
        std::vector<std::string> all = admin.queryColumn(
            "SELECT TRIM(RDB$USER) || ':' || RDB$USER_TYPE || ':' || TRIM(RDB$PRIVILEGE) || ':' || "
            "COALESCE(RDB$GRANT_OPTION, 0) || ':' || TRIM(RDB$RELATION_NAME) || ':' || COALESCE(TRIM(RDB$FIELD_NAME), '') "
            "|| ':' || TRIM(COALESCE(RDB$GRANTOR, '')) FROM RDB$USER_PRIVILEGES ORDER BY 1");
        for (const char* sql : {"SELECT 'role ' || TRIM(RDB$ROLE_NAME) || ':' || COALESCE(RDB$SYSTEM_FLAG, 0) FROM RDB$ROLES "
                                "ORDER BY 1",
                                logins.c_str(),
                                "SELECT 'mapping ' || TRIM(SEC$MAP_NAME) FROM SEC$GLOBAL_AUTH_MAPPING ORDER BY 1",
                                "SELECT 'mapping ' || TRIM(RDB$MAP_NAME) FROM RDB$AUTH_MAPPING ORDER BY 1"})
            for (std::string& fact : admin.queryColumn(sql))
                all.push_back(std::move(fact));
        return all;
    };
    auto login = Login(m_user);
    for (const std::string& sql : statements) {
        SCOPED_TRACE(sql);
        const std::vector<std::string> before = facts();
        ASSERT_GT(before.size(), 100u);
        EXPECT_NE(Attempt(login, sql), "") << "allowed";
        EXPECT_EQ(facts(), before) << "nothing of a refused statement is written";
    }
}

// A deleted user keeps his row, which names his records; a login of his
// name, made again outside the program, is no user of the database and
// writes nothing. The program marks a deleted record by either of the two
// lowest bits of TYPE, and so does the server.
TEST_F(ServerRules, ADeletedUsersLoginWritesNothing)
{
    auto admin = s_scratch->attach();
    Reset(admin);
    auto login = Login(m_user);
    const std::string save = "UPDATE NOTE SET SUBJECT = 'changed' WHERE ID = " + N(Mine.rID + 1);
    EXPECT_EQ(Attempt(login, save), "") << "his own note, while he is a user";
    for (const int type : {1, 2, 3}) {
        SCOPED_TRACE(type);
        Reset(admin);
        admin.execute("UPDATE REGISTRATION SET \"TYPE\" = " + N(type) + " WHERE ID = " + N(HisUser.rID));
        const std::string before = admin.queryValue(Snapshot());
        for (const std::string& sql : {save, NewRegistration("NOTE", 103, 1, N(User), N(User), "0")}) {
            SCOPED_TRACE(sql);
            EXPECT_EQ(Attempt(login, sql), "The login " + m_user.toStdString() + " is no user of this database.");
        }
        EXPECT_EQ(admin.queryValue(Snapshot()), before) << "nothing of a refused statement is written";
    }
    Reset(admin);
}

// A user who deletes his record and makes it again under its number as
// another kind would turn the links to it into links the server refuses to
// make (his document in another user's folder becoming a note in it): a
// number once given to a record is not used again, and a record keeps its
// number. Whatever the order of his statements, committed one by one or
// in one block, no link of the database ends at a kind its index does not
// allow, and the refused statement writes nothing.
TEST_F(ServerRules, ARecordDeletedAndMadeAgainKeepsItsKind)
{
    const std::string link = "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98330, "
                             + N(TheirFolder.rID) + ", " + N(HisDocument.rID) + ", 10105)";
    const std::string unlink = "DELETE FROM OBJECT_RELATION2 WHERE ID = 98330";
    const std::string removeRow = "DELETE FROM JFILE3 WHERE REG_ID = " + N(HisDocument.rID);
    const std::string removeRecord = "DELETE FROM REGISTRATION WHERE ID = " + N(HisDocument.rID);
    const std::string asNote = "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, CREATOR, OWNERU, UMASK, "
                               "\"TYPE\") VALUES (" + N(HisDocument.rID) + ", '" + N(1000000000 + HisDocument.rID)
                               + "', 'NOTE', 1, 1, 103, 98101, 98101, 1, 0)";
    const std::string used = "The record number " + N(HisDocument.rID) + " was used before and is not used again.";
    const std::string otherOwner = "You may not change this record.";
    // A registration goes with nothing left naming it.
    const auto stillNamed = [](const std::string& table) {
        return "The record " + N(HisDocument.rID) + " is still named by a row of " + table
               + ": its rows and the links to it are removed before the record.";
    };
    struct Case {
        const char* what;
        std::vector<std::string> allowed;  // each committed on its own
        std::string refused;
        std::string refusal;
    };
    const Case cases[] = {
        {"all in one block", {},
         "EXECUTE BLOCK AS BEGIN " + link + "; " + removeRow + "; " + removeRecord + "; " + asNote + "; END",
         stillNamed("OBJECT_RELATION2")},
        {"each statement committed", {link, removeRow}, removeRecord, stillNamed("OBJECT_RELATION2")},
        {"its row left", {link, unlink}, removeRecord, stillNamed("JFILE3")},
        {"the link removed first", {link, unlink, removeRow, removeRecord}, asNote, used},
        {"the link removed first, all in one block", {},
         "EXECUTE BLOCK AS BEGIN " + link + "; " + unlink + "; " + removeRow + "; " + removeRecord + "; " + asNote
             + "; END",
         used},
        {"renumbered instead of deleted", {link}, "UPDATE REGISTRATION SET ID = 98293 WHERE ID = " + N(HisDocument.rID),
         otherOwner},
    };
    // Links of the cases' records whose kinds the index does not allow.
    const std::string wrongLinks =
        "SELECT COUNT(*) FROM OBJECT_RELATION2 l JOIN REGISTRATION a ON a.ID = l.REG_ID "
        "JOIN REGISTRATION b ON b.ID = l.LINK_REG_ID WHERE l.ID BETWEEN 98300 AND 98399 AND NOT EXISTS "
        "(SELECT 1 FROM OBJECT_RELATION_ALLOW w WHERE w.REL_INDEX = l.REL_INDEX AND w.OID = a.OID AND w.OTYPE = a.OTYPE "
        "AND w.LINK_OID = b.OID AND w.LINK_OTYPE = b.OTYPE)";
    auto admin = s_scratch->attach();
    auto user = Login(m_user);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset(admin);
        for (const std::string& sql : c.allowed) {
            SCOPED_TRACE(sql);
            ASSERT_EQ(Attempt(user, sql), "");
        }
        const std::string before = admin.queryValue(Snapshot());
        EXPECT_EQ(Attempt(user, c.refused), c.refusal);
        EXPECT_EQ(admin.queryValue(Snapshot()), before) << "nothing of a refused statement is written";
        EXPECT_EQ(admin.queryValue(wrongLinks), "0");
        EXPECT_EQ(admin.queryValue("SELECT COUNT(*) FROM REGISTRATION WHERE ID = " + N(HisDocument.rID)
                                   + " AND OID <> 101"),
                  "0");
    }
    // The administrator's deletion leaves what he leaves, but no link naming
    // nothing; the number is used all the same.
    Reset(admin);
    auto chief = Login(m_admin);
    ASSERT_EQ(Attempt(user, link), "");
    EXPECT_EQ(Attempt(chief, removeRecord), stillNamed("OBJECT_RELATION2"));
    ASSERT_EQ(Attempt(chief, "EXECUTE BLOCK AS BEGIN " + unlink + "; " + removeRecord + "; END"), "");
    EXPECT_EQ(Attempt(user, asNote), used);
    EXPECT_EQ(admin.queryValue(wrongLinks), "0");
    // A number the administrator freed is his to use again.
    Reset(admin);
    EXPECT_EQ(Attempt(user, "EXECUTE BLOCK AS BEGIN " + removeRow + "; " + removeRecord + "; END"), "");
    EXPECT_EQ(Attempt(chief, asNote), "");
    Reset(admin);
}

// A writer inside a snapshot, or in table stability, that began before the
// administrator's change is judged by the users, group memberships, grants
// and records committed when he writes, as a writer in read committed is:
// what the snapshot still shows does not let him write, and a link's far end
// is taken as it is now. A link he removes or moves after the record that
// gave him his right went to another user, or was marked deleted, is
// refused so too. Table stability keeps REGISTRATION to itself from the
// statement that writes it on, so nothing else can read it then: a
// registration it reads that changed since the transaction began is
// refused as changed when the write itself is one of REGISTRATION or stamps
// it, where read committed names what changed.
TEST_F(ServerRules, AWriterInAnOldSnapshotIsJudgedByWhoHeIsNow)
{
    const std::string noUser = "The login " + m_user.toStdString() + " is no user of this database.";
    const std::string otherOwner = "You may not change this record.";
    const std::string leftGroup = "DELETE FROM AUSER_GROUP WHERE ID = 98160";
    const std::string deleted = "UPDATE REGISTRATION SET \"TYPE\" = 1 WHERE ID = " + N(HisUser.rID);
    const std::string noteGivenAway = "UPDATE REGISTRATION SET OWNERU = 98102 WHERE ID = " + N(Mine.rID);
    const std::string noteMarkedDeleted = "UPDATE REGISTRATION SET \"TYPE\" = 1 WHERE ID = " + N(Mine.rID);
    // The program's removal of his login, all but the end of his connections
    // (which the program cannot always end): the login and its grants go.
    const std::string removedLogin = "removed login";
    struct Case {
        const char* what;
        std::string change;  // the administrator's, committed while the user's transaction runs
        std::string write;   // the user's
        std::string refusal; // the whole refusal, or the server's own words in it
        // The registration the change writes, which table stability may
        // refuse as changed since it began (0: none).
        std::int64_t changed = 0;
    };
    const Case cases[] = {
        {"taken out of the group", leftGroup, "UPDATE NOTE SET SUBJECT = 'x' WHERE ID = " + N(Grouped.rID + 1),
         otherOwner},
        {"taken out of the group, the group's lock", leftGroup,
         "UPDATE REGISTRATION SET UMASK = 0 WHERE ID = " + N(Grouped.rID), otherOwner},
        {"taken out of the group, a new record of the group", leftGroup,
         NewRegistration("NOTE", 103, 1, "98101", "NULL", "98150"),
         "A new record cannot be given to a group the user is not in."},
        {"the group deleted, a new record of it", "DELETE FROM AGROUP WHERE ID = 98150",
         NewRegistration("NOTE", 103, 1, "98101", "NULL", "98150"),
         "A new record cannot be given to a group the user is not in."},
        {"his user deleted", deleted, "UPDATE NOTE SET SUBJECT = 'x' WHERE ID = " + N(Mine.rID + 1), noUser,
         HisUser.rID},
        {"his user deleted, a new record", deleted, NewRegistration("NOTE", 103, 1, "98101", "98101", "0"), noUser,
         HisUser.rID},
        {"the other user deleted, his note given to him",
         "UPDATE REGISTRATION SET \"TYPE\" = 1 WHERE ID = " + N(OtherUser.rID),
         "UPDATE REGISTRATION SET OWNERU = 98102 WHERE ID = " + N(Mine.rID),
         "The user 98102 does not exist or is deleted: a record cannot be given to him.", OtherUser.rID},
        // A link draws its right, and its ends, from registrations: one
        // changed since the snapshot began is taken as it is now.
        {"his note given to another user, a link to it from another's note", noteGivenAway,
         "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98331, " + N(Theirs.rID) + ", "
             + N(Mine.rID) + ", 10301)",
         otherOwner},
        {"another's account marked deleted, a link to it from his note",
         "UPDATE REGISTRATION SET \"TYPE\" = 1 WHERE ID = " + N(TheirAccount.rID),
         "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98332, " + N(Mine.rID) + ", "
             + N(TheirAccount.rID) + ", 10301)",
         "The linked record " + N(TheirAccount.rID) + " is marked deleted."},
        {"his note given to another user, the link to it from another's note removed", noteGivenAway,
         "DELETE FROM OBJECT_RELATION2 WHERE ID = 98302", otherOwner},
        {"his note marked deleted, the link to it from another's note removed", noteMarkedDeleted,
         "DELETE FROM OBJECT_RELATION2 WHERE ID = 98302", otherOwner},
        {"his note given to another user, the link to it moved to his account", noteGivenAway,
         "UPDATE OBJECT_RELATION2 SET LINK_REG_ID = " + N(HisAccount.rID) + " WHERE ID = 98302", otherOwner},
        {"his note given to another user, the link to it turned to start from his other note", noteGivenAway,
         "UPDATE OBJECT_RELATION2 SET REG_ID = " + N(Spare.rID) + ", LINK_REG_ID = " + N(Theirs.rID) + " WHERE ID = 98302",
         otherOwner},
        {"his login removed", removedLogin, "UPDATE NOTE SET SUBJECT = 'x' WHERE ID = " + N(Mine.rID + 1),
         "no permission for "},
        {"his login removed, a new record", removedLogin, NewRegistration("NOTE", 103, 1, "98101", "98101", "0"),
         "no permission for "},
    };
    auto admin = s_scratch->attach();
    for (const auto isolation : Isolations) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + IsolationName(isolation));
            Reset(admin);
            auto user = Connect(isolation);
            ASSERT_TRUE(user);
            QString refused;
            {
                zq::db::TransactionScope transaction(*user);
                // The user reads: his transaction, and a snapshot's view,
                // begin (on a table nobody writes: table stability keeps
                // what it read from other writers).
                EXPECT_EQ(user->SQL(QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE"), false), 1);
                if (c.change == removedLogin) {
                    admin.executeLoginStatement("DROP USER " + m_user.toStdString(), "removing the user's login");
                    m_logins->Manager().DropPermissions(m_user);
                } else {
                    admin.execute(c.change);
                }
                const std::string before = admin.queryValue(Snapshot());
                try {
                    zq::MessageAnswerer quiet;  // the layer reports what it logs
                    user->ExecuteSQL(QString::fromStdString(c.write));
                    transaction.Commit();
                } catch (const CDBException& e) {
                    refused = e.GetMessage();
                }
                EXPECT_EQ(admin.queryValue(Snapshot()), before) << "nothing of a refused statement is written";
            }
            if (c.change == removedLogin) {
                EXPECT_TRUE(refused.contains(QString::fromStdString(c.refusal))) << refused.toStdString();
            } else if (isolation == CDatabase::Isolation::TableStability && c.changed != 0
                       && refused.toStdString() != c.refusal) {
                EXPECT_EQ(refused.toStdString(), "The record " + N(c.changed) + " was changed after this transaction began.");
            } else {
                EXPECT_EQ(refused.toStdString(), c.refusal);
            }
            user->Close();
            // Who the user was, again.
            if (c.change == removedLogin) {
                admin.executeLoginStatement("CREATE USER " + m_user.toStdString() + " PASSWORD '" + m_password.toStdString()
                                                + "'",
                                            "making the user's login again");
                m_logins->Manager().GrantPermissions(m_user);
            }
            People(admin);
        }
    }
    Reset(admin);
}

// What a client's cache refresh needs stays open to the user; the journal
// itself is written only by the database.
TEST_F(ServerRules, TheUserFoldsTheJournalButWritesNoneOfIt)
{
    auto user = Login(m_user);
    EXPECT_NO_THROW(user.queryValue("SELECT FOLDED FROM JOURNAL_FOLD(NULL)"));
    EXPECT_NO_THROW(user.queryValue("SELECT COUNT(*) FROM JTABLE"));
    EXPECT_NO_THROW(user.execute("INSERT INTO CONNTMP (ID) VALUES (1)"));
    EXPECT_NO_THROW(user.queryValue("SELECT COUNT(*) FROM ZQ_OWN_WRITE"));
    for (const char* sql : {"UPDATE JCOUNT SET CNT = 0", "DELETE FROM JDELETE", "UPDATE JSTATE SET PRUNED_BELOW = 0"}) {
        SCOPED_TRACE(sql);
        const std::string answer = Attempt(user, sql);
        EXPECT_NE(answer.find("no permission"), std::string::npos) << answer;
    }
}

// The stamp's mark and routine, the numbers given to records and the
// versions' sequence belong to the database: no login the program makes
// reads or writes them or calls the routine, the administrator's neither;
// nor does one write what its connection wrote of records.
TEST_F(ServerRules, NoLoginReachesTheStampsOwnState)
{
    for (const QString& login : {m_user, m_admin}) {
        auto s = Login(login);
        for (const char* sql : {"INSERT INTO ZQ_STAMPING (RID, CHECKED) VALUES (98211, 0)",
                                "SELECT COUNT(*) FROM ZQ_STAMPING", "EXECUTE PROCEDURE ZQ_DATA_CHANGED(98211, 0)",
                                "DELETE FROM ZQ_RECORD_NUMBER", "SELECT COUNT(*) FROM ZQ_RECORD_NUMBER",
                                "INSERT INTO ZQ_RECORD_NUMBER (ID) VALUES (1)", "SELECT COUNT(*) FROM ZQ_RECORD_RID",
                                "INSERT INTO ZQ_RECORD_RID (REG_ID, ID) VALUES ('1000099999', 99999)",
                                "DELETE FROM ZQ_RECORD_RID", "SELECT COUNT(*) FROM ZQ_UNLINKED",
                                "INSERT INTO ZQ_UNLINKED (LINK_RID) VALUES (98201)",
                                "EXECUTE PROCEDURE ZQ_TAKE_RID('1000099999', 99999, 1)",
                                "SELECT GEN_ID(ZQ_VERSION, 1) FROM RDB$DATABASE",
                                "SELECT NEXT VALUE FOR ZQ_VERSION FROM RDB$DATABASE",
                                "INSERT INTO ZQ_OWN_WRITE (RID, FROM_VERSION, TO_VERSION) VALUES (98211, 0, 1)",
                                "UPDATE ZQ_OWN_WRITE SET TO_VERSION = 0", "DELETE FROM ZQ_OWN_WRITE"}) {
            SCOPED_TRACE(login.toStdString() + ": " + sql);
            const std::string answer = Attempt(s, sql);
            EXPECT_NE(answer.find("no permission"), std::string::npos) << answer;
        }
    }
}

// A save's own writes are its connection's stored writes from the version
// it names on: its writes in several transactions pass one after the
// other, and the guard knows the version they left. A version the same
// connection wrote on top of the administrator's change (a page of another
// window linking the note) is none of the save's: the save is refused, and
// nothing of it is stored.
TEST_F(ServerRules, ASavesOwnWritesAreThoseItStoresWhileItNamesItsVersion)
{
    const std::string dataSave = "UPDATE NOTE SET SUBJECT = 'saved' WHERE ID = 98202";
    auto admin = s_scratch->attach();
    auto chief = Login(m_admin);
    CExtDatabase user(CExtDatabase::Firebird);
    ASSERT_TRUE(user.OpenEx(zq::editiontest::ConnectString(*s_scratch, m_user, m_password)));
    zq::MessageAnswerer quiet;  // the layer reports what it logs
    const auto write = [&](const std::string& sql) {
        try {
            user.ExecuteSQL(QString::fromStdString(sql));
            return std::string();
        } catch (const CDBException& e) {
            return e.GetMessage().toStdString();
        }
    };
    {
        Reset(admin);
        const zq::facade::RecordVersion read = zq::facade::ReadRecordVersion(user, Mine.rID);
        const zq::facade::RecordVersionGuard guard(user, Mine.rID, read.token);
        EXPECT_EQ(write(dataSave), "");
        EXPECT_EQ(write("UPDATE REGISTRATION SET DEFAULT_LANGUAGE = 1022 WHERE ID = 98201"), "");
        EXPECT_EQ(write("UPDATE NOTE SET SUBJECT = 'saved again' WHERE ID = 98202"), "");
        EXPECT_EQ(guard.Expected(), zq::facade::ReadRecordVersion(user, Mine.rID).token);
    }
    Reset(admin);
    const zq::facade::RecordVersion read = zq::facade::ReadRecordVersion(user, Mine.rID);
    ASSERT_EQ(Attempt(chief, "UPDATE REGISTRATION SET UMASK = 3 WHERE ID = 98201"), "");
    EXPECT_EQ(write("INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98319, 98201, 98281, "
                    "10301)"),
              "");
    const std::string before = admin.queryValue(Snapshot());
    const zq::facade::RecordVersionGuard guard(user, Mine.rID, read.token);
    EXPECT_EQ(guard.Expected(), read.token);
    const std::string refused = write(dataSave);
    EXPECT_EQ(refused.rfind("The record was changed by ", 0), 0u) << refused;
    EXPECT_EQ(admin.queryValue(Snapshot()), before) << "nothing of the refused save is written";
    EXPECT_EQ(admin.queryValue("SELECT UMASK FROM REGISTRATION WHERE ID = 98201"), "3");
}

// A save that names the version it started from (the record forms' guard,
// RecordVersionGuard), by the user's login: a change of the record by
// another connection that lands between the save's look and its writes
// refuses the writes with who made it, and nothing of them is written;
// without one the save is written.
TEST_F(ServerRules, ASaveNamingItsVersionIsRefusedAChangeThatCameBetween)
{
    const std::string dataSave = "UPDATE NOTE SET SUBJECT = 'saved' WHERE ID = 98202";
    const std::string wholeRegistration = WriteRegistration(Mine);  // as read before the change
    struct Case {
        const char* what;
        std::string between;  // empty: nothing comes between
        std::string save;
    };
    const Case cases[] = {
        {"nothing came between", "", dataSave},
        {"the subject", "UPDATE NOTE SET SUBJECT = 'between' WHERE ID = 98202", dataSave},
        {"a text of the note", "INSERT INTO STRING (ID, REG_ID, NAME) VALUES (98205, 98201, 'between')", dataSave},
        {"a link from the note",
         "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98319, 98201, 98281, 10301)", dataSave},
        {"the language", "UPDATE REGISTRATION SET DEFAULT_LANGUAGE = 1022 WHERE ID = 98201", dataSave},
        {"the owner group", "UPDATE REGISTRATION SET OWNERG = 98150 WHERE ID = 98201", wholeRegistration},
        {"the lock", "UPDATE REGISTRATION SET UMASK = 0 WHERE ID = 98201", wholeRegistration},
        {"the permissions", "UPDATE REGISTRATION SET UMASK = 3 WHERE ID = 98201", wholeRegistration},
        {"the owner", "UPDATE REGISTRATION SET OWNERU = 98102, OWNERG = 98150 WHERE ID = 98201", dataSave},
    };
    auto admin = s_scratch->attach();
    auto chief = Login(m_admin);
    CExtDatabase user(CExtDatabase::Firebird);
    ASSERT_TRUE(user.OpenEx(zq::editiontest::ConnectString(*s_scratch, m_user, m_password)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset(admin);
        // The user's save looks at the record's version and names it ...
        const zq::facade::RecordVersion read = zq::facade::ReadRecordVersion(user, Mine.rID);
        ASSERT_TRUE(read.found);
        const zq::facade::RecordVersionGuard guard(user, Mine.rID, read.token);
        // ... the administrator's change comes between ...
        if (!c.between.empty()) {
            EXPECT_EQ(Attempt(chief, c.between), "");
        }
        const std::string before = admin.queryValue(Snapshot());
        // ... and the save writes.
        QString refused;
        try {
            zq::MessageAnswerer quiet;  // the layer reports what it logs
            user.ExecuteSQL(QString::fromStdString(c.save));
        } catch (const CDBException& e) {
            refused = e.GetMessage();
        }
        if (c.between.empty()) {
            EXPECT_EQ(refused.toStdString(), "");
            EXPECT_NE(admin.queryValue(Snapshot()), before);
        } else {
            EXPECT_TRUE(refused.startsWith(QStringLiteral("The record was changed by %1 at ").arg(m_admin)))
                << refused.toStdString();
            EXPECT_EQ(admin.queryValue(Snapshot()), before) << "nothing of the refused save is written";
        }
    }
}

// One table of registrations, each asked for its data and for its lock and
// owner: the program's rule and the server give the same answer, and the
// program shows the server's refusal in the words of its own.
TEST_F(ServerRules, TheServerAnswersAsTheProgramsRule)
{
    constexpr std::int64_t rID = 98401;
    auto admin = s_scratch->attach();
    admin.execute("UPDATE OR INSERT INTO NOTE (ID, REG_ID, SUBJECT) VALUES (98402, " + N(rID) + ", 'probe') MATCHING (ID)");
    CExtDatabase user(CExtDatabase::Firebird);
    ASSERT_TRUE(user.OpenEx(zq::editiontest::ConnectString(*s_scratch, m_user, m_password)));

    const zq::facade::RightsSubject who = TheUser();

    int cases = 0, refused = 0;
    for (const int owner : {1, 2})
        for (const std::int64_t owneru : {User, Other})
            for (const std::int64_t ownerg : {std::int64_t(0), Group, OtherGroup})
                for (const int umask : {0, 1})
                    for (const int type : {0, 1, 2})
                        for (const int oid : {103, 67})
                            for (const auto change : {zq::facade::RecordChange::Data, zq::facade::RecordChange::Access}) {
                                const Registration r{rID, "NOTE", oid, owner, owneru, ownerg, umask, type};
                                admin.execute(WriteRegistration(r));
                                s_Registration reg;
                                reg.ID = rID;
                                reg.OWNER = owner;
                                reg.OWNERU = owneru;
                                reg.OWNERG = ownerg;
                                reg.UMASK = umask;
                                reg.TYPE = type;
                                reg.OID = oid;
                                const auto right = zq::facade::CheckRecordChange(change, reg, oid == 103, who);
                                const QString expected = right == zq::facade::RecordRight::Allowed
                                                             ? QString()
                                                             : zq::facade::RefusalText(right);
                                QString answer;
                                try {
                                    zq::MessageAnswerer quiet;  // the layer reports what it logs
                                    user.ExecuteSQL(change == zq::facade::RecordChange::Data
                                                        ? QStringLiteral("UPDATE NOTE SET SUBJECT = 'w' WHERE ID = 98402")
                                                        : QStringLiteral("UPDATE REGISTRATION SET UMASK = %1 WHERE ID = %2")
                                                              .arg(1 - umask)
                                                              .arg(rID));
                                } catch (const CDBException& e) {
                                    answer = e.GetMessage();
                                }
                                SCOPED_TRACE(testing::Message() << "OWNER " << owner << " OWNERU " << owneru << " OWNERG "
                                                                << ownerg << " UMASK " << umask << " TYPE " << type
                                                                << " OID " << oid << " access "
                                                                << (change == zq::facade::RecordChange::Access));
                                EXPECT_EQ(answer.toStdString(), expected.toStdString());
                                ++cases;
                                refused += expected.isEmpty() ? 0 : 1;
                            }
    EXPECT_EQ(cases, 288);
    EXPECT_GT(refused, 0);
    EXPECT_LT(refused, cases);
}

// Every object of the database, listed from the system tables, answers a
// login without grants "no permission"; the text searches tell it nothing,
// neither does a login that may call them but not read the strings.
TEST_F(ServerRules, ALoginWithoutGrantsReachesNothing)
{
    const QString bare = m_logins->MakeBareLogin(QStringLiteral("ZQN"), m_password);
    auto admin = s_scratch->attach();
    std::vector<std::string> probes;
    for (const std::string& t : admin.queryColumn(
             "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"))
        probes.push_back("SELECT COUNT(*) FROM \"" + t + "\"");
    for (const std::string& p : admin.queryColumn(
             "SELECT TRIM(p.RDB$PROCEDURE_NAME) || '|' || COALESCE(p.RDB$PROCEDURE_TYPE, 2) || '|' || "
             "(SELECT COUNT(*) FROM RDB$PROCEDURE_PARAMETERS a WHERE a.RDB$PROCEDURE_NAME = p.RDB$PROCEDURE_NAME "
             "AND a.RDB$PARAMETER_TYPE = 0 AND a.RDB$PACKAGE_NAME IS NULL) FROM RDB$PROCEDURES p "
             "WHERE COALESCE(p.RDB$SYSTEM_FLAG, 0) = 0 AND p.RDB$PACKAGE_NAME IS NULL")) {
        const auto a = p.find('|'), b = p.rfind('|');
        const std::string args = NullArguments(std::stoi(p.substr(b + 1)));
        const std::string name = "\"" + p.substr(0, a) + "\"" + (args.empty() ? "" : "(" + args + ")");
        probes.push_back(p.substr(a + 1, b - a - 1) == "1" ? "SELECT * FROM " + name : "EXECUTE PROCEDURE " + name);
    }
    for (const std::string& f : admin.queryColumn(
             "SELECT TRIM(f.RDB$FUNCTION_NAME) || '|' || (SELECT COUNT(*) FROM RDB$FUNCTION_ARGUMENTS a "
             "WHERE a.RDB$FUNCTION_NAME = f.RDB$FUNCTION_NAME AND a.RDB$PACKAGE_NAME IS NULL "
             "AND a.RDB$ARGUMENT_POSITION <> COALESCE(f.RDB$RETURN_ARGUMENT, 0)) FROM RDB$FUNCTIONS f "
             "WHERE COALESCE(f.RDB$SYSTEM_FLAG, 0) = 0 AND f.RDB$PACKAGE_NAME IS NULL")) {
        const auto a = f.find('|');
        const std::string args = NullArguments(std::stoi(f.substr(a + 1)));
        probes.push_back("SELECT \"" + f.substr(0, a) + "\"(" + args + ") FROM RDB$DATABASE");
    }
    for (const std::string& g : admin.queryColumn(
             "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"))
        probes.push_back("SELECT GEN_ID(\"" + g + "\", 0) FROM RDB$DATABASE");
    ASSERT_GT(probes.size(), 60u);

    auto nobody = Login(bare);
    for (const std::string& sql : probes) {
        SCOPED_TRACE(sql);
        const std::string answer = Attempt(nobody, sql);
        EXPECT_NE(answer.find("no permission"), std::string::npos) << answer;
    }

    // A text it may not read, probed a character at a time.
    const std::string text = "Salary of Smith: 91000";
    admin.execute("UPDATE OR INSERT INTO STRING (ID, NAME) VALUES (98501, '" + text + "') MATCHING (ID)");
    admin.execute("UPDATE OR INSERT INTO STRING2 (ID, NAME) VALUES (98502, '" + text + "') MATCHING (ID)");
    // A login that may call the searches but not read the strings.
    const QString caller = m_logins->MakeBareLogin(QStringLiteral("ZQC"), m_password);
    for (const char* routine : {"STRINGLIKE", "STRING2LIKE", "FOLDLATIN"})
        admin.execute(std::string("GRANT EXECUTE ON FUNCTION ") + routine + " TO " + caller.toStdString());
    for (const char* routine : {"STRINGLIKE", "STRING2LIKE"})
        admin.execute(std::string("GRANT EXECUTE ON PROCEDURE ") + routine + " TO " + caller.toStdString());
    auto searcher = Login(caller);
    for (FbSession* s : {&nobody, &searcher}) {
        int learnt = 0;
        for (const char* call : {"SELECT STRINGLIKE(98501, 1021, '%1%') FROM RDB$DATABASE",
                                 "SELECT STRING2LIKE(98502, 1021, '%2%') FROM RDB$DATABASE",
                                 "SELECT RET FROM STRINGLIKE(98501, 1021, '%3%')",
                                 "SELECT RET FROM STRING2LIKE(98502, 1021, '%4%')"})
            for (const char c : std::string("S019")) {
                std::string sql = call;
                sql.replace(sql.find('%') + 1, 1, std::string(1, c));
                SCOPED_TRACE(sql);
                try {
                    learnt += s->queryValue(sql) == "1" ? 1 : 0;
                    ADD_FAILURE() << "answered";
                } catch (const FbError& e) {
                    EXPECT_NE(std::string(e.what()).find("no permission"), std::string::npos) << e.what();
                }
            }
        EXPECT_EQ(learnt, 0);
    }
    // The user, who may read the strings, finds the text.
    auto user = Login(m_user);
    EXPECT_EQ(user.queryValue("SELECT STRINGLIKE(98501, 1021, '%91000') FROM RDB$DATABASE"), "1");
    EXPECT_EQ(user.queryValue("SELECT RET FROM STRING2LIKE(98502, 1021, 'Salary%')"), "1");
}

} // namespace
