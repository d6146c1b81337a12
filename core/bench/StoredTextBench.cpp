// Encoding and decoding 100 MB of stored text against a plain copy of the same
// bytes; prints the ratio.
#include "core/StoredText.h"
#include "tests/support/BenchmarkMain.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Times a round trip through the stored text encoding beside a memcpy of the same number of bytes.
// main first calls PrintRatio, which takes its own timings and also checks that the text comes
// back unchanged; a mismatch ends the program with 1 before the registered benchmarks run. Both
// ways of measuring use the text from MixedText. The constant counts UTF-16 code units, each of
// which is stored as two bytes.
const qsizetype kChars = zq::test::BenchSize<qsizetype>(50 * 1000 * 1000, 50 * 1000); // 100 MB encoded

QString MixedText()
{
    QString text(kChars, Qt::Uninitialized);
    auto* p = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < kChars; ++i) {
        const int k = static_cast<int>(i % 7);
        // Each run of seven reaches all three forms of the encoding: five units with a zero high
        // byte, one with a zero low byte (U+0100) and one with neither. None lies in the ranges
        // that do not read back.
        p[i] = k < 4 ? char16_t(u'a' + i % 26) : k == 4 ? char16_t(0x4E2D) : k == 5 ? char16_t(0x0100) : char16_t(0x00E9);
    }
    return text;
}

void BM_EncodeDecode(benchmark::State& state)
{
    const QString text = MixedText();
    CNarrowBuffer buffer;
    // One round trip ahead of the loop sizes both buffers, so the loop measures the conversion and
    // not the first allocation.
    buffer.EncodeText(text);
    QString back = DecodeDBBytes(buffer.data, buffer.length);
    for (auto _ : state) {
        buffer.EncodeText(text);
        DecodeDBBytes(buffer.data, buffer.length, back);
        benchmark::DoNotOptimize(back.data());
    }
    // The stored bytes are counted once per round trip, as in BM_PlainCopy, so the two rates can
    // be compared directly.
    state.SetBytesProcessed(state.iterations() * 2 * kChars);
}

void BM_PlainCopy(benchmark::State& state)
{
    std::vector<char> from(2 * kChars, 'x');
    std::vector<char> to(2 * kChars, 'y');
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        // Makes the copied bytes count as used, so the compiler cannot drop the memcpy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 2 * kChars);
}

BENCHMARK(BM_EncodeDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

// One run of each, measured back to back, and the ratio the target is set on.
bool PrintRatio()
{
    using Clock = std::chrono::steady_clock;
    const QString text = MixedText();
    CNarrowBuffer buffer;
    buffer.EncodeText(text); // allocate and touch once
    // Filling the target touches its memory before the first timed copy.
    std::vector<char> to(static_cast<std::size_t>(buffer.length), 'y');
    QString back = DecodeDBBytes(buffer.data, buffer.length);
    double best[2] = {1e9, 1e9};
    bool same = true;
    // The best of three rounds is kept for each side, which keeps a single disturbed round out of
    // the ratio.
    for (int round = 0; round < 3; ++round) {
        auto t0 = Clock::now();
        buffer.EncodeText(text);
        DecodeDBBytes(buffer.data, buffer.length, back);
        auto t1 = Clock::now();
        std::memcpy(to.data(), buffer.data, to.size());
        benchmark::DoNotOptimize(to.data());
        auto t2 = Clock::now();
        best[0] = std::min(best[0], std::chrono::duration<double, std::milli>(t1 - t0).count());
        best[1] = std::min(best[1], std::chrono::duration<double, std::milli>(t2 - t1).count());
        // Compared after both timed spans, so the check does not add to either.
        same = same && back == text;
    }
    if (!same) {
        std::printf("the decoded text differs from the encoded one\n");
        return false;
    }
    // The target is only printed; a ratio above 4 does not make the program fail.
    std::printf("stored text %lld MB: encode+decode %.1f ms, plain copy %.1f ms, ratio %.2fx (target <= 4x)\n",
                static_cast<long long>(2 * kChars / 1000000), best[0], best[1], best[0] / best[1]);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (!PrintRatio())
        return 1;
    return zq::test::RunBenchmarks(argc, argv);
}
