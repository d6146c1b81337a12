// The first-generation store: one s_EMailInfo as a mail note, in one
// transaction with its links (10304 to each resolved recipient's account,
// 10301 to the parent record) and, when `append` is set, the whole message
// as a document linked to the note with 10301.
//
// A message already imported (a note with its entry ID) is offered for
// update; an update changes only the stored note's DATE, TEXT and
// PR_ENTRYID (its subject, reminder, sender and state stay) and adds the
// links it lacks.
#pragma once

#include "modules/mail/FirstGenTypes.h"

#include <functional>

namespace zq::mail {

// The answers of InsertMessageToDB, also the list's status texts.
enum FirstGenStoreResult : int { FirstGenInserted = 0, FirstGenUpdated = 1, FirstGenCanceled = 2 };

// Asks the user; true for OK.
using FirstGenQuestion = std::function<bool(const QString& question)>;

struct FirstGenStoreOptions {
    FirstGenQuestion ask;
    // "Import last sent message" marks a new note of a received message
    // (SET0 bit 0).
    bool markReceived = false;
};

// Writes the message; its noteID and noteRID are set on success. A database
// error (or a write the rules refuse) rolls back everything of the message
// and is thrown on to the caller.
FirstGenStoreResult StoreFirstGenMessage(s_EMailInfo& info, const FirstGenStoreOptions& options);

// "Inserted", "Updated", "Canceled".
QString FirstGenStatusText(int result);

// The document name of the whole message: the sender's name without
// trailing dots, made safe as a file name, with ".eml".
QString FirstGenMessageFileName(const QString& senderName);

} // namespace zq::mail
