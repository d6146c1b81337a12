// Record filters and the named filter list on a real layout file: the text
// form, loading (lines that do not parse are kept and written back), the
// default, deleting, and a section too long to write.
#include "modules/codelists/CRecordFilterList.h"

#include "core/AppMessageBox.h"
#include "core/CIniFile.h"
#include "ui/CExtList.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using zq::codelists::CRecordFilterList;
using zq::codelists::s_RecordFilter;
using Kinds = CArrayEx<std::int64_t, std::int64_t>;

// DefaultAndDelete builds a CExtList, and Qt needs its application object before the first widget.
// One instance serves the whole run, and TearDown ends it before static objects are destroyed.
class App : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QApplication keeps references to argc and argv for its whole life, so both must outlive
        // SetUp.
        static int argc = 1;
        static char name[] = "CodelistsFiltersTest";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};
// Registered during static initialisation, before RUN_ALL_TESTS; gtest takes ownership of the
// pointer, so nothing here may delete it.
const auto* const g_app = ::testing::AddGlobalTestEnvironment(new App);

class FilterFile : public ::testing::Test {
protected:
    QString Path() const { return m_dir.filePath(QStringLiteral("gui.ini")); }
    void Write(const QStringList& lines)
    {
        CExtStringArray section;
        for (const QString& line : lines)
            section.push_back(line);
        ASSERT_TRUE(CIniFile(Path()).WriteSection(QStringLiteral("STD_FILTER"), section));
    }
    QStringList Section() const
    {
        CExtStringArray lines;
        CIniFile(Path()).ReadSection(QStringLiteral("STD_FILTER"), lines);
        return QStringList(lines.begin(), lines.end());
    }
    // Raw bytes, so a refused save is shown to have changed nothing at all, not even outside the
    // section that Section() reads.
    QByteArray FileBytes() const
    {
        QFile f(Path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    CRecordFilterList Loaded()
    {
        CRecordFilterList list;
        list.SetFile(Path(), QStringLiteral("STD_FILTER"));
        list.Load();
        return list;
    }

    QTemporaryDir m_dir;
    zq::MessageAnswerer m_answers;
};

} // namespace

TEST(RecordFilter, TextFormCases)
{
    struct Case {
        const char* text;
        bool parses;
        const char* name;
        const char* owner;
        int mode;
        Kinds types;
        Kinds parents;
    };
    // After the name and '=' come owner, mode, types and parent types, each ended by ';', with
    // kinds joined by ':'. The last ';' may be missing. "four" has only three fields and "six" has
    // five, so both fail, as do a mode or a kind that is no number.
    const Case cases[] = {
        {"Open tasks=;1;104:35;;", true, "Open tasks", "", 1, {104, 35}, {}},
        {"Mine=1000000007;2;104;103:35;", true, "Mine", "1000000007", 2, {104}, {103, 35}},
        {"All=;4;;;", true, "All", "", 4, {}, {}},
        {"no final=;1;104;35", true, "no final", "", 1, {104}, {35}},
        {"four=;1;104;", false, "", "", 0, {}, {}},
        {"six=;1;104;35;9;", false, "", "", 0, {}, {}},
        {"mode=;x;104;;", false, "", "", 0, {}, {}},
        {"kinds=;1;104:a;;", false, "", "", 0, {}, {}},
        {"", false, "", "", 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        s_RecordFilter f;
        // A marker value: if a failing FromString had already stored some fields, the comparison
        // with `before` would show it.
        f.name = QStringLiteral("untouched");
        const s_RecordFilter before = f;
        ASSERT_EQ(f.FromString(QString::fromUtf8(c.text)), c.parses);
        if (!c.parses) {
            EXPECT_EQ(f, before);
            continue;
        }
        EXPECT_EQ(f.name, QString::fromUtf8(c.name));
        EXPECT_EQ(f.owner, QString::fromUtf8(c.owner));
        EXPECT_EQ(f.mode, c.mode);
        EXPECT_EQ(f.types, c.types);
        EXPECT_EQ(f.parentTypes, c.parents);
    }
}

TEST(RecordFilter, NamesWithSeparatorsComeBackUnchanged)
{
    // '#' starts an escape in the stored name, so names that already hold '#', or look like an
    // escape, must survive as well as those with ';' or a line break.
    for (const QString& name : {QStringLiteral("a;b"), QStringLiteral("a#Db"), QStringLiteral("x:y,z \"q\""),
                               QStringLiteral("two\r\nlines"), QStringLiteral("##;#")}) {
        SCOPED_TRACE(name.toStdString());
        s_RecordFilter f;
        f.name = name;
        f.types = {104};
        const QString text = f.ToString();
        // A line break would split the entry into two lines of the section. The four ';' are those
        // that end the fields; a fifth would come from an unescaped name and shift the fields on
        // reading.
        EXPECT_FALSE(text.contains(u'\n'));
        EXPECT_EQ(text.count(u';'), 4) << text.toStdString();
        s_RecordFilter back;
        ASSERT_TRUE(back.FromString(text));
        EXPECT_EQ(back, f);
    }
    s_RecordFilter f;
    f.name = QStringLiteral("Open tasks");
    f.types = {104, 35};
    // The mode was not set above, so the 1 shows what a new filter starts with.
    EXPECT_EQ(f.ToString(), QStringLiteral("Open tasks=;1;104:35;;"));
}

TEST_F(FilterFile, LoadKeepsWhatDoesNotParseAndWritesItBack)
{
    // Each line fails for its own reason: 18 has too few fields, 19 has one too many, then come an
    // id of 0, an empty id, and a line without '='.
    const QStringList kept = {QStringLiteral("18=four=;1;104;"), QStringLiteral("19=six=;1;2;3;4;"),
                              QStringLiteral("0=zero=;1;104;;"), QStringLiteral("=first=;1;104;;"),
                              QStringLiteral("noequals")};
    Write(QStringList {QStringLiteral("17=Open tasks=;1;104:35;;")} + kept + QStringList {QStringLiteral("DEFAULT=99")});
    CRecordFilterList list = Loaded();
    ASSERT_EQ(list.GetCount(), 1);
    s_RecordFilter f;
    ASSERT_TRUE(list.Lookup(17, f));
    EXPECT_EQ(f.name, QStringLiteral("Open tasks"));
    EXPECT_EQ(f.types, (Kinds {104, 35}));
    EXPECT_TRUE(f.parentTypes.empty());
    EXPECT_EQ(list.GetDefault(), 0);  // DEFAULT names no filter
    EXPECT_EQ(list.GetName(17), QStringLiteral("Open tasks"));
    EXPECT_EQ(list.GetName(18), QString());

    ASSERT_TRUE(list.Save());
    const QStringList written = Section();
    EXPECT_TRUE(written.contains(QStringLiteral("17=Open tasks=;1;104:35;;")));
    for (const QString& line : kept)
        EXPECT_TRUE(written.contains(line)) << line.toStdString();
    EXPECT_EQ(written.last(), QStringLiteral("DEFAULT=0"));
}

TEST_F(FilterFile, DefaultAndDelete)
{
    Write({QStringLiteral("17=Open tasks=;1;104:35;;"), QStringLiteral("20=a#rb#Z=;4;104;103;"), QStringLiteral("DEFAULT=17")});
    {
        CRecordFilterList list = Loaded();
        EXPECT_EQ(list.GetDefault(), 17);
        EXPECT_FALSE(list.SetDefault(5));
        EXPECT_EQ(list.GetDefault(), 17);
        CExtList box;
        list.FillList(box, true, true);
        ASSERT_EQ(box.count(), 2);
        EXPECT_EQ(box.currentItem()->text(), QStringLiteral("Open tasks *"));

        EXPECT_FALSE(list.Delete(5));
        EXPECT_EQ(m_answers.LastText(), QStringLiteral("Record with ID 5 does not exist"));
        ASSERT_TRUE(list.Delete(17));
        // Delete changes the list and the file but not the box; updating an id that is no longer
        // in the list takes its row out, from two rows to one.
        list.UpdateListItem(17, box, false);
        EXPECT_EQ(box.count(), 1);
    }
    // Save was not called: Delete wrote the section itself, and reset the default because it named
    // the deleted filter.
    EXPECT_TRUE(Section().contains(QStringLiteral("DEFAULT=0")));
    CRecordFilterList again = Loaded();
    EXPECT_EQ(again.GetCount(), 1);
    EXPECT_EQ(again.GetName(20), QStringLiteral("a;b#"));  // escaped on writing, whole on reading
}

TEST_F(FilterFile, ASectionTooLongIsNotWrittenAndTheFileStays)
{
    Write({QStringLiteral("17=Open tasks=;1;104:35;;"), QStringLiteral("DEFAULT=17")});
    const QByteArray before = FileBytes();
    CRecordFilterList list = Loaded();
    s_RecordFilter big;
    big.name = QStringLiteral("big");
    // 5000 numbers of seven digits and 4999 separators make 39999 characters for the types of this
    // one filter.
    for (int i = 0; i < 5000; ++i)
        big.types.push_back(1000000 + i);
    // Changes the list in memory only. Filter 42 stays there, so the later Delete(17) still has a
    // section too long to write.
    list.SetAt(42, big);
    EXPECT_FALSE(list.Save());
    EXPECT_EQ(FileBytes(), before);
    // Deleting writes too: refused, the filter stays.
    EXPECT_FALSE(list.Delete(17));
    EXPECT_EQ(m_answers.LastText(), QStringLiteral("Save failed"));
    // The failed write undoes the deletion in memory too, so list and file still agree.
    EXPECT_TRUE(list.Contains(17));
    EXPECT_EQ(FileBytes(), before);
}
