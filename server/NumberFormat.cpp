// Numberformat's own bounded number formatter.
#include "server/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace zq::server {
namespace {

// Formats a double by a pattern of up to three sections for positive, negative and zero values,
// and reads numbers from text. A section is first analysed into a Layout, the value is then
// rounded to the Digits that layout needs, and render() puts the digits into the layout's
// elements. Rounding works on decimal text, not on the binary value. The sign is settled outside
// these steps, which see only magnitudes.
enum class Kind { Literal, IntDigit, Point, FracDigit, Exponent };

// One piece of a section, in pattern order. Digit places carry no text; render() finds their digit
// by counting places.
struct Element {
    Kind kind;
    std::string text;     // literal text, or the 'E'/'e' of an exponent
    char sign = '+';      // exponent: '+' always signed, '-' signed when negative
    int expDigits = 0;
};

// What analyse() learns from a section: the elements in order, and the counts that fix rounding
// and padding. "#,##0.00" gives intCount 4, minInt 1, fracCount 2, minFrac 2 and grouping.
struct Layout {
    std::vector<Element> elements;
    int intCount = 0;     // digit places before the point
    int minInt = 0;       // of those, from the first '0' on
    int fracCount = 0;    // digit places after the point
    int minFrac = 0;      // up to the last '0' after the point
    bool grouping = false;
    bool scientific = false;
};

// Splits at ';' outside quotes; at most three sections.
std::vector<std::string_view> sections(std::string_view pattern)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    // Holds the open quote character, so the other kind of quote inside it is plain text.
    char quote = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';' && out.size() < 2) {
            out.push_back(pattern.substr(start, i - start));
            start = i + 1;
        }
    }
    // The rest is added even when empty, so the result has at least one section. A third ';' is
    // not a split and stays in the last section.
    out.push_back(pattern.substr(start));
    return out;
}

// Joins neighbouring literal characters into one element.
void addLiteral(Layout& l, std::string_view text)
{
    if (!l.elements.empty() && l.elements.back().kind == Kind::Literal)
        l.elements.back().text.append(text);
    else
        l.elements.push_back({Kind::Literal, std::string(text)});
}

Layout analyse(std::string_view section)
{
    Layout l;
    bool afterPoint = false;
    bool afterExponent = false;
    // Place of the first '0' before the point. Every place from there on is mandatory: "#0#" has
    // it at 1 of 3 places, so minInt becomes 2.
    int firstIntZero = -1;
    for (std::size_t i = 0; i < section.size(); ++i) {
        const char c = section[i];
        if (c == '\'' || c == '"') {
            const std::size_t close = section.find(c, i + 1);
            const std::size_t end = close == std::string_view::npos ? section.size() : close;
            addLiteral(l, section.substr(i + 1, end - i - 1));
            i = end;
        } else if ((c == '0' || c == '#') && !afterExponent) {
            if (afterPoint) {
                ++l.fracCount;
                // A '0' makes the places before it mandatory too: ".#0" always shows two decimals.
                if (c == '0')
                    l.minFrac = l.fracCount;
                l.elements.push_back({Kind::FracDigit, {}});
            } else {
                if (c == '0' && firstIntZero < 0)
                    firstIntZero = l.intCount;
                ++l.intCount;
                l.elements.push_back({Kind::IntDigit, {}});
            }
        } else if (c == '.' && !afterPoint && !afterExponent) {
            afterPoint = true;
            l.elements.push_back({Kind::Point, {}});
        } else if (c == ',' && !afterExponent) {
            // A comma before the exponent turns on grouping wherever it stands and is not shown
            // itself.
            l.grouping = true;
        } else if ((c == 'E' || c == 'e') && !afterExponent && i + 1 < section.size()
                   && (section[i + 1] == '+' || section[i + 1] == '-')) {
            Element e{Kind::Exponent, std::string(1, c), section[i + 1]};
            std::size_t j = i + 2;
            // Counts at most four zeros as the least number of exponent digits. Further characters
            // are literals, since digit places and commas end with the exponent.
            while (j < section.size() && section[j] == '0' && e.expDigits < 4) {
                ++e.expDigits;
                ++j;
            }
            l.elements.push_back(std::move(e));
            l.scientific = true;
            afterExponent = true;
            // Steps back by one because the loop advances `i` itself.
            i = j - 1;
        } else {
            addLiteral(l, std::string_view(&section[i], 1));
        }
    }
    l.minInt = firstIntZero < 0 ? 0 : l.intCount - firstIntZero;
    return l;
}

// The rounded value as text, ready for render(). It carries no sign for the number itself, only
// for the exponent.
struct Digits {
    std::string intPart;   // without grouping
    std::string fracPart;
    std::string exponent;  // sign and digits, scientific only
    bool zero = true;      // every shown digit is 0
};

// A non-negative value as decimal digits: 0.digits times 10^point, taken
// from the shortest text that reads back as the same double, so that 2.675
// rounds as written.
struct Decimal {
    // Without leading zeros for a value above 0: 123.45 is "12345" with point 3, and 0.05 is "5"
    // with point -1. Zero has no digits at all.
    std::string digits;
    int point = 0;
};

Decimal toDecimal(double v)
{
    Decimal d;
    if (v == 0)
        return d;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const std::string_view text(buf, r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - buf) : 0);
    const std::size_t e = text.find('e');
    for (char c : text.substr(0, e))
        if (c != '.')
            d.digits.push_back(c);
    int exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view ex = text.substr(e + 1);
        // from_chars accepts a minus sign but no plus sign.
        if (!ex.empty() && ex.front() == '+')
            ex.remove_prefix(1);
        std::from_chars(ex.data(), ex.data() + ex.size(), exponent);
    }
    d.point = exponent + 1;
    return d;
}

// Keeps the first `keep` digits, rounding half away from zero.
void roundTo(Decimal& d, long keep)
{
    // The value lies more than one place below the last one shown, so it cannot round up: 0.0004
    // at two decimals has point -3 and keeps -1 digits.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    if (keep >= static_cast<long>(d.digits.size()))
        return;
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (!up)
        return;
    // Carries through trailing nines. When all kept digits were nines, a 1 goes in front and the
    // point moves: 9.99 at one decimal becomes "100" with point 2, that is 10.0. With keep 0 the
    // same path turns 0.5 into 1.
    long i = keep - 1;
    while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9')
        d.digits[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0) {
        ++d.digits[static_cast<std::size_t>(i)];
    } else {
        d.digits.insert(d.digits.begin(), '1');
        ++d.point;
    }
}

bool allZero(const std::string& s) { return s.find_first_not_of('0') == std::string::npos; }

// Drops trailing zeros that stem from '#' places but keeps the first `minFrac` digits.
void trimFraction(std::string& frac, int minFrac)
{
    while (static_cast<int>(frac.size()) > minFrac && frac.back() == '0')
        frac.pop_back();
}

// The digit at a position counted from the first digit; zeros around.
char digitAt(const Decimal& d, long index)
{
    return index >= 0 && index < static_cast<long>(d.digits.size()) ? d.digits[static_cast<std::size_t>(index)] : '0';
}

// Digits for a section without exponent. The integer part of a value below 1 is empty, so "#.00"
// shows 0.5 as ".50", while minInt 1 in "0.00" pads it to "0.50".
Digits fixedDigits(const Layout& l, double v)
{
    Decimal dec = toDecimal(v);
    // Digits before the point plus decimals: 2.675 at two decimals keeps 1 + 2 digits of "2675"
    // and becomes 2.68.
    roundTo(dec, static_cast<long>(dec.point) + l.fracCount);
    Digits d;
    for (long i = 0; i < dec.point; ++i)
        d.intPart.push_back(digitAt(dec, i));
    for (long k = 0; k < l.fracCount; ++k)
        d.fracPart.push_back(digitAt(dec, dec.point + k));
    // Tested after rounding, so 0.004 at two decimals counts as zero.
    d.zero = allZero(dec.digits);
    trimFraction(d.fracPart, l.minFrac);
    const std::size_t lead = d.intPart.find_first_not_of('0');
    d.intPart.erase(0, lead == std::string::npos ? d.intPart.size() : lead);
    if (static_cast<int>(d.intPart.size()) < l.minInt)
        d.intPart.insert(0, static_cast<std::size_t>(l.minInt) - d.intPart.size(), '0');
    return d;
}

// Fills all integer places with significant digits and lets the exponent make up the difference.
// 12345 with "0.00E+00" keeps "123", and point 5 less one place gives exponent 4: "1.23E+04".
Digits scientificDigits(const Layout& l, double v, const Element& exp)
{
    const int intPlaces = l.intCount > 0 ? l.intCount : 1;
    const long significant = intPlaces + l.fracCount;
    Decimal dec = toDecimal(v);
    roundTo(dec, significant);
    Digits d;
    d.zero = allZero(dec.digits);
    // Must follow the rounding, whose carry can move the point: 9.996 becomes 1.00 with exponent
    // 1.
    const int exponent = d.zero ? 0 : dec.point - intPlaces;
    for (long i = 0; i < intPlaces; ++i)
        d.intPart.push_back(d.zero ? '0' : digitAt(dec, i));
    for (long k = 0; k < l.fracCount; ++k)
        d.fracPart.push_back(d.zero ? '0' : digitAt(dec, intPlaces + k));
    trimFraction(d.fracPart, l.minFrac);
    std::string expText = std::to_string(exponent < 0 ? -exponent : exponent);
    if (static_cast<int>(expText.size()) < exp.expDigits)
        expText.insert(0, static_cast<std::size_t>(exp.expDigits) - expText.size(), '0');
    if (exponent < 0)
        d.exponent = "-" + expText;
    else
        d.exponent = (exp.sign == '+' ? "+" : "") + expText;
    return d;
}

// The first exponent element decides; analyse() accepts just one per section.
Digits digitsFor(const Layout& l, double v)
{
    if (l.scientific)
        for (const Element& e : l.elements)
            if (e.kind == Kind::Exponent)
                return scientificDigits(l, v, e);
    return fixedDigits(l, v);
}

void emitIntDigit(std::string& out, const std::string& digits, std::size_t index, bool grouping)
{
    out.push_back(digits[index]);
    // A comma follows a digit when a multiple of three digits is left: in 1234567 after the 1 and
    // the 4.
    const std::size_t rest = digits.size() - 1 - index;
    if (grouping && rest > 0 && rest % 3 == 0)
        out.push_back(',');
}

// Places the digits into the section's elements. Extra integer digits go to
// the first integer place; a section without integer places shows them in
// front of the point.
std::string render(const Layout& l, const Digits& d)
{
    std::string out;
    const auto L = static_cast<long>(d.intPart.size());
    const long P = l.intCount;
    long intPlace = 0;
    long fracPlace = 0;
    bool intShown = false;
    const auto showAllInt = [&] {
        for (long i = 0; i < L; ++i)
            emitIntDigit(out, d.intPart, static_cast<std::size_t>(i), l.grouping);
        intShown = true;
    };
    for (const Element& e : l.elements) {
        switch (e.kind) {
        case Kind::Literal:
            out.append(e.text);
            break;
        case Kind::IntDigit: {
            const long k = intPlace++;
            if (k == 0) {
                // The first place also takes the surplus digits: five digits in three places put
                // three here and one in each later place. With fewer digits than places the loop
                // does nothing, and the leading places stay blank.
                for (long i = 0; i <= L - P; ++i)
                    emitIntDigit(out, d.intPart, static_cast<std::size_t>(i), l.grouping);
            } else if (const long i = L - P + k; i >= 0) {
                emitIntDigit(out, d.intPart, static_cast<std::size_t>(i), l.grouping);
            }
            intShown = true;
            break;
        }
        case Kind::Point:
            // `intShown` keeps the integer part from appearing twice when both a point and an
            // exponent follow. ".00" shows 12.5 as "12.50".
            if (P == 0 && !intShown)
                showAllInt();
            // The point goes when no decimals are left after trimming: "0.##" shows 3 as "3".
            if (!d.fracPart.empty())
                out.push_back('.');
            break;
        case Kind::FracDigit:
            if (fracPlace < static_cast<long>(d.fracPart.size()))
                out.push_back(d.fracPart[static_cast<std::size_t>(fracPlace)]);
            ++fracPlace;
            break;
        case Kind::Exponent:
            if (P == 0 && !intShown)
                showAllInt();
            out.append(e.text).append(d.exponent);
            break;
        }
    }
    return out;
}

// Used for an empty pattern: up to 15 significant digits, with an exponent where the general form
// chooses one.
std::string generalFormat(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

} // namespace

// Reads the number at the start of the text after dropping blanks and control characters at both
// ends. What follows the number is ignored, so "12abc" gives 12, and text without a number gives
// 0.
double parseNumberText(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) < 33)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) < 33)
        text.remove_suffix(1);
    bool negative = false;
    // The sign is taken off here because from_chars refuses a leading '+'.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    double value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument)
        value = 0;
    else if (r.ec == std::errc::result_out_of_range) // too small underflows to 0, too large is infinite
        value = text.substr(0, static_cast<std::size_t>(r.ptr - text.data())).find('-') != std::string_view::npos
            ? 0.0 : HUGE_VAL;
    return negative ? -value : value;
}

// Picks the section by sign, rounds, and only then decides on zero, because the rounding depends
// on the section's decimals. A pattern that is too long gives an empty text.
std::string formatNumber(std::string_view pattern, double value)
{
    if (pattern.size() > kMaxNumberPattern)
        return {};
    // These two checks must come before the digit work, which needs a finite value.
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (pattern.empty())
        return generalFormat(value);

    const std::vector<std::string_view> parts = sections(pattern);
    const bool negative = std::signbit(value) && value != 0;
    std::string_view section = parts[0];
    std::string sign;
    // A negative section supplies its own sign: -1.5 with "0.00;(0.00)" gives "(1.50)". If that
    // section is missing or empty, the first one is used with a minus in front.
    if (negative && parts.size() > 1 && !parts[1].empty())
        section = parts[1];
    else if (negative)
        sign = "-";
    const double magnitude = std::fabs(value);

    Layout layout = analyse(section);
    Digits digits = digitsFor(layout, magnitude);
    // With the pattern "0.00", -0.004 rounds to zero and shows as "0.00".
    if (digits.zero) {
        // A value that shows as zero takes the zero section, and never a sign.
        sign.clear();
        if (parts.size() > 2 && !parts[2].empty()) {
            layout = analyse(parts[2]);
            // The digits are made again because the zero section has its own places and padding.
            digits = digitsFor(layout, 0.0);
        }
    }
    std::string out = sign + render(layout, digits);
    if (out.size() > kMaxNumberResult)
        out.resize(kMaxNumberResult);
    return out;
}

} // namespace zq::server
