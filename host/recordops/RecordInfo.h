// The record details (services slot 52, ShowRecordInfo): the users' dialog,
// or the developers' one while the developer switch is on. The two dialogs
// live from their first use until the application quits. Also the helpers the
// details, share information and shares dialogs share.
#pragma once

#include "host/views/ViewsSupport.h"

#include "catalogue/CDAOTabRegistration.h"

#include "core/ExtArrays.h"

#include <QString>

#include <cstdint>

class CDynDatabase;
class CRecordDetailsDlg;
class CRecordInfoDlg;
class QWidget;

namespace zq::host::recordops {

// Developer switch off: the users' details of the record, modally. On: the
// developers' details; with reuse the one modeless window, filled anew and
// brought to the top, else a new modal dialog.
void ShowRecordInfo(std::int64_t rID, int reuse);

// The long-lived dialogs (made on first use) and their release; null when
// not made yet.
CRecordInfoDlg& RecordInfoDialog();
CRecordDetailsDlg& RecordDetailsDialog();
CRecordDetailsDlg* ExistingRecordDetailsDialog();
void ReleaseRecordInfoDialogs();

namespace info {

// The host's database facade; null while not connected.
CDynDatabase* Database();
// The actual language of the program (0 when none is set).
using zq::host::views::ActualLanguage;

QString UserText(CDynDatabase& db, std::int64_t user);
QString LanguageText(CDynDatabase& db, std::int64_t language);
QString ObjectTypeName(CDynDatabase& db, std::int64_t rID);
// The remote databases of this one (ABASE IDs): the active ones routed
// through it, by ID, then its own routing parent when it has one.
CExtIDArray RoutedDatabases(CDynDatabase& db);
// A timestamp as the details show it; empty when it has no value.
QString TimeText(const CTimestamp& time);
// Dialog font (Arial 8) for a dialog.
void SetDialogFont(QWidget* dialog);

// The widget with its control ID.
void SetId(QWidget* widget, int id);
template <class W>
W* WithId(W* widget, int id)
{
    SetId(widget, id);
    return widget;
}

} // namespace info
} // namespace zq::host::recordops
