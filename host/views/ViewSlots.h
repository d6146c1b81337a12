// The services-table slots of views, record windows, record-change notices,
// pickers and the host's dialogs, ready to be stored in s_DynServices, and
// the call that wires the window half of the view registry and the notifier
// to the host's facade.
#pragma once

#include "protocol/DynProtocol.h"

namespace zq::host::views {

std::intptr_t Slot13_QueryView(int viewID, s_DynViewState* info, ZqIDList* rIDs);
std::int64_t Slot15_GetWindowRecordID(QWidget* wnd);
int Slot16_NewRecordDlg(QString* text, std::int64_t* language, int setActual, const char16_t* caption, int allowEmpty);
std::int64_t Slot22_GetActiveRecordID();
std::intptr_t Slot30_ShowRecordInView(std::int64_t rID, int viewID);
QWidget* Slot37_GetRecordWindow(std::int64_t rID);
int Slot38_SelectRows(QList<s_SelectRow>* rows, unsigned minCount, unsigned maxCount, int sort);
int Slot59_SelectViews(QList<s_SelectRow>* rows);
int Slot61_EditMultiString(CMultiString* text, int readOnly, int maxLength, int firstChar, std::int64_t language,
                           std::int64_t rID);
void Slot67_NotifyRecordChanged(std::int64_t rID, QWidget* sender);
void Slot79_RegisterChangeWindow(QWidget* wnd);
int Slot80_NotifyRecordsChanged(ZqIDList* rIDs, int refreshCaches);

// Stores the slots above, the directory slots and the link search (17-19,
// 21, 66, DirSlots.h) and the record pickers (slots 75-78) into the table.
void InstallViewSlots(s_DynServices* table);
// After the connection opened: the framework's hooks (FrameHooks.h), the
// openers of the view registry, the facade of the record windows and of the
// notifier, the notifier emptied (Init).
void ConnectViews(CDynDatabase* database);
// At disconnect: removes the hooks and forgets the facade.
void DisconnectViews();

} // namespace zq::host::views
