// The view, function and console command tables of the diary module.
#include "modules/diary/DiaryTables.h"

#include "modules/diary/DiaryModule.h"

#include "protocol/DynMessageTables.h"

namespace zq::diary {

const s_DynView* DiaryViews()
{
    // The diary's windows join these rows with their classes; until then
    // the host registers the views but has nothing to open for them.
    static const s_DynView views[] = {
        zq::dyn::ViewRow(DiaryFrameView, u"Diary", 0, nullptr, nullptr, DYNVIEW_MANAGER | DYNVIEW_WINDOW),
        zq::dyn::ViewRow(DiaryMonthView, u"Month", 0, nullptr, nullptr, DYNVIEW_MANAGER | DYNVIEW_WINDOW),
        zq::dyn::ViewRow(DiaryDayView, u"Day", 0, nullptr, nullptr, DYNVIEW_MANAGER | DYNVIEW_WINDOW),
        zq::dyn::ViewRow(DiaryDayGridView, u"Day grid", 0, nullptr, nullptr, 0),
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
