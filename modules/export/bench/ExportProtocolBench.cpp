// Export protocol benchmark: a request for 10,000 records with 10 methods and
// an answer of 10,000 rows x 10 columns, written and read through the
// protocol classes against building and walking the same document tree by
// hand, both in the project's own DOM (what the protocol classes build on)
// and in Qt's QDomDocument (the yardstick the protocol was first held to);
// then 10 expression slots evaluated over the 10,000 answer rows. Prints the
// best of several runs of each and the ratios.
#include "modules/export/CExportRequest.h"
#include "modules/export/CSoapDocument.h"

#include "platform/xmldom/XmlDocument.h"
#include "tests/support/BenchSmoke.h"

#include <QDomDocument>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <type_traits>
#include <vector>

namespace {

// Measures the protocol classes against hand-written tree code on equal data. main builds one set
// of ids, methods and values and stores it twice, in protocol objects and in plain structs. The
// hand-written functions are templates over OwnDom or QtDom, so both DOMs run the same steps.
// Writing is timed with new documents in each run, reading with documents built beforehand, and
// expression slots last. Sizes from the timed work are summed in sink, which also takes part in
// the exit code.
const int Rows = zq::test::BenchSize(10000, 200);
constexpr int Columns = 10;
const int Runs = zq::test::BenchRuns(7);

// The smallest time is kept because other load on the machine can only make a run longer. Objects
// local to work are destroyed before the clock is read again, so their destruction counts too.
double BestMs(const std::function<void()>& work)
{
    // Larger than a real measurement, so the first run replaces it.
    double best = 1e300;
    for (int i = 0; i < Runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// ---------------------------------------------------------------- by hand
// The same tree built and walked by hand, in the project's own DOM (the one
// the protocol classes use) and in Qt's QDomDocument.

struct PlainColumn {
    std::int64_t mID;
    QString value;
};
// Plain aggregates, so the hand-written side carries no protocol code for its data.
struct PlainRow {
    std::int64_t rID;
    std::vector<PlainColumn> values;
};

// Made once and shared by all leaves, so that the hand-written side does not build these strings
// for each value.
const QString g_space = QStringLiteral("xml:space");
const QString g_preserve = QStringLiteral("preserve");

// One of two adapters with the same member names; the templates below take either as Dom. Add and
// AddText ignore the document here, but keep the parameter because QtDom needs it.
struct OwnDom {
    using Document = zq::xml::XmlDocument;
    using Node = zq::xml::XmlNode;
    static Node Root(Document& d) { return d.root(); }
    static Node Add(Document&, Node parent, const QString& name) { return parent.appendElement(name); }
    static void AddText(Document&, Node e, const QString& text) { e.appendText(text); }
    static Node Top(const Document& d) { return d.documentElement(); }
};

// In Qt the document creates elements and texts, which are then appended to the parent. QDom nodes
// are handles to shared data, so passing them by value still changes the same tree.
struct QtDom {
    using Document = QDomDocument;
    using Node = QDomNode;
    static Node Root(Document& d) { return d; }
    static Node Add(Document& d, Node parent, const QString& name) { return parent.appendChild(d.createElement(name)); }
    static void AddText(Document& d, Node e, const QString& text) { e.appendChild(d.createTextNode(text)); }
    static Node Top(const Document& d) { return d.documentElement(); }
};

// Does by hand what a protocol leaf does: one element, the xml:space attribute, and a text only
// when it is not empty.
template <class Dom>
void AddLeaf(typename Dom::Document& d, typename Dom::Node parent, const QString& name, const QString& text)
{
    typename Dom::Node e = Dom::Add(d, parent, name);
    // QDomNode has no setAttribute, so the Qt node is first turned into an element. The choice
    // must be made at compile time, since neither branch compiles for both node types.
    if constexpr (std::is_same_v<Dom, QtDom>)
        e.toElement().setAttribute(g_space, g_preserve);
    else
        e.setAttribute(g_space, g_preserve);
    if (!text.isEmpty())
        Dom::AddText(d, e, text);
}

// The inner Add runs first and makes SOAP-ENV under the root; the outer one puts SOAP-BODY into it
// and returns that.
template <class Dom>
typename Dom::Node Body(typename Dom::Document& d)
{
    return Dom::Add(d, Dom::Add(d, Dom::Root(d), QStringLiteral("SOAP-ENV")), QStringLiteral("SOAP-BODY"));
}

// Appends the elements in a fixed order. The ids and methods are the caller's, so the method
// identities equal those in the protocol's request.
template <class Dom>
void HandWriteRequest(typename Dom::Document& d, const std::vector<std::int64_t>& ids, const std::vector<CXmlMethod>& methods)
{
    typename Dom::Node r = Dom::Add(d, Body<Dom>(d), QStringLiteral("export_request"));
    AddLeaf<Dom>(d, r, QStringLiteral("COUNT"), QStringLiteral("0"));
    AddLeaf<Dom>(d, r, QStringLiteral("START"), QStringLiteral("0"));
    typename Dom::Node ms = Dom::Add(d, r, QStringLiteral("METHODS"));
    for (const CXmlMethod& m : methods) {
        typename Dom::Node me = Dom::Add(d, ms, QStringLiteral("METHOD"));
        AddLeaf<Dom>(d, me, QStringLiteral("mID"), QString::number(m.mID));
        AddLeaf<Dom>(d, me, QStringLiteral("NAME"), m.name);
        Dom::Add(d, me, QStringLiteral("PARAMETERS"));
    }
    AddLeaf<Dom>(d, r, QStringLiteral("TRANSLATOR"), QStringLiteral("ACCOUNT"));
    typename Dom::Node is = Dom::Add(d, r, QStringLiteral("IDS"));
    for (const std::int64_t id : ids)
        AddLeaf<Dom>(d, is, QStringLiteral("ID"), QString::number(id));
    AddLeaf<Dom>(d, r, QStringLiteral("ORDER1"), QStringLiteral("0"));
    AddLeaf<Dom>(d, r, QStringLiteral("ORDER2"), QStringLiteral("0"));
}

template <class Dom>
std::vector<std::int64_t> HandReadIDs(const typename Dom::Document& d)
{
    std::vector<std::int64_t> ids;
    // From SOAP-ENV down to SOAP-BODY and then to export_request. IDS is looked up by name from
    // there, because other elements stand before it.
    const auto r = Dom::Top(d).firstChildElement().firstChildElement();
    for (auto e = r.firstChildElement(QStringLiteral("IDS")).firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        ids.push_back(e.text().toLongLong());
    return ids;
}

template <class Dom>
void HandWriteAnswer(typename Dom::Document& d, const std::vector<PlainRow>& rows)
{
    typename Dom::Node rs = Dom::Add(d, Dom::Add(d, Body<Dom>(d), QStringLiteral("export_response")), QStringLiteral("ROWS"));
    for (const PlainRow& row : rows) {
        typename Dom::Node re = Dom::Add(d, rs, QStringLiteral("ROW"));
        AddLeaf<Dom>(d, re, QStringLiteral("rID"), QString::number(row.rID));
        typename Dom::Node vs = Dom::Add(d, re, QStringLiteral("VALUES"));
        for (const PlainColumn& c : row.values) {
            typename Dom::Node ce = Dom::Add(d, vs, QStringLiteral("COLUMN"));
            AddLeaf<Dom>(d, ce, QStringLiteral("mID"), QString::number(c.mID));
            AddLeaf<Dom>(d, ce, QStringLiteral("VALUE"), c.value);
        }
    }
}

// Walks by position and checks no names, so it depends on the order in which the answer was
// written.
template <class Dom>
std::vector<PlainRow> HandReadAnswer(const typename Dom::Document& d)
{
    std::vector<PlainRow> rows;
    // Three steps down from SOAP-ENV: SOAP-BODY, export_response, ROWS.
    const auto rs = Dom::Top(d).firstChildElement().firstChildElement().firstChildElement();
    for (auto re = rs.firstChildElement(); !re.isNull(); re = re.nextSiblingElement()) {
        PlainRow row;
        const auto id = re.firstChildElement();
        row.rID = id.text().toLongLong();
        // The element after rID is VALUES, and its children are the COLUMN elements.
        for (auto ce = id.nextSiblingElement().firstChildElement(); !ce.isNull(); ce = ce.nextSiblingElement()) {
            const auto m = ce.firstChildElement();
            // In a COLUMN the first child is mID and the next one VALUE.
            row.values.push_back({m.text().toLongLong(), m.nextSiblingElement().text()});
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

int main()
{
    std::vector<std::int64_t> ids;
    // The ids start at 5000000000000, beyond 32 bits, so the 64-bit conversions are exercised.
    for (int i = 0; i < Rows; ++i)
        ids.push_back(5000000000000LL + i);

    // The request: 10 methods, the first six plain names, the rest with parameters.
    CExportRequest source;
    source.SetTranslator(QStringLiteral("ACCOUNT"));
    source.SetIDs(ids);
    // The position in this array is the slot number passed to AddExpression. The array has to hold
    // Columns entries, as a missing one would be a null pointer.
    const char* const expressions[Columns] = {
        "NAME", "PRENAME", "LASTNAME", "CITY", "ZIP", "PHONE",
        "TRIML(STREET, \"0 \")", "NAME + \", \" + CITY", "REMOVE(MOBILE, ' ')", "ADDRESS(\", \", 0)",
    };
    QString error;
    for (int i = 0; i < Columns; ++i) {
        bool directive = false;
        source.AddExpression(i, QString::fromLatin1(expressions[i]), error, directive);
    }
    const std::vector<CXmlMethod>& methods = source.GetMethods();

    // The answer: a value for every method of every record.
    std::vector<PlainRow> plain;
    CExportResponse answer;
    for (int r = 0; r < Rows; ++r) {
        // Each row is built twice from the same id and the same texts, once plain and once for the
        // protocol, so that both sides write equal answers.
        PlainRow row {ids[static_cast<std::size_t>(r)], {}};
        CXmlRow xrow;
        xrow.rID = row.rID;
        for (const CXmlMethod& m : methods) {
            const QString value = m.name + QStringLiteral(" value ") + QString::number(r);
            row.values.push_back({m.mID, value});
            xrow.values.emplace_back(m.mID, value);
        }
        plain.push_back(std::move(row));
        answer.rows.push_back(std::move(xrow));
    }

    std::size_t sink = 0;
    // Both documents are created inside the timed work. Reusing them would add another body object
    // with each run and make the tree grow.
    const double protocolWrite = BestMs([&] {
        CSoapDocument request;
        XmlWriteBody(request.GetSoapBody(), source);
        CSoapDocument response;
        XmlWriteBody(response.GetSoapBody(), answer);
        sink += request.GetDocument()->root().childCount();
    });
    const double handWrite = BestMs([&] {
        zq::xml::XmlDocument request;
        HandWriteRequest<OwnDom>(request, ids, methods);
        zq::xml::XmlDocument response;
        HandWriteAnswer<OwnDom>(response, plain);
        sink += request.root().childCount();
    });
    const double qtWrite = BestMs([&] {
        QDomDocument request;
        HandWriteRequest<QtDom>(request, ids, methods);
        QDomDocument response;
        HandWriteAnswer<QtDom>(response, plain);
        sink += std::size_t(request.childNodes().count());
    });

    // Filled once and outside the timing, so the read figures contain no writing.
    CSoapDocument requestDoc;
    XmlWriteBody(requestDoc.GetSoapBody(), source);
    CSoapDocument responseDoc;
    XmlWriteBody(responseDoc.GetSoapBody(), answer);
    const double protocolRead = BestMs([&] {
        CExportRequest request;
        XmlReadBody(requestDoc.GetSoapBody(), request);
        CExportResponse read;
        XmlReadBody(responseDoc.GetSoapBody(), read);
        sink += request.GetIDs().size() + read.rows.size();
    });
    // Walks the very documents the protocol classes read, so the tree is the same for both.
    const double handRead = BestMs([&] {
        sink += HandReadIDs<OwnDom>(*requestDoc.GetDocument()).size()
            + HandReadAnswer<OwnDom>(*responseDoc.GetDocument()).size();
    });
    // Qt needs trees of its own; they are also filled before the clock starts.
    QDomDocument qtRequest, qtResponse;
    HandWriteRequest<QtDom>(qtRequest, ids, methods);
    HandWriteAnswer<QtDom>(qtResponse, plain);
    const double qtRead = BestMs([&] {
        sink += HandReadIDs<QtDom>(qtRequest).size() + HandReadAnswer<QtDom>(qtResponse).size();
    });

    // 10 slots over every answer row.
    source.GetResponse() = answer;
    bool evaluated = true;
    const double evaluate = BestMs([&] {
        // EvaluateRow stands left of the &&, so it runs for every row even after one has failed,
        // and a single failure keeps evaluated false.
        for (int r = 0; r < Rows; ++r)
            evaluated = source.EvaluateRow(r, error) && evaluated;
    });

    std::printf("Export protocol, %d rows x %d columns (best of %d runs)\n", Rows, Columns, Runs);
    std::printf("  by hand: the same tree built and walked directly, in the project's DOM and in QDomDocument\n");
    std::printf("  %-6s protocol %8s   own DOM %8s  ratio   QDomDocument %8s  ratio\n", "", "ms", "ms", "ms");
    // Ratios are protocol time divided by the other time: 30 ms against 20 ms prints 1.50, and
    // above 1 the protocol is slower.
    const auto line = [](const char* what, double protocol, double own, double qt) {
        std::printf("  %-6s protocol %8.2f   own DOM %8.2f  %5.2f   QDomDocument %8.2f  %5.2f\n", what, protocol, own,
                    protocol / own, qt, protocol / qt);
    };
    line("write", protocolWrite, handWrite, qtWrite);
    line("read", protocolRead, handRead, qtRead);
    line("total", protocolWrite + protocolRead, handWrite + handRead, qtWrite + qtRead);
    std::printf("  (target: total <= 1.5 against QDomDocument)\n");
    // Milliseconds times 1000, divided by the rows: 50 ms over 10000 rows is 5.00 us per row.
    std::printf("Expression slots: %d slots over %d rows %8.2f ms (%.2f us per row)%s\n", Columns, Rows, evaluate,
                evaluate * 1000.0 / Rows, evaluated ? "" : "  FAILED");
    // Slot 7, counted from 0, is the expression that joins NAME and CITY; its text is the one left
    // by the last row evaluated.
    std::printf("  last row: %s\n", qPrintable(source.GetExpressionText(7)));
    // Exit code 1 means that nothing was counted or a row failed to evaluate. The ratios and the
    // printed target do not affect it.
    return sink == 0 || !evaluated ? 1 : 0;
}
