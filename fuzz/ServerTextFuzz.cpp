// The server's text functions (zqDbFiles) as SQL calls them with any
// arguments: STRFORMAT, PADLEFT/PADRIGHT, SQUOTEDSTR/DQUOTEDSTR,
// NUMBERFORMAT and DATETIMEFORMAT stay within their result limits and never
// read or write outside their texts.
#include "FuzzCheck.h"

#include "server/DateTimeFormat.h"
#include "server/NumberFormat.h"
#include "server/TextFunctions.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

using namespace zq::server;

// The arguments: the input cut at byte 0x01 (three texts), eight bytes of
// numbers at its end.
struct Arguments {
    // Views into the fuzz input, not copies, so they hold only while that input lives. A text the
    // input doesn't reach stays empty.
    std::string_view texts[3];
    std::int32_t date = 0;
    std::uint32_t time = 0;
    double number = 0;
};

// For example, eleven bytes "a", 0x01, "b" and eight more give the texts "a", "b" and an empty
// third one.
Arguments Split(const std::uint8_t* data, std::size_t size)
{
    Arguments a;
    std::size_t textSize = size;
    // Shorter inputs are all text and leave the numbers at 0.
    if (size >= 8) {
        textSize = size - 8;
        std::memcpy(&a.date, data + textSize, 4);
        std::memcpy(&a.time, data + textSize + 4, 4);
        // The double overlaps the bytes of date and time, so the three values vary together.
        // Copying avoids an unaligned read.
        std::memcpy(&a.number, data + textSize, 8);
    }
    const std::string_view all(reinterpret_cast<const char*>(data), textSize);
    std::size_t start = 0;
    // A text ending in 0x01 leaves start equal to the size, which substr accepts as an empty text;
    // beyond it substr would throw.
    for (int i = 0; i < 3 && start <= all.size(); ++i) {
        // The third text takes the rest, including further 0x01 bytes.
        const std::size_t end = i < 2 ? all.find('\x01', start) : std::string_view::npos;
        a.texts[i] = all.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return a;
}

std::size_t Count(std::string_view text, char c)
{
    std::size_t n = 0;
    for (char x : text)
        n += x == c;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Arguments a = Split(data, size);
    const std::string_view pattern = a.texts[0], values = a.texts[1], separator = a.texts[2];

    ZQ_FUZZ_CHECK(strFormat(pattern, values, separator).size() <= kMaxTextResult);
    // Any 32-bit width, one from 0 to 39999, and two that must give nothing.
    for (const long width : {static_cast<long>(a.date), static_cast<long>(a.time % 40000), 0L, -1L}) {
        const std::string left = padLeft(pattern, width), right = padRight(pattern, width);
        const bool empty = width < 1 || width > static_cast<long>(kMaxTextResult);
        // The size is exactly the width, so a longer text has to be cut: "abc" at width 2 gives
        // two characters.
        ZQ_FUZZ_CHECK(left.size() == (empty ? 0 : static_cast<std::size_t>(width)));
        ZQ_FUZZ_CHECK(right.size() == left.size());
    }
    for (const char quote : {'\'', '"'}) {
        const std::string q = quoted(pattern, quote);
        // Each inner quote is doubled and two enclose the text: it's grows from 4 to 7 characters.
        ZQ_FUZZ_CHECK(q.size() == pattern.size() + Count(pattern, quote) + 2);
        ZQ_FUZZ_CHECK(q.front() == quote && q.back() == quote);
    }
    const char separatorChar = separator.empty() ? ';' : separator.front();
    std::size_t items = 0;
    for (const std::string_view item : splitList(values, separatorChar)) {
        // Items must be views inside the list itself, not copies.
        ZQ_FUZZ_CHECK(item.data() >= values.data() && item.data() + item.size() <= values.data() + values.size());
        ++items;
    }
    // Two separators bound at most three items.
    ZQ_FUZZ_CHECK(items <= Count(values, separatorChar) + 1);

    ZQ_FUZZ_CHECK(formatNumber(pattern, parseNumberText(values)).size() <= kMaxNumberResult);
    // Raw bytes can also be a NaN or an infinity.
    ZQ_FUZZ_CHECK(formatNumber(pattern, a.number).size() <= kMaxNumberResult);
    ZQ_FUZZ_CHECK(formatNumber(separator, -a.number).size() <= kMaxNumberResult);

    // Both numbers are arbitrary here, yet every part must land in its calendar or clock range.
    const DateTimeParts parts = decodeTimestamp(a.date, a.time);
    ZQ_FUZZ_CHECK(parts.month >= 1 && parts.month <= 12 && parts.day >= 1 && parts.day <= 31);
    ZQ_FUZZ_CHECK(parts.hour >= 0 && parts.hour < 24 && parts.weekday >= 0 && parts.weekday < 7);
    ZQ_FUZZ_CHECK(formatDateTime(pattern, parts).size() <= kMaxDateResult);
    return 0;
}
