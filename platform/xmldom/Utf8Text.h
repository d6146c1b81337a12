// The texts of an XmlDocument are stored as UTF-8. A QString may hold what
// UTF-8 text cannot: U+0000, stored as the two bytes C0 80 and read back as
// it was, and lone surrogates, stored as U+FFFD.
#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <string>

namespace zq::xml::detail {

// One text converted for storing; short texts need no heap.
class Utf8Buffer
{
public:
    explicit Utf8Buffer(QStringView text);
    Utf8Buffer(const Utf8Buffer&) = delete;
    Utf8Buffer& operator=(const Utf8Buffer&) = delete;

    const char* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    std::array<char, 256> m_inline {};
    std::string m_heap;
    const char* m_data = nullptr;
    std::size_t m_size = 0;
};

QString FromStored(const char* text);
// Whether the stored text equals text.
bool StoredEquals(const char* stored, QStringView text);

} // namespace zq::xml::detail
