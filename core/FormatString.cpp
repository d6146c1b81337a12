// The formatting engine behind FormatString.
#include "core/FormatString.h"

#include "core/AnsiCodePage.h"

#include <cstdio>
#include <string>

namespace zq {
namespace {

// Turns a printf-style format and a list of typed arguments into a QString. FormatChecked walks
// the format once, copies plain characters and gathers the parts of each conversion in a fresh
// Spec, which then goes with the next argument to the text, number, character or pointer branch.
// Arguments are taken strictly from left to right through one shared index, a star width or
// precision before the value itself. Numbers are rendered by snprintf from a rebuilt format, the
// rest is padded by Pad. A mismatch throws FormatError, so no partial text is returned.
struct Spec {
    std::string flags;
    int width = -1;
    int precision = -1;
    int lengthBits = 0; // 0 = no modifier, 8, 16, 32 or 64
    bool longModifier = false;
    char16_t type = 0;
};

const FormatArg& Take(std::span<const FormatArg> args, std::size_t& next)
{
    // The bound is the span, so the extra zero that FormatString puts at the end of its array is
    // never handed out. Surplus arguments go unnoticed.
    if (next >= args.size())
        throw FormatError("missing argument");
    return args[next++];
}

int ReadNumber(QStringView f, qsizetype& i)
{
    int value = 0;
    // isDigit also accepts the digits of other scripts; the test for 128 leaves '0' to '9', which
    // the subtraction needs.
    while (i < f.size() && f[i].isDigit() && f[i].unicode() < 128) {
        value = value * 10 + (f[i].unicode() - '0');
        // Checked after every digit, so value * 10 cannot overflow an int. Without any digit the
        // result is 0, which makes "%.f" a precision of 0.
        if (value > 100000)
            throw FormatError("width too large");
        ++i;
    }
    return value;
}

QString Pad(QString text, const Spec& spec)
{
    // The width is a minimum, counted in UTF-16 units: longer text is not cut. The fill is blanks
    // even with the '0' flag.
    if (spec.width > text.size()) {
        const QString fill(spec.width - text.size(), QLatin1Char(' '));
        text = spec.flags.find('-') != std::string::npos ? text + fill : fill + text;
    }
    return text;
}

std::int64_t IntegerValue(const FormatArg& arg, const Spec& spec, bool isSigned)
{
    // Floating-point and text arguments stop here, since their integer field holds just the
    // default 0.
    if (arg.kind() != FormatArg::Kind::Signed && arg.kind() != FormatArg::Kind::Unsigned
        && arg.kind() != FormatArg::Kind::Pointer)
        throw FormatError("number expected");
    std::int64_t v = arg.integer();
    // Without a 64-bit modifier a value of at most 32 bits is read as 32 bits, as
    // the class library does; a 64-bit value is never cut silently.
    int bits = spec.lengthBits;
    if (bits == 0)
        bits = arg.bits() <= 32 ? 32 : 64;
    // A shift by 64 would be undefined, so 64-bit values skip the masking. An int -1 read for "%u"
    // is masked to 4294967295.
    if (bits < 64) {
        const std::uint64_t mask = (std::uint64_t(1) << bits) - 1;
        std::uint64_t u = static_cast<std::uint64_t>(v) & mask;
        // Sign extension: 200 with "%hhd" is 0xC8, bit 7 is set, the upper bits are filled and the
        // result is -56.
        if (isSigned && (u >> (bits - 1)) & 1)
            u |= ~mask;
        v = static_cast<std::int64_t>(u);
    }
    return v;
}

QString FormatNumber(const Spec& spec, const FormatArg& arg)
{
    // The format is rebuilt in the order snprintf expects, with a length that suits the widened
    // value: "%-5d" becomes "%-5lld".
    std::string conv = "%" + spec.flags;
    if (spec.width >= 0)
        conv += std::to_string(spec.width);
    // A negative precision counts as none given and is left out.
    if (spec.precision >= 0)
        conv += "." + std::to_string(spec.precision);
    char buffer[512];
    int n = 0;
    switch (spec.type) {
    case 'd': case 'i': {
        conv += "lld";
        n = std::snprintf(buffer, sizeof buffer, conv.c_str(), static_cast<long long>(IntegerValue(arg, spec, true)));
        break;
    }
    case 'u': case 'x': case 'X': case 'o': {
        conv += "ll";
        conv += static_cast<char>(spec.type);
        const auto v = static_cast<std::uint64_t>(IntegerValue(arg, spec, false));
        n = std::snprintf(buffer, sizeof buffer, conv.c_str(), static_cast<unsigned long long>(v));
        break;
    }
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A': {
        double v = 0;
        // snprintf reads a double here, so integers are converted first. Unsigned ones go back
        // through uint64, otherwise values from 2^63 up would turn negative.
        if (arg.kind() == FormatArg::Kind::Double)
            v = arg.real();
        else if (arg.kind() == FormatArg::Kind::Signed)
            v = static_cast<double>(arg.integer());
        else if (arg.kind() == FormatArg::Kind::Unsigned)
            v = static_cast<double>(static_cast<std::uint64_t>(arg.integer()));
        else
            throw FormatError("number expected");
        conv += static_cast<char>(spec.type);
        n = std::snprintf(buffer, sizeof buffer, conv.c_str(), v);
        break;
    }
    default:
        // Only the letters listed above are put into the rebuilt format; any other type ends here.
        throw FormatError("unknown conversion");
    }
    // snprintf returns the length it needed, not what it stored: "%600d" gives 600, does not fit
    // in 512 and throws.
    if (n < 0 || n >= int(sizeof buffer))
        throw FormatError("number too wide");
    return QString::fromLatin1(buffer, n);
}

// "%s" and "%S" take either kind of text: both are converted to program text.
QString FormatText(const Spec& spec, const FormatArg& arg)
{
    QString text;
    if (arg.kind() == FormatArg::Kind::Wide)
        text = arg.isNull() ? QStringLiteral("(null)") : arg.wide();
    else if (arg.kind() == FormatArg::Kind::Narrow)
        text = arg.isNull() ? QStringLiteral("(null)") : AnsiToWide(arg.narrow());
    else
        throw FormatError("text expected");
    // The cut comes after the conversion to wide text and before the padding: "%5.2s" with "abcd"
    // gives three blanks and "ab".
    if (spec.precision >= 0 && spec.precision < text.size())
        text.truncate(spec.precision);
    return Pad(text, spec);
}

} // namespace

QString FormatChecked(QStringView f, std::span<const FormatArg> args)
{
    QString out;
    out.reserve(f.size() + 16);
    std::size_t next = 0;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (++i >= f.size())
            throw FormatError("format ends after %");
        if (f[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        Spec spec;
        // The flags are read before the width, so in "%08d" the 0 is a flag and 8 the width.
        while (i < f.size() && QStringView(u"-+ 0#").contains(f[i]))
            spec.flags += static_cast<char>(f[i++].unicode());
        if (i < f.size() && f[i] == QLatin1Char('*')) {
            ++i;
            spec.width = static_cast<int>(IntegerValue(Take(args, next), spec, true));
            // A negative star width asks for left alignment: -8 becomes the flag '-' and the width
            // 8.
            if (spec.width < 0) {
                spec.flags += '-';
                spec.width = -spec.width;
            }
            if (spec.width > 100000)
                throw FormatError("width too large");
        } else if (i < f.size() && f[i].isDigit()) {
            spec.width = ReadNumber(f, i);
        }
        if (i < f.size() && f[i] == QLatin1Char('.')) {
            ++i;
            if (i < f.size() && f[i] == QLatin1Char('*')) {
                ++i;
                // A negative value is kept, as FormatNumber and FormatText both read it as no
                // precision.
                spec.precision = static_cast<int>(IntegerValue(Take(args, next), spec, true));
                if (spec.precision > 100000)
                    throw FormatError("precision too large");
            } else {
                spec.precision = ReadNumber(f, i);
            }
        }
        // Length modifiers.
        const QStringView rest = f.mid(i);
        // Longer modifiers are tested before their own prefixes: with "h" before "hh", the second
        // h would be taken for the type.
        if (rest.startsWith(u"I64")) { spec.lengthBits = 64; i += 3; }
        else if (rest.startsWith(u"I32")) { spec.lengthBits = 32; i += 3; }
        else if (rest.startsWith(u"ll")) { spec.lengthBits = 64; i += 2; }
        else if (rest.startsWith(u"hh")) { spec.lengthBits = 8; i += 2; }
        else if (rest.startsWith(u"h")) { spec.lengthBits = 16; i += 1; }
        else if (rest.startsWith(u"l")) { spec.longModifier = true; i += 1; }
        else if (rest.startsWith(u"I") || rest.startsWith(u"z") || rest.startsWith(u"j") || rest.startsWith(u"t")) { spec.lengthBits = 64; i += 1; }
        else if (rest.startsWith(u"L")) { i += 1; }
        if (i >= f.size())
            throw FormatError("format ends inside a conversion");
        spec.type = f[i].unicode();
        switch (spec.type) {
        case 's':
        case 'S':
            out += FormatText(spec, Take(args, next));
            break;
        case 'c': case 'C': {
            const FormatArg& arg = Take(args, next);
            // Only the low 16 bits are kept, so the result is one UTF-16 unit: 65 gives "A".
            const auto code = static_cast<char16_t>(IntegerValue(arg, spec, false) & 0xFFFF);
            out += Pad(QString(QChar(code)), spec);
            break;
        }
        case 'p': {
            const FormatArg& arg = Take(args, next);
            // Sixteen upper-case hexadecimal digits with leading zeros: 255 gives
            // 00000000000000FF.
            out += Pad(QStringLiteral("%1").arg(static_cast<qulonglong>(IntegerValue(arg, spec, false)), 16, 16, QLatin1Char('0')).toUpper(), spec);
            break;
        }
        case 'n':
            // In C, %n stores a count through a pointer argument; here the arguments are values to
            // be read.
            throw FormatError("%n is not supported");
        default:
            out += FormatNumber(spec, Take(args, next));
            break;
        }
    }
    return out;
}

} // namespace zq
