// The parts of items on one day and what the views show of an item.
#include "DiaryTestSupport.h"


namespace zq::diary::test {
namespace {

CTimestamp At(int day, int hour = 0, int minute = 0) { return CTimestamp(2024, 3, day, hour, minute); }
// Covers only the two days the table uses. Another day gives "?", which matches no formatted time
// and so fails the comparison.
const char* LastMs(int day) { return day == 11 ? "11.03.2024 23:59:59" : day == 12 ? "12.03.2024 23:59:59" : "?"; }

TEST(DiarySegments, ClipToDayCutsAnIntervalAtTheDaysBounds)
{
    struct Case {
        const char* what;
        CTimestamp day, start;
        int minutes;
        int result;
        std::string from, to;
        int startsToday, endsToday;
    };
    // 240 minutes from 22:00 end at 02:00 on the next day, so the 11th gets 22:00 to its last
    // moment and the 12th gets midnight to 02:00. Each flag tells whether that end of the item
    // falls on the day itself; a middle day has neither. A reminder has no length and still yields
    // a segment on its day, even at midnight.
    const Case cases[] = {
        {"22:00 + 240, first day", At(11), At(11, 22), 240, 1, "11.03.2024 22:00:00", LastMs(11), 1, 0},
        {"22:00 + 240, next day", At(12), At(11, 22), 240, 1, "12.03.2024 00:00:00", "12.03.2024 02:00:00", 0, 1},
        {"22:00 + 240, day after", At(13), At(11, 22), 240, 0, "", "", 0, 0},
        {"22:00 + 240, day before", At(10), At(11, 22), 240, 0, "", "", 0, 0},
        {"reminder at 00:00", At(11), At(11), 0, 1, "11.03.2024 00:00:00", "11.03.2024 00:00:00", 1, 1},
        {"three days, first", At(10), At(10, 12), 2 * 1440, 1, "10.03.2024 12:00:00", "10.03.2024 23:59:59", 1, 0},
        {"three days, middle", At(11), At(10, 12), 2 * 1440, 1, "11.03.2024 00:00:00", LastMs(11), 0, 0},
        {"three days, last", At(12), At(10, 12), 2 * 1440, 1, "12.03.2024 00:00:00", "12.03.2024 12:00:00", 0, 1},
    };
    for (const Case& c : cases) {
        s_DiarySegment s;
        ASSERT_EQ(CDiaryBase::ClipToDay(&s, c.day, c.start, c.minutes), c.result) << c.what;
        // The segment is only examined when the item touches the day. For the other cases the
        // return value of 0 is the whole result.
        if (!c.result)
            continue;
        EXPECT_EQ(Show(s.start), c.from) << c.what;
        EXPECT_EQ(Show(s.end), c.to) << c.what;
        EXPECT_EQ(s.startsToday, c.startsToday) << c.what;
        EXPECT_EQ(s.endsToday, c.endsToday) << c.what;
        // The segment also carries the item's own start, which stays uncut on later days: on the
        // 12th it still says 22:00 on the 11th.
        EXPECT_EQ(Show(s.itemStart), Show(c.start)) << c.what;
        if (std::string(c.to).ends_with("23:59:59")) {
            // The formatted text ends at whole seconds and would hide a wrong fraction, so the 999
            // milliseconds are compared separately, in nanoseconds.
            EXPECT_EQ(s.end.fraction, 999000000u) << c.what << ": the day's last millisecond";
        }
    }
}

// Adds nothing to DiaryHost; it gives the tests below a suite name of their own while they use its
// database and store helpers.
class DiaryItems : public DiaryHost
{
};

TEST_F(DiaryItems, TheDayShowsItemsByStateInStableOrder)
{
    // Four items start at 09:00 and two at 08:00, to make ties for the sort. Tasks are stored
    // before notes, so an order by time of storing would differ from the expected order by kind.
    const std::int64_t open = StoreTask(QStringLiteral("open"), At(11, 10), 60, Person);
    const std::int64_t done = StoreTask(QStringLiteral("done"), At(11, 9), 60, Person, 0, TASK_STATUS_COMPLETED);
    const std::int64_t failed = StoreTask(QStringLiteral("failed"), At(11, 9), 60, Person, 0, TASK_STATUS_FAILED);
    const std::int64_t reminder = StoreNote(QStringLiteral("reminder"), At(11, 9), Person, 2);
    // Adding 4 or 8 to the flags makes a note count as done, as the expected values further down
    // show; with 2 alone it is still open.
    const std::int64_t closed = StoreNote(QStringLiteral("closed"), At(11, 8), Person, 2 | 4);
    const std::int64_t missed = StoreNote(QStringLiteral("missed"), At(11, 8), Person, 2 | 8);
    const std::int64_t deal = StoreDeal(QStringLiteral("deal"), At(11, 9), Person, Other);
    const std::int64_t won = StoreDeal(QStringLiteral("won"), At(11, 7), Person, Other, 1);
    struct Case {
        const char* what;
        int flags;
        std::vector<std::int64_t> sorted;
    };
    // Sorting goes by start, here 07:00, 08:00, 09:00 and 10:00. Within 09:00 the reminder comes
    // first, then the two tasks, then the deal. The open and done filters split the eight items
    // into three and five, with none in both.
    const Case cases[] = {
        // Loaded notes, then tasks, then deals: equal starts keep that order.
        {"everything", AllKinds, {won, closed, missed, reminder, done, failed, deal, open}},
        {"open only", DIARY_NOTES_OPEN | DIARY_TASKS_OPEN | DIARY_DEALS_OPEN, {reminder, deal, open}},
        {"done only", DIARY_NOTES_DONE | DIARY_TASKS_DONE | DIARY_DEALS_DONE, {won, closed, missed, done, failed}},
        // Loaded because bit 2 is set; not shown without bit 3.
        {"open tasks", DIARY_TASKS_OPEN, {open}},
    };
    for (const Case& c : cases) {
        // Each filter gets a diary of its own, so no items loaded for an earlier case can show up
        // in this one.
        CDiaryBase diary;
        ASSERT_EQ(diary.Init(At(11), At(11), Filter(c.flags)), 1) << c.what;
        std::vector<s_DiarySegment> segments;
        diary.GetDayItems(At(11), &segments, true, false);
        std::vector<std::int64_t> got;
        for (const s_DiarySegment& s : segments)
            got.push_back(s.rID);
        EXPECT_EQ(got, c.sorted) << c.what;
        // Unsorted: item order, which is load order.
        segments.clear();
        diary.GetDayItems(At(11), &segments, false, false);
        EXPECT_EQ(segments.size(), c.sorted.size()) << c.what;
        // FindItem gives an item's position in the diary, so rising positions mean load order.
        // Starting at 1 lets the loop pass over results with one segment or none.
        for (std::size_t i = 1; i < segments.size(); ++i)
            EXPECT_LT(diary.FindItem(segments[i - 1].rID), diary.FindItem(segments[i].rID)) << c.what;
    }
    CDiaryBase diary;
    ASSERT_EQ(diary.Init(At(11), At(11), Filter(AllKinds)), 1);
    struct Done {
        std::int64_t rID;
        int done;
    };
    // Completed and failed tasks both count as done, as do closed and missed notes. The unknown
    // rID 12345 gives 0, so this result cannot tell an open item from one that is absent.
    for (const Done& d : {Done {open, 0}, Done {done, 1}, Done {failed, 1}, Done {reminder, 0}, Done {closed, 1},
                          Done {missed, 1}, Done {deal, 0}, Done {won, 1}, Done {12345, 0}})
        EXPECT_EQ(diary.IsItemDone(d.rID), d.done) << d.rID;
    std::vector<s_DiarySegment> none;
    diary.GetDayItems(At(12), &none, true, false);
    EXPECT_TRUE(none.empty());
}

TEST_F(DiaryItems, ItemsShowTextTipColourImageAndMarker)
{
    // The tasks module's priority colours, as its preference page stores them.
    const std::pair<const char16_t*, int> colours[] = {
        {u"taskpriocolorlow", 0x0000FF}, {u"taskpriocolornormal", 0x00FF00}, {u"taskpriocolorhigh", 0xFF0000}};
    // Each priority gets a different colour, so mixed-up priorities would show in the results.
    // SetOption takes a pointer, so the value is held in a local variable during the call.
    for (const auto& [name, colour] : colours) {
        const QVariant value(colour);
        Host().Services()->SetOption(name, &value);
    }

    const std::int64_t low = StoreTask(QStringLiteral("low"), At(11, 9, 5), 30, Person, 0, 0, 0);
    const std::int64_t high = StoreTask(QStringLiteral("high"), At(11, 14), 30, Other, Person, 0, 2);
    const std::int64_t linked = StoreTask(QStringLiteral("linked"), At(11, 14), 30, Other, 0, 0, 1);
    // StoreTask was given only Other for this task. The link is its one tie to the person, and it
    // is made before Init so that loading can see it.
    Link(linked, PersonRID, TASK_REL_RECORDS);
    const std::int64_t note = StoreNote(QStringLiteral("call back"), At(11, 9), Person, 2, QStringLiteral("about the offer"));
    const std::int64_t deal = StoreDeal(QStringLiteral("deal"), At(11, 9), Person, Other);
    const std::int64_t clients = StoreDeal(QStringLiteral("client's"), At(11, 9), Other, Person);
    CDiaryBase diary;
    ASSERT_EQ(diary.Init(At(11), At(11), Filter(AllKinds)), 1);

    // A subject longer than what is shown, given straight to the store.
    s_Note longNote;
    longNote.ID = 1;
    longNote.SUBJECT = QString(300, u'x');
    longNote.REMIND_DATE = At(11, 12);
    longNote.REMIND_RESPONSIBLE = Person;
    s_Registration longReg;
    longReg.ID = 4242;
    longReg.OID = daoNOTE;
    // Added after Init, so this note exists only in the diary object and not in the database.
    // Later look-ups use the registration's ID 4242, not the note's own ID 1.
    ASSERT_EQ(diary.AddNote(longReg, longNote), 1);

    // The expected pictures come from the object type table, so the test does not depend on
    // particular icon numbers.
    s_ObjectType taskType, dealType;
    Facade().m_tabObjectType.Find(Db(), 35, TASK_KIND_TASK, &taskType);
    Facade().m_tabObjectType.Find(Db(), 37, 1, &dealType);
    struct Case {
        std::int64_t rID;
        QString text, tip;
        int colour, image, marker;
    };
    // A task's tip puts the start time before the text, while notes and deals use the same words
    // for both. A note joins subject and body with a blank line. The 300 characters of the long
    // subject are cut to 256 and followed by dots on a new line. Where Person is the first person
    // given, the marker is -1. The unknown rID 999 gives empty text, colour 0, and -1 for picture
    // and marker.
    const Case cases[] = {
        {low, QStringLiteral("low"), QStringLiteral("09:05 | low"), 0x0000FF, taskType.ICON, -1},
        {high, QStringLiteral("high"), QStringLiteral("14:00 | high"), 0xFF0000, taskType.ICON, 75},
        {linked, QStringLiteral("linked"), QStringLiteral("14:00 | linked"), 0x00FF00, taskType.ICON, 77},
        {note, QStringLiteral("call back\r\n\r\nabout the offer"), QStringLiteral("call back\r\n\r\nabout the offer"), 0, 34, -1},
        {4242, QString(256, u'x') + QStringLiteral("\r\n..."), QString(256, u'x') + QStringLiteral("\r\n..."), 0, 34, -1},
        {deal, QStringLiteral("deal"), QStringLiteral("deal"), 0, dealType.ICON, -1},
        {clients, QStringLiteral("client's"), QStringLiteral("client's"), 0, dealType.ICON, 77},
        {999, QString(), QString(), 0, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(diary.GetItemText(c.rID), c.text) << c.rID;
        EXPECT_EQ(diary.GetItemTip(c.rID), c.tip) << c.rID;
        EXPECT_EQ(diary.GetItemColor(c.rID), c.colour) << c.rID;
        EXPECT_EQ(diary.GetItemImage(c.rID), c.image) << c.rID;
        EXPECT_EQ(diary.GetItemMarker(c.rID), c.marker) << c.rID;
        // The views' one look-up gives the same.
        s_DiaryItemLook look;
        // The combined look-up reports failure for 999, but its fields are still compared below. A
        // fresh look must therefore hold the same neutral values as the single getters: no text,
        // colour 0, -1 twice and not done.
        EXPECT_EQ(diary.GetItemLook(c.rID, &look), c.rID != 999) << c.rID;
        EXPECT_EQ(look.text, c.text) << c.rID;
        EXPECT_EQ(look.color, c.colour) << c.rID;
        EXPECT_EQ(look.image, c.image) << c.rID;
        EXPECT_EQ(look.marker, c.marker) << c.rID;
        EXPECT_EQ(look.done, diary.IsItemDone(c.rID) != 0) << c.rID;
    }
    // Guards the comparisons above: if the table gave 0 for the task kind, they could agree
    // without a picture being there.
    EXPECT_GT(taskType.ICON, 0) << "the task kind has a picture";
}

} // namespace
} // namespace zq::diary::test
