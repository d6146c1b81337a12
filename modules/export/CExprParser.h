// CExprParser: the parse state of one template expression: its nodes, and
// the evaluation that puts the expression's methods into the owning export
// request (no answer) or computes its value from an answer row.
//
// Nodes are kept in the order the parser completes them: every argument
// before its call or operator, the subtrees from left to right. Walking them
// in that order reduces the expression bottom-up as the leaf list of the
// language does, so methods enter the request in the order of the text.
// A value is kept only until its parent is reduced: the parent takes it
// over (a text moves, it is not copied), so a chain "a" + "b" + ... holds
// one running text and costs time and memory in proportion to its length.
#pragma once

#include "modules/export/ExprBuiltins.h"
#include "modules/export/ExprReader.h"
#include "modules/export/ExprValue.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class CExportRequest;
class CExportResponse;

struct s_ExprNode {
    enum Kind : int { Literal, Identifier, Call, Operator };

    Kind kind = Literal;
    QString name;                 // identifier, function or operator; empty for literals
    int parent = -1;              // index of the parent node, -1 for the root
    int firstArgument = 0;        // index into the parse state's argument list
    int argumentCount = 0;
    bool pending = false;         // identifiers, calls and operators until they have a value
    bool requested = false;       // a method was put into the request for it
    bool consumed = false;        // its parent took its value: nothing is kept for it
    std::int64_t mID = -1;
    std::optional<s_ExprValue> value;
    const s_ExprBuiltin* builtin = nullptr;
};

// How much one expression may cost: the characters read for it (a
// terminating ";" included) and the characters of any value it computes or
// is answered (a text). More fails with code 10 or 11.
struct s_ExprLimits {
    qsizetype maxLength = 1 << 20;
    qsizetype maxValueLength = 1 << 24;
};

class CExprParser
{
public:
    // Nesting of parentheses and calls beyond this fails with code 9.
    static constexpr int MaxDepth = 200;

    explicit CExprParser(CExportRequest* owner = nullptr) : m_owner(owner) {}

    // For this parser's later Parse and Evaluate calls.
    void SetLimits(const s_ExprLimits& limits) { m_limits = limits; }
    const s_ExprLimits& GetLimits() const { return m_limits; }

    // Reads the whole text (up to a terminating ";") as one expression.
    void Parse(const QString& text);
    // Characters read by Parse, a terminating ";" included.
    qsizetype GetConsumed() const { return m_consumed; }

    // Reduces the expression: without an answer, identifiers and calls of
    // names that are not built in become methods of the owning request; with
    // an answer they take the values of the row at the row index. Directives
    // run when execute is true. No value when something is still missing or a
    // directive was met.
    std::optional<s_ExprValue> Evaluate(const CExportResponse* answer, bool execute);

    // A copy of other's nodes, values and limits, without an owner.
    void CopyFrom(const CExprParser& other);

    void SetRowIndex(int row) { m_rowIndex = row; }
    bool DirectiveFound() const { return m_directiveFound; }
    bool GetTableFlag() const { return m_tableFlag; }
    int GetTableRowOffset() const { return m_tableRowOffset; }

private:
    // Grammar; each returns the index of the node it completed.
    int ParseChain(int depth, s_ExprToken::Type first, s_ExprToken::Type second, int (CExprParser::*operand)(int));
    int ParseExpression(int depth);
    int ParseTerm(int depth);
    int ParsePrimary(int depth);
    int ParseCall(const s_ExprToken& name, int depth);
    const s_ExprToken& Peek(std::size_t ahead = 0);
    s_ExprToken Next();
    void Expect(s_ExprToken::Type type, int expectation);

    int AddNode(s_ExprNode node, const std::vector<int>& arguments = {});
    int AddLiteral(const s_ExprToken& token);

    // Evaluation steps; false when a directive ends the evaluation.
    bool TakeArguments(const s_ExprNode& node);
    bool ReduceName(s_ExprNode& node, const CExportResponse* answer, bool execute);
    bool ReduceGroup(s_ExprNode& node, const CExportResponse* answer, bool execute);
    void Request(s_ExprNode& node, std::vector<QString> parameters);
    void TakeAnswer(s_ExprNode& node, const CExportResponse& answer);
    void SetValue(s_ExprNode& node, std::optional<s_ExprValue> value);
    void RunDirective(const s_ExprBuiltin& directive, std::span<const s_ExprValue> args);

    // The text and its reader while Parse runs; nothing of the text is kept
    // afterwards (the caller may go on to change its own copy in place).
    QString m_text;
    CExprReader m_reader;
    std::vector<s_ExprToken> m_lookahead;  // at most three tokens
    qsizetype m_consumed = 0;

    std::vector<s_ExprNode> m_nodes;
    std::vector<int> m_arguments;
    int m_root = -1;
    std::vector<s_ExprValue> m_values;  // the arguments of the group being reduced
    s_ExprLimits m_limits;

    CExportRequest* m_owner;
    bool m_answerApplied = false;
    bool m_directiveFound = false;
    bool m_tableFlag = false;
    int m_tableRowOffset = 1;
    int m_rowIndex = 0;
};
