// The module protocol shared by the host and every module library: the
// records that cross deliverables (module record, requests, console commands,
// functions, placements, views), the phases of Init, the process and
// translator base classes and the services table s_DynServices.
//
// Field order, integer widths and UTF-16 capacities are fixed; pointer-sized
// fields follow the platform. The size table at the end documents the result.
// This header must not depend on host internals: modules include it alone.
#pragma once

#include "core/ExtArrays.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <cstddef>
#include <cstdint>

class QWidget;
class QIcon;
class QMetaObject;
class CAppLog;
class CDynDatabase;
class CMultiString;
class CTimestamp;
struct s_Registration;
struct s_Profile;
struct s_TypeFilter;
struct s_SelectRow;
struct s_IDPair;
struct s_DynServices;
namespace zq::xml {
class XmlDocument;
}

// ---------------------------------------------------------------- requests

enum : std::uint16_t {
    DYNMSG_END = 0,
    DYNMSG_OPTION = 1,
    DYNMSG_PREFPAGE = 2,
    DYNMSG_FUNCTION = 3,
    DYNMSG_VIEW = 4,
    DYNMSG_COMMAND = 5,
    DYNMSG_TRANSLATOR = 6,
};

// A registration request: a name (types 1 and 5) or an ID (the others).
struct s_DynMessage {
    std::uint16_t type;
    std::uint16_t zero;
    union {
        char16_t name[64];
        std::int32_t id;
        unsigned char bytes[128];
    } key;
};

// ---------------------------------------------------------------- modules

enum : int {
    DYNPHASE_LOAD = 1,
    DYNPHASE_UNLOAD = 2,
    DYNPHASE_CONNECT = 3,
    DYNPHASE_DISCONNECT = 4,
};

struct s_DynModule;
using DynMessageProc = void (*)(const s_DynMessage* message);
using DynInitProc = int (*)(s_DynServices* services, s_DynModule* module, int phase);

// The module record: the module writes name, values and onMessage in phase 1,
// the host the rest before it.
struct s_DynModule {
    QString name;
    CArrayEx<int, int> values;
    void* instance = nullptr;
    QString path;
    DynInitProc init = nullptr;
    DynMessageProc onMessage = nullptr;
};

// ---------------------------------------------------------------- console commands

using DynCmdHandler = int (*)(const char16_t* args);

struct s_DynCmd {
    char16_t name[32];
    char16_t description[1024];
    DynCmdHandler handler;
};

// ---------------------------------------------------------------- functions

enum : int {
    DYNFUNC_VIEW = 0x1,
    DYNFUNC_SUBMENU = 0x8,
    DYNFUNC_CALLBACK = 0x10,
    DYNFUNC_QUERY = 0x20,
};
enum : int {
    DYNPLACE_MENU = 0x1,
    DYNPLACE_POPUP = 0x8,
    DYNPLACE_TOOL = 0x10,
};
enum : int {
    DYNMODE_QUERY = 1,
    DYNMODE_RUN = 2,
};
// Function IDs with a fixed meaning to the function registry.
enum : int {
    DYNFUNCID_SEPARATOR = 33108,
    DYNFUNCID_MODULES = 33084,
    DYNFUNCID_USERJOBS_MODIFY = 33111,
};

struct s_DynFunctionParam {
    std::int32_t viewID;
    std::int32_t mode;
    std::int32_t place;
    std::int32_t result;
    QWidget* target;
    std::int32_t functionID;
};

using DynFunctionProc = void (*)(s_DynFunctionParam* param);

struct s_DynFunction {
    std::int32_t id;
    std::int32_t flags;
    char16_t name[64];
    std::int32_t image;
    DynFunctionProc callback;
    char16_t help[256];
};

struct s_DynFunctionPlace {
    std::int32_t functionID;
    std::int32_t places;
    std::int32_t parentID;
    std::int32_t viewID;
};

// ---------------------------------------------------------------- views

enum : int {
    DYNVIEW_RECORD = 0x01,
    DYNVIEW_CHILD = 0x02,
    DYNVIEW_MANAGER = 0x04,
    DYNVIEW_WINDOW = 0x08,
    DYNVIEW_DIRFRAME = 0x10,
};
// The window messages of views (WM_VIEW_SHOWRECORD 2019, WM_VIEW_QUERY 2020)
// are those of platform/qtlayer/WindowMessages.h.

using DynViewOpenProc = QWidget* (*)(int rIDLow, int rIDHigh);

struct s_DynView {
    std::int32_t id;
    char16_t name[128];
    std::int32_t menuID;
    const QMetaObject* viewClass;  // run-time class of the view window, or null
    DynViewOpenProc open;
    std::int32_t flags;
    QWidget* hWnd;                  // open view window, kept by the host
};

struct s_DynViewPlace {
    std::int64_t oid;
    std::int32_t otype;
    std::int32_t viewID;
};

struct s_DynViewState {
    std::int64_t parentRID;
    std::int32_t reserved;
    std::int32_t reserved2;
    std::int64_t relIndex;
    std::int64_t reserved3;
    std::int64_t table;
    std::int32_t selCount;
    std::int32_t reserved4;
};

// ---------------------------------------------------------------- menu resources

// A menu of a module's own (its "resource"), shown in the menu bar while a
// view whose record names it (s_DynView::menuID) is active. A popup's items
// end with a row whose text is null; an item with command 0 is a separator.
// A menu's popups end with one whose text is null. The rows stay the
// module's: the host reads them while the module is loaded.
struct s_DynMenuItem {
    std::int32_t commandID;
    const char16_t* text;
};

struct s_DynMenuPopup {
    const char16_t* text;
    const s_DynMenuItem* items;
};

struct s_DynMenuResource {
    std::int32_t menuID;
    const s_DynMenuPopup* popups;
};

// The export by which the host asks a module library for one of its menus:
// the menu of that ID, or null when the module has none. A module without
// view menus does not export it.
using DynFindMenuProc = const s_DynMenuResource* (*)(std::int32_t menuID);
inline constexpr char DynFindMenuExport[] = "FindMenuResource";

// ---------------------------------------------------------------- processes and translators

// A piece of work a module offers (an export, for example); the module keeps
// the object, the host's process registry only points to it.
class CZQProcess
{
public:
    // 1 to go on; the bytes are adjusted in place within *size.
    virtual int Configure(unsigned char* data, int* size) = 0;
    // Mode 1 sets param->result (1: can run now); mode 2 does the work.
    virtual void Run(s_DynFunctionParam* param, unsigned char* data, int size) = 0;
    virtual int GetDataSize() = 0;

    std::int32_t id = 0;
    std::int32_t unused = 0;
    QString name;
    std::int32_t flags = 0;

protected:
    ~CZQProcess() = default;
};

// Answers export requests for one record table; the host's translator
// registry owns and deletes it.
class CDynTranslator
{
public:
    virtual void Translate(zq::xml::XmlDocument* request, zq::xml::XmlDocument* response) = 0;
    virtual const char16_t* GetName() = 0;
    virtual std::int64_t GetTable() = 0;
    virtual ~CDynTranslator() = default;
};

// ---------------------------------------------------------------- services table

using ZqIDList = CArrayEx<std::int64_t, std::int64_t>;
// An empty slot: callable with any arguments, logs and answers 0.
using DynUnusedSlot = std::intptr_t (*)(...);

// What a module hands to RID_DeleteRel (slot 55): its removal of one record
// from the parent it is linked to. Runs inside the record's transaction and
// may throw database errors.
using DynRemovalFunction = void (*)(const s_Registration* parent, const s_Registration* record, void* context);

// A preference page (slot 89) is a widget that may offer these invokable
// methods (Q_INVOKABLE), which the sheet calls by name: bool OnSetActive()
// when it becomes current, bool OnKillActive() when it is left (false keeps
// the user there), void OnOK() and void OnCancel() when the sheet closes.
// A page stores its values in OnOK only.

struct s_DynServices {
    QString* (*GetOptionString)(QString* out, const char16_t* name);                    // 0
    int (*GetOptionInt)(const char16_t* name);                                           // 1
    std::intptr_t (*GetOptionHandle)(const char16_t* name);                              // 2
    QWidget* (*GetWindowHandle)(const char16_t* name);                                   // 3
    std::int64_t (*GetOptionInt64)(const char16_t* name);                                // 4
    void (*SetOption)(const char16_t* name, const QVariant* value);                      // 5
    QVariant* (*GetOptionVariant)(QVariant* out, const char16_t* name);                  // 6
    void (*InitOption)(const char16_t* name, const char16_t* iniFile, const char16_t* section); // 7
    DynUnusedSlot Unused8;                                                               // 8
    DynUnusedSlot Unused9;                                                               // 9
    CDynDatabase* (*GetDatabase)();                                                      // 10
    CAppLog* (*GetLog)();                                                                // 11
    int (*GetActiveViewID)();                                                            // 12
    std::intptr_t (*QueryView)(int viewID, s_DynViewState* info, ZqIDList* rIDs);       // 13
    std::intptr_t (*QueryViewWindow)(QWidget* view, s_DynViewState* info, ZqIDList* rIDs); // 14
    std::int64_t (*GetWindowRecordID)(QWidget* wnd);                                     // 15
    int (*NewRecordDlg)(QString* text, std::int64_t* language, int setActual, const char16_t* caption, int allowEmpty); // 16
    int (*InitDirView)(std::int64_t root, const ZqIDList* tables, int option1, int option2, int option3, QWidget* frameChild); // 17
    void (*MarkDirItem)(QWidget* frameChild, std::int64_t rID, int flags);               // 18
    std::int64_t (*GetDirItem)(QWidget* frameChild, int flags);                          // 19
    QString* (*GetViewSection)(QString* out, int viewID);                               // 20
    int (*GetDirRoots)(QWidget* frameChild, ZqIDList* out);                              // 21
    std::int64_t (*GetActiveRecordID)();                                                 // 22
    DynUnusedSlot Unused23;                                                              // 23
    DynUnusedSlot Unused24;                                                              // 24
    int (*AddView)(const s_DynView* view);                                               // 25
    int (*AddViewPlace)(const s_DynViewPlace* place);                                    // 26
    QWidget* (*OpenView)(int viewID);                                                    // 27
    QWidget* (*OpenRecord)(std::int64_t rID);                                            // 28
    QWidget* (*GetViewWindow)(int viewID);                                               // 29
    std::intptr_t (*ShowRecordInView)(std::int64_t rID, int viewID);                     // 30
    int (*AddFunction)(const s_DynFunction* f);                                          // 31
    int (*AddFunctionPlace)(const s_DynFunctionPlace* p);                                // 32
    int (*ShowFunctionMenu)(QWidget* wnd, int x, int y, int place, int viewID, int parentID); // 33
    int (*ExecuteFunction)(QWidget* target, int functionID, int place, int viewID);     // 34
    int (*AddIcon)(const QIcon* icon, int large);                                        // 35
    int (*AddCommand)(const char16_t* name, const char16_t* description, DynCmdHandler handler); // 36
    QWidget* (*GetRecordWindow)(std::int64_t rID);                                       // 37
    int (*SelectRows)(QList<s_SelectRow>* rows, unsigned minCount, unsigned maxCount, int sort); // 38
    int (*GetViewID)(QWidget* wnd);                                                      // 39
    s_DynView* (*FindView)(int viewID);                                                  // 40
    int (*Todo41)();                                                                     // 41
    void (*RID_Delete)(ZqIDList* rIDs, int checkOpen);                                   // 42
    void (*ShowShares)(ZqIDList* rIDs, ZqIDList* databases, int modeless);               // 43
    void (*ShowTranslations)(ZqIDList* rIDs, int unused);                                // 44
    void (*RID_Chown)(ZqIDList* rIDs, int checkOpen);                                    // 45
    void (*RID_SetLang)(ZqIDList* rIDs, int checkOpen);                                  // 46
    void (*RID_Open)(ZqIDList* rIDs, std::int64_t current);                              // 47
    int (*Todo48)();                                                                     // 48
    QString* (*GetOwnerText)(QString* out, const s_Registration* row, int withLock);    // 49
    int (*SelectPermissions)(s_Registration* row);                                       // 50
    void (*RID_Lock)(ZqIDList* rIDs, int lock, int checkOpen);                           // 51
    void (*ShowRecordInfo)(std::int64_t rID, int reuse);                                 // 52
    void (*RID_MoveRel)(ZqIDList* rIDs, std::int64_t fromParent, std::int64_t toParent, std::int64_t relIndex,
                        int reverse, int copy, int ask, int checkOpen);                  // 53
    void (*Reserved54)();                                                                // 54
    void (*RID_DeleteRel)(ZqIDList* rIDs, std::int64_t parent, int ask, int checkOpen,
                          void* removal, void* context);                                 // 55
    DynUnusedSlot Unused56;                                                              // 56
    int (*Reserved57)();                                                                 // 57
    int (*Reserved58)();                                                                 // 58
    int (*SelectViews)(QList<s_SelectRow>* rows);                                     // 59
    void (*Reserved60)(int word);                                                        // 60
    int (*EditMultiString)(CMultiString* text, int readOnly, int maxLength, int firstChar,
                           std::int64_t language, std::int64_t rID);                     // 61
    std::int64_t (*GetActualLanguage)();                                                 // 62
    std::uint64_t (*GetMainThreadID)();                                                  // 63
    int (*ShowConsole)(int show);                                                        // 64
    std::intptr_t (*UpdateLanguageBar)();                                                // 65
    int (*SearchDir)(const char16_t* select, std::int64_t rID, std::int64_t notRead, int upwards,
                     CIDPairArray* result);                                        // 66
    void (*NotifyRecordChanged)(std::int64_t rID, QWidget* sender);                      // 67
    QString* (*GetObjectTypeKey)(QString* out, std::int64_t rID);                       // 68
    void (*AddFreeWindow)(QWidget* wnd);                                                 // 69
    int (*FillRelTemp)(std::int64_t rID, std::int64_t relIndex, int flag, QString* table, QString* idColumn); // 70
    QWidget* (*SetModalWindow)(QWidget* wnd);                                            // 71
    std::int64_t (*GetTimeMs)();                                                         // 72
    DynUnusedSlot Unused73;                                                              // 73
    QString* (*MakeAbsolutePath)(QString* out, const char16_t* path, int appDir);       // 74
    int (*SelectRecord)(std::int64_t* rID, CArrayEx<s_TypeFilter>* types, int allowEmpty,
                        const char16_t* findText, int textOption);                       // 75
    int (*SelectRecords)(ZqIDList* rIDs, CArrayEx<s_TypeFilter>* types, int allowEmpty,
                         const char16_t* findText, int textOption);                      // 76
    int (*SelectRelRecord)(std::int64_t* rID, std::int64_t relIndex, std::int64_t otherRID, int otherIsLink,
                           int allowEmpty, const char16_t* findText, int textOption);    // 77
    int (*SelectRelRecords)(ZqIDList* rIDs, std::int64_t relIndex, std::int64_t otherRID, int otherIsLink,
                            int allowEmpty, const char16_t* findText, int textOption);   // 78
    void (*RegisterChangeWindow)(QWidget* wnd);                                          // 79
    int (*NotifyRecordsChanged)(ZqIDList* rIDs, int refreshCaches);                      // 80
    void (*AddProcess)(CZQProcess* process);                                             // 81
    void (*AddTranslator)(CDynTranslator* translator);                                   // 82
    void (*Translate)(zq::xml::XmlDocument* request, zq::xml::XmlDocument* response, int unused);        // 83
    int (*ListTranslators)(CExtStringArray* out);                                        // 84
    std::int64_t (*GetTranslatorTable)(const char16_t* name);                            // 85
    DynUnusedSlot Unused86;                                                              // 86
    DynUnusedSlot Unused87;                                                              // 87
    DynUnusedSlot Unused88;                                                              // 88
    void (*AddPreferencePage)(int pageID, QWidget* page);                                // 89
    DynUnusedSlot Unused90;                                                              // 90
    int (*AddPermissionStatement)(const char16_t* sql);                                  // 91
    void (*GrantPermissions)(const char16_t* user);                                      // 92
    void (*CreateDBUser)(const char16_t* user, const char16_t* password);                // 93
    void (*DropDBUser)(const char16_t* user);                                            // 94
    int (*DBUserExists)(const char16_t* user);                                           // 95
    int (*DebugTracePop)();                                                              // 96
    void (*DebugTrace)(const CTimestamp* when, const char16_t* where, int line, const char16_t* a, const char16_t* b); // 97
    void (*DebugTraceSource)(const CTimestamp* when, const char* file, int line, const char* function, const char16_t* text); // 98
    void (*DebugDump)();                                                                 // 99
    s_Profile* (*GetProfile)(s_Profile* out);                                            // 100
    int (*LoadModule)(const char16_t* path);                                             // 101
    void (*Broadcast)(const s_DynMessage* message);                                      // 102
};

inline constexpr int DynServicesSlotCount = 103;

// The module export: 0 for success. A module defines it as
//   ZQ_MODULE_EXPORT int Init(s_DynServices* services, s_DynModule* module, int phase)
extern "C" {
using DynModuleInit = int(s_DynServices* services, s_DynModule* module, int phase);
}
#define ZQ_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

// ---------------------------------------------------------------- sizes
// Pointer-free records keep their sizes on every platform; records with
// pointers grow with the pointer size (32-bit sizes in the comments).
static_assert(sizeof(char16_t) == 2);
static_assert(sizeof(s_DynMessage) == 132 && offsetof(s_DynMessage, key) == 4);
static_assert(sizeof(s_DynFunctionPlace) == 16);
static_assert(sizeof(s_DynViewPlace) == 16 && offsetof(s_DynViewPlace, viewID) == 12);
static_assert(sizeof(s_DynViewState) == 48 && offsetof(s_DynViewState, relIndex) == 16
              && offsetof(s_DynViewState, table) == 32 && offsetof(s_DynViewState, selCount) == 40);
static_assert(offsetof(s_DynCmd, description) == 64 && offsetof(s_DynCmd, handler) == 2112);  // 2116 on 32-bit
static_assert(offsetof(s_DynFunction, name) == 8 && offsetof(s_DynFunction, image) == 136
              && offsetof(s_DynFunction, callback) == 140 + (sizeof(void*) == 8 ? 4 : 0));  // 656 on 32-bit
static_assert(offsetof(s_DynView, name) == 4 && offsetof(s_DynView, menuID) == 260);  // 280 on 32-bit
static_assert(offsetof(s_DynFunctionParam, target) == 16);  // 24 on 32-bit
static_assert(sizeof(s_DynServices) == DynServicesSlotCount * sizeof(void*));
static_assert(offsetof(s_DynServices, Broadcast) == 102 * sizeof(void*));
static_assert(offsetof(s_DynServices, GetDatabase) == 10 * sizeof(void*));
static_assert(offsetof(s_DynServices, AddFunction) == 31 * sizeof(void*));
static_assert(offsetof(s_DynServices, AddCommand) == 36 * sizeof(void*));
static_assert(offsetof(s_DynServices, AddProcess) == 81 * sizeof(void*));
static_assert(offsetof(s_DynServices, AddPreferencePage) == 89 * sizeof(void*));
#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
static_assert(sizeof(s_DynCmd) == 2120);
static_assert(sizeof(s_DynFunction) == 664);
static_assert(sizeof(s_DynView) == 296);
static_assert(sizeof(s_DynFunctionParam) == 32);
#endif

// Helpers for building requests and records from program text.
namespace zq::dyn {

inline void CopyText(char16_t* dest, std::size_t capacity, QStringView text)
{
    const std::size_t n = std::min<std::size_t>(capacity - 1, static_cast<std::size_t>(text.size()));
    for (std::size_t i = 0; i < n; ++i)
        dest[i] = text[static_cast<qsizetype>(i)].unicode();
    dest[n] = 0;
}

inline QString Text(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

inline s_DynMessage NameRequest(std::uint16_t type, QStringView name)
{
    s_DynMessage m {};
    m.type = type;
    CopyText(m.key.name, 64, name);
    return m;
}

inline s_DynMessage IdRequest(std::uint16_t type, std::int32_t id)
{
    s_DynMessage m {};
    m.type = type;
    m.key.id = id;
    return m;
}

// A view record of a view class, ready for AddView.
inline s_DynView ViewOfClass(std::int32_t id, QStringView name, const QMetaObject* viewClass, std::int32_t flags)
{
    s_DynView v {};
    v.id = id;
    CopyText(v.name, 128, name);
    v.viewClass = viewClass;
    v.flags = flags;
    return v;
}

} // namespace zq::dyn
