// The IDs of the notes module and its view and function tables: what it
// registers when the host or the edition module asks for an ID.
#pragma once

#include "catalogue/TableIds.h"
#include "protocol/DynProtocol.h"

#include <cstdint>

namespace zq::notes {

// Views.
inline constexpr int NoteManagerView = 37501;
inline constexpr int RemindersView = 37518;
inline constexpr int RelatedNotesView = 37516;
inline constexpr int MailFormView = 37515;
inline constexpr int NoteFormView = 37517;
inline constexpr int NoteTextView = 37519;
inline constexpr int MailTextView = 37520;

// Functions.
enum : int {
    FnNoteManager = 37501,
    FnClear = 37506,
    FnComplete = 37507,
    FnFail = 37508,
    FnReminder = 37509,
    FnNewNote = 37510,
    FnNewPhone = 37511,
    FnNewMeeting = 37512,
    FnNewMail = 37513,
    FnNewPost = 37514,
    FnReminders = 37518,
};

// Kinds of notes: the object types of NOTE records.
enum : int {
    KindNote = 1,
    KindMail = 2,
    KindPhone = 3,
    KindMeeting = 4,
    KindPost = 5,
};

// Bits of NOTE.SET0.
enum : std::int32_t {
    NoteReceived = 1,
    NoteReminder = 2,
    NoteCompleted = 4,
    NoteFailed = 8,
};

// Links of notes (OBJECT_RELATION2.REL_INDEX; the note is the REG_ID side).
inline constexpr std::int64_t LinkPlain = 10301;
inline constexpr std::int64_t LinkParticipant = 10303;
inline constexpr std::int64_t LinkAddressee = 10304;

// The view table ends with a row whose name is empty, the function table
// with ID 0.
const s_DynView* NotesViews();
const s_DynFunction* NotesFunctions();

// The kind of note a new-note command makes, 0 for any other command.
int KindOfNewNoteCommand(int command);

// Clear, Complete or Fail.
inline bool IsReminderCommand(int command) { return command == FnClear || command == FnComplete || command == FnFail; }

} // namespace zq::notes
