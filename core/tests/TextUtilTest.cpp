// Tests of the text helpers, FormatString, list conversion, sorted and
// segmented texts, multi-language texts and the enumeration tables.
#include "core/AppMessageBox.h"
#include "core/CException.h"
#include "core/CMultiString.h"
#include "core/CSegmentedText.h"
#include "core/CSortedTextList.h"
#include "core/EnumTables.h"
#include "core/ExtArrays.h"
#include "core/FormatString.h"
#include "core/TextUtil.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(FormatString, ConversionsOfTheSystem)
{
    // The value needs 47 bits, so a result cut to 32 bits would show other digits in both the
    // %I64i and the %i check.
    const std::int64_t big = 123456789012345LL;
    EXPECT_EQ(FormatString(u"%s=%i", QStringLiteral("a"), 5), QStringLiteral("a=5"));
    // The byte E9 is é in Latin-1 but not valid UTF-8 on its own, so the check fails if narrow
    // text is decoded as UTF-8.
    EXPECT_EQ(FormatString(u"%S", "narrow \xE9"), QString::fromUtf8("narrow é"));
    EXPECT_EQ(FormatString(u"%I64i", big), QStringLiteral("123456789012345"));
    EXPECT_EQ(FormatString(u"%i", big), QStringLiteral("123456789012345")) << "a 64-bit value is never cut";
    // An int keeps its 32 bits under %u, so -1 reads as 2^32 - 1; widening it to 64 bits first
    // would give a 20-digit number.
    EXPECT_EQ(FormatString(u"%u", -1), QStringLiteral("4294967295"));
    EXPECT_EQ(FormatString(u"%05i|%-4s|%4s|%.2s", 42, QStringLiteral("ab"), QStringLiteral("cd"), QStringLiteral("xyz")),
              QStringLiteral("00042|ab  |  cd|xy"));
    // %c takes a character as well as a number, which is used as a character code: 65 gives A.
    EXPECT_EQ(FormatString(u"%c%c", u'x', 65), QStringLiteral("xA"));
    EXPECT_EQ(FormatString(u"%.2f %X %%", 3.14159, 255), QStringLiteral("3.14 FF %"));
    // The star takes the width from the argument before the value: 4 is the width and 7 the
    // number, which leaves three blanks in front.
    EXPECT_EQ(FormatString(u"%*i", 4, 7), QStringLiteral("   7"));
    EXPECT_EQ(FormatString(u"%s", u"wide"), QStringLiteral("wide"));
    EXPECT_EQ(FormatString(u"no arguments"), QStringLiteral("no arguments"));
}

TEST(FormatString, FailuresGiveTheEmptyText)
{
    // One bad conversion drops the whole text and not just its own part: "50%" gives nothing
    // rather than "50", and "%i %i" with a single argument does not give "1 ".
    const struct { const char* name; QString result; } cases[] = {
        {"missing", FormatString(u"%i %i", 1)},
        {"number for text", FormatString(u"%s", 5)},
        {"text for number", FormatString(u"%i", QStringLiteral("5"))},
        {"%n", FormatString(u"%n", 5)},
        {"dangling %", FormatString(u"50%")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.result.isEmpty());
    }
    // Text that contains conversions is data when passed as an argument.
    EXPECT_EQ(FormatString(u"%s", QStringLiteral("%s%n%i")), QStringLiteral("%s%n%i"));
}

TEST(TextUtil, NumbersBitsAndRepeats)
{
    // The smallest 64-bit value is written as a subtraction because 9223372036854775808 without
    // its sign does not fit into a long long literal.
    EXPECT_EQ(Int64ToString(-9223372036854775807LL - 1), QStringLiteral("-9223372036854775808"));
    EXPECT_EQ(IntToString(-5), QStringLiteral("-5"));
    EXPECT_EQ(RepeatChar(QLatin1Char('-'), 3), QStringLiteral("---"));
    EXPECT_TRUE(RepeatChar(QLatin1Char('-'), -1).isEmpty());
    // TestBit returns the bit in its place and not 0 or 1: 12 is 8 + 4, so bit 3 gives 8. Callers
    // must test for non-zero and not compare with 1.
    EXPECT_EQ(TestBit(12, 3), 8);
    // Bit numbers wrap at 32, so 35 means bit 3 again.
    EXPECT_EQ(TestBit(12, 35), 8);
    EXPECT_EQ(TestBit(12, 0), 0);
    int v = 0;
    // Bit 31 is the sign bit, so setting it alone turns 0 into INT_MIN. SetBit returns a pointer
    // through which the changed value can be read at once.
    EXPECT_EQ(*SetBit(&v, 31, true), INT_MIN);
    // 33 wraps to bit 1, which adds 2 and leaves the sign bit set.
    SetBit(&v, 33, true);
    EXPECT_EQ(v, INT_MIN | 2);
    SetBit(&v, 31, false);
    EXPECT_EQ(v, 2);
}

TEST(TextUtil, Variant2String)
{
    // Fractions are cut towards zero and not rounded: -3.7 gives -3 and 2.9 gives 2. An invalid
    // variant becomes an empty string unless keepEmpty is set, and a byte array passes through
    // unchanged.
    const struct { QVariant in; bool keepEmpty; QVariant out; } cases[] = {
        {QVariant(short(-7)), false, QStringLiteral("-7")},
        {QVariant(123456), false, QStringLiteral("123456")},
        {QVariant(-3.7), false, QStringLiteral("-3")},
        {QVariant(2.9), false, QStringLiteral("2")},
        {QVariant(float(-2.9f)), false, QStringLiteral("-2")},
        {QVariant(), false, QString()},
        {QVariant(), true, QVariant()},
        {QVariant(QByteArray("raw")), false, QVariant(QByteArray("raw"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.toString().toStdString());
        // Variant2String converts its argument in place, so it works on a copy of the constant
        // table entry.
        QVariant v = c.in;
        Variant2String(v, c.keepEmpty);
        EXPECT_EQ(v, c.out);
    }
}

TEST(TextUtil, Tokens)
{
    // Leading blanks are skipped, and the quotes keep "a b" together without becoming part of the
    // token. The cursor carries the position from call to call; 1 means a token was found and 0
    // that the text is used up.
    const QString text = QStringLiteral("  \"a b\" c");
    qsizetype cursor = 0;
    QString token;
    EXPECT_EQ(GetNextToken(text, cursor, token), 1);
    EXPECT_EQ(token, QStringLiteral("a b"));
    EXPECT_EQ(GetNextToken(text, cursor, token), 1);
    EXPECT_EQ(token, QStringLiteral("c"));
    EXPECT_EQ(GetNextToken(text, cursor, token), 0);

    const QString open = QStringLiteral("\" a b");
    cursor = 0;
    // A quote that is never closed gives -1 and leaves the cursor where it was, so the caller
    // still knows where the bad token starts.
    EXPECT_EQ(GetNextToken(open, cursor, token), -1);
    EXPECT_EQ(cursor, 0);
    const QString blanks = QStringLiteral(" \t ");
    cursor = 0;
    // With nothing but blanks the result is 0, yet the cursor still moves past all three of them.
    EXPECT_EQ(GetNextToken(blanks, cursor, token), 0);
    EXPECT_EQ(cursor, 3);
}

TEST(TextUtil, EscapingRoundTripsEverySpecialCharacter)
{
    // The escape sign must be escaped as well: "a#rb" becomes "a#Zrb". Left as it is, it would be
    // unescaped to "a;b" and the round trip would change the text.
    const struct { QString plain; QString escaped; } cases[] = {
        {QStringLiteral("a;b:c"), QStringLiteral("a#rb#qc")},
        {QStringLiteral("\r\n\",:;"), QStringLiteral("#D#A#Y#c#q#r")},
        {QStringLiteral("plain text"), QStringLiteral("plain text")},
        {QStringLiteral("#"), QStringLiteral("#Z")},
        {QStringLiteral("a#rb"), QStringLiteral("a#Zrb")},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain.toStdString());
        const QString escaped = EscapeString(c.plain);
        EXPECT_EQ(escaped, c.escaped);
        // No special character may survive escaping, or a list split at such a character would
        // break an item apart.
        for (const QChar s : QStringLiteral("\r\n\":,;"))
            EXPECT_FALSE(escaped.contains(s));
        EXPECT_EQ(UnescapeString(escaped), c.plain);
    }
    EXPECT_EQ(UnescapeString(QStringLiteral("plain")), QStringLiteral("plain"));
}

TEST(TextUtil, HexText)
{
    const unsigned char bytes[] = {0x0A, 0xFF};
    char hex[8] = {};
    // Bin2Hex counts the characters written, two for each byte, while Hex2Bin below counts bytes.
    EXPECT_EQ(Bin2Hex(bytes, 2, hex, sizeof hex), 4);
    EXPECT_STREQ(hex, "0AFF");
    // Three characters have room for one pair of digits but not for two, so only the first byte is
    // written; half a pair is never counted.
    char small[3] = {};
    EXPECT_EQ(Bin2Hex(bytes, 2, small, sizeof small), 2) << "stops for lack of room";

    unsigned char back[4] = {};
    EXPECT_EQ(Hex2Bin("0AFF", 4, back, sizeof back), 2);
    EXPECT_EQ(back[0], 0x0A);
    EXPECT_EQ(back[1], 0xFF);
    // Only upper-case digits are accepted, so conversion stops at the "a" of the first pair and no
    // byte is complete.
    EXPECT_EQ(Hex2Bin("0aff", 4, back, sizeof back), 0);
    EXPECT_EQ(Hex2Bin("0AFF0B", 6, back, 2), 2) << "buffer full";
    // The bytes before the first bad pair still count: 0A is converted, then G ends the run.
    EXPECT_EQ(Hex2Bin("0AG1", 4, back, sizeof back), 1);
}

TEST(TextUtil, Fingerprints)
{
    // Empty text has an empty fingerprint and not the MD5 of zero bytes, so "no text" can be told
    // from any real digest.
    EXPECT_TRUE(FingerprintMD5(QString()).isEmpty());
    const QString fp = FingerprintMD5(QStringLiteral("abc"));
    EXPECT_EQ(fp.size(), 32);
    EXPECT_EQ(fp, FingerprintMD5(QStringLiteral("abc")));
    EXPECT_NE(fp, FingerprintMD5(QStringLiteral("abd")));
    // MD5 of the bytes 61 00 62 00 63 00.
    EXPECT_EQ(fp, QStringLiteral("CE1473CF80C6B3FDA8E3DFC006ADC315"));
}

TEST(String2List, IdsStringsAndIntegers)
{
    // While this object lives, message boxes are answered with IDOK, and their number and last
    // text are kept for the checks.
    zq::MessageAnswerer answers(IDOK);
    CExtIDArray ids;
    // The first flag drops duplicates, the second admits zeros or empty items. With both off, the
    // 0 is left out and reported once; the message shows the list with a closing separator added.
    String2List(QStringLiteral("5;0;7"), ids, QStringLiteral(";"), false, false);
    EXPECT_EQ(ids, (CExtIDArray{5, 7}));
    ASSERT_EQ(answers.Count(), 1);
    EXPECT_EQ(answers.LastText(), QStringLiteral("String2List: 0 parameter in 5;0;7;"));
    String2List(QStringLiteral("5;0;7"), ids, QStringLiteral(";"), false, true);
    EXPECT_EQ(ids, (CExtIDArray{5, 0, 7}));
    // Each call replaces the old content of the array. The second 5 is dropped as a duplicate, "x"
    // counts as 0, the long number keeps its 64 bits, and the closing separator adds no further
    // item.
    String2List(QStringLiteral("5;5;x;12345678901234;"), ids, QStringLiteral(";"), true, true);
    EXPECT_EQ(ids, (CExtIDArray{5, 0, 12345678901234LL}));

    answers.Clear();
    CExtStringArray strings;
    // The item between the two separators is empty but admitted, and the second "a" goes as a
    // duplicate.
    String2List(QStringLiteral("a;;a"), strings, QStringLiteral(";"), true, true);
    EXPECT_EQ(strings, (CExtStringArray{QStringLiteral("a"), QString()}));
    String2List(QStringLiteral("a;;a"), strings, QStringLiteral(";"), false, true);
    EXPECT_EQ(strings, (CExtStringArray{QStringLiteral("a"), QString(), QStringLiteral("a")}));
    String2List(QStringLiteral("a;;a"), strings, QStringLiteral(";"), false, false);
    EXPECT_EQ(strings, (CExtStringArray{QStringLiteral("a"), QStringLiteral("a")}));
    EXPECT_EQ(answers.LastText(), QStringLiteral("String2List: empty parameter in a;;a;"));
    answers.Clear();
    // An empty list is not a list with one empty item: the array is emptied and no message
    // appears, even though empty items are not admitted.
    String2List(QString(), strings, QStringLiteral(";"), false, false);
    EXPECT_TRUE(strings.empty());
    EXPECT_EQ(answers.Count(), 0);

    CExtIntArray ints;
    // The separator may be longer than one character, and ToString puts it only between items, so
    // the text survives the round trip.
    ints.FromString(QStringLiteral("1, 2, 3"), QStringLiteral(", "));
    EXPECT_EQ(ints, (CExtIntArray{1, 2, 3}));
    EXPECT_EQ(ints.ToString(QStringLiteral(", ")), QStringLiteral("1, 2, 3"));
    EXPECT_TRUE(CExtIntArray().ToString(QStringLiteral(", ")).isEmpty());
    // 4294967297 is 2^32 + 1, which leaves 1.
    String2List(QStringLiteral("4294967297"), ints, QStringLiteral(";"), false, false);
    EXPECT_EQ(ints, (CExtIntArray{1})) << "the low 32 bits";
    ints = CExtIntArray{-297, -210, -297};
    // Only the first match goes: -210 and -297 remain, so -297 is then found at index 1. A value
    // that is not in the array gives -1.
    EXPECT_EQ(ints.Remove(-297), 2);
    EXPECT_EQ(ints.Find(-297), 1) << "a second push is undone by one pop";
    EXPECT_EQ(ints.Remove(99), -1);
}

TEST(String2List, Joins)
{
    QString out;
    // The joins overwrite the target and put the separator after the last item too, unlike
    // ToString. The empty list therefore has to wipe the "1;2;" left by this call.
    IDList2String(out, CExtIDArray{1, 2}, QStringLiteral(";"));
    EXPECT_EQ(out, QStringLiteral("1;2;"));
    IDList2String(out, CExtIDArray{}, QStringLiteral(";"));
    EXPECT_TRUE(out.isEmpty());
    StringList2String(out, CExtStringArray{QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral(";"));
    EXPECT_EQ(out, QStringLiteral("a;b;"));
}

TEST(ExtArrays, IdArraysPairsAndTriples)
{
    CExtIDArray ids{4, 5, 4};
    // AddUnique returns the index of the value whether it was there or not: 5 is already at 1,
    // while 6 is appended at 3.
    EXPECT_EQ(ids.AddUnique(5), 1);
    EXPECT_EQ(ids.AddUnique(6), 3);
    // Of the two 4s only the first is removed; the order of the rest stays.
    ids.Remove(4);
    EXPECT_EQ(ids, (CExtIDArray{5, 4, 6}));
    const CExtIDArray copy(ids);
    EXPECT_EQ(copy, ids);

    CIDPairArray target{{1, 10}, {2, 20}};
    // A 0 matches any first id, so only 20 is looked for. In the next check both ids exist but in
    // different pairs, which is no match.
    EXPECT_EQ(FindIDPair(target, 0, 20), 1);
    EXPECT_EQ(FindIDPair(target, 2, 10), -1);
    // The first flag compares first ids: {1,30} is skipped because 1 is present, while {3,20} goes
    // in although 20 is.
    MergeIDPairs(target, CIDPairArray{{1, 30}, {3, 20}, {4, 40}}, true, false);
    EXPECT_EQ(target.GetSize(), 4); // {3,20} and {4,40} added
    // Now the second ids are compared: 40 is present, so only {9,50} is added, giving 5 pairs.
    MergeIDPairs(target, CIDPairArray{{9, 40}, {9, 50}}, false, true);
    EXPECT_EQ(target.GetSize(), 5);
    EXPECT_EQ(FindKeyTriple(CArrayEx<s_KeyTriple, const s_KeyTriple&>{{1, 2, 3}, {4, 5, 6}}, 4, 5, 6), 1);
    EXPECT_EQ(FindKeyTriple({}, 1, 2, 3), -1);

    CExtStringArray strings{QStringLiteral("Abc")};
    EXPECT_EQ(strings.Find(QStringLiteral("abc")), -1);
    EXPECT_EQ(strings.Find(QStringLiteral("abc"), true), 0);
    // With case ignored, "abc" counts as present and the index of "Abc" comes back.
    EXPECT_EQ(strings.AddUnique(QStringLiteral("abc"), true), 0);
}

TEST(CSortedTextList, InsertsInCollationOrder)
{
    // Case decides only between equal letters, so B follows b and comes before c; ordering by
    // character code would put B first.
    const struct { std::vector<const char*> in; std::vector<const char*> order; } cases[] = {
        {{"b", "a", "c", "B"}, {"a", "b", "B", "c"}},
        {{"e", "d", "c", "b", "a"}, {"a", "b", "c", "d", "e"}},
        {{"a", "b", "c", "d", "e", "f", "g", "h", "i"}, {"a", "b", "c", "d", "e", "f", "g", "h", "i"}},
        {{"m", "A", "z", "k", "B", "y"}, {"A", "B", "k", "m", "y", "z"}},
    };
    for (const auto& c : cases) {
        CSortedTextList list;
        std::int64_t key = 0;
        // Keys count the order of insertion, so they say nothing about the place of the text in
        // the list.
        for (const char* t : c.in)
            list.Add(++key, QString::fromLatin1(t));
        ASSERT_EQ(list.GetSize(), static_cast<int>(c.order.size()));
        for (int i = 0; i < list.GetSize(); ++i)
            EXPECT_EQ(list[i].text.GetString(), QString::fromLatin1(c.order[static_cast<std::size_t>(i)]));
    }
    CSortedTextList list;
    list.Add(1, QStringLiteral("b"));
    list.Add(2, QStringLiteral("a"));
    EXPECT_EQ(list.Join(QStringLiteral(", ")).GetString(), QStringLiteral("a, b"));
    // The key moves with its text: "a" was added second with key 2 but stands first.
    EXPECT_EQ(list[0].key, 2);
    EXPECT_TRUE(CSortedTextList().Join(QStringLiteral(", ")).GetString().isEmpty());
}

TEST(CSegmentedText, RunsMergeAndTrim)
{
    CSegmentedText t(QStringLiteral("a"));
    // Text appended to a run of the same kind extends it, so there is still one run.
    t.AppendText(QStringLiteral("b"));
    EXPECT_EQ(t.GetSize(), 1);
    EXPECT_EQ(t.GetText(), QStringLiteral("ab"));
    t.AddRun({nullptr, 1, QStringLiteral("c")});
    EXPECT_EQ(t.GetSize(), 2);
    EXPECT_EQ(t.GetText(), QStringLiteral("abc"));
    // Empty text must not leave an empty run behind.
    t.AppendText(QString());
    EXPECT_EQ(t.GetSize(), 2);

    CSegmentedText two(QStringLiteral("x"));
    two.AddRun({nullptr, 1, QStringLiteral(", ")});
    // The second run is trimmed to nothing and removed, which brings the size back to 1.
    two.TrimRight(QStringLiteral(", "));
    EXPECT_EQ(two.GetSize(), 1);
    EXPECT_EQ(two.GetText(), QStringLiteral("x"));
    CSegmentedText single(QStringLiteral("a, , "));
    single.TrimRight(QStringLiteral(", "));
    EXPECT_EQ(single.GetText(), QStringLiteral("a"));
    CSegmentedText only(QStringLiteral(", "));
    // The argument of TrimRight is a set of characters and not a suffix: " ," has them in the
    // other order and still goes. Trimming then carries on into the run before it until none is
    // left.
    only.AddRun({nullptr, 2, QStringLiteral(" ,")});
    only.TrimRight(QStringLiteral(", "));
    EXPECT_EQ(only.GetSize(), 0);
    EXPECT_TRUE(only.GetText().isEmpty());

    // Compare ignores case, so the order against "ABD" is decided by C and D alone.
    EXPECT_EQ(CSegmentedText(QStringLiteral("abc")).Compare(QStringLiteral("ABC")), 0);
    EXPECT_LT(CSegmentedText(QStringLiteral("abc")).Compare(QStringLiteral("ABD")), 0);
    const CSegmentedText sum = QStringLiteral("a") + CSegmentedText(QStringLiteral("b"));
    EXPECT_EQ(sum.GetSize(), 1);
    EXPECT_EQ(sum.GetText(), QStringLiteral("ab"));
    t.Clear();
    EXPECT_TRUE(t.GetText().isEmpty());
    EXPECT_EQ(t.GetLength(), 0);
}

TEST(CMultiString, SetReplaceRemove)
{
    zq::MessageAnswerer answers(IDOK);
    // The arguments are the object's own language, which GetText() without arguments reads, and
    // the longest text allowed.
    CMultiString m(1, 5);
    m.Set(1, QStringLiteral("12345"));
    EXPECT_EQ(m.GetText(), QStringLiteral("12345"));
    EXPECT_EQ(m.GetFingerprint(), FingerprintMD5(QStringLiteral("12345")));
    // The length is checked before anything is stored: the message appears, the exception follows,
    // and the old text stays.
    EXPECT_THROW(m.Set(1, QStringLiteral("123456")), CUserException);
    EXPECT_EQ(answers.LastText(), QStringLiteral("CMultiString::Set: Text is too long (6 > 5)"));
    EXPECT_EQ(m.GetText(), QStringLiteral("12345"));

    m.Set(2, QStringLiteral("zwei"), QStringLiteral("SRC"), 3);
    m.Set(2, QStringLiteral("two"));
    ASSERT_NE(m.Lookup(2), nullptr);
    EXPECT_EQ(m.Lookup(2)->sourceFingerprint, QStringLiteral("SRC")) << "kept when not given";
    EXPECT_EQ(m.Lookup(2)->check, 3);
    // Setting an empty text removes the language, and a null one for language 3 adds nothing, so
    // only language 2 is counted below.
    m.Set(1, QString());
    EXPECT_FALSE(m.HasLanguage(1));
    EXPECT_TRUE(m.GetText().isEmpty());
    m.Set(3, std::nullopt);
    EXPECT_EQ(m.GetCount(), 1);
    EXPECT_EQ(m.GetItem(5), nullptr);

    // A limit of 0 means that no text fits, not that any length does; removing a text is still
    // possible.
    CMultiString zero(1, 0);
    EXPECT_THROW(zero.Set(1, QStringLiteral("x")), CUserException);
    EXPECT_NO_THROW(zero.Set(1, QString()));
}

TEST(CMultiString, AssignmentChecksLengths)
{
    zq::MessageAnswerer answers(IDOK);
    CMultiString source(7, 2050);
    source.Set(7, QStringLiteral("text"));
    // A target with limit 0 takes over the limit and language of the source along with its texts.
    CMultiString open(0, 0);
    open = source;
    EXPECT_EQ(open.GetMaxLength(), 2050);
    EXPECT_EQ(open.GetLanguage(), 7);
    EXPECT_EQ(open.GetText(), QStringLiteral("text"));
    // The limits are compared and not the texts: "text" has 4 characters and would fit into 250,
    // but 250 and 2050 differ, so nothing is copied.
    CMultiString narrow(0, 250);
    EXPECT_THROW(narrow = source, CUserException);
    EXPECT_EQ(answers.LastText(), QStringLiteral("CMultiString instances lengths differ."));
    EXPECT_TRUE(narrow.IsEmpty());
    const CMultiString copy(source);
    EXPECT_EQ(copy.GetText(), QStringLiteral("text"));
}

TEST(EnumTables, Enum2String)
{
    const QString sep = QStringLiteral(", ");
    // With bits set, the value is split into flags and their names are joined: 5 is 4 + 1 and
    // gives two names. Otherwise the whole value is looked up, and one without an entry, such as
    // 81, gives an empty text.
    const struct { const s_EnumItem* table; int value; bool bits; const char* text; } cases[] = {
        {EnumShareFlags, 1, true, "can share"},
        {EnumShareFlags, 0, true, ""},
        {EnumTransferOperation, 83, false, "share"},
        {EnumTransferOperation, 81, false, ""},
        {EnumBaseType, 5, true, "Active, Share all"},
        {EnumTaskStatus, 5, false, "50 %"},
        {EnumRelationType, 8, false, "N1"},
        {EnumTableType, (1 << 2) | (1 << 6), true, "Object base, User space"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Enum2String(c.table, c.value, c.bits, sep), QString::fromLatin1(c.text));
    }
}

} // namespace
