// CExprParser: the grammar (operators group from the left, calls, literals,
// parentheses) and the bottom-up evaluation.
#include "modules/export/CExprParser.h"

#include "modules/export/CExportRequest.h"
#include "modules/export/CParserError.h"
#include "modules/export/ExportRecords.h"

namespace {

// A node that waits for its value: an identifier, a call or an operator.
s_ExprNode Pending(s_ExprNode::Kind kind, const QString& name)
{
    s_ExprNode node;
    node.kind = kind;
    node.name = name;
    node.pending = true;
    return node;
}

} // namespace

// ---------------------------------------------------------------- parsing

void CExprParser::Parse(const QString& text)
{
    // The reader sees one character more than an expression may have: enough
    // to tell that it goes on, without reading (or copying) the rest. Without
    // a ";" in that much the expression cannot end in time: refused unread.
    const qsizetype limit = m_limits.maxLength;
    // With maxLength 4, "a+b+c;" is refused here, as its first 5 characters hold no ";", while
    // "a+b;rest" goes on to the reader. The state of an earlier Parse is dropped first, so a later
    // Evaluate finds no root.
    if (text.size() > limit && !QStringView(text).left(limit + 1).contains(u';')) {
        m_consumed = 0;
        m_root = -1;
        m_nodes.clear();
        m_arguments.clear();
        throw CParserError::At(CParserError::TooLong, limit);
    }
    m_text = text.size() > limit ? text.left(limit + 1) : text;
    m_reader = CExprReader(m_text);
    m_lookahead.clear();
    m_nodes.clear();
    m_arguments.clear();
    m_root = -1;
    m_answerApplied = m_directiveFound = m_tableFlag = false;
    m_tableRowOffset = 1;
    const auto finish = [this] {
        m_consumed = m_reader.Consumed();
        m_lookahead.clear();
        m_text.clear();
        m_reader = CExprReader();
    };
    const auto tooLong = [&](qsizetype position) { return m_reader.Consumed() > limit || position > limit; };
    try {
        m_root = ParseExpression(0);
        const s_ExprToken& rest = Peek();
        if (rest.type != s_ExprToken::End)
            throw CParserError::Expecting(CParserError::ExpectEnd, rest.start);
    } catch (const CParserError& e) {
        // Whatever went wrong past the limit (the cut text ended early, or
        // the reading stopped at it), the expression is too long.
        const bool cut = e.GetCode() != CParserError::TooLong && tooLong(e.GetPosition());
        // cut is worked out before this call because tooLong asks the reader, which finish
        // replaces.
        finish();
        // The root may already be set: in "a b" the whole of a is parsed before the leftover b is
        // refused. Without the reset Evaluate would reduce that first part.
        m_root = -1;
        if (cut)
            throw CParserError::At(CParserError::TooLong, limit);
        throw;
    }
    finish();
}

// Reads on until the wanted token is there; 0 is the next one. The reference points into
// m_lookahead, so do not hold it across another Peek or Next.
const s_ExprToken& CExprParser::Peek(std::size_t ahead)
{
    while (m_lookahead.size() <= ahead) {
        m_lookahead.push_back(m_reader.Read());
        if (m_reader.Consumed() > m_limits.maxLength)
            throw CParserError::At(CParserError::TooLong, m_limits.maxLength);
    }
    return m_lookahead[ahead];
}

s_ExprToken CExprParser::Next()
{
    Peek();
    s_ExprToken token = std::move(m_lookahead.front());
    m_lookahead.erase(m_lookahead.begin());
    return token;
}

// A text that ran out gives code 0, another token code 5 with the expectation as detail: "(a"
// against "(a b)". For a cut text m_text.size() is limit + 1, which tooLong in Parse sees as past
// the limit.
void CExprParser::Expect(s_ExprToken::Type type, int expectation)
{
    const s_ExprToken token = Next();
    if (token.type == type)
        return;
    if (token.type == s_ExprToken::End)
        throw CParserError::At(CParserError::UnexpectedEnd, m_text.size());
    throw CParserError::Expecting(expectation, token.start);
}

// One level of operators, grouped from the left: a - b - c is (a - b) - c.
int CExprParser::ParseChain(int depth, s_ExprToken::Type first, s_ExprToken::Type second, int (CExprParser::*operand)(int))
{
    int left = (this->*operand)(depth);
    while (Peek().type == first || Peek().type == second) {
        const s_ExprToken op = Next();
        const int right = (this->*operand)(depth);
        // The node just built becomes the left operand of the next one. a - b - c gives a 0, b 1,
        // "-" 2 over {0, 1}, c 3 and "-" 4 over {2, 3}; 4 is returned.
        left = AddNode(Pending(s_ExprNode::Operator, op.text), {left, right});
    }
    return left;
}

// Precedence comes from the nesting: each operand here is a whole term, so in a + b * c the "*"
// node is complete before the "+" node is added.
int CExprParser::ParseExpression(int depth)
{
    return ParseChain(depth, s_ExprToken::Plus, s_ExprToken::Minus, &CExprParser::ParseTerm);
}

int CExprParser::ParseTerm(int depth)
{
    return ParseChain(depth, s_ExprToken::Multiply, s_ExprToken::Divide, &CExprParser::ParsePrimary);
}

int CExprParser::ParsePrimary(int depth)
{
    const s_ExprToken token = Next();
    switch (token.type) {
    case s_ExprToken::Identifier:
        // NAME() is no call: the "(" stays unread.
        if (Peek().type == s_ExprToken::LeftParen && Peek(1).type != s_ExprToken::RightParen)
            return ParseCall(token, depth);
        return AddNode(Pending(s_ExprNode::Identifier, token.text));
    case s_ExprToken::Integer:
    case s_ExprToken::Real:
    case s_ExprToken::Character:
    case s_ExprToken::String:
        return AddLiteral(token);
    case s_ExprToken::LeftParen: {
        // Depth counts parentheses and calls together from 0, so 200 open levels pass and the
        // 201st fails. This bounds the recursion through ParseExpression.
        if (depth >= MaxDepth)
            throw CParserError::At(CParserError::TooDeep, token.start);
        const int inner = ParseExpression(depth + 1);
        Expect(s_ExprToken::RightParen, CParserError::ExpectRightParen);
        return inner;
    }
    default:
        throw CParserError::At(CParserError::ExpectedOperand, 0);
    }
}

// The caller has seen "(" and that no ")" follows it, so there is at least one argument. The
// indices are collected locally because nested calls add their own to m_arguments meanwhile.
int CExprParser::ParseCall(const s_ExprToken& name, int depth)
{
    if (depth >= MaxDepth)
        throw CParserError::At(CParserError::TooDeep, name.start);
    Next();  // "("
    std::vector<int> arguments;
    for (;;) {
        arguments.push_back(ParseExpression(depth + 1));
        if (Peek().type != s_ExprToken::Comma)
            break;
        Next();
    }
    Expect(s_ExprToken::RightParen, CParserError::ExpectRightParen);
    return AddNode(Pending(s_ExprNode::Call, name.text), arguments);
}

// Arguments must be added before their parent, as Evaluate relies on it. For F(a, b) the nodes are
// a 0, b 1 and F 2, and F gets firstArgument 0 and argumentCount 2.
int CExprParser::AddNode(s_ExprNode node, const std::vector<int>& arguments)
{
    const int index = static_cast<int>(m_nodes.size());
    node.firstArgument = static_cast<int>(m_arguments.size());
    node.argumentCount = static_cast<int>(arguments.size());
    if (node.kind != s_ExprNode::Literal)
        node.builtin = zq::exportexpr::FindBuiltin(node.name);
    for (const int argument : arguments) {
        m_nodes[static_cast<std::size_t>(argument)].parent = index;
        m_arguments.push_back(argument);
    }
    m_nodes.push_back(std::move(node));
    return index;
}

int CExprParser::AddLiteral(const s_ExprToken& token)
{
    s_ExprNode node;
    switch (token.type) {
    case s_ExprToken::Integer: node.value = s_ExprValue::FromInteger(token.integer); break;
    case s_ExprToken::Real: node.value = s_ExprValue::FromReal(token.real); break;
    case s_ExprToken::Character: node.value = s_ExprValue::FromCharacter(token.character); break;
    default:
        // A literal gets its value without SetValue, so the limit is checked here too.
        if (token.text.size() > m_limits.maxValueLength)
            throw CParserError::At(CParserError::ValueTooLong, token.start);
        node.value = s_ExprValue::FromText(token.text);
        break;
    }
    return AddNode(std::move(node));
}

// The requested flags and mIDs come along, so a copy taken after the requesting Evaluate can be
// filled from an answer row while other stays unchanged. The row index goes back to 0: call
// SetRowIndex after this.
void CExprParser::CopyFrom(const CExprParser& other)
{
    m_consumed = other.m_consumed;
    m_limits = other.m_limits;
    m_nodes = other.m_nodes;
    m_arguments = other.m_arguments;
    m_root = other.m_root;
    m_owner = nullptr;
    m_answerApplied = m_directiveFound = m_tableFlag = false;
    m_tableRowOffset = 1;
    m_rowIndex = 0;
}

// ---------------------------------------------------------------- evaluation

std::optional<s_ExprValue> CExprParser::Evaluate(const CExportResponse* answer, bool execute)
{
    if (m_root < 0)
        return std::nullopt;
    // One walk is enough because arguments stand before their parents. For A + "x" with A a
    // method, the walk without an answer requests A and leaves "+" waiting; the walk with the
    // answer gives A its text, and "+" then takes both.
    for (s_ExprNode& node : m_nodes) {
        if (node.value || node.consumed)
            continue;
        // A method's arguments went into the request: only its answer is missing.
        if (node.requested) {
            if (answer)
                TakeAnswer(node, *answer);
            continue;
        }
        if (node.kind == s_ExprNode::Identifier) {
            if (!ReduceName(node, answer, execute))
                return std::nullopt;
            continue;
        }
        if (!TakeArguments(node))
            continue;  // an argument still has no value
        if (!ReduceGroup(node, answer, execute))
            return std::nullopt;
    }
    return m_nodes[static_cast<std::size_t>(m_root)].value;
}

// The arguments' values into m_values once every one has a value. They are
// moved: the node is reduced from them now and no other node reads them. A
// directive's arguments are copied, as it may be met again.
bool CExprParser::TakeArguments(const s_ExprNode& node)
{
    const auto argument = [&](int i) -> s_ExprNode& {
        return m_nodes[static_cast<std::size_t>(m_arguments[static_cast<std::size_t>(node.firstArgument + i)])];
    };
    // All are checked before the first is moved; otherwise a group with one missing value would
    // lose the others.
    for (int i = 0; i < node.argumentCount; ++i) {
        if (!argument(i).value)
            return false;
    }
    const bool keep = node.builtin && node.builtin->IsDirective();
    m_values.clear();
    for (int i = 0; i < node.argumentCount; ++i) {
        s_ExprNode& from = argument(i);
        if (keep) {
            m_values.push_back(*from.value);
            continue;
        }
        m_values.push_back(std::move(*from.value));
        from.value.reset();
        // The mark keeps Evaluate from reducing the emptied node again; a literal would otherwise
        // end up in Request as a method.
        from.consumed = true;
    }
    return true;
}

bool CExprParser::ReduceName(s_ExprNode& node, const CExportResponse* answer, bool execute)
{
    if (node.builtin && node.builtin->IsDirective()) {
        if (execute)
            RunDirective(*node.builtin, {});
        else
            m_directiveFound = true;
        // No value is set, so a later Evaluate meets the directive again: one call with execute
        // false can find it and the next can run it.
        return false;
    }
    if (!node.requested) {
        if (node.builtin)
            SetValue(node, node.builtin->function(*node.builtin, {}));
        else
            Request(node, {});
    } else if (answer) {
        TakeAnswer(node, *answer);
    }
    return true;
}

bool CExprParser::ReduceGroup(s_ExprNode& node, const CExportResponse* answer, bool execute)
{
    if (node.builtin && node.builtin->IsDirective()) {
        if (execute)
            RunDirective(*node.builtin, m_values);
        else
            m_directiveFound = true;
        return false;
    }
    if (!node.requested) {
        if (node.builtin) {
            // The function may move texts out of m_values, as Add does with the left one; do not
            // read them afterwards.
            SetValue(node, node.builtin->function(*node.builtin, m_values));
        } else {
            std::vector<QString> parameters;
            parameters.reserve(m_values.size());
            for (const s_ExprValue& value : m_values)
                parameters.push_back(value.ToText());
            Request(node, std::move(parameters));
        }
    } else if (answer) {
        TakeAnswer(node, *answer);
    }
    return true;
}

// In F(A) with both names unknown, F waits for A's value, which comes only with the answer; F then
// fails here with code 8.
void CExprParser::Request(s_ExprNode& node, std::vector<QString> parameters)
{
    // Once an answer was applied the request has gone out; a state copied for
    // one row has no request to add to.
    if (m_answerApplied || !m_owner)
        throw CParserError::At(CParserError::LateMethod, 0);
    node.mID = m_owner->AddMethod(node.name, std::move(parameters));
    node.requested = true;
}

// An answered value is a text, so A + 1 fails in Add. A missing row or column leaves the node
// without a value, and so everything above it; an empty VALUE counts as a value.
void CExprParser::TakeAnswer(s_ExprNode& node, const CExportResponse& answer)
{
    m_answerApplied = true;
    const QString* value = answer.FindValue(m_rowIndex, node.mID);
    SetValue(node, value ? std::optional(s_ExprValue::FromText(*value)) : std::nullopt);
}

// Sums are checked one by one, so a growing chain stops at the first text past the limit; exactly
// maxValueLength passes.
void CExprParser::SetValue(s_ExprNode& node, std::optional<s_ExprValue> value)
{
    if (value && value->type == s_ExprValue::Text && value->text.size() > m_limits.maxValueLength)
        throw CParserError::At(CParserError::ValueTooLong, 0);
    node.value = std::move(value);
    node.pending = !node.value;
}

// The defaults go in first and the arguments overwrite them: TABLE2(1, "X", 10, 3) gives offset 2,
// flag true, translator X, count 10 and first order 3, while the second order stays 2.
void CExprParser::RunDirective(const s_ExprBuiltin& directive, std::span<const s_ExprValue> args)
{
    m_tableRowOffset = directive.tableRowOffset;
    if (m_owner) {
        m_owner->SetCount(-1);
        m_owner->SetStart(0);
        m_owner->SetOrder1(1);
        m_owner->SetOrder2(2);
    }
    const int types[] = {s_ExprValue::Integer, s_ExprValue::Text, s_ExprValue::Integer, s_ExprValue::Integer};
    // Fewer arguments are accepted and those after the fourth are ignored. Types are checked one
    // at a time, so when the second is wrong the flag has already been set.
    for (std::size_t i = 0; i < args.size() && i < 4; ++i) {
        if (args[i].type != types[i])
            directive.Fail();
        if (i == 0)
            m_tableFlag = args[i].integer != 0;
        if (!m_owner)
            continue;
        if (i == 1)
            m_owner->SetTranslator(args[i].text);
        else if (i == 2)
            m_owner->SetCount(args[i].integer);
        else if (i == 3)
            m_owner->SetOrder1(args[i].integer);
    }
}
