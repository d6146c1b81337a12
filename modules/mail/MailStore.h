// Storing one message of the import dialog: the mail note with its
// registration, the links to the recipients' accounts (10304) and to the
// record the import started from (10301), and one stored document per
// attachment the user marked to store (each by its own match, whatever its
// name), linked to the note (10301). One
// transaction per message: any failure rolls every row of the message back
// and is shown to the user.
#pragma once

#include "modules/mail/MailTypes.h"

namespace zq::mail {
class MailAddressMatches;
}

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class CDynDatabase;

namespace zq::mail {

// Stores the message with the user's choices in the match lists and the
// note's language (LANGUAGE_DOMAIN.ID). Asks "No parents selected.
// Continue ?" when no account (sender or recipient) and no record would
// hold the note, saying what is then stored. Answers the new note's rID, or
// nothing when the user stopped or the store failed (already shown).
std::optional<std::int64_t> StoreMailMessage(const s_MailMessage& message,
                                             const MailAddressMatches& addresses,
                                             const std::vector<s_MailFileMatch>& files,
                                             std::int64_t language);

// Filing the note under the record the import started from is filing a
// new note of the user's under it, as New > Mail does (AskFilingUnderNow):
// the record must still exist and not be marked deleted, whoever may change
// it; otherwise a CZQException says which, or why it could not be read (0:
// no record, nothing to check).
void CheckImportParent(CDynDatabase& facade, std::int64_t parent);

// What the plain columns will hold: a subject gets "?" and a file name "_"
// for each character the column's code page cannot hold.
QString StorableSubject(const QString& subject);
QString StorableFileName(const QString& name);

// TRUE when the body is longer than a note's text can hold.
bool BodyTooLongForNote(const QString& body);

// What NOTE.TEXT holds: an encoded column of 20050 bytes, two per
// character. A longer body is stored cut to this length (the whole message
// stays in its message file when the user stores that).
inline constexpr qsizetype NoteTextCharacters = 10025;

} // namespace zq::mail
