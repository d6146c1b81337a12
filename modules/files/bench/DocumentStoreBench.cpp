// Storing and extracting documents of 1, 50 and 200 MB, text-like and
// incompressible, through the document writer (CDAOTabFile3::Add: CRC pass
// and the streamed, compressed transfer) and the streamed extraction
// (CDBBinary::SaveBinary with restoring), against the same work done by
// hand in one run: zlib alone (deflate file to file, inflate file to file)
// plus the raw blob write and read of the compressed bytes. Prints times,
// the ratio of the medians and the peak memory growth of each side. ZQ_BENCH_SIZES (MB,
// comma-separated) narrows the sizes.
#include "moduletables/CDAOTabFile3.h"

#include "tests/support/BenchSmoke.h"
#include "tests/support/ModuleTestHost.h"
#include "tests/support/PeakMemory.h"

#include "facade/CDynDatabase.h"

#include "core/AppMessageBox.h"
#include "core/db/CDBBinary.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Read and write buffer of the zlib reference. A 1 MB source takes 16 full pieces, and a 17th read
// that returns nothing marks the end.
constexpr std::size_t kPiece = 64 * 1024;

// Runs `work` once, returns the seconds it took and leaves its memory growth in `peakMb`. The
// result of the work itself has to come out through what the lambda captures.
double Seconds(const std::function<void()>& work, long long& peakMb)
{
    // The memory meter is set up before the clock starts and read after it has stopped, so its own
    // cost does not count as time.
    zq::test::PeakMemory peak;
    const auto start = Clock::now();
    work();
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    peakMb = peak.growthMb();
    return s;
}

// Writes `megabytes` pieces of 1 MiB each. The line counter and the random state run on from piece
// to piece, so no piece repeats another, and both start from constants, so every round and every
// run measures the same bytes.
void MakeFile(const QString& path, std::size_t megabytes, bool textLike)
{
    std::FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    std::vector<char> piece(1 << 20);
    std::uint64_t x = 88172645463325252ULL;
    long line = 0;
    for (std::size_t n = 0; n < megabytes; ++n) {
        if (textLike) {
            std::size_t at = 0;
            while (at < piece.size()) {
                char text[96];
                const int len = std::snprintf(text, sizeof text, "%06ld;customer %ld;order %ld;amount %ld.%02ld\n",
                                              line, line % 977, line * 7 % 10007, line % 5000, line % 100);
                ++line;
                // The last line of a piece is cut where the piece ends and its rest is dropped;
                // the next piece begins with the next line number. `len` is the true length, since
                // even seven-digit line numbers give about 48 characters, well below the 96 of the
                // buffer.
                const std::size_t take = std::min(piece.size() - at, static_cast<std::size_t>(len));
                std::memcpy(piece.data() + at, text, take);
                at += take;
            }
        } else {
            for (std::size_t i = 0; i < piece.size(); i += 8) {
                // One xorshift step per 8 bytes. The state must never be 0, because every later
                // value would then be 0 too and the file would compress to almost nothing. The
                // piece size is a multiple of 8, so the copy ends exactly at its end.
                x ^= x << 13;
                x ^= x >> 7;
                x ^= x << 17;
                std::memcpy(piece.data() + i, &x, 8);
            }
        }
        std::fwrite(piece.data(), 1, piece.size(), out);
    }
    std::fclose(out);
}

// zlib alone, file to file, in pieces of 64 kB.
bool Deflate(const QString& from, const QString& to, int level)
{
    std::FILE* in = std::fopen(QFile::encodeName(from).constData(), "rb");
    std::FILE* out = std::fopen(QFile::encodeName(to).constData(), "wb");
    z_stream zs {};
    deflateInit(&zs, level);
    std::vector<unsigned char> src(kPiece), dst(kPiece);
    int flush = Z_NO_FLUSH;
    do {
        zs.avail_in = static_cast<uInt>(std::fread(src.data(), 1, src.size(), in));
        // The end of the file shows only after a read that came up short. When the size is a
        // multiple of the piece, that read brings 0 bytes, and deflate is still called with
        // Z_FINISH to write out what it holds back.
        flush = std::feof(in) ? Z_FINISH : Z_NO_FLUSH;
        zs.next_in = src.data();
        // A full output buffer means that more may be waiting, so deflate is called again with the
        // same input until it leaves room. Only then is the input used up and may `next_in` be set
        // to new data.
        do {
            zs.avail_out = static_cast<uInt>(dst.size());
            zs.next_out = dst.data();
            deflate(&zs, flush);
            std::fwrite(dst.data(), 1, dst.size() - zs.avail_out, out);
        } while (zs.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&zs);
    std::fclose(in);
    return std::fclose(out) == 0;
}

// The counterpart of Deflate. It succeeds only if the stream's own end mark was reached and the
// output could be closed.
bool Inflate(const QString& from, const QString& to)
{
    std::FILE* in = std::fopen(QFile::encodeName(from).constData(), "rb");
    std::FILE* out = std::fopen(QFile::encodeName(to).constData(), "wb");
    z_stream zs {};
    inflateInit(&zs);
    std::vector<unsigned char> src(kPiece), dst(kPiece);
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        zs.avail_in = static_cast<uInt>(std::fread(src.data(), 1, src.size(), in));
        // Input that ends before the stream does leaves `rc` at something other than Z_STREAM_END,
        // which makes the result false.
        if (zs.avail_in == 0)
            break;
        zs.next_in = src.data();
        // If the output fills up just as the input runs out, the extra call returns Z_BUF_ERROR.
        // That ends only this inner loop; the next piece of input lets inflate go on.
        do {
            zs.avail_out = static_cast<uInt>(dst.size());
            zs.next_out = dst.data();
            rc = inflate(&zs, Z_NO_FLUSH);
            std::fwrite(dst.data(), 1, dst.size() - zs.avail_out, out);
        } while (zs.avail_out == 0 && rc == Z_OK);
    }
    inflateEnd(&zs);
    std::fclose(in);
    return std::fclose(out) == 0 && rc == Z_STREAM_END;
}

// Medians of several rounds for the small sizes; the large ones are long
// enough to measure once.
int Rounds(int megabytes)
{
    return zq::test::BenchRuns(megabytes <= 1 ? 9 : megabytes <= 50 ? 3 : 1);
}

// Takes its own copy, so the caller's values stay in the order of the rounds. At least one value
// is needed; with an even count the upper of the two middle ones is returned.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Sizes named in the environment win over both built-in lists, also in a smoke run. Empty parts
// are skipped, so "1,,50" gives 1 and 50.
std::vector<int> Sizes()
{
    std::vector<int> sizes;
    const QString given = qEnvironmentVariable("ZQ_BENCH_SIZES");
    for (const QString& part : given.split(QLatin1Char(','), Qt::SkipEmptyParts))
        sizes.push_back(part.toInt());
    if (!sizes.empty())
        return sizes;
    return zq::test::BenchSmoke() ? std::vector<int> {1} : std::vector<int> {1, 50, 200};
}

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform when the application object is made, so this has to come before it.
    // The two settings below are made with overwrite 0 and keep what the caller has already set.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    setenv("ODBCSYSINI", ZQ_BENCH_ODBCSYSINI, 0);
    setenv("ZQ_BINARY_DIR", ZQ_BENCH_BINARY_DIR, 0);
    QApplication app(argc, argv);
    zq::test::ModuleHostOptions options;
    options.modules = {QStringLiteral("zqDocs")};
    // The largest signed 32-bit value, far above the 209,715,200 bytes of the largest default
    // document.
    options.seed = [](zq::fb::FbSession& s) {
        s.execute("UPDATE AOPTION SET \"VALUE\" = '2147483647' WHERE NAME = 'BINARYDATA_MAXSIZE'");
    };
    zq::test::ModuleTestHost host(options);
    if (!host.Start()) {
        std::fprintf(stderr, "cannot start the host: %s\n", qPrintable(host.Error()));
        return 1;
    }
    auto* files = host.Table<CDAOTabFile3>(101);
    CExtDatabase& db = host.Database();
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source"));
    const QString packed = dir.filePath(QStringLiteral("packed"));
    const QString back = dir.filePath(QStringLiteral("back"));
    std::printf("%-16s %9s %9s %9s %7s %11s %11s %10s %6s\n", "file", "ours s", "store s", "extract", "ratio",
                "ours peak", "base peak", "packed MB", "rounds");
    bool allGood = true;
    for (const int mb : Sizes()) {
        for (const bool textLike : {true, false}) {
            MakeFile(source, static_cast<std::size_t>(mb), textLike);
            // Small files take milliseconds, so one pass is mostly noise of
            // the machine: both sides run several times, alternately, and
            // the medians are compared.
            const int rounds = Rounds(mb);
            std::vector<double> ours, stores, extracts, bases;
            long long oursPeak = 0, basePeak = 0;
            // Both flags hold over all rounds of one file: a single failed round marks its line as
            // failed, even if later rounds succeed.
            bool same = true, baseGood = true;
            double packedMb = 0;
            for (int round = 0; round < rounds; ++round) {
                // Ours: the writer, then the extraction.
                s_File3 row;
                row.NAME = QStringLiteral("bench.bin");
                long long storePeak = 0, extractPeak = 0;
                int stored = -1, extracted = -1;
                const double store
                    = Seconds([&] { stored = files->Add(db, row, 1021, 1, source, dir.path()); }, storePeak);
                // One transfer object serves both sides: with `true` it restores the document,
                // with `false` it moves the stored bytes as they are.
                CDBBinary transfer(&db, QStringLiteral("JFILE3"), QStringLiteral("DATA"), 6, dir.path());
                const double extract
                    = Seconds([&] { extracted = transfer.SaveBinary(row.ID, back, true); }, extractPeak);
                // A round counts as good when both calls return 0 and the extracted file is as
                // long as the source. The check lies outside the timed work.
                same = same && stored == 0 && extracted == 0 && QFileInfo(back).size() == QFileInfo(source).size();
                QFile::remove(back);
                // The same by hand: zlib alone and the raw blob of its output.
                long long peak = 0;
                bool good = false;
                // The reference reuses the row just stored and puts the bytes from zlib into its
                // blob. The read then writes over `packed`, so Inflate works on what came back
                // from the database. After a failed step the remaining ones are not run.
                const double base = Seconds([&] {
                    good = Deflate(source, packed, 6) && transfer.LoadBinary(row.ID, packed, false) == 0
                           && transfer.SaveBinary(row.ID, packed, false) == 0 && Inflate(packed, back);
                }, peak);
                baseGood = baseGood && good;
                packedMb = QFileInfo(packed).size() / 1048576.0;
                stores.push_back(store);
                extracts.push_back(extract);
                // The sum is kept for each round, because the median of sums is not the sum of
                // medians: stores of 1, 2, 9 with extracts of 9, 1, 2 give a median of 10, while
                // the single medians add up to 4.
                ours.push_back(store + extract);
                bases.push_back(base);
                oursPeak = std::max({oursPeak, storePeak, extractPeak});
                basePeak = std::max(basePeak, peak);
                // Clears the table and both files outside the timing, so that the next round
                // starts from the same state.
                host.Execute("DELETE FROM JFILE3");
                QFile::remove(back);
                QFile::remove(packed);
            }
            allGood = allGood && same && baseGood;
            const double oursMedian = Median(ours);
            // The ratio divides the two medians, so a value above 1 means that the module's way
            // took longer than the reference. The packed size is that of the last round.
            std::printf("%4d MB %-8s %9.3f %9.3f %9.3f %7.2f %8lld MB %8lld MB %10.1f %6d%s\n", mb,
                        textLike ? "text" : "random", oursMedian, Median(stores), Median(extracts),
                        oursMedian / Median(bases), oursPeak, basePeak, packedMb, rounds,
                        same && baseGood ? "" : "  FAILED");
            // Shows each finished line at once, even when the output goes to a pipe and the next
            // size takes long.
            std::fflush(stdout);
        }
    }
    // Only failed work changes the exit code; a slow ratio does not.
    return allGood ? 0 : 1;
}
