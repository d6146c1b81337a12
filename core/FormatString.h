// FormatString: the system's printf-style formatting into program text, with the
// class library's conventions ("%s" program text, "%S" narrow text in the ANSI
// code page, "%i", "%I64i", "%c", width, precision and flags). Arguments are
// checked against their conversions: a mismatch or a missing argument makes the
// formatting fail, and FormatString then gives the empty text.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>

#include <concepts>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace zq {

class FormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One formatting argument, captured by value with its kind.
class FormatArg
{
public:
    enum class Kind { Signed, Unsigned, Double, Wide, Narrow, Pointer };

    template <std::signed_integral T>
    FormatArg(T v) : m_kind(Kind::Signed), m_int(v), m_bits(sizeof(T) * 8) {}
    template <std::unsigned_integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char16_t>)
    FormatArg(T v) : m_kind(Kind::Unsigned), m_int(static_cast<std::int64_t>(v)), m_bits(sizeof(T) * 8) {}
    FormatArg(char16_t v) : m_kind(Kind::Unsigned), m_int(v), m_bits(16) {}
    FormatArg(QChar v) : m_kind(Kind::Unsigned), m_int(v.unicode()), m_bits(16) {}
    template <std::floating_point T>
    FormatArg(T v) : m_kind(Kind::Double), m_double(static_cast<double>(v)) {}
    template <class E>
        requires std::is_enum_v<E>
    FormatArg(E v) : FormatArg(static_cast<std::underlying_type_t<E>>(v)) {}
    FormatArg(const QString& v) : m_kind(Kind::Wide), m_wide(v) {}
    FormatArg(QStringView v) : m_kind(Kind::Wide), m_wide(v.toString()) {}
    FormatArg(std::u16string_view v) : m_kind(Kind::Wide), m_wide(QStringView(v).toString()) {}
    FormatArg(const std::u16string& v) : m_kind(Kind::Wide), m_wide(QString::fromStdU16String(v)) {}
    FormatArg(const char16_t* v) : m_kind(Kind::Wide), m_wide(v ? QString::fromUtf16(v) : QString()), m_null(!v) {}
    FormatArg(const QByteArray& v) : m_kind(Kind::Narrow), m_narrow(v) {}
    FormatArg(const std::string& v) : m_kind(Kind::Narrow), m_narrow(v.data(), qsizetype(v.size())) {}
    FormatArg(const char* v) : m_kind(Kind::Narrow), m_narrow(v), m_null(!v) {}
    FormatArg(const void* v) : m_kind(Kind::Pointer), m_int(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(v))) {}
    FormatArg(bool) = delete;

    Kind kind() const { return m_kind; }
    std::int64_t integer() const { return m_int; }
    int bits() const { return m_bits; }
    double real() const { return m_double; }
    const QString& wide() const { return m_wide; }
    const QByteArray& narrow() const { return m_narrow; }
    bool isNull() const { return m_null; }

private:
    Kind m_kind;
    std::int64_t m_int = 0;
    int m_bits = 64;
    double m_double = 0;
    QString m_wide;
    QByteArray m_narrow;
    bool m_null = false;
};

// Formats; throws FormatError when the format and the arguments do not fit.
QString FormatChecked(QStringView format, std::span<const FormatArg> args);

} // namespace zq

// The system's formatting call: the empty text when the formatting fails.
template <class... Args>
QString FormatString(QStringView format, const Args&... args)
{
    try {
        const zq::FormatArg list[] = {zq::FormatArg(args)..., zq::FormatArg(0)};
        return zq::FormatChecked(format, std::span<const zq::FormatArg>(list, sizeof...(Args)));
    } catch (...) {
        return {};
    }
}
