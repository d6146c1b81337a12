// Record pickers: the allowed types come from OBJECT_RELATION_ALLOW; the
// dialog gets the bounds; OK and Cancel leave the right values.
#include "ViewsTestSupport.h"

#include "host/HostContext.h"
#include "host/views/DialogRunner.h"
#include "host/views/RecordPickers.h"

#include "ui/frames/CRecordSelectDlg2.h"

using namespace zq::viewstest;
using zq::host::views::AllowedTypes;
using zq::host::views::SetDialogRunner;

namespace {
using Types = std::vector<std::pair<std::int64_t, int>>;
// Keeps only table and otype of each filter, in list order, so comparing two results checks
// content and order together; anything else a filter holds goes unchecked.
Types Pairs(const CArrayEx<s_TypeFilter>& types)
{
    Types out;
    for (const s_TypeFilter& t : types)
        out.emplace_back(t.table, t.otype);
    return out;
}
} // namespace

TEST_F(ViewsTest, PickersOfferExactlyTheAllowedTypes)
{
    // otherIsLink tells which side of the relation the other record stands on. The same Leaf gives
    // {35, 1} with false and {900, 1} with true.
    struct Case { std::int64_t relation; std::int64_t other; bool otherIsLink; Types expected; };
    const Case cases[] = {
        {Relation, Folder, false, {{900, 2}, {30, 1}}},          // the duplicate row gives the type once
        {Relation, Leaf, false, {{35, 1}}},
        {Relation, Leaf, true, {{900, 1}}},                      // the other record is the link target
        {Relation, 0, false, {{900, 2}, {30, 1}, {35, 1}}},      // no other record: every row
        {Relation, Orphan, false, {}},
        {78, Folder, false, {{35, 1}}},
        {12345, Folder, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.relation << " " << c.other << " " << c.otherIsLink);
        // Vector equality makes the order count: with no other record the types must come as {900,
        // 2}, {30, 1}, {35, 1}. Orphan and the relation 12345 must give an empty list.
        EXPECT_EQ(Pairs(AllowedTypes(Facade(), c.relation, c.other, c.otherIsLink)), c.expected);
    }
}

TEST_F(ViewsTest, SelectRelRecordHandsTheDialogTheTypesAndReturnsTheChoice)
{
    Types offered;
    // Starts at -1, which the checks below reject, so a runner that was never called cannot pass.
    int minCount = -1, maxCount = -1;
    SetDialogRunner([&](QDialog& d) {
        // The cast to a reference throws if the service opens another kind of dialog.
        auto& dlg = dynamic_cast<CRecordSelectDlg2&>(d);
        offered = Pairs(CArrayEx<s_TypeFilter>(dlg.types.begin(), dlg.types.end()));
        minCount = dlg.minCount;
        maxCount = dlg.maxCount;
        dlg.selection = {Leaf};
        dlg.accept();
        // The dialog's own result goes back instead of a fixed value, so an accept() that the
        // dialog turns down is not reported as a choice.
        return dlg.result();
    });
    std::int64_t rID = 0;
    EXPECT_EQ(zq::host::Services()->SelectRelRecord(&rID, Relation, Folder, 0, 0, u"", 0), 1);
    EXPECT_EQ(rID, Leaf);
    EXPECT_EQ(offered, (Types {{900, 2}, {30, 1}}));
    EXPECT_EQ(minCount, 1);
    EXPECT_EQ(maxCount, 1);
}

TEST_F(ViewsTest, SelectRecordRefusesAnEmptyChoiceUnlessAllowed)
{
    CArrayEx<s_TypeFilter> types {s_TypeFilter {900, 1, 0}};
    for (int allowEmpty : {0, 1}) {
        SCOPED_TRACE(allowEmpty);
        answers.Clear();
        SetDialogRunner([](QDialog& d) {
            d.accept();  // nothing selected
            // accept() may leave the dialog unaccepted when the selection breaks its bounds;
            // reject() then ends it the way Cancel does.
            if (d.result() != QDialog::Accepted)
                d.reject();
            return d.result();
        });
        std::int64_t rID = Folder2;
        const int ok = zq::host::Services()->SelectRecord(&rID, &types, allowEmpty, u"", 0);
        // The pre-selected record is the one record.
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(rID, Folder2);
        rID = 0;
        // Drops the messages of the call before, so the text checked below can come only from the
        // empty choice.
        answers.Clear();
        const int empty = zq::host::Services()->SelectRecord(&rID, &types, allowEmpty, u"", 0);
        // With allowEmpty 1 the call succeeds with rID 0; with 0 it returns 0 and rID stays 0.
        EXPECT_EQ(empty, allowEmpty);
        EXPECT_EQ(rID, 0);
        if (!allowEmpty) {
            EXPECT_EQ(answers.LastText(), QStringLiteral("One record must be selected"));
        }
    }
}

TEST_F(ViewsTest, SelectRecordsReplacesTheListInTheDialogsOrder)
{
    CArrayEx<s_TypeFilter> types {s_TypeFilter {900, 1, 0}, s_TypeFilter {900, 2, 0}};
    // Folder is also in the selection below, so appending would leave four entries where replacing
    // leaves three.
    ZqIDList ids {Folder};
    SetDialogRunner([](QDialog& d) {
        auto& dlg = dynamic_cast<CRecordSelectDlg2&>(d);
        // The largest 32-bit int, in effect no upper bound, where the single-record picker passes
        // 1.
        EXPECT_EQ(dlg.maxCount, 2147483647);
        dlg.selection = {Leaf, Folder2, Folder};
        dlg.accept();
        return dlg.result();
    });
    EXPECT_EQ(zq::host::Services()->SelectRecords(&ids, &types, 0, u"", 0), 1);
    EXPECT_EQ(std::vector<std::int64_t>(ids.begin(), ids.end()), (std::vector<std::int64_t> {Leaf, Folder2, Folder}));
    SetDialogRunner([](QDialog& d) {
        d.reject();
        return d.result();
    });
    EXPECT_EQ(zq::host::Services()->SelectRelRecords(&ids, Relation, Folder, 0, 0, u"", 0), 0);
    EXPECT_EQ(ids.size(), 3u);  // Cancel leaves the caller's list
}
