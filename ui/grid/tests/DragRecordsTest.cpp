// The record drag: the ZQRID and RIDINFO blocks byte for byte, the limit of
// 1000 records, and readers of foreign drag data.
#include "ui/grid/DragRecords.h"

#include "ui/grid/tests/GridTestSupport.h"

#include "core/AppMessageBox.h"
#include "platform/qtlayer/ClipFormats.h"
#include "platform/qtlayer/tests/QtTestSupport.h"

#include <QMimeData>

#include <cstring>
#include <set>

#include <gtest/gtest.h>

using namespace zq::grid;

namespace {

// Fills the seams: rID n has the RID "9" + n, except rIDs listed as unknown.
class DragRecordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zq::test::ensureApplication();
        // The set of unknown rIDs is read at call time, so a test can change it between two drags.
        // The empty string is how the drag code learns that a record has no RID.
        SetRIdToRidConverter([this](std::int64_t rID) {
            return unknown.count(rID) ? QString() : QStringLiteral("9%1").arg(rID);
        });
        // Runs in place of a mouse drag. Both blocks are copied out here, so the checks do not
        // depend on how long the mime data lives.
        SetDragRunner([this](QMimeData* data, int allowed) {
            ++drags;
            this->allowed = allowed;
            ridBlock = data->data(zq::win::ClipFormats::mimeType(DragFormatRid()));
            infoBlock = data->data(zq::win::ClipFormats::mimeType(DragFormatRidInfo()));
            return effect;
        });
    }
    void TearDown() override
    {
        // Both lambdas hold this fixture's pointer, so they are taken out before it dies; a later
        // drag would otherwise call into a destroyed object.
        SetRIdToRidConverter(nullptr);
        SetDragRunner(nullptr);
    }

    // Gives the rIDs 1 to n, which the converter turns into "91", "92" and so on; record 1000 gets
    // "91000".
    static std::vector<std::int64_t> records(int n)
    {
        std::vector<std::int64_t> out;
        for (int i = 1; i <= n; ++i)
            out.push_back(i);
        return out;
    }
    // Reads one slot as UTF-16 text. It stops at a zero or after RidSlotChars characters, so a
    // full slot without a terminator does not run into the next one.
    static QString slotText(const QByteArray& block, int slot)
    {
        const auto* chars = reinterpret_cast<const char16_t*>(block.constData() + slot * RidSlotBytes);
        int n = 0;
        while (n < RidSlotChars && chars[n])
            ++n;
        return QString::fromUtf16(chars, n);
    }
    // Needs a drag that filled infoBlock first, because the copy takes the full size of the
    // struct. Copying also avoids reading the fields through a cast pointer into the byte array.
    s_DDRidInfo info() const
    {
        s_DDRidInfo out;
        std::memcpy(&out, infoBlock.constData(), sizeof out);
        return out;
    }

    std::set<std::int64_t> unknown;
    // Counts the runner's calls. The blocks keep the data of the last drag, so this counter is
    // what proves that no drag took place.
    int drags = 0;
    int allowed = 0;
    // What the runner reports as the outcome; a drag that ran must hand this value back to its
    // caller.
    int effect = DROPEFFECT_LINK;
    QByteArray ridBlock;
    QByteArray infoBlock;
};

} // namespace

TEST_F(DragRecordsTest, OneRecordWithASourceByteForByte)
{
    std::vector<std::int64_t> ids{42};
    // The converter makes "97" of source 7 and "942" of record 42, and both texts turn up in the
    // blocks below.
    EXPECT_EQ(DragRecords(7, ids, 104, 3, 1, 1), DROPEFFECT_LINK);
    EXPECT_EQ(allowed, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
    // The block has its full size even for one record: 1000 slots of 64 bytes, which is 32 UTF-16
    // characters each.
    ASSERT_EQ(ridBlock.size(), 64000);
    ASSERT_EQ(infoBlock.size(), 160);

    // Characters are stored low byte first, so digits sit at even offsets with a zero byte after
    // them. Comparing the whole block also shows that the other 999 slots stay zero.
    QByteArray expectedRid(64000, '\0');
    expectedRid[0] = '9';
    expectedRid[2] = '4';
    expectedRid[4] = '2';
    EXPECT_EQ(ridBlock, expectedRid);

    // Two text fields of 64 bytes come first, at 0 and 64, and the numbers start at 128. The
    // numbers used here fit in one byte, so setting the lowest byte of each field is enough.
    QByteArray expectedInfo(160, '\0');
    expectedInfo[0] = '9';  // sourceRID "97"
    expectedInfo[2] = '7';
    expectedInfo[64] = '9';  // singleRID "942"
    expectedInfo[66] = '4';
    expectedInfo[68] = '2';
    expectedInfo[128] = 104;  // table
    expectedInfo[136] = 3;    // relation
    expectedInfo[144] = 1;    // option
    expectedInfo[148] = 1;    // flags
    expectedInfo[152] = 1;    // count
    // Compared as hex so that a failure prints the differing bytes in readable form.
    EXPECT_EQ(infoBlock.toHex(), expectedInfo.toHex());
}

TEST_F(DragRecordsTest, WithoutSourceRelationAndOptionAreZero)
{
    std::vector<std::int64_t> ids{5, 6};
    // Source 0 means no source. The relation 9 and the option 1 passed here are then written as 0,
    // while table and flags go through unchanged.
    DragRecords(0, ids, 35, 9, 1, 1);
    const s_DDRidInfo i = info();
    EXPECT_EQ(FixedFieldText(i.sourceRID), "");
    EXPECT_EQ(FixedFieldText(i.singleRID), "") << "two records: no single RID";
    EXPECT_EQ(i.table, 35);
    EXPECT_EQ(i.relation, 0);
    EXPECT_EQ(i.option, 0);
    EXPECT_EQ(i.flags, 1);
    EXPECT_EQ(i.count, 2);
    EXPECT_EQ(i.reserved, 0);
}

TEST_F(DragRecordsTest, LimitOfAThousandRecords)
{
    struct Case {
        int records;
        int answer;
        int messages;
        int dragged;
        // DragRecords shortens the caller's own vector when the user agrees to the cut, and leaves
        // it alone when the user cancels.
        std::size_t arrayAfter;
    };
    // The question appears from 1001 records on. With IDOK the first 1000 are dragged; with
    // IDCANCEL nothing is dragged and the array keeps its 1001 entries.
    const std::vector<Case> cases = {
        {1000, IDOK, 0, 1000, 1000},
        {1001, IDOK, 1, 1000, 1000},
        {1001, IDCANCEL, 1, 0, 1001},
        {1, IDOK, 0, 1, 1},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(::testing::Message() << tc.records << " records, answer " << tc.answer);
        zq::MessageAnswerer answer(tc.answer);
        // The cases share one fixture, so the counter and the block of the case before must not
        // leak into this one.
        drags = 0;
        ridBlock.clear();
        auto ids = records(tc.records);
        const int result = DragRecords(0, ids, 104, 0, 0, 1);
        EXPECT_EQ(answer.Count(), tc.messages);
        if (tc.messages) {
            EXPECT_EQ(answer.LastText(), "Too many records selected. Maximum is 1000. Truncate selection and continue ?");
        }
        EXPECT_EQ(ids.size(), tc.arrayAfter);
        // A cancelled drag returns 0, which differs from the DROPEFFECT_LINK the runner would have
        // given.
        if (!tc.dragged) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(drags, 0);
            continue;
        }
        EXPECT_EQ(drags, 1);
        const auto rids = ParseRidBlock(ridBlock);
        ASSERT_EQ(int(rids.size()), tc.dragged);
        EXPECT_EQ(rids.front(), "91");
        EXPECT_EQ(rids.back(), QStringLiteral("9%1").arg(tc.dragged));
        EXPECT_EQ(info().count, tc.dragged);
        // With 1000 records there is no empty slot left to mark the end, so a reader has to stop
        // at the end of the block.
        if (tc.dragged == 1000) {
            EXPECT_NE(slotText(ridBlock, 999), "") << "all 1000 slots used";
        }
        // With exactly one record the info block repeats its RID, here "91", the same text as in
        // slot 0.
        if (tc.dragged == 1) {
            EXPECT_EQ(FixedFieldText(info().singleRID), slotText(ridBlock, 0));
        }
    }
}

TEST_F(DragRecordsTest, RecordsWithoutRidLeaveNoGap)
{
    // Record 2 gets no RID, so "93" has to move up to the second slot. ParseRidBlock stops at the
    // first empty slot, and a gap there would hide "93" and "94".
    unknown = {2};
    auto ids = records(4);
    DragRecords(0, ids, 104, 0, 0, 1);
    EXPECT_EQ(ParseRidBlock(ridBlock), (std::vector<QString>{"91", "93", "94"}));
    EXPECT_EQ(info().count, 3) << "the count is what was written";
}

TEST_F(DragRecordsTest, NothingToDrag)
{
    std::vector<std::int64_t> none;
    EXPECT_EQ(DragRecords(0, none, 104, 0, 0, 1), 0);
    // The second way to have nothing: a record is given, but it has no RID. Neither way reaches
    // the runner.
    unknown = {1};
    auto ids = records(1);
    EXPECT_EQ(DragRecords(0, ids, 104, 0, 0, 1), 0);
    EXPECT_EQ(drags, 0);
}

TEST_F(DragRecordsTest, ListControlDragCutsAtAThousandWithoutAsking)
{
    // The answer is set to cancel, so a question asked by mistake would show up in the count.
    zq::MessageAnswerer answer(IDCANCEL);
    EXPECT_EQ(DragListRecords(records(1200)), DROPEFFECT_LINK);
    EXPECT_EQ(answer.Count(), 0);
    EXPECT_EQ(ParseRidBlock(ridBlock).size(), 1000u);
    // Asking mime data for a format it does not hold gives an empty array, which is how the
    // missing info block shows.
    EXPECT_TRUE(infoBlock.isEmpty()) << "list controls offer the ZQRID block only";
    drags = 0;
    EXPECT_EQ(DragListRecords({}), 0);
    EXPECT_EQ(drags, 0) << "a link control without a record starts no drag";
}

// The block a list view offers for a drag: the RIDs of its checked rows.
TEST_F(DragRecordsTest, GridSelectionToTheRidBlock)
{
    struct Case {
        int rows;
        int checked;  // the first n rows checked
        int answer;
        bool result;
        int used;
        int messages;
    };
    // The fourth case falls back to the current row and yields one RID; the last has no row to
    // fall back to and fails.
    const Case cases[] = {
        {1000, 1000, IDOK, true, 1000, 0},
        {1001, 1001, IDOK, true, 1000, 1},
        {1001, 1001, IDCANCEL, false, 0, 1},
        {5, 0, IDOK, true, 1, 0},  // nothing checked: the current row
        {0, 0, IDOK, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, " << c.checked << " checked, answer " << c.answer);
        zq::test::GridOwner owner;
        auto cols = zq::test::columnTable({zq::test::gridColumn("Check", GD_CHECK, 400, true), zq::test::gridColumn("Name", GD_TEXT)});
        owner.grid->Init(cols.data(), true, 700, true);
        owner.grid->SetRowCount(c.rows);
        const int on = 1;
        for (int r = 0; r < c.rows; ++r) {
            // Key and rID differ on purpose: row 0 has key 5000 and rID 1, so the expected "91"
            // can only come from the rID.
            owner.grid->Data().GetRow(r).key = 5000 + r;
            owner.grid->Data().GetRow(r).rID = r + 1;
            if (r < c.checked)
                owner.grid->SetCell(r, 0, &on);
        }
        // The last row is made current so that the fallback differs from the first row: with 5
        // rows and nothing checked the RID is "95".
        if (c.rows)
            owner.grid->SetCurRow(c.rows - 1);
        zq::MessageAnswerer answer(c.answer);
        // On failure the output block must stay as the caller passed it, not be emptied.
        QByteArray block("untouched");
        EXPECT_EQ(ExtGridSelectionToRIDs(*owner.grid, block, 0), c.result);
        EXPECT_EQ(answer.Count(), c.messages);
        if (!c.result) {
            EXPECT_EQ(block, QByteArray("untouched"));
            continue;
        }
        ASSERT_EQ(block.size(), RidBlockBytes);
        const auto rids = ParseRidBlock(block);
        ASSERT_EQ(int(rids.size()), c.used);
        EXPECT_EQ(rids.back(), c.checked ? QStringLiteral("9%1").arg(c.used) : QStringLiteral("9%1").arg(c.rows));
        if (c.used == 1000) {
            EXPECT_EQ(rids.front(), "91");
        }
    }
}

TEST(DragBlocks, ForeignBlocksAreReadDefensively)
{
    // Lays each text at its own slot of 64 bytes and cuts it at 32 characters. A text of exactly
    // 32 fills its slot and leaves no terminator.
    auto block = [](const std::vector<std::u16string>& texts, int bytes = RidBlockBytes) {
        QByteArray b(bytes, '\0');
        for (std::size_t i = 0; i < texts.size(); ++i)
            std::memcpy(b.data() + i * RidSlotBytes, texts[i].data(), std::min<std::size_t>(texts[i].size(), 32) * 2);
        return b;
    };
    struct Case {
        const char* name;
        QByteArray data;
        std::vector<QString> rids;
    };
    // A slot that is not a number, or has more than 19 digits, is skipped and reading goes on,
    // whereas an empty slot ends it. A size that is no multiple of 64 bytes, or above
    // RidBlockBytes, gives no RIDs at all; 128 bytes are two whole slots and are read.
    const std::vector<Case> cases = {
        {"plain", block({u"12", u"345"}), {"12", "345"}},
        {"stops at the first empty slot", block({u"1", u"", u"3"}), {"1"}},
        {"no digits", block({u"1", u"1' OR 1=1 --", u"5"}), {"1", "5"}},
        {"twenty digits", block({u"12345678901234567890", u"7"}), {"7"}},
        {"nineteen digits", block({u"1234567890123456789"}), {"1234567890123456789"}},
        {"32 characters, no terminator", block({std::u16string(32, u'8'), u"9"}), {"9"}},
        {"short block of whole slots", block({u"4"}, 128), {"4"}},
        {"odd length", block({u"4"}, 65), {}},
        {"too long", block({u"4"}, RidBlockBytes + 64), {}},
        {"empty", QByteArray(), {}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        EXPECT_EQ(ParseRidBlock(tc.data), tc.rids);
    }
    s_DDRidInfo info;
    // The info block must have exactly 160 bytes; one less or one more is refused.
    EXPECT_FALSE(ParseRidInfo(QByteArray(159, '\0'), info));
    EXPECT_FALSE(ParseRidInfo(QByteArray(161, '\0'), info));
    QByteArray ok = BuildRidInfo("12", "", 104, 2, 1, 1, 5);
    ASSERT_TRUE(ParseRidInfo(ok, info));
    EXPECT_EQ(FixedFieldText(info.sourceRID), "12");
    EXPECT_EQ(info.count, 5);
    // A RID field of 32 characters without a terminator is read within its bounds.
    std::memset(info.singleRID, 0x31, sizeof info.singleRID);
    // The fill makes each 16-bit character 0x3131, which is not zero, so only the field's size can
    // end the text: 64 bytes give 32 characters.
    EXPECT_EQ(FixedFieldText(info.singleRID).size(), 32);
}

TEST(DragBlocks, FormatsAreTheRegisteredNames)
{
    // Windows treats registered format names without regard to case, so the names are compared in
    // upper case.
    EXPECT_EQ(zq::win::ClipFormats::formatName(DragFormatRid()).toUpper(), "ZQRID");
    EXPECT_EQ(zq::win::ClipFormats::formatName(DragFormatRidInfo()).toUpper(), "RIDINFO");
    // Formats registered by name get numbers from 0xC000 up; lower ones belong to other kinds of
    // formats.
    EXPECT_GE(DragFormatRid(), 0xC000);
}
