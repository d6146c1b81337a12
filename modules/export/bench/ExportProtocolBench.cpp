// Export protocol benchmark: a request for 10,000 records with 10 methods and
// an answer of 10,000 rows x 10 columns, written and read through the
// protocol classes against building and walking the same Qt document tree by
// hand; then 10 expression slots evaluated over the 10,000 answer rows.
// Prints the best of several runs of each and the ratios.
#include "modules/export/CExportRequest.h"
#include "modules/export/CSoapDocument.h"

#include "platform/xmldom/XmlDocument.h"
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Rows = 10000;
constexpr int Columns = 10;
constexpr int Runs = 7;

double BestMs(const std::function<void()>& work)
{
    double best = 1e300;
    for (int i = 0; i < Runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// ---------------------------------------------------------------- by hand

struct PlainColumn {
    std::int64_t mID;
    QString value;
};
struct PlainRow {
    std::int64_t rID;
    std::vector<PlainColumn> values;
};

const QString g_space = QStringLiteral("xml:space");
const QString g_preserve = QStringLiteral("preserve");

zq::xml::XmlNode Add(zq::xml::XmlNode parent, const QString& name)
{
    return parent.appendElement(name);
}

void AddLeaf(zq::xml::XmlNode parent, const QString& name, const QString& text)
{
    zq::xml::XmlNode e = Add(parent, name);
    e.setAttribute(g_space, g_preserve);
    if (!text.isEmpty())
        e.appendText(text);
}

zq::xml::XmlNode Body(zq::xml::XmlDocument& d)
{
    return Add(Add(d.root(), QStringLiteral("SOAP-ENV")), QStringLiteral("SOAP-BODY"));
}

void HandWriteRequest(zq::xml::XmlDocument& d, const std::vector<std::int64_t>& ids, const std::vector<CXmlMethod>& methods)
{
    zq::xml::XmlNode r = Add(Body(d), QStringLiteral("export_request"));
    AddLeaf(r, QStringLiteral("COUNT"), QStringLiteral("0"));
    AddLeaf(r, QStringLiteral("START"), QStringLiteral("0"));
    zq::xml::XmlNode ms = Add(r, QStringLiteral("METHODS"));
    for (const CXmlMethod& m : methods) {
        zq::xml::XmlNode me = Add(ms, QStringLiteral("METHOD"));
        AddLeaf(me, QStringLiteral("mID"), QString::number(m.mID));
        AddLeaf(me, QStringLiteral("NAME"), m.name);
        Add(me, QStringLiteral("PARAMETERS"));
    }
    AddLeaf(r, QStringLiteral("TRANSLATOR"), QStringLiteral("ACCOUNT"));
    zq::xml::XmlNode is = Add(r, QStringLiteral("IDS"));
    for (const std::int64_t id : ids)
        AddLeaf(is, QStringLiteral("ID"), QString::number(id));
    AddLeaf(r, QStringLiteral("ORDER1"), QStringLiteral("0"));
    AddLeaf(r, QStringLiteral("ORDER2"), QStringLiteral("0"));
}

std::vector<std::int64_t> HandReadIDs(const zq::xml::XmlDocument& d)
{
    std::vector<std::int64_t> ids;
    const zq::xml::XmlNode r = d.documentElement().firstChildElement().firstChildElement();
    for (zq::xml::XmlNode e = r.firstChildElement(QStringLiteral("IDS")).firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        ids.push_back(e.text().toLongLong());
    return ids;
}

void HandWriteAnswer(zq::xml::XmlDocument& d, const std::vector<PlainRow>& rows)
{
    zq::xml::XmlNode rs = Add(Add(Body(d), QStringLiteral("export_response")), QStringLiteral("ROWS"));
    for (const PlainRow& row : rows) {
        zq::xml::XmlNode re = Add(rs, QStringLiteral("ROW"));
        AddLeaf(re, QStringLiteral("rID"), QString::number(row.rID));
        zq::xml::XmlNode vs = Add(re, QStringLiteral("VALUES"));
        for (const PlainColumn& c : row.values) {
            zq::xml::XmlNode ce = Add(vs, QStringLiteral("COLUMN"));
            AddLeaf(ce, QStringLiteral("mID"), QString::number(c.mID));
            AddLeaf(ce, QStringLiteral("VALUE"), c.value);
        }
    }
}

std::vector<PlainRow> HandReadAnswer(const zq::xml::XmlDocument& d)
{
    std::vector<PlainRow> rows;
    const zq::xml::XmlNode rs = d.documentElement().firstChildElement().firstChildElement().firstChildElement();
    for (zq::xml::XmlNode re = rs.firstChildElement(); !re.isNull(); re = re.nextSiblingElement()) {
        PlainRow row;
        const zq::xml::XmlNode id = re.firstChildElement();
        row.rID = id.text().toLongLong();
        for (zq::xml::XmlNode ce = id.nextSiblingElement().firstChildElement(); !ce.isNull(); ce = ce.nextSiblingElement()) {
            const zq::xml::XmlNode m = ce.firstChildElement();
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
    for (int i = 0; i < Rows; ++i)
        ids.push_back(5000000000000LL + i);

    // The request: 10 methods, the first six plain names, the rest with parameters.
    CExportRequest source;
    source.SetTranslator(QStringLiteral("ACCOUNT"));
    source.SetIDs(ids);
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
    const double protocolWrite = BestMs([&] {
        CSoapDocument request;
        XmlWriteBody(request.GetSoapBody(), source);
        CSoapDocument response;
        XmlWriteBody(response.GetSoapBody(), answer);
        sink += request.GetDocument()->root().childCount();
    });
    const double handWrite = BestMs([&] {
        zq::xml::XmlDocument request;
        HandWriteRequest(request, ids, methods);
        zq::xml::XmlDocument response;
        HandWriteAnswer(response, plain);
        sink += request.root().childCount();
    });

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
    const double handRead = BestMs([&] {
        sink += HandReadIDs(*requestDoc.GetDocument()).size() + HandReadAnswer(*responseDoc.GetDocument()).size();
    });

    // 10 slots over every answer row.
    source.GetResponse() = answer;
    bool evaluated = true;
    const double evaluate = BestMs([&] {
        for (int r = 0; r < Rows; ++r)
            evaluated = source.EvaluateRow(r, error) && evaluated;
    });

    std::printf("Export protocol, %d rows x %d columns (best of %d runs)\n", Rows, Columns, Runs);
    std::printf("  write  protocol %8.2f ms   by hand %8.2f ms   ratio %.2f\n", protocolWrite, handWrite, protocolWrite / handWrite);
    std::printf("  read   protocol %8.2f ms   by hand %8.2f ms   ratio %.2f\n", protocolRead, handRead, protocolRead / handRead);
    std::printf("  total  protocol %8.2f ms   by hand %8.2f ms   ratio %.2f (target <= 1.5)\n", protocolWrite + protocolRead,
                handWrite + handRead, (protocolWrite + protocolRead) / (handWrite + handRead));
    std::printf("Expression slots: %d slots over %d rows %8.2f ms (%.2f us per row)%s\n", Columns, Rows, evaluate,
                evaluate * 1000.0 / Rows, evaluated ? "" : "  FAILED");
    std::printf("  last row: %s\n", qPrintable(source.GetExpressionText(7)));
    return sink == 0 ? 1 : 0;
}
