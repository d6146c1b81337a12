// The template expressions: any text parses or fails with one of the
// language's codes; what parses is reduced without an answer (its methods go
// into the request) and then for answer rows, each from a copy of the state;
// no value is longer than the limit. The limits are small so that a run stays
// fast: a run tests the limits as well as the language.
#include "FuzzCheck.h"

#include "modules/export/CExportRequest.h"
#include "modules/export/CExprParser.h"
#include "modules/export/CParserError.h"

#include <QString>

#include <cstdint>

namespace {

const s_ExprLimits Limits {2048, 4096};

void CheckValue(const std::optional<s_ExprValue>& value)
{
    if (!value)
        return;
    ZQ_FUZZ_CHECK(value->type >= s_ExprValue::Integer && value->type <= s_ExprValue::Text);
    ZQ_FUZZ_CHECK(value->text.size() <= Limits.maxValueLength);
}

void CheckError(const CParserError& e, const QString& text)
{
    ZQ_FUZZ_CHECK(e.GetCode() >= CParserError::UnexpectedEnd && e.GetCode() <= CParserError::ValueTooLong);
    ZQ_FUZZ_CHECK(!e.GetMessage().isEmpty());
    ZQ_FUZZ_CHECK(e.GetPosition() >= 0 && e.GetPosition() <= std::max(text.size(), Limits.maxLength));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    CExportRequest request;
    CExprParser parser(&request);
    parser.SetLimits(Limits);
    try {
        parser.Parse(text);
        ZQ_FUZZ_CHECK(parser.GetConsumed() <= std::min(text.size(), Limits.maxLength));
        CheckValue(parser.Evaluate(nullptr, false));
    } catch (const CParserError& e) {
        CheckError(e, text);
        return 0;
    }
    if (parser.DirectiveFound())
        return 0;

    // Rows answering every method: with a value made of the method's name
    // (repeated, so that values can pass the limit), with none, and empty.
    CExportResponse answer;
    for (int row = 0; row < 3; ++row) {
        CXmlRow r;
        r.rID = row + 1;
        for (const CXmlMethod& method : request.GetMethods()) {
            if (row == 1 && method.mID % 2)
                continue;
            r.values.emplace_back(method.mID, row == 2 ? QString() : method.name.repeated(int(1 + size % 7)));
        }
        answer.rows.push_back(std::move(r));
    }
    for (int row = 0; row < 4; ++row) {
        CExprParser state;
        state.CopyFrom(parser);
        ZQ_FUZZ_CHECK(state.GetLimits().maxLength == Limits.maxLength);
        state.SetRowIndex(row);
        try {
            CheckValue(state.Evaluate(&answer, false));
        } catch (const CParserError& e) {
            CheckError(e, text);
        }
    }
    return 0;
}
