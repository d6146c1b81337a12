// What the diary's views share.
#include "modules/diary/DiaryViewSupport.h"

#include "modules/diary/CDiaryBase.h"
#include "modules/diary/DiaryModule.h"

#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ImageList.h"
#include "platform/qtlayer/WindowMessages.h"
#include "protocol/OptionDefaults.h"
#include "ui/frames/RecordChange.h"

#include <QPainter>

#include <vector>

namespace zq::diary {

// Gives the diary's views their options, pictures, function calls and record notices in one place.
// The host is reached through the services pointer in the module state, read anew at each call,
// and the slots used are tested first. Before loading and after unloading the functions therefore
// fall back to a default, zero, null or false. Record notices take another path: they are turned
// into a registration and passed to the view's CDiaryBase.
zq::win::COLORREF DiaryBackground()
{
    s_DynServices* s = State().services;
    if (s && s->GetOptionInt)
        return static_cast<zq::win::COLORREF>(s->GetOptionInt(u"diarycolorbkg"));
    // The result is dereferenced at once, so diarycolorbkg must keep its entry among the option
    // defaults.
    return static_cast<zq::win::COLORREF>(zq::dyn::FindOptionDefault(u"diarycolorbkg")->value);
}

int DiaryOptionInt(const char16_t* name)
{
    s_DynServices* s = State().services;
    return s && s->GetOptionInt ? s->GetOptionInt(name) : 0;
}

QFont DiaryFont(int pixels)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    return font;
}

const zq::win::ImageList* DiaryImages()
{
    s_DynServices* s = State().services;
    if (!s || !s->GetOptionHandle)
        return nullptr;
    return reinterpret_cast<const zq::win::ImageList*>(s->GetOptionHandle(u"ismall"));
}

void DrawDiaryImage(QPainter& p, int index, const QRect& box, const QColor& background)
{
    // Tested here too, so that an item without an image does not cost a request to the host for
    // the list.
    if (index >= 0)
        DrawDiaryImage(p, DiaryImages(), index, box, background);
}

void DrawDiaryImage(QPainter& p, const zq::win::ImageList* images, int index, const QRect& box,
                    const QColor& background)
{
    if (index < 0 || !images)
        return;
    const QPixmap image = images->pixmap(index);
    if (image.isNull())
        return;
    // Filled first, so transparent parts of the picture show this background and not what was
    // painted before. Without a picture the box stays untouched.
    p.fillRect(box, background);
    if (image.size() == box.size()) {
        p.drawPixmap(box.topLeft(), image);
        return;
    }
    // A month or day shows hundreds of pictures of a few kinds at one line
    // height: each is scaled once, not at every draw.
    struct ScaledPicture {
        qint64 key = 0;
        QSize size;
        QPixmap pixmap;
    };
    // Shared by all views and kept between paints. An entry is found by picture and size, so one
    // picture at two line heights takes two entries. The background is no part of the key, since
    // it is painted separately.
    static std::vector<ScaledPicture> scaled;
    const qint64 key = image.cacheKey();
    for (const ScaledPicture& known : scaled)
        if (known.key == key && known.size == box.size()) {
            p.drawPixmap(box.topLeft(), known.pixmap);
            return;
        }
    // Bounds the memory: with 64 entries held, the next new picture empties the list and starts it
    // again.
    if (scaled.size() >= 64)
        scaled.clear();
    scaled.push_back({key, box.size(), image.scaled(box.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)});
    p.drawPixmap(box.topLeft(), scaled.back().pixmap);
}

bool ShowDiaryFunctionMenu(QWidget* view, QPoint globalPos)
{
    s_DynServices* s = State().services;
    return s && s->ShowFunctionMenu && s->ShowFunctionMenu(view, globalPos.x(), globalPos.y(), DiaryFunctionPlace, 0, 0);
}

bool RunDiaryFunction(QWidget* view, unsigned id)
{
    s_DynServices* s = State().services;
    return s && s->ExecuteFunction && s->ExecuteFunction(view, static_cast<int>(id), DiaryFunctionPlace, 0) != 0;
}

int DiaryRecordMessage(CDiaryBase& data, zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam)
{
    if (msg == zq::win::WM_RECORD_CHANGED) {
        const auto* change = reinterpret_cast<const s_RecordChange*>(wParam);
        // A notice without a change record answers 0, not -1: the message was recognised, but
        // nothing changed.
        return change ? data.OnRecordChanged(change->registration) : 0;
    }
    if (msg == zq::win::WM_VIEW_SHOWRECORD) {
        const std::int64_t rID = zq::win::showRecordRID(wParam, lParam);
        CDynDatabase* facade = State().facade;
        if (rID <= 0 || !facade)
            return 0;
        s_Registration reg;
        // This message carries only an rID, so the registration is read from the database before
        // the common path in OnRecordChanged can be used.
        facade->rID2RElem(rID, reg, false);
        return data.OnRecordChanged(reg);
    }
    return -1;
}

} // namespace zq::diary
