// The list fill over real accounts: rows in answer order above the removed
// template row, empty answers and cells, merged cells, two tables, values an
// answer row lacks, and the reports of bad templates.
#include "modules/export/word/fill/tests/WordFillTestSupport.h"

#include "modules/export/CExportRequest.h"
#include "modules/export/CSoapDocument.h"

#include "protocol/DynProtocol.h"

#include <memory>

using namespace zq::wordtest;

namespace {

const QString Bold = QStringLiteral("<w:b/>");
const QString SpanTwo = QStringLiteral(R"(<w:gridSpan w:val="2"/>)");
const QString MergeStart = QStringLiteral(R"(<w:vMerge w:val="restart"/>)");
const QString MergeGoesOn = QStringLiteral("<w:vMerge/>");

QString Header()
{
    return Row(TextCell(QStringLiteral("Name")) + TextCell(QStringLiteral("Detail")) + TextCell(QStringLiteral("Phone")));
}

// A list table: header row, template row (bookmark in its first cell), total row.
QString ListTable(int id, const QString& name, const QString& first, const QString& second, const QString& third)
{
    return Table(3, Header()
                        + Row(Cell(Para(Bookmarked(id, name, first, Bold))) + TextCell(second) + TextCell(third))
                        + Row(TextCell(QStringLiteral("total")) + TextCell(QString()) + TextCell(QString())))
         + Para(QString());
}

TEST_F(WordFillConnected, ListWritesOneRowPerAccountInAnswerOrder)
{
    const QString body = Para(TextRun(QStringLiteral("Accounts"))) + ListTable(1, QStringLiteral("List"), QStringLiteral("FULL_NAME"),
                                                                               QStringLiteral("COMPANY_ADDNAME"), QStringLiteral("PHONE"));
    ASSERT_TRUE(Fill(zq::word::MakeListFill(), body, {Ann, Bob, Cy}));
    EXPECT_TRUE(messages.empty()) << Texts(messages).join(u'|').toStdString();

    const std::vector<QString> order = AnswerOrder({Ann, Bob, Cy});
    ASSERT_EQ(order.size(), 3u);
    const auto row = [](const QString& name) {
        if (name == QStringLiteral("Ann; Smith"))
            return QStringList{name, QStringLiteral("Sales\nNorth"), QStringLiteral("111")};
        if (name == QStringLiteral("Bob"))
            return QStringList{name, QStringLiteral("Ville"), QString()};
        return QStringList{name, QStringLiteral("Burg"), QStringLiteral("333")};
    };
    const std::vector<TableTexts> tables = TablesOf(Reopened(document));
    ASSERT_EQ(tables.size(), 1u);
    const TableTexts expected = {{QStringLiteral("Name"), QStringLiteral("Detail"), QStringLiteral("Phone")},
                                 row(order[0]), row(order[1]), row(order[2]),
                                 {QStringLiteral("total"), QString(), QString()}};
    EXPECT_EQ(tables[0], expected);
    // The new rows carry no bookmarks; the template row took its own along.
    EXPECT_EQ(Reopened(document).bookmarkCount(), 0);
    ExportScreenshot(document, QStringLiteral("list"));
    // Each new row keeps the template row's first character formatting.
    EXPECT_TRUE(RunPropertiesOf(document, QStringLiteral("Bob")).contains(QStringLiteral("w:b")));
}

TEST_F(WordFillConnected, ListCasesOfTemplatesAndAnswers)
{
    struct Case {
        const char* name;
        QString body;
        std::vector<std::int64_t> rIDs;
        std::vector<TableTexts> expected;
    };
    const QStringList header = {QStringLiteral("Name"), QStringLiteral("Detail"), QStringLiteral("Phone")};
    const QStringList total = {QStringLiteral("total"), QString(), QString()};
    const Case cases[] = {
        // No record answered: only the template row goes.
        {"empty answer", ListTable(1, QStringLiteral("L"), QStringLiteral("FULL_NAME"), QStringLiteral("PHONE"), QString()), {},
         {{header, total}}},
        // An empty cell stays empty in every row.
        {"empty cell", ListTable(1, QStringLiteral("L"), QStringLiteral("FULL_NAME"), QString(), QStringLiteral("PHONE")), {Cy},
         {{header, {QStringLiteral("Cy"), QString(), QStringLiteral("333")}, total}}},
        // A vertically merged first column: the template row's first place
        // gives no cell; each value stays in its own column.
        {"vertically merged cells",
         Table(3, Row(TextCell(QStringLiteral("Group"), MergeStart) + TextCell(QStringLiteral("Name")) + TextCell(QStringLiteral("Phone"))) +
                      Row(TextCell(QString(), MergeGoesOn) + Cell(Para(Bookmarked(1, QStringLiteral("L"), QStringLiteral("FULL_NAME")))) +
                          TextCell(QStringLiteral("PHONE")))) +
             Para(QString()),
         {Cy},
         {{{QStringLiteral("Group"), QStringLiteral("Name"), QStringLiteral("Phone")},
           {QString(), QStringLiteral("Cy"), QStringLiteral("333")}}}},
        // A cell spanning two columns counts once.
        {"spanning cell",
         Table(3, Row(Cell(Para(Bookmarked(1, QStringLiteral("L"), QStringLiteral("FULL_NAME"))), SpanTwo) + TextCell(QStringLiteral("PHONE")))) +
             Para(QString()),
         {Cy},
         {{{QStringLiteral("Cy"), QStringLiteral("333")}}}},
        // Two tables, two requests, filled in bookmark order.
        {"two tables",
         ListTable(1, QStringLiteral("A"), QStringLiteral("FULL_NAME"), QString(), QString()) +
             ListTable(2, QStringLiteral("B"), QStringLiteral("PHONE"), QStringLiteral("\"x\""), QString()),
         {Cy},
         {{header, {QStringLiteral("Cy"), QString(), QString()}, total}, {header, {QStringLiteral("333"), QStringLiteral("x"), QString()}, total}}},
        // A template row with two bookmarks: both go with it, and the walk
        // goes on with the next bookmark (the one outside is passed over).
        {"two bookmarks in the template row",
         Table(3, Header() + Row(Cell(Para(Bookmarked(1, QStringLiteral("A"), QStringLiteral("FULL_NAME")))) +
                                 Cell(Para(Bookmarked(2, QStringLiteral("B"), QStringLiteral("PHONE")))) + TextCell(QString()))) +
             Para(Bookmarked(3, QStringLiteral("Out"), QStringLiteral("outside"))) +
             ListTable(4, QStringLiteral("C"), QStringLiteral("COMPANY_ADDNAME"), QString(), QString()),
         {Cy},
         {{header, {QStringLiteral("Cy"), QStringLiteral("333"), QString()}}, {header, {QStringLiteral("Burg"), QString(), QString()}, total}}},
        // Characters XML cannot hold are dropped, the rest is written.
        {"control characters", ListTable(1, QStringLiteral("L"), QStringLiteral("FULL_NAME"), QStringLiteral("COMPANY_ADDNAME"), QString()), {Dee},
         {{header, {QStringLiteral("Deex"), QStringLiteral("ab"), QString()}, total}}},
        // A bookmark outside any table is passed over.
        {"bookmark outside tables", Para(Bookmarked(1, QStringLiteral("Out"), QStringLiteral("FULL_NAME"))), {Cy}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Fill(zq::word::MakeListFill(), c.body, c.rIDs));
        EXPECT_TRUE(messages.empty()) << Texts(messages).join(u'|').toStdString();
        EXPECT_EQ(TablesOf(Reopened(document)), c.expected);
    }
}

TEST_F(WordFillConnected, ListRowWithAnEmptyValueNeverTakesThePreviousRecords)
{
    // Bob has no phone: his row must not show the phone of the row before.
    const QString body = ListTable(1, QStringLiteral("L"), QStringLiteral("FULL_NAME"), QStringLiteral("PHONE"), QString());
    ASSERT_TRUE(Fill(zq::word::MakeListFill(), body, {Cy, Bob}));
    const std::vector<TableTexts> tables = TablesOf(document);
    ASSERT_EQ(tables.size(), 1u);
    ASSERT_EQ(tables[0].size(), 4u);
    for (int r = 1; r <= 2; ++r) {
        SCOPED_TRACE(r);
        if (tables[0][r][0] == QStringLiteral("Bob")) {
            EXPECT_EQ(tables[0][r][1], QString());  // never Cy's 333
        } else {
            EXPECT_EQ(tables[0][r][1], QStringLiteral("333"));
        }
    }
}

TEST_F(WordFillConnected, ListReportsBadTemplatesAndStops)
{
    struct Case {
        const char* name;
        QString body;
        QString message;
    };
    const Case cases[] = {
        {"no expression", ListTable(1, QStringLiteral("L"), QStringLiteral("FULL_NAME +"), QString(), QString()),
         QStringLiteral(" - Error: Expected identifier or literal.")},
        {"directive in a list row", ListTable(1, QStringLiteral("L"), QStringLiteral("TABLE1(1)"), QString(), QString()),
         QStringLiteral("<TABLE1(1)> - Error: A directive is not allowed in a list row.")},
        {"unknown method", ListTable(1, QStringLiteral("L"), QStringLiteral("NO_SUCH"), QString(), QString()), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Fill(zq::word::MakeListFill(), c.body, {Ann, Cy}));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].text.endsWith(c.message)) << messages[0].text.toStdString();
        EXPECT_TRUE(messages[0].text.contains(QStringLiteral(" - Error: "))) << messages[0].text.toStdString();
        // The failing table keeps its template row; the result is still a
        // sound document.
        const std::vector<TableTexts> tables = TablesOf(Reopened(document));
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(tables[0].size(), 3u);
    }
}

} // namespace

namespace {

// A translator of the test in the host's registry: it records each request
// and answers one row per rID in order, every method with "<NAME> of <n>",
// except CITY, which only the first rID has.
struct Recorded {
    std::vector<std::vector<QString>> methods;  // per request, the method names
};

class SparseTranslator : public CDynTranslator
{
public:
    explicit SparseTranslator(std::shared_ptr<Recorded> recorded) : m_recorded(std::move(recorded)) {}

    void Translate(zq::xml::XmlDocument* request, zq::xml::XmlDocument* response) override
    {
        CExportRequest received;
        XmlReadBody(CSoapDocument::FindSoapBody(*request), received);
        std::vector<QString> names;
        for (const CXmlMethod& m : received.GetMethods())
            names.push_back(m.name);
        m_recorded->methods.push_back(names);
        CExportResponse answer;
        int n = 0;
        for (const std::int64_t id : received.GetIDs()) {
            CXmlRow row;
            row.rID = id;
            ++n;
            for (const CXmlMethod& m : received.GetMethods()) {
                if (m.name != QStringLiteral("CITY") || n == 1)
                    row.values.emplace_back(m.mID, m.name + QStringLiteral(" of ") + QString::number(n));
            }
            answer.rows.push_back(std::move(row));
        }
        XmlWriteBody(CSoapDocument::FindSoapBody(*response), answer);
    }
    const char16_t* GetName() override { return u"SPARSE"; }
    std::int64_t GetTable() override { return 104; }

private:
    std::shared_ptr<Recorded> m_recorded;
};

TEST_F(WordFillConnected, ListRequestsPerTableAndRowsWithoutAValueShowTheExpression)
{
    auto recorded = std::make_shared<Recorded>();
    host.Services()->AddTranslator(new SparseTranslator(recorded));
    const QString body = ListTable(1, QStringLiteral("A"), QStringLiteral("NAME"), QStringLiteral("CITY"), QStringLiteral("PHONE")) +
                         ListTable(2, QStringLiteral("B"), QStringLiteral("CITY"), QString(), QString());
    zq::word::WordFillInput input = Input({Ann, Bob, Cy});
    input.translator = QStringLiteral("SPARSE");
    document = zq::docx::DocxDocument::fromBytes(DocxWithBody(body), QStringLiteral("template.docx"));
    zq::MessageAnswerer answerer;
    ASSERT_TRUE(zq::word::MakeListFill()(document, input)) << Texts(answerer.Messages()).join(u'|').toStdString();

    // One request per table, in bookmark order, one method per cell.
    EXPECT_EQ(recorded->methods, (std::vector<std::vector<QString>>{{"NAME", "CITY", "PHONE"}, {"CITY"}}));
    const QStringList header = {QStringLiteral("Name"), QStringLiteral("Detail"), QStringLiteral("Phone")};
    const QStringList total = {QStringLiteral("total"), QString(), QString()};
    const std::vector<TableTexts> expected = {
        {header,
         {"NAME of 1", "CITY of 1", "PHONE of 1"},
         {"NAME of 2", "CITY", "PHONE of 2"},  // the expression, not the row before's value
         {"NAME of 3", "CITY", "PHONE of 3"},
         total},
        {header, {"CITY of 1", QString(), QString()}, {"CITY", QString(), QString()}, {"CITY", QString(), QString()}, total},
    };
    EXPECT_EQ(TablesOf(Reopened(document)), expected);
}

} // namespace
