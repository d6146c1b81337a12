// The view, function and console command tables of the diary module.
#include "modules/diary/DiaryTables.h"

#include "modules/diary/CDiaryDayFrame.h"
#include "modules/diary/CDiaryDayOverView.h"
#include "modules/diary/CDiaryDayView.h"
#include "modules/diary/CDiaryMonthView.h"
#include "modules/diary/DiaryModule.h"

#include "protocol/DynMessageTables.h"

namespace zq::diary {

// Hands out the module's fixed tables as plain pointers to their first rows. Each table is a
// function-local static, built at the first call and kept afterwards, so the pointers stay valid
// between calls. No count is passed along: an empty row closes each table, and new rows must go
// before it.
const s_DynView* DiaryViews()
{
    static const s_DynView views[] = {
        zq::dyn::ViewRow(DiaryFrameView, u"Diary", 0, &CDiaryDayFrame::staticMetaObject, nullptr,
                         DYNVIEW_MANAGER | DYNVIEW_WINDOW),
        zq::dyn::ViewRow(DiaryMonthView, u"Month", 0, &CDiaryMonthView::staticMetaObject, nullptr,
                         DYNVIEW_MANAGER | DYNVIEW_WINDOW),
        zq::dyn::ViewRow(DiaryDayView, u"Day", 0, &CDiaryDayView::staticMetaObject, nullptr, DYNVIEW_MANAGER | DYNVIEW_WINDOW),
        zq::dyn::ViewRow(DiaryDayGridView, u"Day grid", 0, &CDiaryDayOverView::staticMetaObject, nullptr, 0),
        s_DynView {},
    };
    return views;
}

const s_DynFunction* DiaryFunctions()
{
    static const s_DynFunction functions[] = {
        zq::dyn::ViewFunctionRow(FnDiary, u"&Diary", 5),
        s_DynFunction {},
    };
    return functions;
}

const s_DynCmd* DiaryCommands()
{
    // A row holds its texts in its own arrays, so a lambda copies them into a zeroed row. The name
    // has room for 32 units and must stay equal to what a request asks for, as AnswerCommand
    // compares it exactly, including case.
    static const s_DynCmd commands[] = {
        [] {
            s_DynCmd c {};
            zq::dyn::CopyText(c.name, 32, u"diarydebugoverride");
            zq::dyn::CopyText(c.description, 1024, u"Debug task override functionality");
            c.handler = OnDebugOverride;
            return c;
        }(),
        s_DynCmd {},
    };
    return commands;
}

} // namespace zq::diary
