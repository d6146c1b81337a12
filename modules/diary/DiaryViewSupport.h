// What the diary's day, month and grid views share: the background option,
// the fonts, drawing an image of the small image list, the function menu and
// functions of place 8, and the record notices (2006 from the host, 2019
// from the tasks module) applied to a view's CDiaryBase.
#pragma once

#include "platform/qtlayer/WinTypes.h"

#include <QFont>
#include <QPoint>
#include <QRect>

class CDiaryBase;
class QPainter;
class QWidget;

namespace zq::win {
class ImageList;
}

namespace zq::diary {

inline constexpr int DiaryFunctionPlace = 8;

// Option diarycolorbkg (its default without services).
zq::win::COLORREF DiaryBackground();
// Option daymindiff as set (0 without services).
int DiaryOptionInt(const char16_t* name);
// The platform's sans font, `pixels` high.
QFont DiaryFont(int pixels);
// Image `index` of the host's small image list, scaled into `box` over
// `background`; nothing for -1 or without the list.
void DrawDiaryImage(QPainter& p, int index, const QRect& box, const QColor& background);
// The host's small image list (null without it), for a view that draws many
// images in one paint and asks for the list once.
const zq::win::ImageList* DiaryImages();
void DrawDiaryImage(QPainter& p, const zq::win::ImageList* images, int index, const QRect& box,
                    const QColor& background);
// Services slot ShowFunctionMenu at a screen position; true when shown.
bool ShowDiaryFunctionMenu(QWidget* view, QPoint globalPos);
// Services slot ExecuteFunction; true when a function ran.
bool RunDiaryFunction(QWidget* view, unsigned id);
// Messages 2006 and 2019 applied to `data`: 1 when its items changed, 0
// when not, -1 when the message is neither.
int DiaryRecordMessage(CDiaryBase& data, zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam);

} // namespace zq::diary
