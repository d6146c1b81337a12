// s_DiaryFilter: a named filter of the diary: whose records (an account) and
// which kinds are shown. Its text form is what the day grid keeps in the
// layout file: "<name>=<account RID>;<flags>".
#pragma once

#include <QString>

#include <cstdint>

class CDynDatabase;

// Filter bits (the check boxes of the diary filter dialog).
enum : int {
    DIARY_NOTES_OPEN = 1 << 0,
    DIARY_NOTES_DONE = 1 << 1,
    DIARY_TASKS_OPEN = 1 << 2,
    DIARY_TASKS_DONE = 1 << 3,
    DIARY_TASKS_BOUNDS = 1 << 4,  // kept only
    DIARY_PROJECTS_OPEN = 1 << 5,  // kept only
    DIARY_PROJECTS_DONE = 1 << 6,  // kept only
    DIARY_PROJECTS_BOUNDS = 1 << 7,  // kept only
    DIARY_DEALS_OPEN = 1 << 8,
    DIARY_DEALS_DONE = 1 << 9,
    DIARY_ME = 1 << 10,          // the logged-in user's account, whatever ID and rID say
    DIARY_EVERY_OCCURRENCE = 1 << 11,  // a recurrent task on each day it occurs
};

struct s_DiaryFilter {
    QString name;
    std::int64_t ID = 0;   // the person's ACCOUNT row
    std::int64_t rID = 0;  // the same account's rID
    int flags = 0;

    QString ToString(CDynDatabase& facade) const;
    // Reads a text written by ToString. A damaged text (not exactly name,
    // RID and flags; flags not a number; a RID that names no record) is
    // refused: false, and *this is left as it was.
    bool FromString(CDynDatabase& facade, const QString& text);
};
