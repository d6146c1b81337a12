// The first-generation store.
#include "modules/mail/FirstGenStore.h"

#include "modules/mail/MailFinders.h"
#include "modules/mail/MailModule.h"
#include "modules/mail/MailStore.h"

#include "moduletables/CDAOTabFile3.h"
#include "moduletables/CDAOTabNote.h"

#include "facade/CDynDatabase.h"

#include "ui/WindowHelpers.h"
#include "ui/frames/MayChangeRecordNow.h"

#include "core/CZQException.h"
#include "core/db/CDBException.h"
#include "core/db/TransactionScope.h"

#include <QFileInfo>

#include <algorithm>

namespace zq::mail {
namespace {

constexpr std::int64_t FirstGenNoteLink = 10301;
constexpr std::int64_t FirstGenAddresseeLink = 10304;
constexpr int FirstGenMailKind = 2;
constexpr int FirstGenDocumentKind = 1;
constexpr int FirstGenTitleLength = 32;

// The note stored under the entry ID, read from the database (never from a
// cache that may be older than the row).
bool ReadStoredNote(CDynDatabase& facade, CDAOTabNote& notes, std::int64_t id, s_Note& note)
{
    // The caller overwrites only DATE, TEXT and PR_ENTRYID and writes the whole note back, so the
    // other fields must come from the current row. A failed read therefore throws instead of going
    // on with an empty note.
    if (!notes.DirectAccess(facade.m_database, id, note))
        throw CZQException(QStringLiteral("The stored note of this message cannot be read"));
    if (const QString refusal = RecordRefusalNow(facade, note.REG_ID); !refusal.isEmpty())
        throw CZQException(refusal + QStringLiteral(" The stored message is not updated."));
    return true;
}

// Collects the accounts to link, in recipient order. Unresolved recipients are skipped and repeats
// dropped, since the sender may also be a recipient or two addresses may share an account: 7, 0,
// 9, 7 gives 7, 9.
std::vector<std::int64_t> AccountRIDs(const s_EMailInfo& info)
{
    std::vector<std::int64_t> rIDs;
    for (const s_EMailRecipient& r : info.recipients) {
        if (r.accountRID > 0 && std::find(rIDs.begin(), rIDs.end(), r.accountRID) == rIDs.end())
            rIDs.push_back(r.accountRID);
    }
    return rIDs;
}

// Adds the link unless the note has it already.
void LinkNote(CDynDatabase& facade, std::int64_t noteRID, std::int64_t linkRID, std::int64_t index)
{
    s_ObjectRelation2 found;
    // All three values must match, so the same record can be linked to the note once under 10301
    // and once under 10304. This check is what lets an update run through the same steps as an
    // insert without doubling its links.
    if (facade.m_tabObjectRelation2.Find(facade.m_database, noteRID, linkRID, index, &found) && found.ID != 0)
        return;
    s_ObjectRelation2 link;
    link.REG_ID = noteRID;
    link.LINK_REG_ID = linkRID;
    link.REL_INDEX = index;
    // Inside the transaction a failure is thrown on to the caller.
    facade.m_tabObjectRelation2.Add(facade.m_database, &link);
}

// Writes the note, then its links, then the optional document. The note goes first because each
// link needs its REG_ID. It must run inside the caller's transaction: it undoes nothing itself, so
// a failure in a later step relies on the rollback to take back the note.
void WriteMessage(CDynDatabase& facade, s_EMailInfo& info, s_Note& note)
{
    CExtDatabase& db = facade.m_database;
    State().notes->Add(db, &note, info.language, FirstGenMailKind);
    for (const std::int64_t account : AccountRIDs(info))
        LinkNote(facade, note.REG_ID, account, FirstGenAddresseeLink);
    if (info.parent > 0)
        LinkNote(facade, note.REG_ID, info.parent, FirstGenNoteLink);
    // The document is added before its link because the link needs file.REG_ID. The message file
    // must still exist at this point, so the reading's temporary folder has to outlive the store.
    if (info.append) {
        s_File3 file;
        file.NAME = FirstGenMessageFileName(info.senderName);
        State().files->Add(db, file, info.language, FirstGenDocumentKind, info.messageFile,
                           QFileInfo(info.messageFile).absolutePath(), &ModuleLog());
        LinkNote(facade, note.REG_ID, file.REG_ID, FirstGenNoteLink);
    }
}

} // namespace

QString FirstGenStatusText(int result)
{
    switch (result) {
    case FirstGenInserted:
        return QStringLiteral("Inserted");
    case FirstGenUpdated:
        return QStringLiteral("Updated");
    default:
        return QStringLiteral("Canceled");
    }
}

// The name is trimmed, then loses its trailing dots, so that "Miller Inc." gives "Miller Inc.eml"
// and not a double dot. A sender that is blank or only dots gives "Mail.eml".
QString FirstGenMessageFileName(const QString& senderName)
{
    QString name = senderName.trimmed();
    while (name.endsWith(u'.'))
        name.chop(1);
    if (name.isEmpty())
        name = QStringLiteral("Mail");
    // Characters the name column cannot hold become "_" as for attachments.
    return StorableFileName(name) + QStringLiteral(".eml");
}

// Looks for an earlier note, asks before an update, checks the parent, then writes in one
// transaction. Questions and refusals come before the transaction opens, so it is not held while
// the user decides. A declined update returns FirstGenCanceled with nothing written; errors leave
// as exceptions.
FirstGenStoreResult StoreFirstGenMessage(s_EMailInfo& info, const FirstGenStoreOptions& options)
{
    CDynDatabase* facade = State().facade;
    if (!facade || !State().notes || !State().files)
        throw CZQException(QStringLiteral("The mail module is not connected to a database"));
    CExtWaitCursor wait;

    // A false answer means the search failed, not that nothing was found; going on then could
    // store the message twice. Not found shows as old.first still 0. The pair holds the note's ID
    // first and its rID second.
    s_IDPair old;
    // A message without identity is never taken for another one.
    if (!info.entryID.isEmpty() && !FindOldMessage(info.entryID, &old))
        throw CZQException(QStringLiteral("The database cannot be searched for this message"));
    s_Note note;
    if (old.first > 0) {
        const std::int64_t language = State().services ? State().services->GetActualLanguage() : 0;
        const QString title = facade->rID2Title(old.second, language, 0, FirstGenTitleLength);
        // Without an ask callback nobody can agree to the update, so the stored note stays
        // untouched and the answer is Canceled.
        if (!options.ask || !options.ask(QStringLiteral("This message is already in the DB under name '%1'. Update this message ?").arg(title)))
            return FirstGenCanceled;
        ReadStoredNote(*facade, *State().notes, old.first, note);
    } else if (options.markReceived && info.sent == 0) {
        note.SET0 |= 1;
    }
    // An update changes only these three of the stored note.
    note.DATE = info.date;
    // The sender's name forms the first line of the text and the body follows, as in "Ann
    // Example", a line break, "Hello".
    note.TEXT = info.senderName + QStringLiteral("\r\n") + info.body;
    note.PR_ENTRYID = info.entryID;

    // The answer is not looked at, so only an exception from this check can stop the store.
    CheckImportParent(*facade, info.parent);
    CExtDatabase& db = facade->m_database;
    {
        zq::db::TransactionScope transaction(db);
        WriteMessage(*facade, info, note);
        transaction.Commit();
    }
    // Set after the commit, so a store that fails or is canceled leaves the IDs in info unchanged.
    // Callers can take a positive noteRID as the sign of a written note.
    info.noteID = note.ID;
    info.noteRID = note.REG_ID;
    // The refresh and the notification follow the commit, so that they meet the finished note with
    // its links.
    facade->m_updater.RefreshBlocking(db);
    if (State().services)
        State().services->NotifyRecordChanged(note.REG_ID, nullptr);
    return old.first > 0 ? FirstGenUpdated : FirstGenInserted;
}

} // namespace zq::mail
