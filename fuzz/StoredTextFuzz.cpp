// The stored text and the record escapes: any bytes decode (at any address)
// and every text that the encoding can hold reads back unchanged; escaping
// gives every text back.
#include "FuzzCheck.h"

#include "core/CAppLog.h"
#include "core/StoredText.h"
#include "core/TextUtil.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Losses are logged: a small log keeps the run's memory flat.
    zq::RootLog().SetOutput(nullptr, nullptr, 16);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto length = static_cast<qsizetype>(size);
    // Column buffers put the bytes on odd addresses too.
    std::vector<char> block(size + 2, '\0');
    char* odd = block.data() + 1;
    if (size)
        std::memcpy(odd, data, size);
    const QString text = DecodeDBBytes(reinterpret_cast<const char*>(data), length);
    ZQ_FUZZ_CHECK(text.size() == length / 2);
    ZQ_FUZZ_CHECK(DecodeDBBytes(odd, length) == text);
    QString upToZero;
    DecodeDBText(odd, upToZero);
    ZQ_FUZZ_CHECK(text.startsWith(upToZero));

    // Encoding, into a buffer of its own and at an odd address of a fixed size.
    CNarrowBuffer encoded;
    encoded.EncodeText(text);
    ZQ_FUZZ_CHECK(encoded.length == 2 * text.size());
    if (!HasDBTextLoss(text))
        ZQ_FUZZ_CHECK(DecodeDBBytes(encoded.data, encoded.length) == text);
    const int room = size ? data[0] : 0;
    std::vector<char> out(static_cast<std::size_t>(room) + 2, '\x7F');
    const std::u16string zeroEnded = upToZero.toStdU16String();
    char* written = EncodeDBText(zeroEnded.c_str(), out.data() + 1, room);
    ZQ_FUZZ_CHECK((room <= 0) == (written == nullptr));
    if (written)
        ZQ_FUZZ_CHECK(std::memchr(written, '\0', static_cast<std::size_t>(room)) != nullptr);

    // The record escapes: every text comes back; any text unescapes.
    ZQ_FUZZ_CHECK(UnescapeString(EscapeString(text)) == text);
    const QString raw = QString::fromUtf8(reinterpret_cast<const char*>(data), length);
    ZQ_FUZZ_CHECK(UnescapeString(EscapeString(raw)) == raw);
    (void)UnescapeString(raw);
    return 0;
}
