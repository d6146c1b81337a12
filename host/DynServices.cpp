// The services table: the slot functions and InitDynServices. Slots whose
// operations the host does not carry out (the database facade's own
// services) log that and answer 0; the view slots stay empty until the
// program installs them.
#include "host/DatabaseCommands.h"
#include "host/DynServices.h"

#include "host/HostContext.h"
#include "host/HostErrors.h"

#include "platform/qtlayer/CommandRouting.h"
#include "platform/qtlayer/MenuForNoRow.h"
#include "platform/qtlayer/WindowMessages.h"

#include "host/recordops/RecordChown.h"
#include "host/recordops/RecordDeletion.h"
#include "host/recordops/RecordLanguage.h"
#include "host/recordops/RecordLinks.h"
#include "host/recordops/RecordLock.h"
#include "host/recordops/RecordOpen.h"
#include "host/recordops/RecordOwner.h"
#include "host/recordops/RecordInfo.h"
#include "host/recordops/RecordShares.h"
#include "host/recordops/RecordTranslations.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/db/CDBException.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ImageList.h"

#include <QCursor>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QDateTime>
#include <QMenu>
#include <QThread>

#include <type_traits>

#include <unistd.h>

using namespace zq::host;
using zq::dyn::Text;

namespace {

// Fills the table of function pointers through which modules call the host. The slot functions
// turn raw UTF-16 arguments into Qt strings and pass the call to a registry in Reg(), a hook in
// Context() or a record operation; where a hook is missing they answer with a fallback value.
// InitDynServices assigns the slots and gives those of the views layer a logging placeholder until
// they are replaced. Services builds the single table on first use and passes its address to the
// module manager, so host and modules share it.
void NotAvailable(const char* slot)
{
    zq::RootLog().LogSource(QStringLiteral("s_DynServices"), LogLevel::Error, u"%S is not available in this program", slot);
}

// The variadic form takes whatever arguments a caller pushes and ignores them. The number is part
// of the type, so the log can name the slot without any state.
template <int N>
std::intptr_t EmptySlot(...)
{
    zq::RootLog().LogSource(QStringLiteral("s_DynServices"), LogLevel::Error, u"Services slot %i is empty", N);
    return 0;
}

// A typed slot that behaves as an empty one. The view slots are filled by
// InstallViewSlots when the program has its views layer.
template <int N, typename R, typename... A>
void SetEmpty(R (*&slot)(A...))
{
    // The lambda captures nothing and so converts to a plain function pointer of the slot's own
    // type, deduced from the reference. Callers get an empty result: null for a pointer, 0 for a
    // number.
    slot = [](A...) -> R {
        EmptySlot<N>();
        if constexpr (!std::is_void_v<R>)
            return R {};
    };
}

// _wtoi64: leading blanks, a sign and decimal digits; anything else ends it.
std::int64_t TextToInt64(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    // The increment steps over either sign, while only a minus sets the flag.
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    // "-12abc" adds up 1, then 12, stops at the letter and gives -12; "abc" has no digits and
    // gives 0. The sum is unsigned because too many digits then wrap round instead of overflowing
    // a signed number.
    std::uint64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = value * 10 + static_cast<std::uint64_t>(text[i].unicode() - u'0');
    return negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
}

// The numeric getters go through this text form too, so an option stored as text and one stored as
// a number are read the same way.
QString OptionText(const char16_t* name)
{
    return CDynOptions::ValueText(Reg().options.Get(Text(name)));
}

// ---- options (0-7)
QString* GetOptionString(QString* out, const char16_t* name)
{
    *out = OptionText(name);
    // The result goes into storage of the caller, and its address is returned so that the call can
    // stand in an expression. The other slots with an out parameter do the same.
    return out;
}
// Keeps only the low 32 bits: 4294967297 reads as 1. GetOptionInt64 gives the whole value.
int GetOptionInt(const char16_t* name) { return static_cast<int>(TextToInt64(OptionText(name))); }
std::intptr_t GetOptionHandle(const char16_t* name) { return static_cast<std::intptr_t>(TextToInt64(OptionText(name))); }
QWidget* GetWindowHandle(const char16_t* name)
{
    // "wnd" is the one name that has a window; other names, or a host without the window hook,
    // give null.
    if (Text(name) != u"wnd" || !Context().mainWindow)
        return nullptr;
    return Context().mainWindow();
}
std::int64_t GetOptionInt64(const char16_t* name) { return TextToInt64(OptionText(name)); }
// A null value stores an invalid QVariant under the name.
void SetOption(const char16_t* name, const QVariant* value) { Reg().options.Set(Text(name), value ? *value : QVariant()); }
QVariant* GetOptionVariant(QVariant* out, const char16_t* name)
{
    *out = Reg().options.Get(Text(name));
    return out;
}
void InitOption(const char16_t* name, const char16_t* iniFile, const char16_t* section)
{
    // Named variables, because InitOption takes pointers and these must live until it returns. A
    // null argument stays null and so remains distinct from an empty text.
    const QString file = Text(iniFile);
    const QString sec = Text(section);
    Reg().options.InitOption(Text(name), iniFile ? &file : nullptr, section ? &sec : nullptr);
}

// ---- facade, log, windows (10-22)
CDynDatabase* GetDatabase() { return Context().database; }
CAppLog* GetLog() { return &zq::RootLog(); }

// The MDI area of the main frame; null for any other window.
QMdiArea* MdiAreaOf(QWidget* wnd)
{
    // The cast also covers a null window, so callers need not test for it.
    auto* frame = qobject_cast<QMainWindow*>(wnd);
    if (!frame)
        return nullptr;
    // Without the hook any QMainWindow with an MDI area is accepted; with it only the main frame
    // is.
    if (Context().mainFrame && Context().mainFrame() != frame)
        return nullptr;
    return qobject_cast<QMdiArea*>(frame->centralWidget());
}

// Declared ahead because GetActiveViewID uses it before its definition.
int GetViewID(QWidget* wnd);
int GetActiveViewID()
{
    // The view of the main frame's MDI child while the main frame is the
    // application's main window; 0 while a record window is.
    QWidget* main = Context().mainWindow ? Context().mainWindow() : nullptr;
    return MdiAreaOf(main) ? GetViewID(main) : 0;
}

std::intptr_t QueryViewWindow(QWidget* view, s_DynViewState* info, ZqIDList* rIDs)
{
    *info = s_DynViewState {};
    // Tested before the cast below, which would read through the pointer of a destroyed window.
    // The state was reset first, so the caller finds defaults in it after a failure.
    if (!IsLiveWindow(view)) {
        zq::RootLog().LogSource(QStringLiteral("s_DynServices::QueryViewWindow"), LogLevel::Error,
                                u"QueryViewWindow: %s", view ? QStringLiteral("the window no longer exists") : QStringLiteral("no window given"));
        return 0;
    }
    auto* target = dynamic_cast<zq::win::MsgTarget*>(view);
    // Both pointers travel as message parameters: the view fills the caller's own objects while
    // the message is being sent.
    return zq::win::sendMsg(target, zq::win::WM_VIEW_QUERY, reinterpret_cast<zq::win::WPARAM>(info),
                            reinterpret_cast<zq::win::LPARAM>(rIDs));
}
QString* GetViewSection(QString* out, int viewID)
{
    *out = CDynView::GetViewSection(viewID);
    return out;
}

// ---- views and functions (25-40)
int AddView(const s_DynView* view) { return Reg().views.AddView(view) ? 1 : 0; }
int AddViewPlace(const s_DynViewPlace* place) { return Reg().views.AddViewPlace(place); }
QWidget* OpenView(int viewID) { return Reg().views.OpenView(viewID); }
QWidget* OpenRecord(std::int64_t rID)
{
    // The error is shown here and turned into null, so no exception of this type travels on into
    // the calling module.
    try {
        return Reg().views.OpenRecord(rID, 1);
    } catch (const CException& e) {
        AppMessageBox(e.GetMessage(), MB_ICONERROR);
        return nullptr;
    }
}
QWidget* GetViewWindow(int viewID)
{
    // FindOpenView drops the handle of a window that is gone, so asking it first keeps a dead
    // pointer from being returned.
    const int i = Reg().views.FindOpenView(viewID);
    return i < 0 ? nullptr : Reg().views.GetAt(i).hWnd;
}
int AddFunction(const s_DynFunction* f) { return Reg().functions.Add(f) ? 1 : 0; }
int AddFunctionPlace(const s_DynFunctionPlace* p) { return Reg().functions.Add(p) ? 1 : 0; }
int ShowFunctionMenu(QWidget* wnd, int x, int y, int place, int viewID, int parentID)
{
    // View 0 means the view of the window itself. The menu is filled in query mode; the run
    // further down gets its own parameter block.
    s_DynFunctionParam param {viewID != 0 ? viewID : GetViewID(wnd), DYNMODE_QUERY, place, 0, wnd, 0};
    QMenu menu(wnd);
    Reg().functions.FillPopupMenu(&menu, parentID, param.viewID, true, &param, zq::win::MenuForNoRow::IsFor(wnd));
    // Nothing placed for the view: no empty box pops up.
    if (menu.actions().isEmpty())
        return 1;
    // What the chosen item runs is not this menu: a menu it opens for the
    // view (a kind of New) is made for what that command shows.
    const zq::win::MenuForNoRow chosenRuns(wnd, false);
    // The cursor is used only when both coordinates are negative. A point such as (-5, 10) is a
    // real position, for instance on a screen to the left of the main one.
    const QPoint at = x < 0 && y < 0 ? QCursor::pos() : QPoint(x, y);
    // Blocks until the menu closes and gives null when nothing was chosen.
    if (QAction* chosen = menu.exec(at)) {
        // The function ID comes from the data of the chosen action, and the mode is now run.
        s_DynFunctionParam run {param.viewID, DYNMODE_RUN, place, 0, wnd, chosen->data().toInt()};
        // A function routed to the view (no view, callback or submenu of its
        // own) reaches the window as its command, as the choice of a menu does.
        if (!Reg().functions.Execute(run.functionID, &run)) {
            const bool taken = zq::win::sendMsg(dynamic_cast<zq::win::MsgTarget*>(wnd), zq::win::WM_COMMAND_ID,
                                                static_cast<zq::win::WPARAM>(run.functionID), 0) != 0;
            // The window is named as the receiver only when it took the command; otherwise the
            // trace gets null.
            zq::win::traceCommand(static_cast<zq::win::UINT>(run.functionID),
                                  taken ? dynamic_cast<zq::win::CmdTarget*>(wnd) : nullptr);
        }
    }
    // The result does not tell whether an item was chosen or ran: an empty or dismissed menu gives
    // 1 too.
    return 1;
}
int ExecuteFunction(QWidget* target, int functionID, int place, int viewID)
{
    // Falls back to the window's view as ShowFunctionMenu does, but a function that Execute
    // refuses is not sent on to the window as a command; the caller just gets 0.
    s_DynFunctionParam param {viewID != 0 ? viewID : GetViewID(target), DYNMODE_RUN, place, 0, target, functionID};
    return Reg().functions.Execute(functionID, &param) ? 1 : 0;
}
int AddIcon(const QIcon* icon, int large)
{
    auto* list = reinterpret_cast<zq::win::ImageList*>(large ? Context().imageLarge : Context().imageSmall);
    // The list test guards the use of its size below, and it also selects the message: a missing
    // list is reported first, even when the icon is missing as well.
    if (!icon || icon->isNull() || !list) {
        zq::RootLog().LogSource(QStringLiteral("s_DynServices::AddIcon"), LogLevel::Error, u"%s",
                                list ? QStringLiteral("No icon given") : QStringLiteral("No image list (not connected)"));
        return -1;
    }
    // A list without a valid size gets the usual 32 by 32 or 16 by 16 pixels.
    const QSize size = list->imageSize().isValid() ? list->imageSize() : (large ? QSize(32, 32) : QSize(16, 16));
    return list->add(icon->pixmap(size));
}
int AddCommand(const char16_t* name, const char16_t* description, DynCmdHandler handler)
{
    const s_DynCmd cmd = MakeCommand(Text(name), Text(description), handler);
    // The command is a local object, so its address is good only during this call.
    Reg().commands.Add(&cmd);
    return 1;
}
// The view of a window: the first window up the parent chain that is of a
// registered view's class or carries the view ID its frame was made for.
int GetViewID(QWidget* wnd)
{
    // Null is allowed and ends in 0 without a message; only a pointer to a destroyed window is
    // logged.
    if (wnd && !IsLiveWindow(wnd)) {
        zq::RootLog().LogSource(QStringLiteral("s_DynServices::GetViewID"), LogLevel::Error, u"GetViewID: the window no longer exists");
        return 0;
    }
    // The main frame speaks for its current MDI child.
    if (QMdiArea* area = MdiAreaOf(wnd)) {
        // Null when no child is active; the loop below then does not run and the answer is 0.
        QMdiSubWindow* child = area->currentSubWindow();
        wnd = child;
    }
    const CDynView& views = Reg().views;
    // The nearest window wins, and at each level the property is looked at before the class. A
    // frame made for view 7 therefore answers 7 even if its class belongs to another registered
    // view.
    for (QWidget* w = wnd; w; w = w->parentWidget()) {
        const QVariant frameView = w->property("zqViewID");
        if (frameView.isValid())
            return frameView.toInt();
        for (int i = 0; i < views.GetSize(); ++i) {
            const s_DynView& v = views.GetAt(i);
            // Accepts derived classes too. If several views share a class, the one registered
            // first is returned, so such views need the property on their frames to be told apart.
            if (v.viewClass && w->metaObject()->inherits(v.viewClass))
                return v.id;
        }
    }
    return 0;
}
// An unknown ID raises here, and the exception goes on to the caller.
s_DynView* FindView(int viewID) { return Reg().views.FindView(viewID); }
int Todo() { AppMessageBox(QStringLiteral("TODO")); return 0; }

// ---- record operations (42-61), from host/recordops.
using zq::host::recordops::GetOwnerText;
using zq::host::recordops::RID_Delete;
using zq::host::recordops::RID_DeleteRel;
using zq::host::recordops::RID_Lock;
using zq::host::recordops::RID_MoveRel;
using zq::host::recordops::RID_SetLang;
using zq::host::recordops::RID_Open;
using zq::host::recordops::ShowTranslations;
using zq::host::recordops::RID_Chown;
using zq::host::recordops::SelectPermissions;
using zq::host::recordops::ShowRecordInfo;
using zq::host::recordops::ShowShares;
void Reserved54() {}
// Fills slot 58 as well as slot 57.
int Reserved57() { return 0; }
void Reserved60(int) {}

// ---- application services (62-80)
std::int64_t GetActualLanguage()
{
    // A missing hook is logged and reads as language 0, so the caller cannot tell it from a real 0
    // by the result.
    if (Context().actualLanguage)
        return Context().actualLanguage();
    NotAvailable("GetActualLanguage");
    return 0;
}
std::uint64_t GetMainThreadID() { return static_cast<std::uint64_t>(::getpid()); } // the main thread's ID is the process ID
// Unlike the language slots, a missing hook is not logged; the answer is simply 0.
int ShowConsole(int show) { return Context().showConsole ? Context().showConsole(show) : 0; }
std::intptr_t UpdateLanguageBar()
{
    if (!Context().updateLanguageBar) {
        NotAvailable("UpdateLanguageBar");
        return 0;
    }
    Context().updateLanguageBar();
    return 1;
}
// A record with OID 5 and OTYPE 2 gives "5:2", so all records of one kind share a key.
QString* GetObjectTypeKey(QString* out, std::int64_t rID)
{
    // "%I64i:%i": the layout section of the record windows of one record kind.
    out->clear();
    CDynDatabase* db = Context().database;
    s_Registration row;
    // The order matters: the facade is tested before it is used, and the row is read only after
    // exactly one was found. On any failure the caller gets the text already emptied above.
    if (!db || rID <= 0 || db->rID2RElem(rID, row, true) != 1 || row.ID == 0) {
        zq::RootLog().LogSource(QStringLiteral("s_DynServices::GetObjectTypeKey"), LogLevel::Warning,
                                u"Record %I64i does not exist", static_cast<qlonglong>(rID));
        return out;
    }
    *out = QStringLiteral("%1:%2").arg(row.OID).arg(row.OTYPE);
    return out;
}
void AddFreeWindow(QWidget* wnd)
{
    if (Context().addFreeWindow)
        Context().addFreeWindow(wnd);
    else
        NotAvailable("AddFreeWindow");
}
// Fills the connection's CONNTMP with the records below rID through relIndex
// (the database routine URELTMPFILL); 1 when it ran, 0 after a logged error.
int FillRelTemp(std::int64_t rID, std::int64_t relIndex, int flag, QString* table, QString* idColumn)
{
    // Both out parameters are optional, and they are filled before the connection is tested, so
    // the names are there even when the result is 0.
    if (table)
        *table = QStringLiteral("CONNTMP");
    if (idColumn)
        *idColumn = QStringLiteral("ID");
    CDynDatabase* db = Context().database;
    if (!db || !IsConnected()) {
        zq::RootLog().LogSource(QStringLiteral("s_DynServices::FillRelTemp"), LogLevel::Error, u"Not connected to DB");
        return 0;
    }
    // A list still reading the rows of the search before takes them all first.
    db->m_database.FinishTempRowsReaders();
    // On Firebird this gives "EXECUTE PROCEDURE URELTMPFILL(10, 20, 1)" for record 10 and relation
    // 20, elsewhere "CALL" with the same arguments. They are all integers, so nothing needs
    // quoting, and any nonzero flag becomes 1.
    const QString sql = QStringLiteral("%1 URELTMPFILL(%2, %3, %4)")
                            .arg(db->m_database.GetDbType() == CExtDatabase::Firebird ? QStringLiteral("EXECUTE PROCEDURE")
                                                                                     : QStringLiteral("CALL"))
                            .arg(rID)
                            .arg(relIndex)
                            .arg(flag ? 1 : 0);
    try {
        return db->m_database.ExecuteSQL(sql, true) ? 1 : 0;
    } catch (const CDBException&) {
        return 0;  // logged by the connection with the statement
    }
}
// Without the hook the window passed in is returned unchanged.
QWidget* SetModalWindow(QWidget* wnd) { return Context().setModalWindow ? Context().setModalWindow(wnd) : wnd; }
std::int64_t GetTimeMs()
{
    // The pause lets the millisecond count move on, so two calls in a row on one thread differ as
    // long as the clock is not set back.
    QThread::msleep(1);
    const QDateTime now = QDateTime::currentDateTime();
    // Days are counted from 1 January of year 1, which is day 0: five milliseconds into 2 January
    // gives 86400005. The clock is local time, so a change to or from summer time shifts the
    // value.
    const std::int64_t days = QDate(1, 1, 1).daysTo(now.date());
    return days * 86400000LL + now.time().msecsSinceStartOfDay();
}
QString* MakeAbsolutePathSlot(QString* out, const char16_t* path, int appDir)
{
    *out = MakeAbsolutePath(Text(path), appDir != 0);
    return out;
}

// ---- processes, translators, pages (81-89)
void AddProcess(CZQProcess* p) { Reg().processes.Add(p); }
void AddTranslator(CDynTranslator* t) { Reg().translators.Add(t); }
// The last argument belongs to the slot's signature and is not used.
void Translate(zq::xml::XmlDocument* request, zq::xml::XmlDocument* response, int) { Reg().translators.Translate(request, response); }
int ListTranslators(CExtStringArray* out) { return Reg().translators.List(out); }
std::int64_t GetTranslatorTable(const char16_t* name) { return Reg().translators.GetTable(Text(name)); }
void AddPreferencePage(int pageID, QWidget* page) { Reg().preferences.Add(pageID, page); }

// ---- database users (91-95): the user manager of the database layer
// (DatabaseCommands.cpp)

// ---- debug trace (96-99)
int DebugTracePop() { Reg().trace.Pop(); return 0; }
void DebugTrace(const CTimestamp* when, const char16_t* where, int line, const char16_t* a, const char16_t* b)
{
    // Without a time the entry gets a default timestamp, not the current time.
    Reg().trace.Add(when ? *when : CTimestamp(), Text(where), line, Text(a), Text(b));
}
void DebugTraceSource(const CTimestamp* when, const char* file, int line, const char* function, const char16_t* text)
{
    Reg().trace.AddSource(when ? *when : CTimestamp(), file, line, function, Text(text));
}
void DebugDump() { Reg().trace.DumpEntries(); }

// ---- profile, modules, requests (100-102)
s_Profile* GetProfile(s_Profile* out)
{
    // When the hook or the target is missing, this is logged and the target comes back untouched,
    // so the caller should have initialised it.
    if (Context().copyProfile && out)
        Context().copyProfile(out);
    else
        NotAvailable("GetProfile");
    return out;
}
int LoadModule(const char16_t* path) { return Reg().modules.Load(Text(path)) ? 1 : 0; }
void Broadcast(const s_DynMessage* message)
{
    // The host handles the message before the modules do, so they find its state already updated
    // by whatever OnDynMessage does.
    OnDynMessage(message);
    Reg().modules.Broadcast(message);
}

} // namespace

// Each assignment is checked by the compiler against the slot's type, except for the variadic
// unused ones. Running this again on a table puts the empty functions back, so view slots have to
// be installed after it.
s_DynServices* InitDynServices(s_DynServices* t)
{
    t->GetOptionString = GetOptionString;
    t->GetOptionInt = GetOptionInt;
    t->GetOptionHandle = GetOptionHandle;
    t->GetWindowHandle = GetWindowHandle;
    t->GetOptionInt64 = GetOptionInt64;
    t->SetOption = SetOption;
    t->GetOptionVariant = GetOptionVariant;
    t->InitOption = InitOption;
    t->Unused8 = EmptySlot<8>;
    t->Unused9 = EmptySlot<9>;
    t->GetDatabase = GetDatabase;
    t->GetLog = GetLog;
    t->GetActiveViewID = GetActiveViewID;
    // The number serves only the log text and must agree with the slot's position in the table.
    SetEmpty<13>(t->QueryView);
    t->QueryViewWindow = QueryViewWindow;
    SetEmpty<15>(t->GetWindowRecordID);
    SetEmpty<16>(t->NewRecordDlg);
    SetEmpty<17>(t->InitDirView);
    SetEmpty<18>(t->MarkDirItem);
    SetEmpty<19>(t->GetDirItem);
    t->GetViewSection = GetViewSection;
    SetEmpty<21>(t->GetDirRoots);
    SetEmpty<22>(t->GetActiveRecordID);
    t->Unused23 = EmptySlot<23>;
    t->Unused24 = EmptySlot<24>;
    t->AddView = AddView;
    t->AddViewPlace = AddViewPlace;
    t->OpenView = OpenView;
    t->OpenRecord = OpenRecord;
    t->GetViewWindow = GetViewWindow;
    SetEmpty<30>(t->ShowRecordInView);
    t->AddFunction = AddFunction;
    t->AddFunctionPlace = AddFunctionPlace;
    t->ShowFunctionMenu = ShowFunctionMenu;
    t->ExecuteFunction = ExecuteFunction;
    t->AddIcon = AddIcon;
    t->AddCommand = AddCommand;
    SetEmpty<37>(t->GetRecordWindow);
    SetEmpty<38>(t->SelectRows);
    t->GetViewID = GetViewID;
    t->FindView = FindView;
    t->Todo41 = Todo;
    t->RID_Delete = RID_Delete;
    t->ShowShares = ShowShares;
    t->ShowTranslations = ShowTranslations;
    t->RID_Chown = RID_Chown;
    t->RID_SetLang = RID_SetLang;
    t->RID_Open = RID_Open;
    t->Todo48 = Todo;
    t->GetOwnerText = GetOwnerText;
    t->SelectPermissions = SelectPermissions;
    t->RID_Lock = RID_Lock;
    t->ShowRecordInfo = ShowRecordInfo;
    t->RID_MoveRel = RID_MoveRel;
    t->Reserved54 = Reserved54;
    t->RID_DeleteRel = RID_DeleteRel;
    t->Unused56 = EmptySlot<56>;
    t->Reserved57 = Reserved57;
    // Shares the function of slot 57, as both just answer 0.
    t->Reserved58 = Reserved57;
    SetEmpty<59>(t->SelectViews);
    t->Reserved60 = Reserved60;
    SetEmpty<61>(t->EditMultiString);
    t->GetActualLanguage = GetActualLanguage;
    t->GetMainThreadID = GetMainThreadID;
    t->ShowConsole = ShowConsole;
    t->UpdateLanguageBar = UpdateLanguageBar;
    SetEmpty<66>(t->SearchDir);
    SetEmpty<67>(t->NotifyRecordChanged);
    t->GetObjectTypeKey = GetObjectTypeKey;
    t->AddFreeWindow = AddFreeWindow;
    t->FillRelTemp = FillRelTemp;
    t->SetModalWindow = SetModalWindow;
    t->GetTimeMs = GetTimeMs;
    t->Unused73 = EmptySlot<73>;
    t->MakeAbsolutePath = MakeAbsolutePathSlot;
    SetEmpty<75>(t->SelectRecord);
    SetEmpty<76>(t->SelectRecords);
    SetEmpty<77>(t->SelectRelRecord);
    SetEmpty<78>(t->SelectRelRecords);
    SetEmpty<79>(t->RegisterChangeWindow);
    SetEmpty<80>(t->NotifyRecordsChanged);
    t->AddProcess = AddProcess;
    t->AddTranslator = AddTranslator;
    t->Translate = Translate;
    t->ListTranslators = ListTranslators;
    t->GetTranslatorTable = GetTranslatorTable;
    t->Unused86 = EmptySlot<86>;
    t->Unused87 = EmptySlot<87>;
    t->Unused88 = EmptySlot<88>;
    t->AddPreferencePage = AddPreferencePage;
    t->Unused90 = EmptySlot<90>;
    // These five are defined with the database commands and work on the same user manager as the
    // uplist command.
    t->AddPermissionStatement = zq::host::AddPermissionStatement;
    t->GrantPermissions = zq::host::GrantPermissions;
    t->CreateDBUser = zq::host::CreateDBUser;
    t->DropDBUser = zq::host::DropDBUser;
    t->DBUserExists = zq::host::DBUserExists;
    t->DebugTracePop = DebugTracePop;
    t->DebugTrace = DebugTrace;
    t->DebugTraceSource = DebugTraceSource;
    t->DebugDump = DebugDump;
    t->GetProfile = GetProfile;
    t->LoadModule = LoadModule;
    t->Broadcast = Broadcast;
    return t;
}

namespace zq::host {

s_DynServices* Services()
{
    // Built once, on the first call, and kept at one address until the program ends. Code that
    // stored the pointer therefore sees slots that are replaced later.
    static s_DynServices table = [] {
        s_DynServices t {};
        InitDynServices(&t);
        return t;
    }();
    // A second static, so the module manager is set up once and only after the table is complete.
    // Setup must not call Services itself, since entering the initialisation of a static again
    // from within it is undefined.
    static const bool wired = [] {
        Reg().modules.Setup(
            &table, [] { return IsConnected(); }, [](const QString& name) { return MakeAbsolutePath(name, true); },
            [] {
                // The lambda captures nothing and reads the registries when it is called, so the
                // sum is the number of registrations at that moment: 3 commands and 2 views alone
                // give 5.
                const Registries& r = Reg();
                return static_cast<std::size_t>(r.commands.GetSize() + r.functions.GetSize() + r.functions.GetPlaceCount()
                                                + r.views.GetSize() + r.views.GetPlaceCount() + r.options.GetSize()
                                                + r.preferences.GetSize() + r.translators.GetSize() + r.processes.GetSize());
            });
        return true;
    }();
    (void)wired;
    return &table;
}

} // namespace zq::host
