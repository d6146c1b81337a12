// Storing one message of the import dialog (see MailStore.h).
#include "modules/mail/MailStore.h"

#include "platform/mailclient/AttachmentNames.h"

#include "modules/mail/MailMatches.h"
#include "modules/mail/MailModule.h"

#include "moduletables/CDAOTabFile3.h"
#include "moduletables/CDAOTabNote.h"

#include "ui/WindowHelpers.h"

#include "facade/CDynDatabase.h"
#include "facade/RecordChangeNow.h"

#include "catalogue/CDAOTabObjectRelation2.h"

#include "core/AnsiCodePage.h"
#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/CException.h"
#include "core/CZQException.h"
#include "core/CurrentException.h"
#include "core/FileHelpers.h"
#include "core/db/TransactionScope.h"

namespace zq::mail {
namespace {

constexpr int MailNoteKind = 2;      // NOTE.OTYPE of a mail
constexpr int DocumentKind = 1;      // JFILE3.OTYPE of a file
constexpr std::int64_t LinkPlain = 10301;
constexpr std::int64_t LinkAddressee = 10304;
constexpr qsizetype SubjectCharacters = 255;

// Who the note is from and which accounts it goes to, by the user's choices.
struct MailLinks {
    std::int64_t senderID = 0;               // ACCOUNT.ID, for NOTE.FROM
    std::vector<std::int64_t> addressees;    // rIDs, one per recipient entry
};

// The match of the attachment at `position`: each attachment has its own,
// whatever its name.
const s_MailFileMatch* FindFile(const std::vector<s_MailFileMatch>& matches, std::size_t position)
{
    return position < matches.size() && matches[position].position == int(position) ? &matches[position] : nullptr;
}

MailLinks CollectLinks(const s_MailMessage& message, const MailAddressMatches& addresses)
{
    MailLinks links;
    for (const s_MailRecipient& r : message.recipients) {
        const int index = addresses.Find(r);
        const s_MailAddressMatch* match = index >= 0 ? &addresses[std::size_t(index)] : nullptr;
        if (!match || (match->flags & MatchSkip))
            continue;
        // The user's choice wins over the account found.
        std::int64_t id = 0, rID = 0;
        if (match->flags & MatchChosen) {
            id = match->chosenID;
            rID = match->chosenRID;
        } else if (match->flags & MatchFound) {
            id = match->accountID;
            rID = match->accountRID;
        }
        if (r.type == RecipientFrom) {
            if (id != 0)
                links.senderID = id;
        } else if (rID != 0) {
            links.addressees.push_back(rID);
        }
    }
    return links;
}

// The note's text: the body cut to what NOTE.TEXT holds, never inside a
// surrogate pair (the dialog warns before and keeps the whole message file).
QString NoteText(const QString& body)
{
    if (!BodyTooLongForNote(body))
        return body;
    qsizetype length = NoteTextCharacters;
    if (body[length - 1].isHighSurrogate())
        --length;
    return body.left(length);
}

} // namespace

void CheckImportParent(CDynDatabase& facade, std::int64_t parent)
{
    if (parent == 0)
        return;
    // Filed as New > Mail files a note: the link is the user's own note's.
    const RecordChangeAnswer answer = AskFilingUnderNow(facade, parent);
    switch (answer.right) {
    case RecordChangeNow::Allowed:
        return;
    case RecordChangeNow::Missing:
        throw CZQException(QStringLiteral("The record the import started from no longer exists."));
    case RecordChangeNow::Deleted:
        throw CZQException(QStringLiteral("The record the import started from is marked deleted."));
    default:
        throw CZQException(answer.denial);  // not read: the failure's words
    }
}

namespace {

// Refusals of an attachment to store that the document writer cannot see:
// a name leading elsewhere, or content that was never saved.
void CheckAttachment(const s_MailAttachment& attachment)
{
    // A name that would lead out of the document's folder is refused, not guessed at.
    if (zq::mailclient::HoldsUnsafeNameCharacter(attachment.name))
        throw CZQException(QStringLiteral("The name holds a path separator or a control character."));
    if (attachment.path.isEmpty())
        throw CZQException(QStringLiteral("The content was not saved into the temporary folder."));
}

void AddLink(CDynDatabase& facade, std::int64_t note, std::int64_t target, std::int64_t relIndex)
{
    s_ObjectRelation2 link;
    link.REG_ID = note;
    link.LINK_REG_ID = target;
    link.REL_INDEX = relIndex;
    facade.m_tabObjectRelation2.Add(facade.m_database, &link);
}

QString TempPath(s_DynServices* services)
{
    QString temp;
    if (services && services->GetOptionString)
        services->GetOptionString(&temp, u"temppath");
    return temp;
}

// Writes the note, its links and the documents inside the caller's
// transaction; `current` names the attachment being stored when one fails.
std::int64_t WriteMessage(const MailState& s, const s_MailMessage& message, const MailLinks& links,
                          const std::vector<s_MailFileMatch>& files, std::int64_t language, QString& current)
{
    CDynDatabase& facade = *s.facade;
    CExtDatabase& db = facade.m_database;
    s_Note note;
    note.DATE = message.date;
    note.SUBJECT = StorableSubject(message.subject);
    note.TEXT = NoteText(message.body);
    note.PR_ENTRYID = message.entryID;
    note.FROM = links.senderID;
    s.notes->Add(db, &note, language, MailNoteKind);
    for (const std::int64_t account : links.addressees)
        AddLink(facade, note.REG_ID, account, LinkAddressee);
    if (message.parent != 0)
        AddLink(facade, note.REG_ID, message.parent, LinkPlain);

    const QString temp = TempPath(s.services);
    for (std::size_t i = 0; i < message.attachments.size(); ++i) {
        const s_MailAttachment& attachment = message.attachments[i];
        const s_MailFileMatch* match = FindFile(files, i);
        if (!match || (match->flags & MatchSkip))
            continue;
        current = attachment.name;
        CheckAttachment(attachment);
        s_File3 row;
        row.NAME = StorableFileName(attachment.name);
        s.files->Add(db, row, language, DocumentKind, attachment.path, temp, &ModuleLog());
        AddLink(facade, note.REG_ID, row.REG_ID, LinkPlain);
        current.clear();
    }
    return note.REG_ID;
}

// The refreshed caches, the notice and the note in the active view.
void ShowStored(const MailState& s, std::int64_t rID)
{
    s.facade->m_updater.RefreshBlocking(s.facade->m_database);
    if (!s.services)
        return;
    if (s.services->NotifyRecordChanged)
        s.services->NotifyRecordChanged(rID, nullptr);
    if (s.services->GetActiveViewID && s.services->ShowRecordInView) {
        if (const int view = s.services->GetActiveViewID(); view != 0)
            s.services->ShowRecordInView(rID, view);
    }
}

// The question before a note that nothing would hold is stored: what is then stored.
QString NoParentsQuestion()
{
    return QStringLiteral("No parents selected. Continue ?\r\n\r\nThe message is then stored as a note linked to no "
                          "account or record, without a sender; the attachments marked to store are kept with the "
                          "note.");
}

QString FailureText(const QString& error, const QString& attachment)
{
    QString text = attachment.isEmpty() ? error : QStringLiteral("Attachment '%1': %2").arg(attachment, error);
    return text + QStringLiteral("\r\nNothing of this message was stored.");
}

} // namespace

std::optional<std::int64_t> StoreMailMessage(const s_MailMessage& message,
                                             const MailAddressMatches& addresses,
                                             const std::vector<s_MailFileMatch>& files,
                                             std::int64_t language)
{
    const MailState& s = State();
    if (!s.facade || !s.notes || !s.files) {
        AppMessageBox(QStringLiteral("The mail import has no database connection"), MB_ICONERROR);
        return std::nullopt;
    }
    const MailLinks links = CollectLinks(message, addresses);
    if (links.senderID == 0 && links.addressees.empty() && message.parent == 0
        && AppMessageBox(NoParentsQuestion(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return std::nullopt;

    CExtWaitCursor wait;
    CExtDatabase& db = s.facade->m_database;
    QString current;
    std::int64_t rID = 0;
    try {
        CheckImportParent(*s.facade, message.parent);
        zq::db::TransactionScope transaction(db);
        rID = WriteMessage(s, message, links, files, language, current);
        transaction.Commit();
    } catch (const std::exception&) {
        const QString text = FailureText(zq::DescribeCurrentException(QStringLiteral("Unknown error")), current);
        ModuleLog().LogSource(QStringLiteral("MailStore::StoreMailMessage"), LogLevel::Error, u"%s", text);
        AppMessageBox(text, MB_ICONERROR);
        return std::nullopt;
    }
    ShowStored(s, rID);
    return rID;
}

QString StorableSubject(const QString& subject)
{
    // NOTE.SUBJECT is a plain VARCHAR(255): a longer subject is cut rather
    // than the whole message refused (the body and the message file keep it).
    return ReplaceNonAnsi(subject, QLatin1Char('?')).left(SubjectCharacters);
}

QString StorableFileName(const QString& name)
{
    return ReplaceNonAnsi(MakeSafeFileName(name, QLatin1Char('_'), false), QLatin1Char('_'));
}

bool BodyTooLongForNote(const QString& body)
{
    return body.size() > NoteTextCharacters;
}

} // namespace zq::mail
