// The view and function tables of the notes module.
#include "modules/notes/NotesTables.h"

#include "modules/notes/CNoteChild2View.h"
#include "modules/notes/CNoteMail2View.h"
#include "modules/notes/CNoteMailView.h"
#include "modules/notes/CNoteMainView.h"
#include "modules/notes/CNoteNote2View.h"
#include "modules/notes/CTabNoteView.h"
#include "modules/notes/CTabRemindView.h"

namespace zq::notes {

namespace {

// Builds the tables from which the module answers requests for its views and functions, and maps
// the new-note commands to kinds of notes. Each table is a static array made on the first call, so
// the returned pointer stays valid for later calls. Readers walk a table until its empty last row,
// which must therefore stay at the end.
s_DynFunction Function(std::int32_t id, std::int32_t flags, QStringView name, std::int32_t image)
{
    // Value initialisation zeroes the fields that are not assigned below.
    s_DynFunction f {};
    f.id = id;
    f.flags = flags;
    zq::dyn::CopyText(f.name, 64, name);
    f.image = image;
    return f;
}

} // namespace

const s_DynView* NotesViews()
{
    // Each row ties a view ID to the meta-object of its widget class, so a class listed here needs
    // Qt's meta-object support.
    static const s_DynView views[] = {
        zq::dyn::ViewOfClass(NoteManagerView, u"Note manager", &CTabNoteView::staticMetaObject,
                             DYNVIEW_MANAGER | DYNVIEW_WINDOW),
        // Not among the views the module was first given: it is offered as a
        // view of its own beside the note manager.
        zq::dyn::ViewOfClass(RemindersView, u"Reminders", &CTabRemindView::staticMetaObject,
                             DYNVIEW_MANAGER | DYNVIEW_WINDOW),
        zq::dyn::ViewOfClass(RelatedNotesView, u"Notes", &CNoteChild2View::staticMetaObject,
                             DYNVIEW_CHILD | DYNVIEW_WINDOW),
        zq::dyn::ViewOfClass(NoteFormView, u"Note", &CNoteNote2View::staticMetaObject, DYNVIEW_RECORD),
        zq::dyn::ViewOfClass(MailFormView, u"Mail", &CNoteMail2View::staticMetaObject, DYNVIEW_RECORD),
        // The plain editor and the mail text view: registered when asked for
        // by ID, placed for no kind of note.
        zq::dyn::ViewOfClass(NoteTextView, u"Note text", &CNoteMainView::staticMetaObject,
                             DYNVIEW_RECORD | DYNVIEW_WINDOW),
        zq::dyn::ViewOfClass(MailTextView, u"Mail text", &CNoteMailView::staticMetaObject,
                             DYNVIEW_RECORD | DYNVIEW_WINDOW),
        s_DynView {},
    };
    return views;
}

const s_DynFunction* NotesFunctions()
{
    // FnNoteManager and FnReminders share their numbers with the views NoteManagerView and
    // RemindersView (37501 and 37518); changing one side means changing the other.
    static const s_DynFunction functions[] = {
        Function(FnNoteManager, DYNFUNC_VIEW, u"&Note manager", 44),
        Function(FnReminder, DYNFUNC_SUBMENU, u"&Reminder", -1),
        Function(FnClear, 0, u"&Clear", -1),
        Function(FnFail, 0, u"&Fail", -1),
        Function(FnComplete, 0, u"&Complete", -1),
        Function(FnNewNote, 0, u"&Note", -1),
        Function(FnNewPhone, 0, u"&Phone", -1),
        Function(FnNewMeeting, 0, u"&Meeting", -1),
        Function(FnNewMail, 0, u"&Mail", -1),
        Function(FnNewPost, 0, u"&Post", -1),
        Function(FnReminders, DYNFUNC_VIEW, u"&Reminders", 34),
        s_DynFunction {},
    };
    return functions;
}

int KindOfNewNoteCommand(int command)
{
    // The kinds cannot be computed from the command IDs, as the two orders differ: 37511 is phone,
    // kind 3, while 37513 is mail, kind 2.
    switch (command) {
    case FnNewNote:
        return KindNote;
    case FnNewMail:
        return KindMail;
    case FnNewPhone:
        return KindPhone;
    case FnNewMeeting:
        return KindMeeting;
    case FnNewPost:
        return KindPost;
    default:
        // Kinds start at 1, so 0 cannot be mistaken for one.
        return 0;
    }
}

} // namespace zq::notes
