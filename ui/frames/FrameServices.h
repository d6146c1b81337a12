// The one way the frames reach the host: the services table handed to the
// library (the host's own table, or one a test fills). Small wrappers read
// options and views through it and tolerate empty slots.
#pragma once

#include "protocol/DynProtocol.h"

#include <QSize>
#include <QString>

#include <functional>

class CDynDatabase;
class QMenu;
class QMetaObject;
class QWidget;

namespace zq::win {
class ImageList;
}

namespace zq::frames {

void SetServices(s_DynServices* services);
s_DynServices* Services();

// The database facade (slot 10); null without a connection.
CDynDatabase* FacadeDatabase();

QString OptionString(const QString& name);
int OptionInt(const QString& name);
// The layout file (option "guipath").
QString GuiPath();
// The registered view; null when there is none (the slot logs the error).
s_DynView* FindViewInfo(int viewID);
QString ViewName(int viewID);
// A new widget of a registered view class: made with `parent`, or with no
// arguments when the class has no such constructor; null when neither works.
// A directory frame (CDir4Frame) is created with its panes; null when it fails.
QWidget* NewViewWidget(const QMetaObject* viewClass, QWidget* parent);
std::int64_t ActualLanguage();
// The names of the languages the code lists hold, in the actual language, as
// a list shows a record's language (the frame data's LanguageName); the
// record-language columns start wide enough for them (SetServices gives
// them to the grids). Empty without a connection.
QStringList LanguageNames();
QString ObjectTypeKey(std::int64_t rID);
QString OwnerText(const s_Registration& row);
void RegisterChangeWindow(QWidget* window);
void NotifyRecordsChanged(ZqIDList& rIDs);
// The record commands that lists and trees share, run over `list` through the
// host: delete, open (at `currentRID`), shares, translations, details and the
// default language; the changed records are announced. False for any other
// command, which the caller handles.
bool RunRecordCommand(unsigned int id, ZqIDList& list, std::int64_t currentRID);
// The host's small icon list (option "ismall"); null when there is none.
const zq::win::ImageList* SmallIcons();
// The size of its pictures; 16 x 16 without a list.
QSize SmallIconSize();

// The host's function registry fills the menus of a frame's menu bar that
// it knows (its dynamic submenus) for the view; true when it filled `menu`.
using MenuFiller = std::function<bool(QMenu* menu, QWidget* target, int viewID)>;
void SetMenuFiller(MenuFiller filler);
// Offers the menu to the registry for the view (its ID from the services).
bool FillFunctionMenu(QMenu* menu, QWidget* target, QWidget* view);

} // namespace zq::frames
