// Code lists: index lists and their elements, special strings, COMMON lists.
#include "CatalogueFixture.h"

using namespace zq::cattest;

// Reads index lists, COMMON rows and SPECIALS through the table objects of the fixture and
// compares them with rows the tests have just inserted. Rows go in by SQL under fixed IDs, and the
// lookups then run through tabs on the connection db. Where a test registers tables, the number
// passed along is the cache type, and results must not depend on it. Lookups of unknown keys are
// checked as well: they yield 0 or an empty text.
TEST_F(CatalogueTest, IndexListRowsAreSortedByValue)
{
    Exec("INSERT INTO LINDEX (ID, LINDEX, NAME, CODING) VALUES (73001, 901, 'colours', 2)");
    const struct {
        std::int64_t id;
        int value;
        const char* name;
    } elements[] = {{73011, 3, "three"}, {73012, 1, "one"}, {73013, 2, "two"}, {73014, -4, "minus"}, {73015, 2, "two b"}};
    for (const auto& e : elements)
        Exec(QStringLiteral("INSERT INTO LINDEX_ELEM (ID, NAME, \"VALUE\", LINDEX) VALUES (%1, '%2', %3, 73001)")
                 .arg(e.id).arg(e.name).arg(e.value));
    Register(tabs->m_tabLindex, 1);
    auto& elems = tabs->m_tabLindexElem;
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        // The reset comes before both registrations, so each pass starts afresh: the elements run
        // once with type 0 and once with type 1.
        list->Reset(true);
        Register(tabs->m_tabLindex, 1);
        Register(elems, type);
        // The list starts with one row to prove that FillSelectRows appends: 1 + 5 elements = 6,
        // and 99 stays in front although it is the largest value.
        QList<s_SelectRow> rows {s_SelectRow(99, "before", 0, 0, 0)};
        tabs->m_tabLindex.FillSelectRows(*db, 901, rows);
        ASSERT_EQ(rows.size(), 6);
        QList<std::int64_t> ids;
        for (const auto& r : rows)
            ids << r.ID;
        // The ID of a select row is the element's VALUE, not its row ID such as 73011. Both
        // elements with the value 2 are kept.
        EXPECT_EQ(ids, (QList<std::int64_t> {99, -4, 1, 2, 2, 3}));
        EXPECT_EQ(rows[1].colour, 0xFFFFFFu);
        s_LindexElem e;
        // Find takes the list's row ID 73001, while FillSelectRows above takes its LINDEX number
        // 901.
        EXPECT_EQ(elems.Find(*db, 73001, 1, &e), 1);
        EXPECT_EQ(e.NAME, "one");
        EXPECT_EQ(elems.Find(*db, 73001, 7, &e), 0);
        EXPECT_EQ(elems.GetName(*db, 73001, 3).GetText(), "three");
        EXPECT_EQ(elems.GetName(*db, 73001, 8).GetText(), "");
    }
    EXPECT_EQ(tabs->m_tabLindex.GetCoding(*db, 901), 2);
    EXPECT_EQ(tabs->m_tabLindex.GetCoding(*db, 999), 0);
    EXPECT_EQ(tabs->m_tabLindex.FindByNumber(*db, 999), 0);
    EXPECT_EQ(tabs->m_tabLindex.GetDisplayValue(*db, 73001, 0, 0).GetText(), "colours");
}

TEST_F(CatalogueTest, WhatListsRoundTripWithZeroValues)
{
    struct Case {
        const char* text;
        std::vector<std::pair<std::int64_t, int>> entries;
        const char* written;
    } cases[] = {
        {"1;5;1;5;2;7", {{1, 5}, {2, 7}}, "1;5;2;7;"},
        {"1;0;2;7;", {{1, 0}, {2, 7}}, "1;0;2;7;"}, // a value of 0 is kept
        {"4;", {}, ""},                           // an odd number left over is ignored
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QString text = c.text;
        CCommonWhatArray what;
        // The last argument gives the direction: 1 parses the text into the array, 0 writes the
        // array as text. In the first case the repeated pair 1;5 is stored once, and writing ends
        // each value with a semicolon.
        CDAOTabCommon::ConvertWhat(text, what, 1);
        ASSERT_EQ(what.size(), c.entries.size());
        for (std::size_t i = 0; i < what.size(); ++i) {
            EXPECT_EQ(what[i].ID, c.entries[i].first);
            EXPECT_EQ(what[i].value, c.entries[i].second);
        }
        QString back;
        CDAOTabCommon::ConvertWhat(back, what, 0);
        EXPECT_EQ(back, c.written);
    }
    // TEXT is stored in the two-byte form ("shown").
    s_scratch->attach().execute("INSERT INTO COMMON (ID, NAME, TEXT, DATABASES, WHAT, LANGUAGES) VALUES (74001, 'n', "
                                "'\xE1s\xE1h\xE1o\xE1w\xE1n', '1;2', '7;1;8;0', 'de;en;')");
    const s_Common c = tabs->m_tabCommon.Get(*db, 74001);
    EXPECT_EQ(c.DATABASES, (CExtIntArray {1, 2}));
    EXPECT_EQ(c.WHAT.size(), 2u);
    EXPECT_EQ(c.LANGUAGES.GetSize(), 2);
    EXPECT_EQ(tabs->m_tabCommon.GetDisplayValue(*db, 74001, 0, 0).GetText(), "shown");
}

TEST_F(CatalogueTest, SpecialsShowTheirNameString)
{
    s_String name;
    name.NAME = "special";
    name.LANGUAGE = 3001;
    ASSERT_EQ(tabs->m_tabString.Add(*db, &name), 0);
    // SPECIALS.NAME holds the ID of a STRING row, so the string is added first and its new ID is
    // taken from name.ID.
    Exec(QStringLiteral("INSERT INTO SPECIALS (ID, NAME) VALUES (75001, %1)").arg(name.ID));
    Register(tabs->m_tabString, 3);
    EXPECT_EQ(tabs->m_tabSpecials.GetDisplayValue(*db, 75001, 3001, 0).GetText(), "special");
    EXPECT_EQ(tabs->m_tabSpecials.GetDisplayValue(*db, 75999, 3001, 0).GetText(), "");
}
