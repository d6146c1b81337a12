// Whole ini sections (the 33,000-character limit on writing, whole reading),
// the joins of numbers, the stable sort of texts and the key lookups of the
// sorted text list.
#include "core/CException.h"
#include "core/CIniFile.h"
#include "core/CSortedTextList.h"
#include "core/ExtArrays.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The file is opened without text translation, so "\r\n" stays visible to the comparisons. A file
// that can't be opened gives an empty text.
QString FileText(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// Lines "K<i>=<value>" whose terminators bring the section to exactly `chars`
// characters (each line and one more terminator count).
CExtStringArray LinesOfSize(int chars)
{
    CExtStringArray lines;
    // Starts at 1 for the terminator that ends the section. For 33,000 characters, 32 lines of
    // 1000 bring this to 32,033, and the last line gets the remaining 966 plus its terminator.
    int used = 1;
    int i = 0;
    while (used < chars) {
        const QString key = QStringLiteral("K%1=").arg(i++);
        const int room = chars - used - 1;  // characters this line may still have
        const int length = std::min(room, 1000);
        // The key counts towards the length. When the room is shorter than the key no filler is
        // added, and the truncation below cuts the key itself.
        QString line = key + QString(std::max(0, length - int(key.size())), QLatin1Char('v'));
        line.truncate(length);
        // With a single character left the room is 0. Stopping here avoids an empty line, at the
        // price of a total one short.
        if (line.isEmpty())
            break;
        lines.Add(line);
        used += int(line.size()) + 1;
    }
    return lines;
}

// Counts the finished lines by the same rule, independently of how they were built: one for the
// section and one for each line's terminator, so a lone "a=b" counts 5.
int SectionChars(const CExtStringArray& lines)
{
    int n = 1;
    for (const QString& line : lines)
        n += int(line.size()) + 1;
    return n;
}

} // namespace

// A section of 33,000 characters is written and read back, 33,001 is refused, and 38,000 put there
// by other means is still read. The key in OTHER shows that its neighbour survives all this.
TEST(IniSection, TheBufferLimitHoldsForWritingOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gui.ini"));
    CIniFile ini(path);
    ASSERT_TRUE(ini.WriteString(QStringLiteral("KEEP"), QStringLiteral("1"), QStringLiteral("OTHER")));

    const CExtStringArray exact = LinesOfSize(CIniFile::SectionBufferChars);
    ASSERT_EQ(SectionChars(exact), 33000);
    EXPECT_TRUE(ini.WriteSection(QStringLiteral("STD_FILTER"), exact));
    CExtStringArray read;
    ASSERT_TRUE(ini.ReadSection(QStringLiteral("STD_FILTER"), read));
    EXPECT_EQ(read, exact);

    // One character more: refused with a memory exception, the file untouched.
    const QString before = FileText(path);
    CExtStringArray over = exact;
    // Lengthening the last line keeps the number of lines, so the limit is passed by exactly one
    // character.
    over.back() += QLatin1Char('x');
    ASSERT_EQ(SectionChars(over), 33001);
    EXPECT_THROW(ini.WriteSection(QStringLiteral("STD_FILTER"), over), CMemoryException);
    EXPECT_EQ(FileText(path), before);

    // A longer section written by other means is read whole.
    QString text = FileText(path);
    // "K0=" occurs once in the file, as "K10=" and the like don't contain it. One line grows by
    // 5000, which takes the count from 33,000 to 38,000.
    text.replace(QStringLiteral("K0="), QStringLiteral("K0=") + QString(5000, QLatin1Char('w')));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    // Closing writes out the buffered bytes, which must be in the file before the ini object reads
    // it.
    f.close();
    ASSERT_TRUE(ini.ReadSection(QStringLiteral("STD_FILTER"), read));
    ASSERT_EQ(read.size(), exact.size());
    EXPECT_EQ(SectionChars(read), 38000);
    EXPECT_EQ(read.back(), exact.back());
    QString kept;
    EXPECT_TRUE(ini.GetString(QStringLiteral("KEEP"), kept, QStringLiteral("OTHER")));
}

// Sections are found without regard to case, and the header keeps the spelling it has in the file.
// Writing drops the old lines together with the blank one between them, while [A] and [B] stay as
// they were. A section not found is added at the end.
TEST(IniSection, WritingReplacesTheWholeSectionAndOnlyIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gui.ini"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[A]\r\nx=1\r\n[std_filter]\r\n1=old\r\n\r\n2=old\r\n[B]\r\ny=2\r\n");
    }
    CIniFile ini(path);
    CExtStringArray read;
    ASSERT_TRUE(ini.ReadSection(QStringLiteral("STD_FILTER"), read));
    EXPECT_EQ(read, (CExtStringArray {QStringLiteral("1=old"), QStringLiteral("2=old")})) << "blank lines are skipped";

    EXPECT_TRUE(ini.WriteSection(QStringLiteral("STD_FILTER"), {QStringLiteral("7=new"), QStringLiteral("DEFAULT=7")}));
    EXPECT_EQ(FileText(path), QStringLiteral("[A]\r\nx=1\r\n[std_filter]\r\n7=new\r\nDEFAULT=7\r\n[B]\r\ny=2\r\n"));
    EXPECT_TRUE(ini.WriteSection(QStringLiteral("NEW"), {QStringLiteral("a=b")}));
    EXPECT_TRUE(FileText(path).endsWith(QStringLiteral("[NEW]\r\na=b\r\n")));

    // Written as it stands, this text would open a section of its own. The call returns false and
    // the section keeps its earlier line.
    EXPECT_FALSE(ini.WriteSection(QStringLiteral("NEW"), {QStringLiteral("a=b\r\n[EVIL]")})) << "a line break is refused";
    ASSERT_TRUE(ini.ReadSection(QStringLiteral("NEW"), read));
    EXPECT_EQ(read, CExtStringArray {QStringLiteral("a=b")});

    struct Case { const char* what; QString file; QString section; };
    for (const Case& c : {Case {"missing section", path, QStringLiteral("NONE")},
                          Case {"missing file", dir.filePath(QStringLiteral("none.ini")), QStringLiteral("A")}}) {
        SCOPED_TRACE(c.what);
        // Filled beforehand, so that the check fails if reading leaves old lines in place when
        // there is nothing to find.
        read = {QStringLiteral("stale")};
        CIniFile(c.file).ReadSection(c.section, read);
        EXPECT_TRUE(read.empty());
    }
}

// Join puts the separator between numbers only. JoinIntArray puts it after every number, the last
// included, and replaces whatever the target held. The value 4000000000 doesn't fit 32 bits and
// shows that wide numbers aren't cut.
TEST(Joins, NumbersAndSeparators)
{
    struct Case { CArrayEx<std::int64_t, std::int64_t> ids; const char* separator; const char* joined; };
    const Case cases[] = {
        {{1, 2, 3}, ", ", "1, 2, 3"},
        {{}, ", ", ""},
        {{-5}, ";", "-5"},
        {{4000000000LL, 0}, ";", "4000000000;0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.ids.Join(QString::fromLatin1(c.separator)), QString::fromLatin1(c.joined));

    QString out = QStringLiteral("stale");
    JoinIntArray(out, CArrayEx<int, int> {1, 2}, QStringLiteral(":"));
    EXPECT_EQ(out, QStringLiteral("1:2:")) << "nothing is cut off";
    // Written as a subtraction because 2147483648 alone doesn't fit an int.
    JoinIntArray(out, CArrayEx<int, int> {-2147483647 - 1}, QStringLiteral(","));
    EXPECT_EQ(out, QStringLiteral("-2147483648,"));
    JoinIntArray(out, {}, QStringLiteral(","));
    EXPECT_TRUE(out.isEmpty());
}

// Ignoring case, "b" and "B" are equal and stay in the order given, whichever came first.
// Respecting case, capitals sort before small letters.
TEST(StringSort, AscendingAndStable)
{
    struct Case { bool ignoreCase; CExtStringArray in; CExtStringArray out; };
    const Case cases[] = {
        {true, {"b", "B", "a", "A", "c"}, {"a", "A", "b", "B", "c"}},  // equal texts keep their order
        {true, {"B", "b", "A", "a"}, {"A", "a", "B", "b"}},
        {false, {"b", "B", "a", "A"}, {"A", "B", "a", "b"}},
        {true, {}, {}},
    };
    for (const Case& c : cases) {
        CExtStringArray sorted = c.in;
        sorted.Sort(c.ignoreCase);
        EXPECT_EQ(sorted, c.out);
    }
}

// InsertSorted returns the index where the text landed. "alpha" goes in front of "beta", and the
// second "beta" goes behind the first, so the first keys end up in the order 2, 1, 4, 3.
TEST(CSortedTextList, FindKeysAndInsertSorted)
{
    CSortedTextList list;
    EXPECT_EQ(list.InsertSorted(1, 10, 100, QStringLiteral("beta")), 0);
    EXPECT_EQ(list.InsertSorted(2, 20, 200, QStringLiteral("alpha")), 0);
    EXPECT_EQ(list.InsertSorted(3, 30, 300, QStringLiteral("gamma"), 7), 2);
    EXPECT_EQ(list.InsertSorted(4, 40, 400, QStringLiteral("beta")), 2) << "behind the equal text";
    EXPECT_EQ(list.Join(QStringLiteral(", ")).GetString(), QStringLiteral("alpha, beta, beta, gamma"));
    EXPECT_EQ(list[3].value, 7);

    // A key of 0 counts as not given, and one match among the given keys is enough: 9, 9, 100
    // finds index 1 by the third key alone.
    struct Case { std::int64_t k1, k2, k3; int index; };
    const Case cases[] = {
        {0, 0, 0, -1},       // no key given finds nothing
        {1, 0, 0, 1},        // the first key
        {0, 40, 0, 2},       // the second
        {0, 0, 300, 3},      // the third
        {9, 9, 100, 1},      // any given key that matches
        {99, 0, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.FindKeys(c.k1, c.k2, c.k3), c.index) << c.k1 << "/" << c.k2 << "/" << c.k3;
}
